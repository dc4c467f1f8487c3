/*
 * Lays out and paints a message box whose action buttons move with its width, an empty-state panel
 * with an icon badge, and a notice that goes away by itself. The box is a row of glyph, text
 * column, close button and end gap; placerActions() carries the container of the actions between
 * the column and the row. Since that move changes the height needed, resizeEvent() places the
 * actions first, then asks the outer layout for room. montrerAvis() reuses the same box, sized and
 * positioned once inside its host.
 */
#include "design/alerte.h"

#include "design/bouton.h"
#include "design/flux.h"
#include "design/icones.h"
#include "design/texte.h"
#include "design/theme.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace tessamuro {

namespace {

// Strength of the kind's colour over the surface in the compact layout; the other layout paints
// the plain surface with an outline.
constexpr int alphaCompact = 22;

}  // namespace

// ---------------------------------------------------------------------------
// TmAlerte

TmAlerte::TmAlerte(const QString& texte, TmGenreAlerte genre, QWidget* parent)
    : TmSuivi<QWidget>(parent), genre_(genre) {
  rangee_ = new QHBoxLayout(this);
  rangee_->setContentsMargins(TmEcart::normal, TmEcart::serre, TmEcart::serre, TmEcart::serre);
  rangee_->setSpacing(TmEcart::moyen);
  glyphe_ = new TmIcone(iconeDe(genre), 20, couleurDe(genre), this);
  colonne_ = new QVBoxLayout;
  colonne_->setContentsMargins(0, TmEcart::petit, 0, TmEcart::petit);
  colonne_->setSpacing(0);
  titre_ = new TmTexte({}, TmTypo::corpsFort, TmCouleur::onSurface, this);
  titre_->setVisible(false);
  message_ = new TmTexte(texte, TmTypo::corps, TmCouleur::onSurface, this);
  colonne_->addWidget(titre_);
  colonne_->addWidget(message_);
  // The container joins no layout here: placerActions(), called last, puts it in the column or in
  // the row.
  actions_ = new QWidget(this);
  flux_ = new TmFlux(actions_);
  actions_->setVisible(false);
  fermer_ = new TmBoutonIcone(QStringLiteral("close_rounded"), {}, this);
  fermer_->setVisible(false);
  espace_ = new QWidget(this);
  // Ends the row while there is no close button. setSurFermeture() shows one or the other, never
  // both.
  espace_->setFixedWidth(12);

  // The glyph sits level with the first line of text.
  auto* colonneIcone = new QVBoxLayout;
  colonneIcone->setContentsMargins(0, TmEcart::petit, 0, 0);
  colonneIcone->addWidget(glyphe_);
  colonneIcone->addStretch();
  rangee_->addLayout(colonneIcone);
  rangee_->addLayout(colonne_, 1);
  rangee_->addWidget(fermer_, 0, Qt::AlignTop);
  rangee_->addWidget(espace_);
  setMinimumHeight(48);
  // As tall as its text and actions, never stretched by the column it stands
  // in: a one-line notice above a list must not push the list down.
  QSizePolicy politique(QSizePolicy::Expanding, QSizePolicy::Fixed);
  politique.setHeightForWidth(true);
  setSizePolicy(politique);
  // `place_` is still false, so this first call passes the early return and gives the container a
  // layout whatever the width.
  placerActions();
}

// The vertical policy is fixed, so the layout takes this height as it is. Once a width is known,
// the hint is the height the wrapped text needs at that width, and at least the minimum of 48;
// before that the inherited hint stands.
QSize TmAlerte::sizeHint() const {
  QSize taille = TmSuivi::sizeHint();
  if (width() > 0) taille.setHeight(qMax(minimumHeight(), layout()->totalHeightForWidth(width())));
  return taille;
}

QString TmAlerte::iconeDe(TmGenreAlerte genre) {
  switch (genre) {
    case TmGenreAlerte::information: return QStringLiteral("info_rounded");
    case TmGenreAlerte::avertissement: return QStringLiteral("warning_rounded");
    case TmGenreAlerte::erreur: return QStringLiteral("error_rounded");
  }
  // Reached by a value that none of the cases names; it then looks like an information.
  return QStringLiteral("info_rounded");
}

TmCouleur TmAlerte::couleurDe(TmGenreAlerte genre) {
  switch (genre) {
    case TmGenreAlerte::information: return TmCouleur::info;
    case TmGenreAlerte::avertissement: return TmCouleur::avertissement;
    case TmGenreAlerte::erreur: return TmCouleur::error;
  }
  return TmCouleur::info;
}

