/*
 * Shows the data screen from a DonneesEtat and hands the user's taps and typing back to that
 * state. Each changed() signal runs reconstruire(), which puts up either a full-page panel
 * (reading, unreadable, no variable) or the working column with its tabs, tools, message, and grid
 * or dictionary. The permanent widgets are built once and refilled, while chips, messages and
 * panels are remade at each pass. Column titles and response counts are cached per table,
 * recognised by the address of the table's rows, and must be dropped when another table is read.
 * The chosen variable's sheet sits in a side panel on a wide screen and in a FichePage over the
 * window on a compact one. Callbacks reach the state through a QPointer, because a widget may
 * outlive it.
 */
#include "features/donnees/donnees_vue.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/composants_donnees.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/flux.h"
#include "design/formulaire.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/donnees_textes.h"
#include "features/donnees/donnees_dialogues.h"
#include "features/donnees/donnees_etat.h"
#include "features/donnees/fiche_variable.h"
#include "l10n/texte_iu.h"
#include "projet/noms_variables.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace tessamuro {

namespace {

constexpr int largeurRecherche = 240;
constexpr int largeurVolet = 320;

// A replaced part goes once the event being handled is over: it may hold
// the control whose action asked for the change.
void jeter(QWidget* w) {
  // Null is accepted, so callers need no test. The caller's own pointer is left as it was and must
  // be reset or overwritten at once, or the next rebuild would throw the same widget away twice.
  if (w) disposition::retirer(w);
}

// The pending message of the data step, closable; null without one.
QWidget* alerteMessage(DonneesEtat& etat) {
  const std::optional<MessageDonnees>& message = etat.message();
  if (!message) return nullptr;
  auto* a = new TmAlerte(message->texte, message->genre);
  a->setObjectName(QStringLiteral("message"));
  a->setLibelleFermer(texteIu("Fermer", "Close"));
  a->setSurFermeture([e = QPointer<DonneesEtat>(&etat)] {
    if (e) e->fermerMessage();
  });
  return a;
}

// An origin outside the four listed, the empty one included, gets the keyboard icon.
QString iconeOrigine(const QString& origine) {
  if (origine == QLatin1String("mobile")) return QStringLiteral("smartphone");
  if (origine == QLatin1String("en_ligne")) return QStringLiteral("public");
  if (origine == QLatin1String("papier")) return QStringLiteral("document_scanner");
  if (origine == QLatin1String("import")) return QStringLiteral("upload_file");
  return QStringLiteral("keyboard");
}

// The button is created without a parent: whoever receives it must place it in a layout or a
// container, which then owns it.
TmBouton* bouton(const QString& nom, const QString& libelle, TmGenreBouton genre, const QString& icone,
                 std::function<void()> action) {
  auto* b = new TmBouton(libelle, genre);
  b->setObjectName(nom);
  b->setIcone(icone);
  b->setAction(std::move(action));
  return b;
}

}  // namespace

// The responses and missing counts of the dictionary, made once per table:
// a search letter or a header tap does not count 5 million values again. The
// copy of the table keeps its rows alive, so the key cannot name another one.
struct DonneesVue::Comptes {
  Tableau tableau;
  // One count per variable, in the order of tableau.variables(): the dictionary reads it by row
  // index.
  std::vector<qint64> reponses;

  // Counts the whole table. This is the costly path, taken when no earlier counts are at hand.
  static std::unique_ptr<Comptes> de(const Tableau& t) {
    return std::make_unique<Comptes>(Comptes{t, t.renseigneesParVariable()});
  }
  // After a reread, only the columns that changed are counted.
  static std::unique_ptr<Comptes> apres(const Tableau& t, const Comptes& avant) {
    return std::make_unique<Comptes>(Comptes{t, t.renseigneesParVariable(avant.tableau, avant.reponses)});
  }
  // Compares addresses, not contents. This relies on copies of a Tableau sharing one row
  // container, so that the copy held here gives the same address as the state's table until
  // another read replaces it.
  bool pour(const Tableau& t) const { return &tableau.lignes() == &t.lignes(); }
};

