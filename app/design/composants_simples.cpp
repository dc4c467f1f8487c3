/*
 * Builds the small cards, lists, tabs and setting rows that screens assemble, out of boxes, texts,
 * icons and touch zones. The classes based on `TmSelonGabarit` store what they are given, call
 * `batir()`, and describe their content in `construire(bool compact)`, which picks radii, text
 * styles and paddings for one of two layouts. Their accessors search that content by object name
 * or type when called, so the names set while building must match the ones searched for, and a
 * part that was not built comes back as null or an empty list. The header, the tabs and the
 * segments are plain `TmBoite` widgets filled once in their constructor. A choice made in the tabs
 * or segments is passed to the caller's function as an index; the widget does not restyle itself
 * in response.
 */
#include "design/composants_simples.h"

#include "design/bouton.h"
#include "design/flux.h"
#include "design/icones.h"
#include "design/menus.h"
#include "design/texte.h"
#include "design/theme.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace tessamuro {

namespace {

// The text is made without a parent; the layout it is added to gives it one, so a caller must not
// drop the returned pointer.
TmTexte* texte(const QString& t, TmTypo typo, TmCouleur couleur, int lignes = 0) {
  auto* w = new TmTexte(t, typo, couleur);
  w->setLignesMax(lignes);
  return w;
}

// A text drawn at a fraction of its colour's opacity.
TmTexte* attenue(TmTexte* t, qreal opacite) {
  // The effect belongs to the text and goes with it. It fades the whole widget, so the theme
  // colour itself stays untouched.
  auto* effet = new QGraphicsOpacityEffect(t);
  effet->setOpacity(opacite);
  t->setGraphicsEffect(effet);
  return t;
}

// The dot of a to-do item.
class Point : public TmSuivi<QWidget> {
 public:
  explicit Point(TmCouleur role) : role_(role) { setFixedSize(8, 8); }
  TmCouleur role() const { return role_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The role is turned into a colour at each paint rather than stored as a colour, so a repaint
    // is enough to follow a change of theme.
    p.setBrush(couleur(role_));
    p.drawEllipse(QRectF(rect()));
  }

