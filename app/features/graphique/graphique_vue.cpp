/*
 * Shows a chart of the current result and lets the user change how it is drawn. Tiles and settings
 * controls pass new settings to the state's regler, and the state's changed signal leads back to
 * reconstruire, which reads the state again. That method shows a notice when the state allows no
 * chart type; otherwise it builds the frame once and fills it on each pass. The view does not own
 * the state, so callbacks that use it first test a QPointer.
 */
#include "features/graphique/graphique_vue.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/composants_graphiques.h"
#include "design/disposition.h"
#include "design/flux.h"
#include "design/formulaire.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/graphique/graphique_page.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "resultats/graphique_textes.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace tessamuro {

namespace {

constexpr int largeurApercu = 640;
// Target used to choose the number of columns, not the final tile width: a grid 330 wide gets 330
// / 104 = 3 columns, and each tile is then (330 - 16) / 3 = 104 wide, with 2 pixels left over.
constexpr int largeurTuileVisee = 104;
constexpr int ecartTuiles = 8;
constexpr int largeurChoix = 232;
constexpr int largeurReglages = 280;
// Serves as the number of swatches, the ceiling in _couleurs and the modulus in _pastilleChoisie,
// so the three stay in step.
constexpr int nombrePastilles = 6;

// Order of the tiles on screen, whatever order the state lists its allowed types in. A type left
// out here gets no tile, so a new one must be added here and in iconeType.
constexpr std::array<TypeGraphique, 12> tousLesTypes{
    TypeGraphique::barresGroupees, TypeGraphique::barresEmpilees, TypeGraphique::barres, TypeGraphique::secteurs,
    TypeGraphique::anneau,         TypeGraphique::courbes,        TypeGraphique::aires,  TypeGraphique::boites,
    TypeGraphique::radar,          TypeGraphique::histogramme,    TypeGraphique::nuage,  TypeGraphique::chaleur,
};

QString iconeType(TypeGraphique type) {
  switch (type) {
    case TypeGraphique::barresGroupees: return QStringLiteral("bar_chart");
    case TypeGraphique::barresEmpilees: return QStringLiteral("stacked_bar_chart");
    case TypeGraphique::barres: return QStringLiteral("align_horizontal_left");
    case TypeGraphique::secteurs: return QStringLiteral("pie_chart");
    case TypeGraphique::anneau: return QStringLiteral("donut_large");
    case TypeGraphique::courbes: return QStringLiteral("show_chart");
    case TypeGraphique::aires: return QStringLiteral("area_chart");
    case TypeGraphique::boites: return QStringLiteral("candlestick_chart");
    case TypeGraphique::radar: return QStringLiteral("radar");
    case TypeGraphique::histogramme: return QStringLiteral("equalizer");
    case TypeGraphique::nuage: return QStringLiteral("scatter_plot");
    case TypeGraphique::chaleur: return QStringLiteral("grid_on");
  }
  // Reached only for a value outside the cases above. Having no default label lets compilers that
  // check enum switches report a missing type.
  return {};
}

// A muted line with an icon before it.
QWidget* noteIcone(const QString& icone, const QString& texte, const QString& nom) {
  auto* rangee = new QWidget;
  rangee->setObjectName(nom);
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::petit);
  h->addWidget(new TmIcone(icone, 18, TmCouleur::onSurfaceVariant), 0, Qt::AlignTop);
  h->addWidget(new TmTexte(texte, TmTypo::legende, TmCouleur::onSurfaceVariant), 1);
  return rangee;
}

// A settings field with its label above it and the start of its text in view.
void debutVisible(TmChampLibre* champ) {
  champ->setLibelleAuDessus(true);
  // A QLineEdit whose text is too long scrolls to keep its cursor in view, so cursor position 0
  // brings the start back. With another kind of editor the cast gives null and nothing moves.
  if (auto* ligne = qobject_cast<QLineEdit*>(champ->editeur())) ligne->setCursorPosition(0);
}

QWidget* entete(const QString& texte) { return new TmTexte(texte, TmTypo::titreCarte, TmCouleur::onSurface); }