// The grid's columns, made once per table and language: a search letter, a
// sort or a filter gives the grid the same columns (6,000 of them for a
// national survey), and a new chosen variable or sort renames two of them.
struct DonneesVue::ColonnesGrille {
  Tableau tableau;  // keeps its rows alive, so the key cannot name another table
  // The titles and spoken names are built in the language in force, so a change of language makes
  // the cache stale even for the same table.
  bool francais;
  std::vector<TmColonne> colonnes;
  std::optional<QString> choisi;
  TmTri tri = TmTri::aucun;
  // An index into `colonnes`, where the number and origin columns come first: variable k is column
  // k + 2.
  std::optional<int> colonneTriee;
  std::function<void(int)> surTri;
  // Shared rather than owned, because the grid's cell functions keep using it after this cache has
  // been replaced.
  std::shared_ptr<const std::vector<qsizetype>> places;  // each variable's column in the rows' values

  bool pour(const Tableau& t) const {
    return &tableau.lignes() == &t.lignes() && francais == AppLocalizations::of().francais();
  }

  static std::unique_ptr<ColonnesGrille> de(const Tableau& t, const QPointer<DonneesEtat>& etat) {
    const QList<Variable>& variables = t.variables();
    // The initialisers follow the order in which the fields are declared; moving or adding a field
    // means changing this line too.
    auto c = std::make_unique<ColonnesGrille>(ColonnesGrille{t, AppLocalizations::of().francais(), {}, {}, {}, {}, {}, {}});
    c->colonnes.reserve(std::size_t(variables.size()) + 2);
    c->colonnes.push_back({texteIu("N°", "No."), true, 72, {}});
    c->colonnes.push_back({texteIu("Origine", "Source"), false, 160, {}});
    // A tapped header chooses its variable: two columns alike are told apart.
    const NomsDeVariables noms(variables);
    auto places = std::make_shared<std::vector<qsizetype>>();
    places->reserve(std::size_t(variables.size()));
    QStringList ids;
    ids.reserve(variables.size());
    for (const Variable& v : variables) {
      const QString titre = noms.de(v);
      const bool numerique = t.mesure(v) == QLatin1String("numerique");
      const qreal largeur = v.type == QLatin1String("texte") ? 240 : numerique ? 120 : 160;
      c->colonnes.push_back({titre, numerique, largeur, nom(titre, TmTri::aucun)});
      // The place of a value within a row comes from the table and need not equal the variable's
      // rank, so it is looked up once here rather than for each cell drawn.
      places->push_back(t.colonne(v.id));
      ids.append(v.id);
    }
    c->places = std::move(places);
    // Holds its own copy of the identifiers instead of a pointer to this cache, which may be
    // replaced while the grid still has the callback. Taps on the two fixed columns do nothing; a
    // tap on column 5 gives ids.at(3).
    c->surTri = [e = etat, ids](int colonne) {
      if (!e || colonne < 2 || colonne - 2 >= ids.size()) return;
      // Copied to the stack first: the call below can lead to a rebuild that replaces this very
      // callback and frees its captured list.
      const QString id = ids.at(colonne - 2);
      e->toucherColonne(id);
    };
    return c;
  }

  // The chosen variable's column is the sorted one; its spoken name tells the sort.
  void choisir(const std::optional<QString>& id, TmTri nouveauTri) {
    if (id == choisi && nouveauTri == tri) return;
    // The column marked before gets its plain name back, otherwise two headers could announce a
    // sort.
    if (colonneTriee) {
      TmColonne& c = colonnes[std::size_t(*colonneTriee)];
      c.nom = nom(c.titre, TmTri::aucun);
    }
    choisi = id;
    tri = nouveauTri;
    // Cleared before the search, so that no choice, or an identifier absent from the table, leaves
    // no column marked. A chosen variable at rank 3 marks column 5, even when its sort is `aucun`.
    colonneTriee.reset();
    if (!id) return;
    const QList<Variable>& variables = tableau.variables();
    for (qsizetype k = 0; k < variables.size(); ++k)
      if (variables.at(k).id == *id) {
        colonneTriee = int(k) + 2;
        TmColonne& c = colonnes[std::size_t(k) + 2];
        c.nom = nom(c.titre, tri);
        break;
      }
  }