 private:
  TmCouleur role_;
};

// A 1-pixel divider, indented at its start.
class Separateur : public TmSuivi<QWidget> {
 public:
  explicit Separateur(int retrait) : retrait_(retrait) {
    // `TmGroupeReglages::separateurs()` finds the dividers by this name; the class itself is local
    // to this file and has no `Q_OBJECT`, so it cannot be searched for by type.
    setObjectName(QStringLiteral("separateur"));
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  int retrait() const { return retrait_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The indent is taken from the width as well as added to the left, so the line still ends at
    // the right edge: 320 wide with an indent of 16 paints 304 pixels from x = 16.
    p.fillRect(QRect(retrait_, 0, width() - retrait_, 1), couleur(TmCouleur::outlineVariant));
  }

 private:
  int retrait_;
};

// Lets clicks on the inner widgets of `racine` fall through to `racine` itself, so a whole row
// reacts as one target. It covers the descendants present at the time of the call, so it has to
// run after the row is filled. `sauf` and everything inside it keep their own mouse input; no
// muted widget may stand between it and `racine`, since Qt applies the attribute to children too.
void muet(QWidget* racine, QWidget* sauf = nullptr) {
  for (QWidget* w : racine->findChildren<QWidget*>()) {
    if (sauf && (w == sauf || sauf->isAncestorOf(w))) continue;
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (auto* t = qobject_cast<TmTexte*>(w)) t->setMuet(true);
  }
}

}  // namespace

// The frame shared by the to-do list and the single figure: the compact one stands out by a
// shadow, the wide one by a border, never both.
TmDecor decorResume(bool compact) {
  if (compact) return TmDecor{.fond = TmCouleur::surface, .rayon = 22, .ombre = TmOmbre::douce};
  return TmDecor{.fond = TmCouleur::surface, .rayon = 14, .bordure = TmCouleur::outlineVariant};
}

// ---------------------------------------------------------------------------
// TmCarteProchaineEtape

TmCarteProchaineEtape::TmCarteProchaineEtape(Parametres parametres, QWidget* parent)
    : TmSelonGabarit(parent), p_(std::move(parametres)) {
  // Called last, once `p_` is filled, because `construire()` reads it; the same order holds in the
  // other constructors that end with `batir()`.
  batir();
}

// Null when the card has no button, which is the case as soon as the label or the action is
// missing.
TmZoneTactile* TmCarteProchaineEtape::bouton() const {
  return contenu() ? contenu()->findChild<TmZoneTactile*>(QStringLiteral("bouton-prochaine-etape")) : nullptr;
}

QWidget* TmCarteProchaineEtape::construire(bool compact) {
  auto* boite = new TmBoite(TmDecor{.fond = TmCouleur::primary, .rayon = compact ? 22.0 : 14.0});
  boite->disposition()->setContentsMargins(TmEcart::large, TmEcart::large, TmEcart::large, TmEcart::large);
  boite->disposition()->setSpacing(TmEcart::petit);
  auto* surtitre = new TmLigneTexte(surtitreAffiche(), TmTypo::legendeForte, TmCouleur::onPrimary);
  surtitre->setEspacement(0.4);
  // The same fade as `attenue()`, written out because that helper takes a `TmTexte` and this line
  // is a `TmLigneTexte`.
  auto* voile = new QGraphicsOpacityEffect(surtitre);
  voile->setOpacity(0.8);
  surtitre->setGraphicsEffect(voile);
  boite->disposition()->addWidget(surtitre);
  boite->disposition()->addWidget(texte(p_.titre, TmTypo::titrePage, TmCouleur::onPrimary));
  if (p_.detail) boite->disposition()->addWidget(attenue(texte(*p_.detail, TmTypo::corps, TmCouleur::onPrimary), 0.9));
  // Both are required: a label without an action would draw a button that does nothing, and an
  // action without a label would have neither text nor accessible name.
  if (p_.libelleBouton && p_.action) {
    // Comes on top of the layout's own spacing, so the button stands further from the text than
    // the texts do from each other.
    boite->disposition()->addSpacing(TmEcart::petit);
    auto* b = new TmZoneTactile(TmDecor{.fond = TmCouleur::onPrimary, .rayon = compact ? 1000.0 : 10.0},
                                Qt::Horizontal);
    b->setObjectName(QStringLiteral("bouton-prochaine-etape"));
    b->disposition()->setContentsMargins(TmEcart::normal, 0, TmEcart::large, 0);
    b->disposition()->setSpacing(TmEcart::petit);
    b->setMinimumHeight(48);
    b->ajouter(new TmIcone(QStringLiteral("arrow_forward_rounded"), 20, TmCouleur::primary), 0, Qt::AlignVCenter);
    b->ajouter(texte(*p_.libelleBouton, TmTypo::corpsFort, TmCouleur::primary, 1), 0, Qt::AlignVCenter);
    b->setCouleurEtat(TmCouleur::primary);
    b->setNom(*p_.libelleBouton);
    b->setAction(p_.action);
    // Together with the left alignment below, this keeps the button at the width of its content
    // instead of stretching it across the card.
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    boite->disposition()->addWidget(b, 0, Qt::AlignLeft);
  }
  boite->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  return boite;
}

// ---------------------------------------------------------------------------
// TmListeAFaire

TmCouleur TmTache::couleurDe(TmGenreTache genre) {
  // `plusTard` leaves the switch and shares the final return with any value outside the
  // enumeration. Without a `default`, a compiler can still warn when a new kind is added and not
  // handled here.
  switch (genre) {
    case TmGenreTache::attention: return TmCouleur::avertissement;
    case TmGenreTache::conseil: return TmCouleur::info;
    case TmGenreTache::plusTard: break;
  }
  return TmCouleur::outline;
}

TmListeAFaire::TmListeAFaire(const QString& titre, const QList<TmTache>& taches, std::optional<QString> texteVide,
                             QWidget* parent)
    : TmSelonGabarit(parent), titre_(titre), taches_(taches), texteVide_(std::move(texteVide)) {
  batir();
}

// Searches by type, so each `TmZoneTactile` in the content counts as a row: adding another touch
// zone to the card, or inside a row, would change the result.
QList<TmZoneTactile*> TmListeAFaire::lignes() const {
  return contenu() ? contenu()->findChildren<TmZoneTactile*>() : QList<TmZoneTactile*>{};
}

// Null when there are tasks, or when no text was given for the empty list.
TmTexte* TmListeAFaire::texteVide() const {
  return contenu() ? contenu()->findChild<TmTexte*>(QStringLiteral("texte-vide")) : nullptr;
}

QWidget* TmListeAFaire::construire(bool compact) {
  auto* boite = new TmBoite(decorResume(compact));
  auto* entete = texte(titre_, compact ? TmTypo::titre : TmTypo::corpsFort, TmCouleur::onSurface);
  entete->setEntete(true);
  entete->setObjectName(QStringLiteral("entete"));
  auto* cadre = new QVBoxLayout;
  cadre->setContentsMargins(TmEcart::normal, TmEcart::normal, TmEcart::normal, TmEcart::moyen);
  cadre->addWidget(entete);
  boite->disposition()->addLayout(cadre);
  // An empty list without this text shows its heading alone. With tasks present the text is left
  // out even if it was given.
  if (taches_.isEmpty() && texteVide_) {
    auto* vide = texte(*texteVide_, TmTypo::corps, TmCouleur::onSurfaceVariant);
    vide->setObjectName(QStringLiteral("texte-vide"));
    auto* l = new QVBoxLayout;
    l->setContentsMargins(TmEcart::normal, 0, TmEcart::normal, TmEcart::normal);
    l->addWidget(vide);
    boite->disposition()->addLayout(l);
  }
  for (const TmTache& t : taches_) {
    // Each row carries its own top line, so the first one is also separated from the heading and
    // no line is left under the last row.
    auto* ligne = new TmZoneTactile(TmDecor{.traitHaut = TmCouleur::outlineVariant}, Qt::Horizontal);
    ligne->disposition()->setContentsMargins(TmEcart::normal, TmEcart::petit, TmEcart::normal, TmEcart::petit);
    ligne->disposition()->setSpacing(TmEcart::moyen);
    ligne->setMinimumHeight(56);
    ligne->ajouter(new Point(TmTache::couleurDe(t.genre)), 0, Qt::AlignVCenter);
    auto* textes = new QVBoxLayout;
    textes->setSpacing(0);
    // The stretches above and below share the spare height, which centres the texts when they are
    // shorter than the 56-pixel row.
    textes->addStretch(1);
    textes->addWidget(texte(t.titre, TmTypo::corpsMoyen, TmCouleur::onSurface));
    if (t.detail) textes->addWidget(texte(*t.detail, TmTypo::legende, TmCouleur::onSurfaceVariant));
    textes->addStretch(1);
    ligne->ajouter(textes, 1);
    ligne->ajouter(new TmIcone(QStringLiteral("chevron_right_rounded"), 24, TmCouleur::onSurfaceVariant), 0,
                   Qt::AlignVCenter);
    // Runs once the dot, the texts and the chevron are in place, so that a click on any of them
    // reaches the row.
    muet(ligne);
    // The row is announced as one phrase, title then detail: "Relire" with the detail "3 notes"
    // gives "Relire, 3 notes". Without a detail the title stands alone, with no trailing comma.
    QStringList nom{t.titre};
    if (t.detail) nom.append(*t.detail);
    ligne->setNom(nom.join(QStringLiteral(", ")));
    ligne->setAction(t.action);
    boite->disposition()->addWidget(ligne);
  }
  return boite;
}

// ---------------------------------------------------------------------------
// TmChiffreSimple

TmChiffreSimple::TmChiffreSimple(const QString& libelle, const QString& valeur, std::optional<QString> suffixe,
                                 bool alerte, QWidget* parent)
    : TmSelonGabarit(parent), libelle_(libelle), valeur_(valeur), suffixe_(std::move(suffixe)), alerte_(alerte) {
  batir();
}

QWidget* TmChiffreSimple::construire(bool compact) {
  auto* boite = new TmBoite(decorResume(compact));
  boite->disposition()->setContentsMargins(TmEcart::normal, TmEcart::normal, TmEcart::normal, TmEcart::normal);
  boite->disposition()->setSpacing(TmEcart::serre);
  boite->disposition()->addWidget(texte(libelle_, TmTypo::legende, TmCouleur::onSurfaceVariant, 1));
  auto* figure = new QHBoxLayout;
  figure->setSpacing(6);
  auto* valeur = texte(valeur_, TmTypo::titrePage, couleurValeur(), 1);
  valeur->setObjectName(QStringLiteral("valeur"));
  figure->addWidget(valeur, 0, Qt::AlignBottom);
  if (suffixe_) {
    auto* s = texte(*suffixe_, TmTypo::corps, TmCouleur::onSurfaceVariant, 1);
    // The value and its suffix are both aligned to the bottom; these 3 pixels lift the suffix a
    // little above that shared edge.
    s->setContentsMargins(0, 0, 0, 3);
    figure->addWidget(s, 0, Qt::AlignBottom);
  }
  // Takes the free width, so the suffix stays next to the value; the vertical stretch below does
  // the same for height and keeps the content at the top of a card made taller than it needs.
  figure->addStretch(1);
  boite->disposition()->addLayout(figure);
  boite->disposition()->addStretch(1);
  return boite;
}

// ---------------------------------------------------------------------------
// TmEnteteEnquete

QString TmEnteteEnquete::iconeDe(TmGenreSynchro genre) {
  // `local` and any value outside the enumeration fall through to the computer icon, so the result
  // is never empty.
  switch (genre) {
    case TmGenreSynchro::aJour: return QStringLiteral("check_rounded");
    case TmGenreSynchro::attente: return QStringLiteral("schedule_rounded");
    case TmGenreSynchro::local: break;
  }
  return QStringLiteral("computer_rounded");
}

// Delegates to `TmLigneSynchro`, so that a given state has the same colour in both places.
TmCouleur TmEnteteEnquete::couleurDe(TmGenreSynchro genre) { return TmLigneSynchro::couleurDe(genre); }

TmEnteteEnquete::TmEnteteEnquete(Parametres p, QWidget* parent)
    : TmBoite(TmDecor{.fond = TmCouleur::surface}, Qt::Horizontal, parent) {
  disposition()->setContentsMargins(TmEcart::large, TmEcart::petit, TmEcart::large, TmEcart::serre);
  disposition()->setSpacing(TmEcart::serre);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  retour_ = new TmBoutonIcone(QStringLiteral("arrow_back_rounded"), p.libelleRetour);
  retour_->setAction(p.surRetour);
  disposition()->addWidget(retour_, 0, Qt::AlignVCenter);
  auto* colonne = new QVBoxLayout;
  colonne->setSpacing(0);
  auto* titre = texte(p.titre, TmTypo::titreGras, TmCouleur::onSurface, 1);
  titre->setEntete(true);
  // With an ignored width, a long title neither sets a minimum width for the header nor pushes the
  // actions out; it takes what the stretched column leaves it. The state text below is treated the
  // same way.
  titre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  colonne->addWidget(titre);
  auto* etat = new QHBoxLayout;
  etat->setSpacing(TmEcart::serre);
  etat->addWidget(new TmIcone(iconeDe(p.genreSynchro), 14, couleurDe(p.genreSynchro)), 0, Qt::AlignVCenter);
  auto* t = texte(p.texteSynchro, TmTypo::legende, couleurDe(p.genreSynchro), 1);
  t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  etat->addWidget(t, 1, Qt::AlignVCenter);
  colonne->addLayout(etat);
  disposition()->addLayout(colonne, 1);
  // Added after the stretched column, so the actions sit at the right end in the order given. The
  // layout makes them children of the header.
  for (QWidget* a : p.actions) disposition()->addWidget(a, 0, Qt::AlignVCenter);
}

// ---------------------------------------------------------------------------
// TmOngletsEnquete

TmCouleur TmOngletsEnquete::couleurOnglet(bool courant, bool faite) {
  // Being current wins over being done: a tab that is both is drawn in `primary`, and its check
  // mark, added by the constructor, is then what still shows that it is done.
  if (courant) return TmCouleur::primary;
  return faite ? TmCouleur::succes : TmCouleur::onSurfaceVariant;
}

TmOngletsEnquete::TmOngletsEnquete(const QList<TmEtapeOnglet>& onglets, int indexChoisi,
                                   std::function<void(int)> surChoix, QWidget* parent)
    : TmBoite(TmDecor{.fond = TmCouleur::surface, .traitBas = TmCouleur::outlineVariant}, Qt::Horizontal, parent) {
  // The bottom margin of 1 keeps the scroll area from covering the line drawn along the bottom of
  // the box.
  disposition()->setContentsMargins(TmEcart::large, 0, TmEcart::large, 1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  defilement_ = new QScrollArea(this);
  defilementTransparent(defilement_);
  // Tabs wider than the box stay reachable by scrolling although no bar shows; `eventFilter()`
  // brings a focused one into view.
  defilement_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  defilement_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* rangee = new QWidget;
  auto* l = new QHBoxLayout(rangee);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::serre);
  for (int i = 0; i < onglets.size(); ++i) {
    const TmEtapeOnglet& o = onglets[i];
    // An index outside the list, such as -1, matches no tab, and none is then shown as current.
    const bool courant = i == indexChoisi;
    const TmCouleur c = couleurOnglet(courant, o.faite);
    auto* onglet = new TmZoneTactile(
        TmDecor{.traitBas = courant ? std::optional(TmCouleur::primary) : std::nullopt, .epaisseurTraitBas = 3},
        Qt::Horizontal, rangee);
    onglet->disposition()->setContentsMargins(TmEcart::moyen, 0, TmEcart::moyen, 0);
    onglet->disposition()->setSpacing(TmEcart::serre);
    onglet->setMinimumHeight(48);
    if (o.faite) onglet->ajouter(new TmIcone(QStringLiteral("check_rounded"), 16, c), 0, Qt::AlignVCenter);
    onglet->ajouter(texte(o.libelle, TmTypo::corpsFort, c, 1), 0, Qt::AlignVCenter);
    onglet->setNom(o.libelle);
    onglet->setSelectionne(courant);
    onglet->setCouleurEtat(c);
    onglet->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The function and the index are copied into the action, so it does not depend on the loop or
    // on the constructor's arguments. A tap just reports the index: the colours and the selected
    // state set here stay as they are.
    if (surChoix) onglet->setAction([surChoix, i] { surChoix(i); });
    // Needed for `eventFilter()` to see the focus arrive on this tab.
    onglet->installEventFilter(this);
    l->addWidget(onglet);
    onglets_.append(onglet);
  }
  l->addStretch(1);
  // The scroll area takes ownership of the row. Qt asks for the widget's layout to be set before
  // this call, so the row is filled first.
  defilement_->setWidget(rangee);
  // Matches the tabs' minimum height. With the vertical bar off, a taller tab would be cut, so the
  // two values have to change together.
  defilement_->setFixedHeight(48);
  disposition()->addWidget(defilement_, 1);
}

// Watches without consuming: the event goes on to the base class and the tab still receives its
// focus. The scroll leaves 24 pixels beside the tab, which hints at its neighbour, and no vertical
// margin.
bool TmOngletsEnquete::eventFilter(QObject* objet, QEvent* e) {
  // A tab reached by the keyboard is scrolled into view.
  if (e->type() == QEvent::FocusIn)
    if (auto* w = qobject_cast<QWidget*>(objet)) defilement_->ensureWidgetVisible(w, 24, 0);
  return TmBoite::eventFilter(objet, e);
}

// ---------------------------------------------------------------------------
// TmSegments

TmSegments::TmSegments(const QString& libelleSemantique, const QStringList& libelles, int indexChoisi,
                       std::function<void(int)> surChoix, QWidget* parent)
    : TmBoite(TmDecor{.fond = TmCouleur::surfaceContainer, .rayon = 10}, Qt::Vertical, parent),
      libelleSemantique_(libelleSemantique) {
  disposition()->setContentsMargins(TmEcart::minime, TmEcart::minime, TmEcart::minime, TmEcart::minime);
  auto* porteur = new QWidget(this);
  auto* flux = new TmFlux(porteur, TmEcart::minime, TmEcart::minime);
  flux->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < libelles.size(); ++i) {
    // As with the tabs, an index outside the list leaves all the segments unselected.
    const bool choisi = i == indexChoisi;
    auto* s = new TmZoneTactile(TmDecor{.fond = choisi ? std::optional(TmCouleur::primary) : std::nullopt, .rayon = 6},
                                Qt::Horizontal, porteur);
    s->disposition()->setContentsMargins(TmEcart::moyen, 0, TmEcart::moyen, 0);
    s->setMinimumHeight(40);
    s->ajouter(texte(libelles[i], TmTypo::corpsFort, choisi ? TmCouleur::onPrimary : TmCouleur::onSurfaceVariant, 1), 0,
               Qt::AlignCenter);
    s->setNom(libelles[i]);
    s->setSelectionne(choisi);
    // The state colour follows the background it is laid on: `onPrimary` over the filled segment,
    // `onSurface` over the others.
    s->setCouleurEtat(choisi ? TmCouleur::onPrimary : TmCouleur::onSurface);
    s->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (surChoix) s->setAction([surChoix, i] { surChoix(i); });
    flux->addWidget(s);
    segments_.append(s);
  }
  // The height depends on the width given to the segments. The inner widget and the box both
  // declare it, so that the dependence is visible at each level of layout.
  QSizePolicy politique(QSizePolicy::Preferred, QSizePolicy::Preferred);
  politique.setHeightForWidth(true);
  porteur->setSizePolicy(politique);
  disposition()->addWidget(porteur);
  setSizePolicy(politique);
}