// The tiles of the chooser in rows of equal tiles, as many per row as the
// width allows within 2 to 6.
class GrilleTypes : public QWidget {
 public:
  // The tiles arrive without a parent. The grid adopts them, so they are drawn inside it and
  // deleted with it.
  explicit GrilleTypes(QList<TmTuile*> tuiles) : tuiles_(std::move(tuiles)) {
    for (TmTuile* t : tuiles_) t->setParent(this);
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A narrower grid has fewer columns and so more rows. The flag and hasHeightForWidth make the
    // parent layout ask for a height that suits the width.
    p.setHeightForWidth(true);
    setSizePolicy(p);
  }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override { return disposer(largeur, false); }
  QSize sizeHint() const override { return {largeurChoix, heightForWidth(largeurChoix)}; }
  // Two tiles of 48 and one gap make 104. At that width the column count is 104 / 104 = 1, raised
  // to 2, which gives each tile (104 - 8) / 2 = 48.
  QSize minimumSizeHint() const override { return {2 * 48 + ecartTuiles, heightForWidth(2 * 48 + ecartTuiles)}; }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    disposer(width(), true);
  }

 private:
  // Returns the height needed for a width, and places the tiles only when poser is true. Sharing
  // one computation keeps the height promised to the layout equal to the one used in resizeEvent.
  // Twelve tiles at width 232 make six rows of two, each tile 112 wide, with left edges at 0 and
  // 120.
  int disposer(int largeur, bool poser) const {
    const int n = GraphiqueVue::_tuilesParRangee(largeur);
    // The gaps between columns come off before the division. The floor of 1 keeps the tile width
    // positive in a very narrow widget.
    const int l = std::max(1, (largeur - (n - 1) * ecartTuiles) / n);
    int y = 0;
    for (qsizetype debut = 0; debut < tuiles_.size(); debut += n) {
      int h = 0;
      // The tallest tile sets the height of its row, so it must be known before any tile is
      // placed. The bound on the size covers a last row that is not full.
      for (qsizetype i = debut; i < std::min(tuiles_.size(), debut + n); ++i) h = std::max(h, tuiles_[i]->heightForWidth(l));
      if (poser)
        for (qsizetype i = debut; i < std::min(tuiles_.size(), debut + n); ++i)
          tuiles_[i]->setGeometry(int(i - debut) * (l + ecartTuiles), y, l, h);
      y += h + ecartTuiles;
    }
    // Takes off the gap added after the last row. With no tiles y is 0, and the result is held at
    // 0 instead of -8.
    return std::max(0, y - ecartTuiles);
  }

  QList<TmTuile*> tuiles_;
};

// A holder whose single child is replaced at each rebuild.
void remplacer(QVBoxLayout* l, QWidget*& actuel, QWidget* nouveau) {
  // The old widget may contain the control whose click led here, so it is hidden now and destroyed
  // only once control is back in the event loop. The pointer is a reference: the caller's member
  // moves on to the new widget.
  if (actuel != nullptr) {
    actuel->hide();
    actuel->deleteLater();
  }
  actuel = nouveau;
  l->addWidget(nouveau);
}

}  // namespace

// Takes no ownership of the state. Later changes arrive through the signal, but the first content
// needs the direct call at the end, which in turn needs racine_ to exist.
GraphiqueVue::GraphiqueVue(GraphiqueEtat& etat, bool compact, QString source, std::function<void()> retour,
                           QWidget* parent)
    : QWidget(parent), etat_(&etat), compact_(compact), source_(std::move(source)), retour_(std::move(retour)) {
  setObjectName(QStringLiteral("graphiqueVue"));
  racine_ = new QVBoxLayout(this);
  racine_->setContentsMargins(0, 0, 0, 0);
  racine_->setSpacing(0);
  connect(&etat, &GraphiqueEtat::changed, this, &GraphiqueVue::reconstruire);
  reconstruire();
}

// Counts whole target widths, then applies the limits: 520 / 104 gives 5, and 1000 / 104 gives 9,
// cut to 6. Gaps are not counted, so tiles can end up narrower than the target.
int GraphiqueVue::_tuilesParRangee(int largeur) { return std::clamp(largeur / largeurTuileVisee, 2, 6); }