  static QString nom(const QString& titre, TmTri tri) {
    QString n = texteIu("Colonne ", "Column ") + titre +
                texteIu(". Touchez-la de nouveau pour trier.", ". Tap it again to sort.");
    if (tri == TmTri::croissant) n += texteIu(" tri croissant", " sorted ascending");
    if (tri == TmTri::decroissant) n += texteIu(" tri décroissant", " sorted descending");
    return n;
  }
};

QString DonneesVue::nomAffiche(const Variable& v) { return NomsDeVariables::affiche(v); }

// In French the noun follows the rows shown: 1 of 250 gives "1 ligne sur 250" and 2 give "2 lignes
// sur 250". In English it follows the total: "1 of 250 rows", but "1 of 1 row".
QString DonneesVue::texteCompte(qsizetype montrees, qsizetype total) {
  const QString n = QString::number(montrees), sur = QString::number(total);
  // French keeps the singular for 0 and 1; English counts the rows of the
  // table, never fewer than two there.
  if (AppLocalizations::of().francais())
    return n + (montrees < 2 ? QStringLiteral(" ligne sur ") : QStringLiteral(" lignes sur ")) + sur;
  return n + QStringLiteral(" of ") + sur + (total == 1 ? QStringLiteral(" row") : QStringLiteral(" rows"));
}

// Builds the permanent widgets, then fills them. All of them must exist before the first
// reconstruire(), which shows, hides and indexes them without testing for null; only the side
// panel may be absent.
DonneesVue::DonneesVue(DonneesEtat& etat, bool compact, Actions actions, QWidget* parent)
    : QWidget(parent), etat_(&etat), compact_(compact), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("donnees"));
  auto* racine = new QHBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);
  auto* gauche = new QWidget;
  gauche_ = new QVBoxLayout(gauche);
  gauche_->setContentsMargins(0, 0, 0, 0);
  gauche_->setSpacing(0);
  racine->addWidget(gauche, 1);

  // The working column: tabs, message, tools, compact bar, then the grid,
  // the dictionary or a panel.
  const int marge = compact_ ? TmEcart::normal : TmEcart::large;
  travail_ = new QWidget;
  colonne_ = new QVBoxLayout(travail_);
  colonne_->setContentsMargins(marge, 0, marge, marge);
  colonne_->setSpacing(TmEcart::moyen);
  onglets_ = new TmOnglets({texteIu("Données", "Data"), texteIu("Dictionnaire des variables", "Variable dictionary")});
  onglets_->setObjectName(QStringLiteral("onglets"));
  onglets_->setIcones({QStringLiteral("table_rows"), QStringLiteral("list")});
  onglets_->setSurChoix([this](int i) {
    if (etat_) etat_->montrerOnglet(i);
  });
  colonne_->addWidget(onglets_);

  outils_ = new QWidget;
  outils_->setObjectName(QStringLiteral("outils"));
  flux_ = new TmFlux(outils_, TmEcart::petit, TmEcart::petit);
  // Starts from the state's search, so that a screen made anew while a search is active shows the
  // text that restricts its rows.
  recherche_ = new TmControleurTexte(etat.recherche(), this);
  champRecherche_ = new TmChamp(texteIu("Rechercher", "Search"), recherche_);
  champRecherche_->setObjectName(QStringLiteral("recherche"));
  champRecherche_->setAide(texteIu("Rechercher", "Search"));
  champRecherche_->setIcone(QStringLiteral("search"));
  champRecherche_->setFixedWidth(largeurRecherche);
  champRecherche_->setSurChangement([this](const QString& texte) {
    if (etat_) etat_->chercher(texte);
  });
  flux_->addWidget(champRecherche_);
  colonne_->addWidget(outils_);

  grille_ = new TmTableau({});
  grille_->setObjectName(QStringLiteral("grille"));
  dictionnaire_ = new TmTableau({});
  dictionnaire_->setObjectName(QStringLiteral("dictionnaire"));
  // The grid and the dictionary both have a stretch of 1, but montrerTravail() shows at most one
  // of them, which then takes the remaining height.
  colonne_->addWidget(grille_, 1);
  colonne_->addWidget(dictionnaire_, 1);
  gauche_->addWidget(travail_, 1);

  // A compact screen has no side panel: volet_ tells the two layouts apart in placerFiche(), and
  // the sheet opens as a page instead.
  if (!compact_) {
    auto* porte = new QWidget;
    porteFiche_ = new QVBoxLayout(porte);
    porteFiche_->setContentsMargins(0, 0, 0, 0);
    volet_ = new TmVolet(porte, largeurVolet, false);
    volet_->setObjectName(QStringLiteral("volet"));
    racine->addWidget(volet_);
  }

  // The signal reports later changes only, so the first display has to be asked for by hand just
  // after.
  connect(&etat, &DonneesEtat::changed, this, &DonneesVue::reconstruire);
  reconstruire();
}

