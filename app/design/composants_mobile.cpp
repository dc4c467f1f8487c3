/*
 * Builds the widgets of the mobile screens, from cards and bars to buttons, a segmented switch,
 * loading placeholders and a list of steps. Each public constructor assembles its child widgets
 * once from the values it receives, so a chosen index, a progress value or a step's state is fixed
 * when the widget is built, and presses go out through the given callbacks. The small classes at
 * the top paint the parts that need custom shapes and ask for their colours at paint time.
 * Pressable parts are `TmZoneTactile` children that carry the name and the action. In the cards
 * and step rows these zones also receive the presses made on their contents, which is arranged in
 * a last pass once the contents are in place.
 */
#include "design/composants_mobile.h"

#include "design/barres.h"
#include "design/bouton.h"
#include "design/icones.h"
#include "design/menus.h"
#include "design/texte.h"
#include "design/theme.h"

#include <QPainter>

namespace tessamuro {

namespace {

constexpr qreal pilule = 1000;  // a radius that makes any box a pill

// The widget comes back without a parent. It belongs to nobody until the caller puts it in a
// layout, which then hands it to the widget that holds that layout.
TmTexte* texte(const QString& t, TmTypo typo, TmCouleur couleur, int lignes = 1) {
  auto* w = new TmTexte(t, typo, couleur);
  w->setLignesMax(lignes);
  return w;
}

// Lets a one-line text shrink with an ellipsis instead of widening its row.
TmTexte* retrecissable(TmTexte* t) {
  // With `Ignored`, the layout uses neither the size hint nor the minimum size hint of the text
  // for its width, so a long text cannot force the row wider. The vertical policy is read back and
  // kept, because `setSizePolicy` replaces both directions at once.
  t->setSizePolicy(QSizePolicy::Ignored, t->sizePolicy().verticalPolicy());
  t->setMinimumWidth(0);
  return t;
}

// The pill of a navigation cell, which holds the destination's icon.
class Pilule : public TmSuivi<QWidget> {
 public:
  // The fixed height of 32 goes with the radius of 16 used in `paintEvent`: half the height gives
  // fully round ends. Change the two together.
  Pilule(const QString& icone, bool courante) : icone_(icone), courante_(courante) { setFixedSize(56, 32); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(couleur(courante_ ? TmCouleur::primaryContainer : TmCouleur::surface));
    p.drawPath(formeArrondie(QRectF(rect()), 16));
    icones::peindre(p, QRectF(rect()), icone_, 24,
                    couleur(courante_ ? TmCouleur::onPrimaryContainer : TmCouleur::onSurfaceVariant));
  }

 private:
  QString icone_;
  bool courante_;
};

// The three bars of a placeholder card.
class BarresSquelette : public TmSuivi<QWidget> {
 public:
  BarresSquelette() {
    // The sum follows the bars painted below: a bar of 16, a gap of 12 (so the next starts at 28),
    // a bar of 12 ending at 40, a gap of 12 (next at 52) and a bar of 8 ending at 60. A change to
    // one bar must be made in both places.
    setFixedHeight(16 + 12 + 12 + 12 + 8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(couleur(TmCouleur::surfaceContainer));
    const qreal w = width();
    // Widths are shares of the current width, so the bars follow a resize: at 200 wide they
    // measure 140, 90 and 200.
    p.drawPath(formeArrondie(QRectF(0, 0, w * 0.7, 16), 6));
    p.drawPath(formeArrondie(QRectF(0, 28, w * 0.45, 12), 6));
    p.drawPath(formeArrondie(QRectF(0, 52, w, 8), 6));
  }
};

// A progress bar 6 high with rounded ends.
class BarreProgression : public TmSuivi<QWidget> {
 public:
  // Expects a share from 0 to 1. The value is not bounded here; `TmCarteEnquete` bounds it before
  // it builds the bar.
  explicit BarreProgression(double valeur) : valeur_(valeur) {
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(couleur(TmCouleur::surfaceContainer));
    p.drawPath(formeArrondie(QRectF(rect()), 3));
    // At zero only the track is painted. Without this test the minimum width below would show a
    // dot for a task that has not started.
    if (valeur_ > 0) {
      p.setBrush(couleur(TmCouleur::primary));
      // The filled part is at least 6 wide, twice the radius of 3, so that its round ends keep
      // their shape. On a bar 300 wide, 0.5 fills 150, while 0.01 would give 3 and is raised to 6.
      p.drawPath(formeArrondie(QRectF(0, 0, qMax(6.0, width() * valeur_), 6), 3));
    }
  }

