#include "design/entete.h"

#include "design/flux.h"
#include "design/icones.h"
#include "design/texte.h"
#include "design/theme.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPixmap>

namespace tessamuro {

// ---------------------------------------------------------------------------
// TmBarreHaute

TmBarreHaute::TmBarreHaute(const QString& titre, QWidget* parent) : TmSuivi<QWidget>(parent) {
  rangee_ = new TmRangeeRepliable(this);
  espaceDebut_ = new QWidget(this);
  espaceDebut_->setFixedWidth(8);
  colonne_ = new QWidget(this);
  auto* c = new QVBoxLayout(colonne_);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(0);
  titre_ = new TmTexte(titre, TmTypo::titre, TmCouleur::onSurface, colonne_);
  titre_->setLignesMax(1);
  titre_->setEntete(true);
  sousTitre_ = new TmTexte({}, TmTypo::legende, TmCouleur::onSurfaceVariant, colonne_);
  sousTitre_->setLignesMax(1);
  sousTitre_->setVisible(false);
  c->addStretch();
  c->addWidget(titre_);
  c->addWidget(sousTitre_);
  c->addStretch();
  colonne_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  disposer();
}

void TmBarreHaute::setTitre(const QString& titre) {
  titre_->setTexte(titre);
  seuilRepli();
}

void TmBarreHaute::setSousTitre(const QString& sousTitre) {
  sousTitre_->setTexte(sousTitre);
  sousTitre_->setVisible(!sousTitre.isEmpty());
  seuilRepli();
}

void TmBarreHaute::setDebut(QWidget* debut) {
  delete debut_;
  debut_ = debut;
  if (debut_) debut_->setParent(this);
  disposer();
}

void TmBarreHaute::setActions(const QList<QWidget*>& actions) {
  qDeleteAll(actions_);
  actions_ = actions;
  for (QWidget* a : actions_) a->setParent(this);
  disposer();
}

void TmBarreHaute::setCompact(bool compact) {
  compact_ = compact;
  disposer();
  actualiserTheme();
}

bool TmBarreHaute::fusionneAvecLaPage() const { return compact(); }

void TmBarreHaute::disposer() {
  rangee_->vider();
  if (compact_)
    rangee_->setContentsMargins(TmEcart::serre, TmEcart::serre, TmEcart::serre, TmEcart::serre);
  else
    rangee_->setContentsMargins(TmEcart::tresLarge, TmEcart::petit, TmEcart::tresLarge, TmEcart::petit);
  const int ecart = compact_ ? TmEcart::serre : TmEcart::moyen;
  rangee_->setEcarts(ecart, compact_ ? TmEcart::serre : TmEcart::petit);
  espaceDebut_->setVisible(!debut_ && compact_);
  if (debut_) rangee_->ajouterDebut(debut_);
  else if (compact_) rangee_->ajouterDebut(espaceDebut_);
  rangee_->ajouterDebut(colonne_, 1);
  for (QWidget* a : actions_) {
    rangee_->ajouterFin(a);
    a->show();
  }
  setMinimumHeight(compact_ ? 56 : 64);
  seuilRepli();
}

void TmBarreHaute::seuilRepli() {
  // The actions move under the title rather than cut it.
  int colonne = titre_->sizeHint().width();
  if (!sousTitre_->texte().isEmpty()) colonne = qMax(colonne, sousTitre_->sizeHint().width());
  const int ecart = compact_ ? TmEcart::serre : TmEcart::moyen;
  const QWidget* avant = debut_ ? debut_ : compact_ ? espaceDebut_ : nullptr;
  rangee_->setLargeurMinDebut(colonne + (avant ? avant->sizeHint().width() + ecart : 0));
  updateGeometry();
}

QSize TmBarreHaute::sizeHint() const {
  QSize taille = TmSuivi::sizeHint();
  // Folded, the header asks for the height of its two rows at its width.
  if (width() > 0) taille.setHeight(qMax(minimumHeight(), rangee_->totalHeightForWidth(width())));
  return taille;
}

void TmBarreHaute::resizeEvent(QResizeEvent* e) {
  TmSuivi::resizeEvent(e);
  const bool replie = rangee_->replie(rangee_->contentsRect().width());
  if (replie != replie_) {
    replie_ = replie;
    updateGeometry();
  }
}

void TmBarreHaute::actualiserTheme() {
  // Compact header: 16/24, bold in the compact layout.
  titre_->setTypo(compact_ ? (compact() ? TmTypo::sousTitreGras : TmTypo::sousTitre) : TmTypo::titre);
  seuilRepli();
  TmSuivi::actualiserTheme();
}

void TmBarreHaute::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (compact()) {
    p.fillRect(rect(), couleur(TmCouleur::fond));
    return;
  }
  p.fillRect(rect(), couleur(TmCouleur::surface));
  p.fillRect(QRect(0, height() - 1, width(), 1), couleur(TmCouleur::outlineVariant));
}