// Defined here because Comptes and ColonnesGrille are complete types only in this file, which
// destroying the pointers that own them requires.
DonneesVue::~DonneesVue() = default;

// Asks whether the grid would be visible if this view were shown, so the answer holds before the
// window appears. It is null as well when the whole working column is hidden behind a panel.
TmTableau* DonneesVue::grille() const { return grille_->isVisibleTo(this) ? grille_ : nullptr; }

TmTableau* DonneesVue::dictionnaire() const { return dictionnaire_->isVisibleTo(this) ? dictionnaire_ : nullptr; }

void DonneesVue::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

// Runs at each change of the state. The order of the tests matters: while the first read runs
// there is no table either, and testing the table first would announce an unreadable file.
void DonneesVue::reconstruire() {
  if (!etat_) return;
  jeter(panneau_);
  panneau_ = nullptr;
  const std::optional<Tableau>& t = etat_->tableau();
  if (etat_->chargement()) {
    panneau_ = donnees_dialogues::panneauLecture();
  } else if (!t) {
    // A national survey's table takes seconds to read: on a worker.
    TmEtatVide* vide = donnees_dialogues::panneauIllisible([e = etat_] {
      if (e) e->relireAilleurs();
    });
    vide->setObjectName(QStringLiteral("erreur"));
    panneau_ = disposition::centre(vide, TmEcart::large);
  } else if (t->variables().isEmpty()) {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(TmEcart::normal);
    // The working column, which carries the message otherwise, is hidden in this case, so the
    // message needs a place on the panel itself.
    if (QWidget* a = alerteMessage(*etat_)) l->addWidget(a);
    l->addWidget(panneauVide());
    panneau_ = disposition::centre(page, TmEcart::large);
  }
  if (panneau_) {
    // Hidden, not destroyed: the search box, tabs and tables are used again as soon as a table
    // with variables is there.
    travail_->hide();
    gauche_->addWidget(panneau_, 1);
  } else {
    montrerTravail();
    travail_->show();
  }
  placerFiche();
}

// Swaps the widget held in `place` for another at the given position of the layout. A null
// `nouveau` just empties the place, and `place` is updated in both cases so that it does not keep
// the discarded widget.
void DonneesVue::remplacer(QWidget*& place, QWidget* nouveau, QVBoxLayout* layout, int index) {
  jeter(place);
  place = nouveau;
  if (nouveau) layout->insertWidget(index, nouveau);
}