void TmAlerte::setTexte(const QString& texte) {
  // An unchanged text returns here, so screen readers do not hear it twice. A text set while the
  // alert is hidden is not announced now: showEvent() does it when the alert appears.
  if (texte == message_->texte()) return;
  message_->setTexte(texte);
  if (isVisible()) accessibilite::annoncer(this);
}

QString TmAlerte::titre() const { return titre_->texte(); }

QString TmAlerte::texte() const { return message_->texte(); }

void TmAlerte::setTitre(const QString& titre) {
  titre_->setTexte(titre);
  titre_->setVisible(!titre.isEmpty());
  // Under a title the message is secondary.
  message_->setCouleur(titre.isEmpty() ? TmCouleur::onSurface : TmCouleur::onSurfaceVariant);
}

void TmAlerte::setActions(const QList<QWidget*>& actions) {
  flux_->remplacer(actions);
  actions_->setVisible(!actions.isEmpty());
  // The side depends on the width alone, so this returns at once unless the width has crossed the
  // limit since the last placing.
  placerActions();
}

void TmAlerte::setIcone(const QString& icone) {
  // Kept apart from the glyph so that a later setGenre() does not overwrite a chosen icon. An
  // empty name gives the kind its own icon back.
  icone_ = icone;
  glyphe_->setIcone(icone.isEmpty() ? iconeDe(genre_) : icone);
}

void TmAlerte::setGenre(TmGenreAlerte genre) {
  genre_ = genre;
  glyphe_->setIcone(icone_.isEmpty() ? iconeDe(genre) : icone_);
  glyphe_->setCouleur(couleurDe(genre));
  // The compact background is tinted with the kind's colour, so the box itself must be repainted
  // too.
  update();
}

void TmAlerte::setLibelleFermer(const QString& libelle) {
  libelleFermer_ = libelle;
  fermer_->setNom(libelle);
}

void TmAlerte::setSurFermeture(std::function<void()> surFermeture) {
  // Read before the move below, after which the state of `surFermeture` is unspecified.
  const bool avec = static_cast<bool>(surFermeture);
  fermer_->setAction(std::move(surFermeture));
  fermer_->setVisible(avec);
  espace_->setVisible(!avec);
}

// Asks for visibility relative to the alert, so the answer is also right while the alert itself is
// not on screen.
QWidget* TmAlerte::finDeRangee() const { return fermer_->isVisibleTo(this) ? fermer_ : espace_; }

QString TmAlerte::nomSemantique() const {
  if (titre_->texte().isEmpty()) return message_->texte();
  // With the title "Saved" and the message "Two files", the spoken name is "Saved. Two files".
  return titre_->texte() + QStringLiteral(". ") + message_->texte();
}

QColor TmAlerte::fond() const {
  const QColor surface = couleur(TmCouleur::surface);
  return compact() ? superposer(couleur(couleurDe(genre_)), alphaCompact, surface) : surface;
}

// Chooses the side from the present width: at 639 the actions go under the message, at 640 beside
// it. When the side is unchanged nothing is moved, which keeps repeated resizes from rebuilding
// the layout.
void TmAlerte::placerActions() {
  const bool dessous = width() < largeurActionsALaSuite;
  if (place_ && dessous == actionsDessous_) return;
  place_ = true;
  actionsDessous_ = dessous;
  // The container is in one of the two layouts at most; removing it from the other does nothing,
  // so both calls can be made without asking which.
  colonne_->removeWidget(actions_);
  rangee_->removeWidget(actions_);
  if (dessous) {
    actions_->setContentsMargins(0, TmEcart::petit, 0, 0);
    colonne_->addWidget(actions_);
  } else {
    actions_->setContentsMargins(0, 0, 0, 0);
    // Between the text column and the end element.
    rangee_->insertWidget(rangee_->indexOf(fermer_), actions_, 0, Qt::AlignVCenter);
  }
}

void TmAlerte::resizeEvent(QResizeEvent* e) {
  TmSuivi::resizeEvent(e);
  placerActions();
  // Of fixed height, it tells its layout when its width changes the lines it needs.
  const int hauteur = layout()->totalHeightForWidth(width());
  // The last height asked for is remembered, so the outer layout is woken only when the wrapping
  // really changes the height, not at each pixel of width.
  if (hauteur != hauteurDemandee_) {
    hauteurDemandee_ = hauteur;
    updateGeometry();
  }
}

void TmAlerte::showEvent(QShowEvent* e) {
  TmSuivi::showEvent(e);
  placerActions();
  accessibilite::annoncer(this);
}

void TmAlerte::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (compact()) {
    p.setPen(Qt::NoPen);
    p.setBrush(fond());
    p.drawRoundedRect(QRectF(rect()), 14, 14);
  } else {
    p.setPen(QPen(couleur(TmCouleur::outlineVariant), 1));
    p.setBrush(fond());
    // Moved in by half a pixel so that the 1 px outline falls on whole pixels and is not cut at
    // the edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  }
}