// ---------------------------------------------------------------------------
// TmMarque

// The logo picture, hidden from screen readers.
class TmMarque::Logo : public QWidget {
 public:
  Logo(int taille, QWidget* parent) : QWidget(parent), image_(QStringLiteral(":/brand/symbole.png")) {
    setFixedSize(taille, taille);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), image_);
  }

 private:
  QPixmap image_;
};

TmMarque::TmMarque(const QString& nom, const QString& mention, int taille, QWidget* parent)
    : TmSuivi<QWidget>(parent) {
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::moyen);
  l->addWidget(new Logo(taille, this), 0, Qt::AlignVCenter);
  auto* colonne = new QVBoxLayout;
  colonne->setSpacing(0);
  auto* n = new TmTexte(nom, TmTypo::sousTitreGras, TmCouleur::onSurface, this);
  n->setLignesMax(1);
  auto* m = new TmTexte(mention, TmTypo::legende, TmCouleur::onSurfaceVariant, this);
  m->setLignesMax(1);
  colonne->addWidget(n);
  colonne->addWidget(m);
  l->addLayout(colonne, 1);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// ---------------------------------------------------------------------------
// TmCarteProjetActif

TmCarteProjetActif::TmCarteProjetActif(const QString& surtitre, const QString& nom, const QString& infobulle,
                                       std::function<void()> action, QWidget* parent)
    : TmSuivi<QAbstractButton>(parent), action_(std::move(action)) {
  setText(nom);
  setToolTip(infobulle);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  surtitre_ = new TmTexte(surtitre, TmTypo::legende, TmCouleur::onSurfaceVariant, this);
  surtitre_->setLignesMax(1);
  nom_ = new TmTexte(nom, TmTypo::corpsFort, TmCouleur::onSurface, this);
  nom_->setLignesMax(2);
  for (QWidget* w : {static_cast<QWidget*>(surtitre_), static_cast<QWidget*>(nom_)})
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
  QSizePolicy politique(QSizePolicy::Expanding, QSizePolicy::Fixed);
  politique.setHeightForWidth(true);
  setSizePolicy(politique);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (action_) action_();
  });
}

int TmCarteProjetActif::heightForWidth(int largeur) const {
  // The caption's line follows the reading scale (low vision).
  const int texte = surtitre_->sizeHint().height() + nom_->heightForWidth(largeur - 12 - 12 - 20 - 8);
  return qMax(48, texte + 12);
}

QSize TmCarteProjetActif::sizeHint() const { return {216, heightForWidth(216)}; }

void TmCarteProjetActif::resizeEvent(QResizeEvent* e) {
  TmSuivi::resizeEvent(e);
  const int largeur = width() - 12 - 12 - 20 - 8;
  const int hNom = nom_->heightForWidth(largeur);
  const int hSurtitre = surtitre_->sizeHint().height();
  const int y = (height() - hSurtitre - hNom) / 2;
  surtitre_->setGeometry(12, y, largeur, hSurtitre);
  nom_->setGeometry(12, y + hSurtitre, largeur, hNom);
}

void TmCarteProjetActif::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPainterPath forme = formeArrondie(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10);
  p.setPen(QPen(couleur(TmCouleur::outlineVariant), 1));
  p.setBrush(couleur(TmCouleur::surface));
  p.drawPath(forme);
  peindreInteraction(p, forme, couleur(TmCouleur::onSurface), underMouse(), isDown());
  icones::peindre(p, QRectF(width() - 12 - 20, (height() - 20) / 2.0, 20, 20), QStringLiteral("unfold_more_rounded"),
                  20, couleur(TmCouleur::onSurfaceVariant));
  if (focusClavier()) peindreAnneauFocus(p, QRectF(rect()), 10, theme());
}

// ---------------------------------------------------------------------------
// TmEtatSync

TmEtatSync::TmEtatSync(const QString& icone, const QString& texte, QWidget* parent) : QWidget(parent) {
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::petit);
  l->addWidget(new TmIcone(icone, 20, TmCouleur::onSurfaceVariant, this));
  auto* t = new TmTexte(texte, TmTypo::legendeForte, TmCouleur::onSurfaceVariant, this);
  l->addWidget(t, 1);
}

}  // namespace tessamuro