// Updates the working column for the current tab. The state must hold a table, which is
// dereferenced at once; reconstruire() calls this after ruling out the other cases.
void DonneesVue::montrerTravail() {
  const Tableau& t = *etat_->tableau();
  const bool surDonnees = etat_->onglet() != DonneesEtat::ongletDictionnaire;
  onglets_->setIndex(etat_->onglet());
  outils_->setVisible(surDonnees);
  if (surDonnees) remplirOutils();

  QWidget* barre = nullptr;
  const Variable* choisie = etat_->variableChoisie();
  if (compact_ && surDonnees && choisie) {
    barre = new QWidget;
    barre->setObjectName(QStringLiteral("barreCompacte"));
    auto* h = new QHBoxLayout(barre);
    h->setContentsMargins(0, 0, 0, 0);
    auto* nom = new TmTexte(nomAffiche(*choisie), TmTypo::corpsFort, TmCouleur::onSurface);
    nom->setLignesMax(1);
    h->addWidget(nom, 1, Qt::AlignVCenter);
    auto* ouvrir = new TmBoutonIcone(QStringLiteral("tune"), texteIu("Variable sélectionnée", "Selected variable"));
    ouvrir->setObjectName(QStringLiteral("ouvrirFiche"));
    ouvrir->setAction([this] {
      if (etat_) donnees_page::ouvrirFiche(this, *etat_);
    });
    h->addWidget(ouvrir);
  }
  // Replaced before the message is placed, because the message's position is computed from this
  // bar when there is one.
  remplacer(barreCompacte_, barre, colonne_, colonne_->indexOf(outils_) + 1);
  // Under the tools, not above them: a message that comes or goes leaves
  // the bar under the pointer.
  jeter(message_);
  message_ = nullptr;
  // With tabs at 0 and tools at 1, the message goes to 2, or to 3 when the compact bar stands at
  // 2. On the dictionary tab the tools are hidden, so it goes right under the tabs, at 1.
  const int apres = surDonnees ? colonne_->indexOf(barreCompacte_ ? barreCompacte_ : outils_) : colonne_->indexOf(onglets_);
  remplacer(message_, alerteMessage(*etat_), colonne_, apres + 1);

  QWidget* panneau = nullptr;
  // Two different reasons leave the grid without rows: a table with variables but no answer gets
  // the import panel, while a table whose rows are all held back by the search or filters gets the
  // button that clears both.
  const bool grille = surDonnees && !t.lignes().empty() && !etat_->lignes().isEmpty();
  if (surDonnees && t.lignes().empty()) {
    panneau = disposition::centre(panneauVide(), TmEcart::large);
  } else if (surDonnees && !grille) {
    auto* vide = new TmEtatVide(QStringLiteral("filter_alt_off"),
                                texteIu("Aucune ligne ne correspond à la recherche et aux filtres.",
                                        "No row matches the search and the filters."));
    vide->setObjectName(QStringLiteral("sansCorrespondance"));
    vide->setAction(bouton(QStringLiteral("toutMontrer"), texteIu("Tout montrer", "Show everything"),
                           TmGenreBouton::secondaire, QStringLiteral("filter_alt_off"), [e = etat_] {
                             if (e) e->toutMontrer();
                           }));
    panneau = disposition::centre(vide, TmEcart::large);
  }
  jeter(sansLigne_);
  sansLigne_ = panneau;
  if (panneau) colonne_->addWidget(panneau, 1);

  grille_->setVisible(grille);
  if (grille) remplirGrille();
  dictionnaire_->setVisible(!surDonnees);
  if (!surDonnees) remplirDictionnaire();
  // What is not shown lets go of its copy of a table read before: the old
  // table (gigabytes for a large survey) would otherwise live on in it. Of
  // the table shown, it keeps its place.
  if (!grille && grilleLue_ != &t.lignes()) {
    grille_->definir({});
    grilleLue_ = nullptr;
    colonnesGrille_.reset();
  }
  if (surDonnees && dictionnaireLu_ != &t.lignes()) {
    dictionnaire_->definir({});
    dictionnaireLu_ = nullptr;
  }
  // When the data tab is shown after a reread, the older counts go as well and the next visit to
  // the dictionary counts in full. Comptes::apres() serves when the dictionary itself is shown as
  // the new table arrives.
  if (comptes_ && !comptes_->pour(t)) comptes_.reset();
}