 private:
  double valeur_;
};

// The left part of a step's row: the circle and the line to the next step.
class Jalon : public TmSuivi<QWidget> {
 public:
  Jalon(const QString& icone, TmCouleur fond, TmCouleur encre, bool relie)
      : icone_(icone), fond_(fond), encre_(encre), relie_(relie) {
    // 64 is the circle of 32 with 16 free on each side. The minimum height of 44 is the 12 above
    // the circle plus the circle itself; beyond that the widget grows with its row, which
    // lengthens the connecting line.
    setFixedWidth(64);
    setMinimumHeight(12 + 32);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF cercle(16, 12, 32, 32);
    // The line is 2 wide from x = 31, so it is centred on 32, the middle of the circle (16 + 32 /
    // 2). It runs from the bottom of the circle at 44 down to the bottom of the widget: in a row
    // 64 high it is 20 long.
    if (relie_) p.fillRect(QRectF(31, cercle.bottom(), 2, height() - cercle.bottom()), couleur(TmCouleur::outlineVariant));
    p.setPen(Qt::NoPen);
    p.setBrush(couleur(fond_));
    p.drawEllipse(cercle);
    icones::peindre(p, cercle, icone_, 18, couleur(encre_));
  }

 private:
  QString icone_;
  TmCouleur fond_, encre_;
  bool relie_;
};

}  // namespace

// ---------------------------------------------------------------------------
// TmSurfaceMobile

TmSurfaceMobile::TmSurfaceMobile(QWidget* enfant, std::optional<QMargins> marge, QWidget* parent)
    : TmBoite(TmDecor{.fond = TmCouleur::surface, .rayon = 22, .ombre = TmOmbre::douce}, Qt::Vertical, parent) {
  // Without a margin, the ones that `TmBoite` set up stay in place. Subclasses here pass neither
  // child nor margin and fill `disposition()` themselves.
  if (marge) disposition()->setContentsMargins(*marge);
  if (enfant) disposition()->addWidget(enfant);
}

// ---------------------------------------------------------------------------
// TmNavigationMobile

TmNavigationMobile::TmNavigationMobile(Parametres p, QWidget* parent) : TmSuivi<QWidget>(parent) {
  auto* rangee = new QHBoxLayout(this);
  rangee->setContentsMargins(0, 1, 0, 0);
  rangee->setSpacing(0);
  setFixedHeight(hauteur);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  for (int i = 0; i < p.destinations.size(); ++i) {
    const TmDestination& d = p.destinations[i];
    // An index outside the list, such as -1, simply leaves every cell unselected.
    const bool courante = i == p.indexChoisi;
    auto* cellule = new TmZoneTactile(TmDecor{}, Qt::Vertical, this);
    cellule->setObjectName(QStringLiteral("nav-%1").arg(i));
    cellule->disposition()->setContentsMargins(TmEcart::serre, 0, TmEcart::serre, 0);
    cellule->disposition()->setSpacing(TmEcart::serre);
    // This stretch and the equal one after the label centre the pill and its label vertically in
    // the cell.
    cellule->disposition()->addStretch(1);
    cellule->ajouter(new Pilule(d.icone, courante), 0, Qt::AlignHCenter);
    auto* libelle = new TmLigneTexte(d.nom, courante ? TmTypo::legendeGrasse : TmTypo::legendeForte,
                                     courante ? TmCouleur::onSurface : TmCouleur::onSurfaceVariant);
    libelle->setEchelleMax(echelleTexteMax);
    libelle->setAlignement(Qt::AlignHCenter | Qt::AlignVCenter);
    libelle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    libelle->setObjectName(QStringLiteral("libelle"));
    cellule->ajouter(libelle);
    cellule->disposition()->addStretch(1);
    cellule->setNom(d.nom);
    cellule->setSelectionne(courante);
    // Ignoring the width hints, together with the equal stretch of 1 in the row, gives all cells
    // the same width whatever the length of their labels: four cells in 360 get 90 each.
    cellule->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    // The callback and the index are captured by value, because `p` and `i` are gone once the
    // constructor returns while the cell keeps the action. Without a callback no action is set at
    // all, rather than one that would call an empty function.
    if (p.surChoix) cellule->setAction([f = p.surChoix, i] { f(i); });
    rangee->addWidget(cellule, 1);
    cellules_.append(cellule);
  }
}

void TmNavigationMobile::paintEvent(QPaintEvent*) { peindreFondBarre(*this); }

// ---------------------------------------------------------------------------
// TmLigneSynchro

QString TmLigneSynchro::iconeDe(TmGenreSynchro genre) {
  // There is no `default`, so a compiler that checks enum switches can point out a genre added
  // later. `local` leaves the switch and shares the final return with any value outside the
  // enumerators.
  switch (genre) {
    case TmGenreSynchro::aJour: return QStringLiteral("cloud_done_outlined");
    case TmGenreSynchro::attente: return QStringLiteral("cloud_upload_outlined");
    case TmGenreSynchro::local: break;
  }
  return QStringLiteral("smartphone_rounded");
}

// Same shape as `iconeDe`: a new genre needs a case in both, or it falls back to the phone icon in
// the neutral colour.
TmCouleur TmLigneSynchro::couleurDe(TmGenreSynchro genre) {
  switch (genre) {
    case TmGenreSynchro::aJour: return TmCouleur::succes;
    case TmGenreSynchro::attente: return TmCouleur::avertissement;
    case TmGenreSynchro::local: break;
  }
  return TmCouleur::onSurfaceVariant;
}

TmLigneSynchro::TmLigneSynchro(const QString& t, TmGenreSynchro genre, QWidget* parent)
    : TmSuivi<QWidget>(parent), genre_(genre) {
  auto* rangee = new QHBoxLayout(this);
  rangee->setContentsMargins(0, 0, 0, 0);
  rangee->setSpacing(TmEcart::serre);
  // The icon and the label both take their colour from `couleurDe(genre)`, so they cannot
  // disagree.
  rangee->addWidget(new TmIcone(iconeDe(genre), 16, couleurDe(genre)), 0, Qt::AlignVCenter);
  auto* libelle = texte(t, TmTypo::legendeForte, couleurDe(genre));
  libelle->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  libelle->setMinimumWidth(0);
  rangee->addWidget(libelle, 1, Qt::AlignVCenter);
}

// ---------------------------------------------------------------------------
// TmEnteteMobile

TmEnteteMobile::TmEnteteMobile(Parametres p, QWidget* parent) : TmSuivi<QWidget>(parent) {
  auto* rangee = new QHBoxLayout(this);
  rangee->setSpacing(TmEcart::serre);
  if (p.grand)
    rangee->setContentsMargins(TmEcart::normal, TmEcart::moyen, TmEcart::petit, TmEcart::moyen);
  else
    rangee->setContentsMargins(TmEcart::serre, TmEcart::serre, TmEcart::serre, TmEcart::serre);
  // Only the compact header has a minimum height; the large one takes its height from its margins
  // and its text.
  if (!p.grand) setMinimumHeight(64);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

  // The back button, the sync line and the actions are created by the caller. Adding them to the
  // layout makes them children of this header, which deletes them with itself.
  if (p.retour) rangee->addWidget(p.retour, 0, Qt::AlignVCenter);
  else if (!p.grand) {
    // A gap that takes the row's spacing like the button it stands for.
    auto* cale = new QWidget;
    cale->setFixedSize(12, 1);
    rangee->addWidget(cale);
  }

  auto* colonne = new QVBoxLayout;
  colonne->setSpacing(p.grand ? TmEcart::minime : 0);
  // The large title may take two lines. The compact one takes `lignesTitre`, raised to at least 1,
  // so a value of 0 still gives one line.
  titre_ = p.grand ? texte(p.titre, TmTypo::grandTitre, TmCouleur::onSurface, 2)
                   : texte(p.titre, TmTypo::sousTitreGras, TmCouleur::onSurface, qMax(1, p.lignesTitre));
  titre_->setEntete(true);
  titre_->setMinimumWidth(0);
  colonne->addWidget(titre_);
  if (p.sousTitre)
    colonne->addWidget(
        retrecissable(texte(*p.sousTitre, p.grand ? TmTypo::corps : TmTypo::legende, TmCouleur::onSurfaceVariant)));
  if (p.synchro) colonne->addWidget(p.synchro, 0, Qt::AlignLeft);
  // The column is wrapped in a widget because a size policy can be set on a widget but not on a
  // layout. With its width hints ignored and a stretch of 1, the block takes what the back button
  // and the actions leave, and a long title cannot push the actions out.
  auto* bloc = new QWidget;
  bloc->setLayout(colonne);
  colonne->setContentsMargins(0, 0, 0, 0);
  bloc->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  rangee->addWidget(bloc, 1, Qt::AlignVCenter);
  for (QWidget* action : p.actions) rangee->addWidget(action, 0, Qt::AlignVCenter);
}

// ---------------------------------------------------------------------------
// TmBoutonOptions

TmBoutonOptions::TmBoutonOptions(const QString& libelle, const QString& icone, std::function<void()> action,
                                 QWidget* parent)
    : TmSuivi<QWidget>(parent) {
  auto* l = new QHBoxLayout(this);
  // The right margin lies outside the pill: it keeps the button away from what follows without
  // widening the area that reacts to a press.
  l->setContentsMargins(0, 0, TmEcart::serre, 0);
  bouton_ = new TmZoneTactile(TmDecor{.fond = TmCouleur::surface, .rayon = pilule}, Qt::Horizontal, this);
  bouton_->disposition()->setContentsMargins(TmEcart::moyen, 0, TmEcart::moyen, 0);
  bouton_->disposition()->setSpacing(TmEcart::petit);
  bouton_->setMinimumSize(48, 48);
  bouton_->ajouter(new TmIcone(icone, 20, TmCouleur::primary), 0, Qt::AlignVCenter);
  bouton_->ajouter(texte(libelle, TmTypo::corpsFort, TmCouleur::primary), 0, Qt::AlignVCenter);
  bouton_->setCouleurEtat(TmCouleur::primary);
  bouton_->setNom(libelle);
  bouton_->setAction(std::move(action));
  bouton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  l->addWidget(bouton_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// ---------------------------------------------------------------------------
// TmBoutonFlottant

TmBoutonFlottant::TmBoutonFlottant(const QString& libelle, const QString& icone, std::function<void()> action,
                                   QWidget* parent)
    : TmZoneTactile(TmDecor{.fond = action ? TmCouleur::primary : TmCouleur::surfaceContainer,
                            .rayon = pilule,
                            .ombre = TmOmbre::flottante},
                    Qt::Horizontal, parent) {
  // `action` must be tested before it is moved into `setAction` further down, since a moved-from
  // function has no guaranteed content. The background in the initialiser list follows the same
  // test, so a button without an action is muted in both its fill and its contents.
  const TmCouleur contenu = action ? TmCouleur::onPrimary : TmCouleur::onSurfaceVariant;
  disposition()->setContentsMargins(TmEcart::large, 0, TmEcart::large, 0);
  disposition()->setSpacing(TmEcart::petit);
  setMinimumHeight(56);
  ajouter(new TmIcone(icone, 22, contenu), 0, Qt::AlignVCenter);
  auto* etiquette = texte(libelle, TmTypo::sousTitre, contenu);
  etiquette->setMinimumWidth(0);  // shrinks with an ellipsis, never below nothing
  ajouter(etiquette, 1, Qt::AlignVCenter);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setCouleurEtat(contenu);
  setNom(libelle);
  setAction(std::move(action));
  actualiserTheme();
}

// ---------------------------------------------------------------------------
// TmBascule

TmBascule::TmBascule(Parametres p, QWidget* parent)
    : TmBoite(TmDecor{.fond = TmCouleur::surfaceContainer, .rayon = pilule}, Qt::Horizontal, parent),
      libelleSemantique_(p.libelleSemantique) {
  disposition()->setContentsMargins(TmEcart::serre, TmEcart::serre, TmEcart::serre, TmEcart::serre);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  for (int i = 0; i < p.libelles.size(); ++i) {
    const bool choisi = i == p.indexChoisi;
    // Only the chosen option has a fill and a shadow. The others have no fill, so the background
    // of the whole switch shows through them.
    auto* option = new TmZoneTactile(
        TmDecor{.fond = choisi ? std::optional(TmCouleur::surface) : std::nullopt,
                .rayon = pilule,
                .ombre = choisi ? TmOmbre::elevation : TmOmbre::aucune},
        Qt::Horizontal, this);
    option->setObjectName(QStringLiteral("bascule-%1").arg(i));
    option->disposition()->setContentsMargins(TmEcart::petit, 0, TmEcart::petit, 0);
    option->disposition()->setSpacing(TmEcart::serre);
    option->setMinimumHeight(40);
    option->disposition()->addStretch(1);
    // The list of icons may be shorter than the list of labels: with three labels and one icon,
    // only the first option gets an icon.
    if (i < p.icones.size())
      option->ajouter(new TmIcone(p.icones[i], 18, choisi ? TmCouleur::primary : TmCouleur::onSurfaceVariant), 0,
                      Qt::AlignVCenter);
    auto* libelle =
        texte(p.libelles[i], TmTypo::corpsFort, choisi ? TmCouleur::onSurface : TmCouleur::onSurfaceVariant);
    libelle->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    libelle->setMinimumWidth(0);
    option->ajouter(libelle, 0, Qt::AlignVCenter);
    option->disposition()->addStretch(1);
    option->setNom(p.libelles[i]);
    option->setSelectionne(choisi);
    // As in the navigation bar, ignored width hints and equal stretches give the options equal
    // widths.
    option->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The action only reports the index. It does not move the highlight, which was settled by
    // `choisi` when the options were built.
    if (p.surChoix) option->setAction([f = p.surChoix, i] { f(i); });
    disposition()->addWidget(option, 1);
    options_.append(option);
  }
}

// ---------------------------------------------------------------------------
// TmSquelette

TmSquelette::TmSquelette(const QString& libelleSemantique, int nombre, QWidget* parent)
    : TmSuivi<QWidget>(parent), libelle_(libelleSemantique) {
  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(TmEcart::normal);
  // A count of zero or less builds no card, and the widget stays an empty column.
  for (int i = 0; i < nombre; ++i) {
    auto* carte = new TmSurfaceMobile(
        new BarresSquelette, QMargins(TmEcart::normal, TmEcart::normal, TmEcart::normal, TmEcart::normal), this);
    colonne->addWidget(carte);
    cartes_.append(carte);
  }
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Qt also sends a show event when the window is restored after being minimised, so the
// announcement can be made more than once for the same widget.
void TmSquelette::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A live region: screen readers announce it when it appears.
  accessibilite::annoncer(this);
}

// ---------------------------------------------------------------------------
// TmCarteEnquete

TmCarteEnquete::TmCarteEnquete(Parametres p, QWidget* parent) : TmSurfaceMobile(nullptr, std::nullopt, parent) {
  // The surface behind gives the shadow, and this zone fills it and takes the presses. Its radius
  // repeats the 22 of `TmSurfaceMobile`, so that the corners of the two coincide.
  zone_ = new TmZoneTactile(TmDecor{.fond = TmCouleur::surface, .rayon = 22}, Qt::Vertical, this);
  zone_->disposition()->setContentsMargins(TmEcart::normal, TmEcart::normal, TmEcart::serre, TmEcart::normal);
  zone_->disposition()->setSpacing(TmEcart::petit);
  zone_->setNom(p.nom);
  zone_->setAction(p.action);
  disposition()->addWidget(zone_);

  auto* haut = new QHBoxLayout;
  haut->setSpacing(0);
  auto* nomBloc = new QHBoxLayout;
  nomBloc->setContentsMargins(0, TmEcart::serre, 0, 0);
  nomBloc->setSpacing(TmEcart::serre);
  if (p.verrouille) {
    verrou_ = new TmIcone(QStringLiteral("lock_rounded"), 16, TmCouleur::onSurfaceVariant);
    // Centred on the first line of the 24-high name.
    verrou_->setContentsMargins(0, 0, 0, 0);
    auto* cale = new QVBoxLayout;
    cale->setContentsMargins(0, TmEcart::serre, 0, 0);
    cale->addWidget(verrou_);
    cale->addStretch(1);
    nomBloc->addLayout(cale);
  }
  nom_ = new TmTexte(p.nom, TmTypo::sousTitreGras, TmCouleur::onSurface);
  nom_->setLignesMax(2);
  nom_->setMinimumWidth(0);
  // A freshly built policy has its height-for-width flag off, and `sizePolicy()` returns a copy,
  // so the flag is set on that copy and written back. It lets the layout ask for the height at the
  // width actually given, which a name wrapped onto a second line needs.
  nom_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QSizePolicy politique = nom_->sizePolicy();
  politique.setHeightForWidth(true);
  nom_->setSizePolicy(politique);
  nomBloc->addWidget(nom_, 1);
  haut->addLayout(nomBloc, 1);
  if (p.menu) haut->addWidget(p.menu, 0, Qt::AlignTop);
  zone_->ajouter(haut);

  auto* bas = new QVBoxLayout;
  // This right margin comes on top of the narrow one of the zone, so the detail, the bar and the
  // date end further in than the menu does.
  bas->setContentsMargins(0, 0, TmEcart::moyen, 0);
  bas->setSpacing(TmEcart::petit);
  auto* detail = new TmTexte(p.detail, TmTypo::corps, TmCouleur::onSurfaceVariant);
  bas->addWidget(detail);
  if (p.progression) {
    // Keeps the share between 0 and 1: 1.4 becomes 1 and -0.2 becomes 0. A value that is not a
    // number has no place in that order, so the next line replaces it with 0. When no progress is
    // given, no bar is built.
    progression_ = qBound(0.0, *p.progression, 1.0);
    if (std::isnan(*p.progression)) progression_ = 0.0;
    bas->addWidget(new BarreProgression(*progression_));
  }
  auto* pied = new QHBoxLayout;
  pied->setSpacing(TmEcart::petit);
  auto* synchro = new TmLigneSynchro(p.texteSynchro, p.genreSynchro);
  // The sync text gives up its width first: its hints are ignored and it takes the remaining
  // space, while the date keeps the width it asks for.
  synchro->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  pied->addWidget(synchro, 1);
  pied->addWidget(texte(p.date, TmTypo::legende, TmCouleur::onSurfaceVariant), 0, Qt::AlignVCenter);
  bas->addLayout(pied);
  zone_->ajouter(bas);
  // Everything but the menu lets presses through to the card.
  for (QWidget* w : zone_->findChildren<QWidget*>()) {
    if (p.menu && (w == p.menu || p.menu->isAncestorOf(w))) continue;
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (auto* t = qobject_cast<TmTexte*>(w)) t->setMuet(true);
  }
}

// ---------------------------------------------------------------------------
// TmParcours

QString TmEtapeParcours::libelleSemantique() const {
  // Absent parts are left out together with their comma: the title "Visite" with the detail "3
  // rues" and no mention gives "Visite, 3 rues".
  QStringList parties{titre};
  if (mention) parties.append(*mention);
  if (detail) parties.append(*detail);
  return parties.join(QStringLiteral(", "));
}

TmParcours::TmParcours(const QString& titre, const QList<TmEtapeParcours>& etapes, QWidget* parent)
    : TmSurfaceMobile(nullptr, std::nullopt, parent), nombre_(etapes.size()) {
  auto* entete = texte(titre, TmTypo::titre, TmCouleur::onSurface, 0);
  entete->setEntete(true);
  entete->setContentsMargins(0, 0, 0, 0);
  auto* cadre = new QVBoxLayout;
  cadre->setContentsMargins(TmEcart::normal, TmEcart::normal, TmEcart::normal, TmEcart::serre);
  cadre->addWidget(entete);
  disposition()->addLayout(cadre);
  for (qsizetype i = 0; i < etapes.size(); ++i) {
    const TmEtapeParcours& e = etapes[i];
    // These are the colours of a step that is neither done nor under way; the two tests below
    // replace them.
    TmCouleur fond = TmCouleur::surfaceContainer, encre = TmCouleur::onSurfaceVariant,
              mention = TmCouleur::onSurfaceVariant;
    // The comma joins the assignments into one statement, so both depend on the `if` without
    // braces. Splitting them with a semicolon would break the `else` that follows.
    if (e.etat == TmEtatEtape::faite) fond = mention = TmCouleur::succes, encre = TmCouleur::surface;
    else if (e.etat == TmEtatEtape::enCours) fond = mention = TmCouleur::primary, encre = TmCouleur::onPrimary;
    auto* ligne = new TmZoneTactile(TmDecor{}, Qt::Horizontal, this);
    ligne->setMinimumHeight(64);
    // A finished step shows a check mark in place of its own icon. The last argument asks for the
    // line to the next step, by the same rule as `relie`: with three steps, the first two have it
    // and the last does not.
    ligne->ajouter(new Jalon(e.etat == TmEtatEtape::faite ? QStringLiteral("check_rounded") : e.icone, fond, encre,
                             i + 1 < etapes.size()));
    auto* milieu = new QVBoxLayout;
    milieu->setContentsMargins(0, TmEcart::moyen, 0, TmEcart::moyen);
    milieu->setSpacing(0);
    auto* tete = new QHBoxLayout;
    tete->setSpacing(TmEcart::petit);
    auto* nom = texte(e.titre, TmTypo::sousTitre, TmCouleur::onSurface);
    nom->setMinimumWidth(0);
    tete->addWidget(nom, 0, Qt::AlignVCenter);
    if (e.mention) tete->addWidget(texte(*e.mention, TmTypo::legendeForte, mention), 0, Qt::AlignVCenter);
    // Takes up the free width, so the mention stays next to the title instead of drifting to the
    // far end of the row.
    tete->addStretch(1);
    milieu->addLayout(tete);
    if (e.detail) milieu->addWidget(texte(*e.detail, TmTypo::corps, TmCouleur::onSurfaceVariant, 0));
    milieu->addStretch(1);
    ligne->ajouter(milieu, 1);
    ligne->disposition()->addSpacing(TmEcart::petit);
    ligne->ajouter(new TmIcone(QStringLiteral("chevron_right_rounded"), 24, TmCouleur::onSurfaceVariant), 0,
                   Qt::AlignVCenter);
    ligne->disposition()->addSpacing(TmEcart::moyen);
    // As on the survey card, this must run once the row is complete. There is no exception here,
    // since the row holds nothing to press on its own.
    for (QWidget* w : ligne->findChildren<QWidget*>()) {
      w->setAttribute(Qt::WA_TransparentForMouseEvents);
      if (auto* t = qobject_cast<TmTexte*>(w)) t->setMuet(true);
    }
    ligne->setNom(e.libelleSemantique());
    ligne->setAction(e.action);
    disposition()->addWidget(ligne);
    lignes_.append(ligne);
  }
  disposition()->addSpacing(TmEcart::petit);
}

// Indexes count from 0. The last step, a single step and an empty list all give false.
bool TmParcours::relie(qsizetype index) const { return index + 1 < nombre_; }

// ---------------------------------------------------------------------------
// TmTitreSection, TmRaccourci, TmRangeeRaccourcis

TmTitreSection::TmTitreSection(const QString& titre, QWidget* parent) : TmSuivi<QWidget>(parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(TmEcart::serre, TmEcart::petit, 0, 0);
  auto* t = texte(titre, TmTypo::titre, TmCouleur::onSurface, 0);
  t->setEntete(true);
  l->addWidget(t);
}

TmRaccourci::TmRaccourci(const QString& icone, const QString& libelle, std::function<void()> action,
                         QWidget* parent)
    : TmSurfaceMobile(nullptr, std::nullopt, parent) {
  zone_ = new TmZoneTactile(TmDecor{.fond = TmCouleur::surface, .rayon = 22}, Qt::Vertical, this);
  zone_->disposition()->setContentsMargins(TmEcart::serre, TmEcart::moyen, TmEcart::serre, TmEcart::moyen);
  zone_->disposition()->setSpacing(TmEcart::petit);
  // With this minimum height, the stretches above and below the contents centre them when the
  // label takes only one line.
  zone_->setMinimumHeight(96);
  zone_->disposition()->addStretch(1);
  zone_->ajouter(new TmPastilleIcone(icone, TmTonPastille::marque, 40), 0, Qt::AlignHCenter);
  auto* t = texte(libelle, TmTypo::legendeForte, TmCouleur::onSurface, 2);
  t->setAlignement(Qt::AlignHCenter | Qt::AlignTop);
  t->setMinimumWidth(0);
  zone_->ajouter(t);
  zone_->disposition()->addStretch(1);
  zone_->setNom(libelle);
  zone_->setAction(std::move(action));
  // The zone and the surface around it both ignore their width hints and expand in height. In a
  // row this gives shortcuts of equal width, and a shortcut with a one-line label grows to the
  // height of a neighbour whose label takes two.
  zone_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
  disposition()->addWidget(zone_);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
}

TmRangeeRaccourcis::TmRangeeRaccourcis(const QList<TmRaccourci*>& raccourcis, QWidget* parent)
    : TmSuivi<QWidget>(parent) {
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::moyen);
  // The shortcuts become children of this row, which from then on deletes them; they keep the
  // order of the list and share the width equally.
  for (TmRaccourci* r : raccourcis) l->addWidget(r, 1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

}  // namespace tessamuro