// Missing data, or data that is not a Series, counts as one colour. A matrice takes two, secteurs
// and anneau one per category, other types one per series. Nine categories in secteurs give 6; an
// empty series list gives 1.
int GraphiqueVue::_couleurs(const std::optional<DonneesGraphique>& donnees, std::optional<TypeGraphique> type) {
  int n = 1;
  if (donnees)
    if (const Series* s = std::get_if<Series>(&*donnees)) {
      if (s->matrice)
        n = 2;
      else if (type == TypeGraphique::secteurs || type == TypeGraphique::anneau)
        n = int(s->categories.size());
      else
        n = int(s->series.size());
    }
  return std::clamp(n, 1, nombrePastilles);
}

// Measures the distance forward from the first colour, wrapping after the last swatch. With
// couleur 4 and three colours, swatch 0 gives -4, then 2 once 6 is added, which is below 3:
// swatches 4, 5 and 0 are selected. The addition is needed because % keeps a negative sign in C++.
bool GraphiqueVue::_pastilleChoisie(int i, int couleur, int couleurs) {
  const int ecart = ((i - couleur) % nombrePastilles + nombrePastilles) % nombrePastilles;
  return ecart < couleurs;
}

QString GraphiqueVue::cleTitre() const { return QStringLiteral("titre-") + etat_->recette().signature(); }

// The default subtitle is computed from the type, so the type name in the key makes majReglages
// renew the field when the type changes. Once a subtitle is set the suffix goes, and the field
// survives a change of type.
QString GraphiqueVue::cleSousTitre() const {
  QString cle = QStringLiteral("sous-titre-") + etat_->recette().signature();
  if (!etat_->reglages().sousTitre)
    if (const std::optional<TypeGraphique> t = etat_->type()) cle += QLatin1Char('-') + graphique::nom(*t);
  return cle;
}

void GraphiqueVue::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

// The frame is built on the first pass that has an allowed type, and afterwards only hidden or
// shown. A pass without one returns before majReglages and leaves the hidden panel as it was.
void GraphiqueVue::reconstruire() {
  if (!etat_) return;
  if (etat_->types().empty()) {
    if (travail_ != nullptr) travail_->hide();
    QWidget* ancien = vide_;
    vide_ = etatVide();
    racine_->addWidget(vide_);
    if (ancien != nullptr) {
      ancien->hide();
      ancien->deleteLater();
    }
    return;
  }
  if (vide_ != nullptr) {
    vide_->hide();
    vide_->deleteLater();
    // Without this reset a later pass would touch a widget that has already been deleted.
    vide_ = nullptr;
  }
  if (travail_ == nullptr) {
    auto* principal = disposition::colonne(0);
    principal_ = static_cast<QVBoxLayout*>(principal->layout());
    auto* choix = disposition::colonne(0);
    choix_ = static_cast<QVBoxLayout*>(choix->layout());
    // Creates the controls that majReglages dereferences at the end of this method, so it must
    // come before that call.
    QWidget* reglages = panneauReglages();
    if (compact_) {
      const int p = TmEcart::normal;
      auto* colonne = disposition::colonne(TmEcart::large, QMargins(p, p, p, p));
      colonne->layout()->addWidget(principal);
      colonne->layout()->addWidget(choix);
      colonne->layout()->addWidget(reglages);
      static_cast<QVBoxLayout*>(colonne->layout())->addStretch(1);
      travail_ = disposition::defilement(colonne);
    } else {
      travail_ = new QWidget;
      auto* h = new QHBoxLayout(travail_);
      h->setContentsMargins(0, 0, 0, 0);
      h->setSpacing(0);
      // The side panels inset their content themselves.
      auto* gauche = disposition::colonne(0);
      gauche->layout()->addWidget(choix);
      static_cast<QVBoxLayout*>(gauche->layout())->addStretch(1);
      auto* volet = new TmVolet(gauche, largeurChoix, true);
      volet->setObjectName(QStringLiteral("voletTypes"));
      h->addWidget(volet);
      auto* milieu = disposition::colonne(0, QMargins(TmEcart::large, TmEcart::large, TmEcart::large, TmEcart::large));
      milieu->layout()->addWidget(principal);
      static_cast<QVBoxLayout*>(milieu->layout())->addStretch(1);
      h->addWidget(disposition::defilement(milieu), 1);
      auto* droite = disposition::colonne(0);
      droite->layout()->addWidget(reglages);
      static_cast<QVBoxLayout*>(droite->layout())->addStretch(1);
      auto* voletReglages = new TmVolet(droite, largeurReglages, false);
      voletReglages->setObjectName(QStringLiteral("voletReglages"));
      h->addWidget(voletReglages);
    }
    travail_->setObjectName(QStringLiteral("travail"));
    racine_->addWidget(travail_);
  }
  travail_->show();

  auto* colonne = disposition::colonne(TmEcart::normal);
  if (const std::optional<MessageGraphique>& message = etat_->message()) {
    auto* a = new TmAlerte(message->texte, message->genre);
    a->setObjectName(QStringLiteral("message"));
    a->setLibelleFermer(texteIu("Fermer", "Close"));
    a->setSurFermeture([e = etat_] {
      if (e) e->fermerMessage();
    });
    colonne->layout()->addWidget(a);
  }
  colonne->layout()->addWidget(carte());
  colonne->layout()->addWidget(noteIcone(QStringLiteral("refresh"),
                                         texteIu("Le graphique se recalcule quand de nouvelles réponses arrivent.",
                                                 "The chart is recalculated when new responses arrive."),
                                         QStringLiteral("noteRecalcul")));
  remplacer(principal_, principalContenu_, colonne);
  remplacer(choix_, choixContenu_, types());
  majReglages();
}