void DonneesVue::remplirOutils() {
  // The search box stays; what follows it is made anew.
  while (flux_->count() > 1) delete flux_->takeAt(1);
  for (QWidget* w : std::as_const(elementsOutils_)) jeter(w);
  elementsOutils_.clear();
  // After "Tout montrer" the state's search is empty: so is the box. (What
  // the user types reaches the state first, so it is never set back.)
  if (recherche_->texte() != etat_->recherche()) recherche_->setTexte(etat_->recherche());

  const Tableau& t = *etat_->tableau();
  const AppLocalizations& m = AppLocalizations::of();
  for (const FiltrePtr& f : etat_->filtres()) {
    const QString libelle = donnees_textes::etiquetteFiltre(m, t, *f);
    // A filter that yields no label gets no chip; the stored list is left untouched.
    if (libelle.isEmpty()) continue;
    auto* puce = new TmFiltre(libelle, texteIu("Retirer le filtre ", "Remove the filter ") + libelle,
                              [e = etat_, f] {
                                // Captures the filter object itself, since the state removes by
                                // identity: of two equal filters, the one whose chip is tapped
                                // goes.
                                if (e) e->retirerFiltre(f);
                              });
    puce->setObjectName(QStringLiteral("puce"));
    elementsOutils_.append(puce);
  }
  elementsOutils_.append(bouton(QStringLiteral("ajouterFiltre"), texteIu("Ajouter un filtre", "Add a filter"),
                                TmGenreBouton::discret, QStringLiteral("filter_alt"), [this] {
                                  if (etat_) donnees_dialogues::ouvrirFiltre(this, *etat_);
                                }));
  // While a deferred view is being computed, lignes() still holds the previous rows, so this count
  // matches what the grid shows rather than the latest request.
  auto* compte = new TmTexte(texteCompte(etat_->lignes().size(), qsizetype(t.lignes().size())), TmTypo::corps,
                             TmCouleur::onSurfaceVariant);
  compte->setObjectName(QStringLiteral("compte"));
  compte->setLignesMax(1);
  elementsOutils_.append(compte);
  // Without an export action the button is left out altogether.
  if (actions_.exporter)
    elementsOutils_.append(bouton(QStringLiteral("exporter"), texteIu("Exporter les données", "Export data"),
                                  TmGenreBouton::discret, QStringLiteral("download"), actions_.exporter));
  for (QWidget* w : std::as_const(elementsOutils_)) flux_->addWidget(w);
}

// Hands the grid its columns and the functions that produce its cells on demand. The choice and
// sort are applied at each call because they are not part of the cache's key.
void DonneesVue::remplirGrille() {
  const Tableau& t = *etat_->tableau();
  grilleLue_ = &t.lignes();
  if (!colonnesGrille_ || !colonnesGrille_->pour(t)) colonnesGrille_ = ColonnesGrille::de(t, etat_);
  ColonnesGrille& c = *colonnesGrille_;
  c.choisir(etat_->idChoisi(), etat_->tri());

  TmParametresTableau p;
  p.colonnes = c.colonnes;
  p.colonneTriee = c.colonneTriee;
  p.tri = etat_->tri();
  p.surTri = c.surTri;
  p.nombreLignes = int(etat_->lignes().size());
  // The cells are asked for those drawn only (a grid of 6,000 variables
  // shows a dozen columns of a few dozen rows); the copies of the table and
  // of the row list keep what they point to alive.
  struct Grille {
    Tableau t;
    QList<const Ligne*> lignes;
    std::shared_ptr<const std::vector<qsizetype>> colonnes;
  };
  // Held by a shared pointer so that both functions below, and the copies the grid makes of them,
  // use one table and one row list.
  auto g = std::make_shared<const Grille>(Grille{t, etat_->lignes(), c.places});
  p.cellule = [g](int i, int k) -> TmCase {
    // Requests outside the rows or columns get an empty cell. With 10 variables, k goes from 0 to
    // 11.
    if (i < 0 || i >= g->lignes.size() || k < 0 || k >= qsizetype(g->colonnes->size()) + 2) return {};
    const AppLocalizations& m = AppLocalizations::of();
    const Ligne& ligne = *g->lignes.at(i);
    if (k == 0) return {QString::number(ligne.repondant().numero), false, true};
    const QString& origine = ligne.repondant().origine;
    if (k == 1) return {donnees_textes::nomOrigine(m, origine), false, false, false, iconeOrigine(origine)};
    const Variable& v = g->t.variables().at(k - 2);
    // Column k shows variable k - 2, whose value is read at the place recorded for it, not at k -
    // 2 itself.
    const ValeurDonnee& valeur = ligne.valeur((*g->colonnes)[std::size_t(k - 2)]);
    // Muted when the variable treats the value as missing although one was recorded; a cell with
    // no value at all is not marked so.
    const bool muet = !valeur.estAucune() && g->t.manquante(v, valeur);
    return {donnees_textes::ecrireValeur(m, g->t, v, valeur), false, muet};
  };
  // Builds a whole row through the same cell function, so that both ways of asking agree. It
  // captures a copy of that function, because `p` is moved into the grid below.
  p.cellules = [g, cellule = p.cellule](int i) {
    std::vector<TmCase> cases;
    if (i < 0 || i >= g->lignes.size()) return cases;
    cases.reserve(g->colonnes->size() + 2);
    for (int k = 0; k < int(g->colonnes->size()) + 2; ++k) cases.push_back(cellule(i, k));
    return cases;
  };
  grille_->definir(std::move(p));
}