// ---------------------------------------------------------------------------
// TmEtatVide

// The icon badge: a rounded square, a circle in the compact layout.
class TmEtatVide::Pastille : public TmSuivi<QWidget> {
 public:
  Pastille(const QString& icone, QWidget* parent) : TmSuivi<QWidget>(parent), icone_(icone) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  int cote() const { return compact() ? 72 : 56; }
  QSize sizeHint() const override { return {cote(), cote()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(couleur(TmCouleur::primaryContainer));
    const QRectF r(0, 0, cote(), cote());
    // Half the side makes a full circle: 72 / 2 = 36 in the compact layout. Otherwise a side of 56
    // keeps corners of 14.
    const qreal rayon = compact() ? cote() / 2.0 : 14;
    p.drawRoundedRect(r, rayon, rayon);
    icones::peindre(p, r, icone_, cote() / 2, couleur(TmCouleur::onPrimaryContainer));
  }
  void actualiserTheme() override {
    // The side depends on compact(), so the fixed size set at construction is worked out again
    // here.
    setFixedSize(cote(), cote());
    TmSuivi::actualiserTheme();
  }

 private:
  QString icone_;
};

TmEtatVide::TmEtatVide(const QString& icone, const QString& titre, QWidget* parent) : TmSuivi<QWidget>(parent) {
  auto* exterieur = new QHBoxLayout(this);
  exterieur->setContentsMargins(0, 0, 0, 0);
  auto* panneau = new QWidget(this);
  // The outer row centres this panel, and the limit keeps long texts in a narrow column on wide
  // screens.
  panneau->setMaximumWidth(420);
  exterieur->addWidget(panneau, 0, Qt::AlignCenter);
  colonne_ = new QVBoxLayout(panneau);
  colonne_->setContentsMargins(0, 0, 0, 0);
  colonne_->setSpacing(TmEcart::moyen);
  pastille_ = new Pastille(icone, panneau);
  pastille_->setFixedSize(56, 56);
  titre_ = new TmTexte(titre, TmTypo::titre, TmCouleur::onSurface, panneau);
  titre_->setAlignement(Qt::AlignHCenter | Qt::AlignTop);
  titre_->setEntete(true);
  texte_ = new TmTexte({}, TmTypo::corps, TmCouleur::onSurfaceVariant, panneau);
  texte_->setAlignement(Qt::AlignHCenter | Qt::AlignTop);
  texte_->setVisible(false);
  colonne_->addWidget(pastille_, 0, Qt::AlignHCenter);
  colonne_->addWidget(titre_);
  colonne_->addWidget(texte_);
}

void TmEtatVide::setTexte(const QString& texte) {
  texte_->setTexte(texte);
  texte_->setVisible(!texte.isEmpty());
}

void TmEtatVide::setAction(QWidget* action) {
  // Deletes the former frame together with the button it holds, so `action` must not be the widget
  // already set. A null `action` just empties the place.
  delete action_;
  action_ = nullptr;
  if (!action) return;
  // 8 further down than the other items: the action sits in a frame with an 8 px top margin.
  action_ = new QWidget(this);
  auto* l = new QVBoxLayout(action_);
  l->setContentsMargins(0, TmEcart::petit, 0, 0);
  l->addWidget(action, 0, Qt::AlignHCenter);
  colonne_->addWidget(action_, 0, Qt::AlignHCenter);
}

TmAlerte* montrerAvis(QWidget* hote, const QString& texte, TmGenreAlerte genre) {
  // The former notice goes at once, not through the event loop, so the host never has two children
  // of that name from this function.
  delete hote->findChild<TmAlerte*>(QStringLiteral("avis"), Qt::FindDirectChildrenOnly);
  auto* a = new TmAlerte(texte, genre, hote);
  a->setObjectName(QStringLiteral("avis"));
  // Leaves 16 on each side, up to 480: a host 400 wide gives 368 at x = 16, one 1000 wide gives
  // 480 at x = 260. The width is fixed before adjustSize() so that the height follows from the
  // wrapped text.
  const int largeur = qMin(hote->width() - 32, 480);
  a->setFixedWidth(largeur);
  a->adjustSize();
  a->move((hote->width() - largeur) / 2, hote->height() - a->height() - 24);
  a->show();
  a->raise();
  QPointer<TmAlerte> garde(a);
  // The guard is null if the notice was replaced or deleted meanwhile, so an old timer cannot
  // remove a newer notice. With `hote` as context the timer dies with the host.
  QTimer::singleShot(4000, hote, [garde] {
    if (garde) garde->deleteLater();
  });
  return a;
}

}  // namespace tessamuro