QWidget* GraphiqueVue::etatVide() const {
  auto* vide = new TmEtatVide(QStringLiteral("bar_chart"),
                              texteIu("Pas de graphique pour ce résultat", "No chart for this result"));
  vide->setTexte(texteIu("Choisissez une analyse et ses variables dans l'atelier d'analyse. La fiabilité d'une "
                         "échelle n'a pas de graphique.",
                         "Choose an analysis and its variables in the analysis workshop. Scale reliability has no "
                         "chart."));
  auto* retour = new TmBouton(texteIu("Revenir à l'analyse", "Back to analysis"), TmGenreBouton::secondaire);
  retour->setObjectName(QStringLiteral("retour"));
  // The function is copied into the button, and an empty one makes the click do nothing.
  retour->setAction([r = retour_] {
    if (r) r();
  });
  vide->setAction(retour);
  vide->setObjectName(QStringLiteral("etatVide"));
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(TmEcart::large, TmEcart::large, TmEcart::large, TmEcart::large);
  v->addStretch(1);
  v->addWidget(vide, 0, Qt::AlignHCenter);
  v->addStretch(1);
  return disposition::defilement(page);
}

// Tries a drawing at a fixed width first. If there is none, a warning takes the chart's place;
// otherwise the chart widget receives a function that draws from the current state at the width it
// asks for.
QWidget* GraphiqueVue::carte() const {
  const AppLocalizations& m = AppLocalizations::of();
  if (!graphique_page::dessinEnCours(m, *etat_, source_, largeurApercu)) {
    auto* a = new TmAlerte(texteIu("Ce graphique ne peut pas être tracé avec ces données. Essayez un autre type.",
                                   "This chart cannot be drawn with these data. Try another type."),
                           TmGenreAlerte::avertissement);
    a->setObjectName(QStringLiteral("nonTrace"));
    return a;
  }
  // The localisation object is captured by reference and must outlive the chart. If the state is
  // gone or a later drawing fails, the function returns an empty Dessin.
  auto* vue = new TmGraphique([e = etat_, source = source_, &m](double largeur) {
    if (!e) return Dessin{};
    return graphique_page::dessinEnCours(m, *e, source, largeur).value_or(Dessin{});
  });
  vue->setObjectName(QStringLiteral("apercu"));
  auto* c = new TmCarte(vue);
  c->setStatut(TmStatut::aucun);
  c->setObjectName(QStringLiteral("carteApercu"));
  return c;
}