void DonneesVue::remplirDictionnaire() {
  const Tableau& t = *etat_->tableau();
  dictionnaireLu_ = &t.lignes();
  // The counts are brought up to date before anything reads them: made in full the first time,
  // from the previous ones when the table has changed, and left alone otherwise.
  if (!comptes_) comptes_ = Comptes::de(t);
  else if (!comptes_->pour(t)) comptes_ = Comptes::apres(t, *comptes_);
  TmParametresTableau p;
  p.colonnes = {{texteIu("Nom", "Name"), false, 160, {}},
                {texteIu("Libellé", "Label"), false, 240, {}},
                {QStringLiteral("Type"), false, 160, {}},
                {texteIu("Réponses", "Responses"), true, 152, {}},
                {texteIu("Manquantes", "Missing"), true, 152, {}}};
  const QList<Variable> variables = t.variables();
  p.nombreLignes = int(variables.size());
  const qint64 total = qint64(t.lignes().size());
  // Captures its own table and counts, so the dictionary can still ask for rows after comptes_ has
  // been replaced or reset.
  p.cellules = [t = comptes_->tableau, reponses = comptes_->reponses, total](int i) {
    std::vector<TmCase> cases;
    if (i < 0 || i >= t.variables().size()) return cases;
    const AppLocalizations& m = AppLocalizations::of();
    const Variable& v = t.variables().at(i);
    const QString mesure = t.mesure(v);
    const qint64 n = reponses[std::size_t(i)];
    cases.push_back({v.nom, false, false, true});
    cases.push_back({v.libelle});
    cases.push_back({donnees_textes::nomMesure(m, mesure), false, false, false, donnees_textes::iconeMesure(mesure)});
    cases.push_back({QString::number(n)});
    // Missing is what remains of the total: 1,000 rows with 940 responses show 60.
    cases.push_back({QString::number(total - n), false, true});
    return cases;
  };
  if (const std::optional<QString>& choisi = etat_->idChoisi())
    for (qsizetype k = 0; k < variables.size(); ++k)
      if (variables.at(k).id == *choisi) p.ligneChoisie = int(k);
  QStringList ids;
  for (const Variable& v : variables) ids.append(v.id);
  p.surLigne = [this, ids](int i) {
    if (!etat_ || i < 0 || i >= ids.size()) return;
    // Nothing of this callback is read after the choice: it rebuilds the table.
    DonneesVue* vue = this;
    const QString id = ids.at(i);
    vue->etat_->choisir(id);
    // The state is tested again because the choice has just run other code. On a wide screen
    // nothing more is needed: the side panel follows the choice through changed().
    if (vue->compact_ && vue->etat_) donnees_page::ouvrirFiche(vue, *vue->etat_);
  };
  dictionnaire_->definir(std::move(p));
}