// ---------------------------------------------------------------------------
// TmLigneReglage

TmLigneReglage::TmLigneReglage(Parametres parametres, QWidget* parent)
    : TmSelonGabarit(parent), p_(std::move(parametres)) {
  batir();
}

// `construire()` returns the touch zone itself as the content, so a cast replaces the search by
// name used elsewhere; it gives null while there is no content.
TmZoneTactile* TmLigneReglage::zone() const { return qobject_cast<TmZoneTactile*>(contenu()); }

// Null when the row has no action, and also when it has an accessory, which takes the chevron's
// place.
QWidget* TmLigneReglage::chevron() const {
  return contenu() ? contenu()->findChild<QWidget*>(QStringLiteral("chevron")) : nullptr;
}

QWidget* TmLigneReglage::construire(bool compact) {
  auto* zone = new TmZoneTactile(TmDecor{}, Qt::Horizontal);
  zone->setMinimumHeight(compact ? 64 : 56);
  zone->disposition()->setContentsMargins(TmEcart::normal, TmEcart::petit, TmEcart::normal, TmEcart::petit);
  zone->disposition()->setSpacing(compact ? TmEcart::normal : TmEcart::moyen);
  if (!p_.icone.isEmpty()) {
    if (compact) zone->ajouter(new TmPastilleIcone(p_.icone, TmTonPastille::marque, 40), 0, Qt::AlignVCenter);
    else zone->ajouter(new TmIcone(p_.icone, 22, TmCouleur::primary), 0, Qt::AlignVCenter);
  }
  auto* textes = new QVBoxLayout;
  textes->setSpacing(0);
  textes->addStretch(1);
  textes->addWidget(texte(p_.titre, compact ? TmTypo::sousTitre : TmTypo::corpsLarge, TmCouleur::onSurface));
  if (p_.detail)
    textes->addWidget(texte(*p_.detail, compact ? TmTypo::corps : TmTypo::legende, TmCouleur::onSurfaceVariant));
  textes->addStretch(1);
  zone->ajouter(textes, 1);
  // The accessory goes just before the closing stretch, so it stays centred together with the
  // texts. With a detail the column holds 4 items (stretch, title, detail, stretch): the spacing
  // goes in at index 3, the count becomes 5, and the accessory goes in at index 4, still ahead of
  // the last stretch.
  if (p_.accessoire && p_.accessoireDessous) {
    textes->insertSpacing(textes->count() - 1, 8);
    textes->insertWidget(textes->count() - 1, p_.accessoire, 0, Qt::AlignLeft);
  } else if (p_.accessoire) {
    zone->disposition()->addWidget(p_.accessoire, 0, Qt::AlignVCenter);
  } else if (p_.action) {
    auto* chevron = new TmIcone(QStringLiteral("chevron_right_rounded"), 24, TmCouleur::onSurfaceVariant);
    chevron->setObjectName(QStringLiteral("chevron"));
    zone->ajouter(chevron, 0, Qt::AlignVCenter);
  }
  // The accessory keeps its own mouse input while the rest of the row lets clicks through to the
  // zone. Without an accessory the pointer is null and nothing is excepted.
  muet(zone, p_.accessoire);
  QStringList nom{p_.titre};
  if (p_.detail) nom.append(*p_.detail);
  zone->setNom(nom.join(QStringLiteral(", ")));
  zone->setAction(p_.action);
  // A row without an action is presented to accessibility tools as a group, since activating it
  // would do nothing.
  if (!p_.action) zone->setRole(QAccessible::Grouping);
  QSizePolicy politique(QSizePolicy::Expanding, QSizePolicy::Preferred);
  politique.setHeightForWidth(true);
  zone->setSizePolicy(politique);
  return zone;
}