// Makes a tile for every entry of tousLesTypes, allowed or not, so tiles keep their order from one
// result to the next. When the state has no type, choisi == t is false for all of them.
QWidget* GraphiqueVue::types() const {
  const AppLocalizations& m = AppLocalizations::of();
  const std::vector<TypeGraphique> permis = etat_->types();
  const std::optional<TypeGraphique> choisi = etat_->type();
  auto* colonne = disposition::colonne(TmEcart::moyen);
  colonne->setObjectName(QStringLiteral("types"));
  colonne->layout()->addWidget(entete(texteIu("Type de graphique", "Chart type")));
  QList<TmTuile*> tuiles;
  for (const TypeGraphique t : tousLesTypes) {
    // Stays empty for a type that is not allowed, so its tile is shown with no action to run.
    std::function<void()> action;
    if (std::find(permis.cbegin(), permis.cend(), t) != permis.cend())
      action = [e = etat_, t] {
        if (e) e->regler(e->reglages().avec({.type = std::optional<TypeGraphique>(t)}));
      };
    auto* tuile = new TmTuile(iconeType(t), graphique_textes::nomType(m, t), choisi == t, std::move(action));
    tuile->setObjectName(QStringLiteral("type-") + graphique::nom(t));
    tuiles.append(tuile);
  }
  colonne->layout()->addWidget(new GrilleTypes(tuiles));
  // Calling front() needs at least one element. The first allowed type is announced as the
  // suggested one, so the order of the state's list matters.
  if (!permis.empty())
    colonne->layout()->addWidget(noteIcone(
        QStringLiteral("auto_awesome"),
        graphique_textes::nomType(m, permis.front()) +
            texteIu(" : le type proposé pour ce résultat. Les types grisés ne lui conviennent pas.",
                    ": the type suggested for this result. Greyed types do not suit it."),
        QStringLiteral("notePropose")));
  return colonne;
}

// Leaves out the title and subtitle, whose default texts need a table, a result and a type that
// may not be there yet. The heading takes place 0.
QWidget* GraphiqueVue::panneauReglages() {
  reglages_ = disposition::colonne(TmEcart::moyen);
  reglages_->setObjectName(QStringLiteral("reglages"));
  reglagesColonne_ = static_cast<QVBoxLayout*>(reglages_->layout());
  reglagesColonne_->addWidget(entete(texteIu("Réglages", "Settings")));
  // The two text fields take places 1 and 2 once the state is known.
  valeurs_ = new TmInterrupteur(texteIu("Afficher les valeurs", "Show values"), true);
  valeurs_->setObjectName(QStringLiteral("valeurs"));
  valeurs_->setSurChangement([this](bool v) {
    if (etat_) etat_->regler(etat_->reglages().avec({.valeurs = v}));
  });
  reglagesColonne_->addWidget(valeurs_);
  sourceLigne_ = new TmInterrupteur(texteIu("Afficher la source et l'effectif", "Show source and sample size"), true);
  sourceLigne_->setObjectName(QStringLiteral("source"));
  sourceLigne_->setSurChangement([this](bool v) {
    if (etat_) etat_->regler(etat_->reglages().avec({.source = v}));
  });
  reglagesColonne_->addWidget(sourceLigne_);
  ordre_ = new TmSelecteur(texteIu("Ordre des modalités", "Category order"));
  ordre_->setObjectName(QStringLiteral("ordre"));
  ordre_->setLibelleAuDessus(true);
  ordre_->setOptions({
      TmOption::de(int(Ordre::questionnaire), texteIu("Ordre du questionnaire", "Questionnaire order")),
      TmOption::de(int(Ordre::croissant), texteIu("Du plus petit au plus grand", "Smallest to largest")),
      TmOption::de(int(Ordre::decroissant), texteIu("Du plus grand au plus petit", "Largest to smallest")),
  });
  ordre_->setSurChangement([this](const QVariant& v) {
    // An invalid QVariant is ignored, because toInt would turn it into 0 and so into an order that
    // nobody chose.
    if (etat_ && v.isValid()) etat_->regler(etat_->reglages().avec({.ordre = Ordre(v.toInt())}));
  });
  reglagesColonne_->addWidget(ordre_);
  reglagesColonne_->addWidget(entete(texteIu("Couleurs des séries", "Series colours")));
  couleurs_ = disposition::colonne(0);
  couleurs_->setObjectName(QStringLiteral("couleurs"));
  reglagesColonne_->addWidget(couleurs_);
  reglagesColonne_->addWidget(new TmTexte(texteIu("Les séries diffèrent aussi par leur clarté, pour rester lisibles en "
                                                  "noir et blanc.",
                                                  "Series also differ in lightness, to stay readable in black and "
                                                  "white."),
                                          TmTypo::legende, TmCouleur::onSurfaceVariant));
  return reglages_;
}