// Serves both a table without variables and one without rows. Each call makes a new panel, which
// the caller places.
QWidget* DonneesVue::panneauVide() const {
  auto* vide = new TmEtatVide(QStringLiteral("table_rows"), texteIu("Aucune réponse pour l'instant", "No responses yet"));
  vide->setObjectName(QStringLiteral("sansReponse"));
  vide->setTexte(texteIu("Importez un fichier de données, ou recueillez des réponses avec votre questionnaire.",
                         "Import a data file, or collect responses with your questionnaire."));
  auto* boutons = new QWidget;
  auto* l = new QVBoxLayout(boutons);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::petit);
  l->addWidget(bouton(QStringLiteral("importer"), texteIu("Importer un fichier", "Import a file"),
                      TmGenreBouton::principal, QStringLiteral("upload"), actions_.importer),
               0, Qt::AlignHCenter);
  l->addWidget(bouton(QStringLiteral("collecte"), texteIu("Ouvrir la collecte", "Open collection"),
                      TmGenreBouton::secondaire, QStringLiteral("sensors"), actions_.collecte),
               0, Qt::AlignHCenter);
  vide->setAction(boutons);
  return vide;
}

// The side panel holds the chosen variable's sheet, a fresh one whenever the
// variable's identity changes.
void DonneesVue::placerFiche() {
  if (!volet_) return;
  const Variable* v = etat_->tableau() ? etat_->variableChoisie() : nullptr;
  const QString cle = v ? FicheVariable::cle(*v) : QString();
  // The same key keeps the existing sheet across changes of search, sort or filter. The second
  // test makes a sheet when a variable is chosen but none is there, whatever the key says.
  if (cle != cleFiche_ || (v && !fiche_)) {
    jeter(fiche_);
    fiche_ = nullptr;
    cleFiche_ = cle;
    if (v) {
      fiche_ = new FicheVariable(*etat_, *v, [e = etat_] {
        // Closing the sheet clears the choice; the panel then hides when the state notifies.
        if (e) e->choisir(std::nullopt);
      });
      porteFiche_->addWidget(fiche_);
    }
  }
  volet_->setVisible(v != nullptr);
}

// The compact screen's sheet, which follows the state by itself through changed() and does not
// depend on the view that opened it.
FichePage::FichePage(DonneesEtat& etat, QWidget* parent)
    : PageDonnees(texteIu("Variable sélectionnée", "Selected variable"), parent), etat_(&etat) {
  setObjectName(QStringLiteral("pageFiche"));
  connect(this, &PageDonnees::retour, this, [this] {
    // Disappears at once but is destroyed later, since the signal being handled comes from this
    // very page.
    hide();
    deleteLater();
  });
  connect(&etat, &DonneesEtat::changed, this, &FichePage::suivre);
  suivre();
}

// Refreshes the subtitle and message at each change, but rebuilds the sheet only when the
// variable's key differs. If the chosen variable goes away, the page stays open with a blank
// subtitle and its content hidden.
void FichePage::suivre() {
  if (!etat_) return;
  const Variable* v = etat_->variableChoisie();
  setSousTitre(v ? v->nom : QString());
  jeter(message_);
  message_ = v ? alerteMessage(*etat_) : nullptr;
  // Position 0 keeps the message above the sheet, even when the sheet was added first.
  if (message_) contenu()->insertWidget(0, message_);
  const QString cle = v ? FicheVariable::cle(*v) : QString();
  if (cle != cle_) {
    jeter(fiche_);
    fiche_ = nullptr;
    cle_ = cle;
    if (v) {
      fiche_ = new FicheVariable(*etat_, *v);
      ajouter(fiche_);
    }
  }
  defilement()->setVisible(v != nullptr);
}

namespace donnees_page {

// The page is made a child of the window rather than of `ecran`, so it can cover everything and is
// not destroyed with the screen. The returned pointer gives no ownership: the page deletes itself
// when the user goes back.
FichePage* ouvrirFiche(QWidget* ecran, DonneesEtat& etat) {
  QWidget* fenetre = ecran->window();
  auto* page = new FichePage(etat, fenetre);
  donnees_dialogues::recouvrir(page, fenetre);
  page->show();
  page->raise();
  page->setFocus();
  return page;
}

}  // namespace donnees_page

}  // namespace tessamuro