// ---------------------------------------------------------------------------
// TmGroupeReglages

TmGroupeReglages::TmGroupeReglages(const QString& titre, const QList<QWidget*>& lignes, QWidget* parent)
    : TmSelonGabarit(parent), titre_(titre), lignes_(lignes) {
  // A row a screen leaves out is given as null.
  lignes_.removeAll(nullptr);
  // Has to follow the removal of the nulls: `construire()` adds each entry untested and counts
  // positions to place the dividers. Rows A, null, B thus give A, one divider, B.
  batir();
}

QWidget* TmGroupeReglages::entete() const {
  return contenu() ? contenu()->findChild<QWidget*>(QStringLiteral("entete")) : nullptr;
}

// The heading is a `TmTexte` in the compact layout and a `TmLigneTexte` in the wide one, hence the
// two casts. The wide one was given the title in capitals, so a comparison with the original title
// must allow for that. Without a heading the result is an empty string.
QString TmGroupeReglages::texteEntete() const {
  if (auto* t = qobject_cast<TmTexte*>(entete())) return t->texte();
  if (auto* t = qobject_cast<TmLigneTexte*>(entete())) return t->texte();
  return {};
}

QList<QWidget*> TmGroupeReglages::separateurs() const {
  return contenu() ? contenu()->findChildren<QWidget*>(QStringLiteral("separateur")) : QList<QWidget*>{};
}