// Brings the panel in line with the state. Without a table, a result and a type the panel is
// hidden and the method stops, since the default texts below dereference all three.
void GraphiqueVue::majReglages() {
  const AppLocalizations& m = AppLocalizations::of();
  const Tableau* tableau = etat_->tableau();
  const Resultat* resultat = etat_->resultat();
  const std::optional<TypeGraphique> type = etat_->type();
  const bool complet = tableau != nullptr && resultat != nullptr && type;
  reglages_->setVisible(complet);
  if (!complet) return;
  const Reglages& r = etat_->reglages();
  const Recette recette = etat_->recette();

  // Typing changes the settings but not the recipe, so a notification caused by the field itself
  // finds the same key and does not delete the field in use.
  if (titre_ == nullptr || cleTitre() != cleTitre_) {
    // A direct delete takes the old field out of the layout at once; a deferred one would leave it
    // there and shift the insert positions. On the first pass the pointer is null and delete does
    // nothing.
    delete titre_;
    cleTitre_ = cleTitre();
    titre_ = new TmChampLibre(texteIu("Titre", "Title"), r.titre.value_or(graphique_textes::titreResultat(m, *tableau, recette)));
    titre_->setObjectName(QStringLiteral("titre"));
    debutVisible(titre_);
    titre_->setSurChangement([this](const QString& texte) {
      if (etat_) etat_->regler(etat_->reglages().avec({.titre = std::optional<QString>(texte)}));
    });
    // When only the title is renewed, the subtitle has slipped to place 1, and this insertion
    // pushes it back to 2.
    reglagesColonne_->insertWidget(1, titre_);
  }
  if (sousTitre_ == nullptr || cleSousTitre() != cleSousTitre_) {
    delete sousTitre_;
    cleSousTitre_ = cleSousTitre();
    sousTitre_ = new TmChampLibre(texteIu("Sous-titre", "Subtitle"),
                                  r.sousTitre.value_or(graphique_textes::_sousTitre(m, *tableau, recette, *resultat, *type)));
    sousTitre_->setObjectName(QStringLiteral("sousTitre"));
    debutVisible(sousTitre_);
    sousTitre_->setSurChangement([this](const QString& texte) {
      if (!etat_) return;
      // The field that the user types in stays: its identity no longer
      // follows the type once a subtitle is set.
      cleSousTitre_ = QStringLiteral("sous-titre-") + etat_->recette().signature();
      // Must follow the key update. If the notification reached majReglages while the stored key
      // still ended with the type, the field would be deleted inside its own callback.
      etat_->regler(etat_->reglages().avec({.sousTitre = std::optional<QString>(texte)}));
    });
    reglagesColonne_->insertWidget(2, sousTitre_);
  }
  valeurs_->setValeur(r.valeurs);
  sourceLigne_->setValeur(r.source);
  // Kept in a local variable because series points inside it.
  const std::optional<DonneesGraphique> donnees = etat_->donnees();
  const Series* series = donnees ? std::get_if<Series>(&*donnees) : nullptr;
  ordre_->setVisible(series != nullptr && !series->matrice);
  ordre_->setValeur(int(r.ordre));

  const Palette palette = composants_graphiques::paletteGraphique(this);
  const int enUsage = _couleurs(donnees, type);
  QList<QWidget*> pastilles;
  for (int i = 0; i < nombrePastilles; ++i) {
    // The index wraps when the palette has fewer colours than there are swatches: with four,
    // swatch 4 repeats colour 0. The palette must hold at least one colour, or the remainder would
    // divide by zero.
    const QColor couleur = composants_graphiques::couleurDe(palette.series.at(std::size_t(i) % palette.series.size()));
    auto* p = new TmPastille(couleur, texteIu("Couleur ", "Colour ") + QString::number(i + 1),
                             _pastilleChoisie(i, r.couleur, enUsage), [e = etat_, i] {
                               if (e) e->regler(e->reglages().avec({.couleur = i}));
                             });
    p->setObjectName(QStringLiteral("pastille-%1").arg(i));
    pastilles.append(p);
  }
  // A new row each time: the swatch tapped is still handling its tap.
  auto* rangee = new QWidget;
  (new TmFlux(rangee, TmEcart::petit, TmEcart::petit))->remplacer(pastilles);
  remplacer(static_cast<QVBoxLayout*>(couleurs_->layout()), couleursContenu_, rangee);
}

}  // namespace tessamuro