QWidget* TmGroupeReglages::construire(bool compact) {
  auto* colonne = new QWidget;
  auto* l = new QVBoxLayout(colonne);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::petit);
  QWidget* entete = nullptr;
  if (compact) {
    auto* t = texte(titre_, TmTypo::corpsFort, TmCouleur::onSurfaceVariant);
    t->setEntete(true);
    entete = t;
  } else {
    auto* t = new TmLigneTexte(titre_.toUpper(), TmTypo::legendeForte, TmCouleur::onSurfaceVariant);
    t->setEspacement(0.4);
    t->setEntete(true);
    entete = t;
  }
  // Set on whichever heading was made, so `entete()` finds it in both layouts.
  entete->setObjectName(QStringLiteral("entete"));
  auto* cadreEntete = new QHBoxLayout;
  cadreEntete->setContentsMargins(TmEcart::serre, 0, 0, 0);
  cadreEntete->addWidget(entete);
  l->addLayout(cadreEntete);
  TmBoite* lignes = compact ? new TmSurfaceMobile
                            : new TmBoite(TmDecor{.fond = TmCouleur::surface,
                                                  .rayon = 14,
                                                  .bordure = TmCouleur::outlineVariant});
  for (qsizetype i = 0; i < lignes_.size(); ++i) {
    // A divider precedes each row but the first: 3 rows give 2 dividers, and a single row or an
    // empty group gives none. They are indented by 16 in the compact layout and run the full width
    // in the other.
    if (i > 0) lignes->disposition()->addWidget(new Separateur(compact ? 16 : 0));
    lignes->disposition()->addWidget(lignes_[i]);
  }
  l->addWidget(lignes);
  return colonne;
}

}  // namespace tessamuro
