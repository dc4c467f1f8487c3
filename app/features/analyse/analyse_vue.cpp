/*
 * Builds the analysis screen as a widget tree rebuilt from AnalyseEtat: nothing is computed here.
 * A change signalled by the state schedules a rebuild, which calls construire: etatVide answers
 * first when there is nothing to analyse with, otherwise travail lays out the tabs or guide, the
 * alerts, the choices and the blocks of the current result. Result blocks are picked by genre in
 * blocsDuGenre and fed by one ContexteVue gathered from the state. Clicks go back to the state or
 * to the callbacks in Actions, so the screen moves on through the next change. The tab strip, the
 * variable panel and the scroll offset are carried across rebuilds.
 */
#include "features/analyse/analyse_vue.h"

#include "features/analyse/analyse_choix.h"
#include "features/analyse/resultat_avance.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/composants_mobile.h"
#include "design/disposition.h"
#include "design/flux.h"
#include "design/formulaire.h"
#include "design/indicateurs.h"
#include "design/menus.h"
#include "design/reconstruction.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/donnees_textes.h"
#include "echantillon/echantillon_textes.h"
#include "features/donnees/donnees_dialogues.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "moteur/analyse_textes.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tessamuro {

namespace {

constexpr int ecartBlocs = 16;
// These three measures give _tableauLarge its fixed height without measuring the table. They have
// to agree with what TmTableau really draws: a taller row or header there would cut off the last
// rows, as the vertical scroll bar is turned off.
constexpr int hauteurLigneLarge = 40;
constexpr int hauteurEnteteLarge = 48;
constexpr int cadreLarge = 2;
// Tab positions. The first five tabs, 0 to 4, are also the numeric values of the Analyse
// enumerators they show, so this index doubles as the first value of the advanced analyses.
// Reordering the enum or inserting a value below 5 changes the tabs; the three constants must also
// match the order of the labels in libellesOnglets.
constexpr int indexAllerPlusLoin = 5;
constexpr int indexIndicateurs = 6;
constexpr int indexCodage = 7;

QScrollArea* defilement(QWidget* contenu) { return disposition::defilementVertical(contenu); }

TmBouton* bouton(const QString& libelle, const QString& icone, const QString& nom, std::function<void()> action) {
  auto* b = new TmBouton(libelle, TmGenreBouton::secondaire);
  b->setIcone(icone);
  b->setObjectName(nom);
  b->setAction(std::move(action));
  return b;
}

// Whether a block is a sentence of its own (not one inside a card).
bool estPhrase(const QWidget* bloc) { return qobject_cast<const Phrase*>(bloc) != nullptr; }

}  // namespace

// batir() is called here rather than left to the base constructor: texte_ must be set first, and a
// virtual call made while the base is being constructed would not reach Phrase::construire.
Phrase::Phrase(const QString& texte, QWidget* parent) : TmSelonGabarit(parent), texte_(texte) {
  setObjectName(QStringLiteral("phrase"));
  batir();
}

// On a wide layout the sentence is plain body text; on a compact one it becomes a card with an
// icon and a short heading, which suits the first place that ordonner gives it there.
QWidget* Phrase::construire(bool compact) {
  if (!compact) {
    auto* t = new TmTexte(texte_, TmTypo::corps, TmCouleur::onSurface);
    return t;
  }
  auto* rangee = new QWidget;
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(12);
  // Aligned to the top so that the icon stays beside the heading when the sentence wraps over
  // several lines.
  h->addWidget(new TmPastilleIcone(QStringLiteral("lightbulb"), TmTonPastille::marque, 40), 0, Qt::AlignTop);
  auto* colonne = new QVBoxLayout;
  colonne->setSpacing(2);
  colonne->addWidget(new TmTexte(texteIu("En bref", "In short"), TmTypo{12, 600}, TmCouleur::primary));
  auto* t = new TmTexte(texte_, TmTypo::corpsLarge, TmCouleur::onSurface);
  colonne->addWidget(t);
  h->addLayout(colonne, 1);
  return new TmSurfaceMobile(rangee, QMargins(16, 16, 16, 16));
}

// racine_ must exist before reconstruction_, which receives it, and the first build is run
// directly so that the view is filled when the constructor returns. Later builds go through
// prevoir. The state's rechercheChangee is deliberately left unconnected: typing in the variable
// search changes neither the choices nor the result, so it causes no rebuild here.
AnalyseVue::AnalyseVue(AnalyseEtat& etat, bool simple, bool compact, Actions actions, QWidget* parent)
    : QWidget(parent), etat_(&etat), simple_(simple), compact_(compact), actions_(std::move(actions)) {
  racine_ = new QVBoxLayout(this);
  racine_->setContentsMargins(0, 0, 0, 0);
  racine_->setSpacing(0);
  reconstruction_ = new TmReconstruction(this, racine_, [this] { return construire(); });
  connect(&etat, &AnalyseEtat::changed, reconstruction_, &TmReconstruction::prevoir);
  reconstruction_->reconstruire();
}

// Built once, from the enumerator values 0 to 4, and returned by reference to the static list.
// Position in the list equals the enumerator's value, which choisirOnglet and ongletChoisi both
// count on.
const QList<Analyse>& AnalyseVue::_simples() {
  static const QList<Analyse> simples = [] {
    QList<Analyse> a;
    for (int i = 0; i < indexAllerPlusLoin; ++i) a.append(Analyse(i));
    return a;
  }();
  return simples;
}

// Gives eight labels: five simple analyses, then the three at indexes 5, 6 and 7. The texts are
// looked up at each call, so onglets() can compare them with those of the kept strip.
QStringList AnalyseVue::libellesOnglets() {
  QStringList l;
  for (Analyse a : _simples()) l.append(analyse_textes::nomAnalyse(AppLocalizations::of(), a));
  l << texteIu("Aller plus loin", "Go further") << texteIu("Indicateurs", "Indicators")
    << texteIu("Codage qualitatif", "Qualitative coding");
  return l;
}

// All the advanced analyses share one tab: value 2 gives tab 2, while values 5 and 7 both give tab
// 5. The indicators and coding tabs are never returned, since they stand for no analysis.
int AnalyseVue::ongletChoisi(Analyse analyse) { return std::min(static_cast<int>(analyse), indexAllerPlusLoin); }

// Indexes 0 to 5 change the analysis in the state; 6 and 7 call an action, if one was given, and
// leave the analysis as it is. Any other index is ignored.
void AnalyseVue::choisirOnglet(int i) {
  if (!etat_) return;
  if (i >= 0 && i < indexAllerPlusLoin) {
    etat_->montrer(_simples().at(i));
  } else if (i == indexAllerPlusLoin) {
    // Choosing the advanced tab again keeps the advanced analysis already shown instead of going
    // back to the default. From a simple analysis, for example value 1, it opens
    // Analyse::expliquer.
    etat_->montrer(static_cast<int>(etat_->analyse()) >= indexAllerPlusLoin ? etat_->analyse() : Analyse::expliquer);
  } else if (i == indexIndicateurs) {
    if (actions_.ouvrirIndicateurs) actions_.ouvrirIndicateurs();
  } else if (i == indexCodage) {
    if (actions_.ouvrirCodage) actions_.ouvrirCodage();
  }
}

QWidget* AnalyseVue::_centre(QWidget* contenu) { return disposition::centre(contenu, 24); }

QWidget* AnalyseVue::note(const QString& texte) {
  auto* t = new TmTexte(texte, TmTypo::legende, TmCouleur::onSurfaceVariant);
  t->setObjectName(QStringLiteral("note"));
  return t;
}

// Shared card for a statistical test, read from top to bottom: title, result line, notes,
// conditions, interpretation. Empty conditions and an absent interpretation add no widget, so no
// stray spacing appears.
QWidget* AnalyseVue::_carteTest(const QString& ligne, const QString& titre, const QStringList& complements,
                                const QList<std::pair<bool, QString>>& conditions,
                                const std::optional<QString>& interpretation, bool propose) {
  auto* corps = new QWidget;
  auto* v = new QVBoxLayout(corps);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(12);
  auto* tete = new QWidget;
  auto* flux = new TmFlux(tete, 12, 8);
  flux->addWidget(new TmTexte(titre, TmTypo::titre, TmCouleur::onSurface));
  if (propose)
    flux->addWidget(new TmEtiquette(texteIu("Test proposé par Tessamuro", "Test suggested by Tessamuro"),
                                    TmGenreEtiquette::marque));
  v->addWidget(tete);
  auto* l = new TmTexte(ligne, TmTypo::corpsFort, TmCouleur::onSurface);
  v->addWidget(l);
  for (const QString& c : complements) v->addWidget(note(c));
  if (!conditions.isEmpty()) v->addWidget(_conditions(conditions));
  // This Phrase is a child of the card and not a block of the result list, so ordonner leaves it
  // here, next to the test it explains.
  if (interpretation) v->addWidget(new Phrase(*interpretation));
  auto* carte = new TmCarte(corps);
  carte->setObjectName(QStringLiteral("carteTest"));
  return carte;
}

QWidget* AnalyseVue::_conditions(const QList<std::pair<bool, QString>>& conditions) {
  auto* bloc = new QWidget;
  bloc->setObjectName(QStringLiteral("conditions"));
  auto* v = new QVBoxLayout(bloc);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(8);
  for (const auto& [remplie, texte] : conditions) {
    auto* rangee = new QWidget;
    // The object name tells a met condition from an unmet one without reading the icon or its
    // colour.
    rangee->setObjectName(remplie ? QStringLiteral("conditionRemplie") : QStringLiteral("conditionNonRemplie"));
    auto* h = new QHBoxLayout(rangee);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(new TmIcone(remplie ? QStringLiteral("check_circle") : QStringLiteral("warning_amber"), 20,
                             remplie ? TmCouleur::succes : TmCouleur::avertissement),
                 0, Qt::AlignTop);
    h->addWidget(new TmTexte(texte, TmTypo::corps, TmCouleur::onSurfaceVariant), 1);
    v->addWidget(rangee);
  }
  return bloc;
}

// Shows a table at full height inside the scrolling page, so that the page scrolls and not the
// table. `lignes` must be the real number of rows, as both the model and the box height come from
// it.
QWidget* AnalyseVue::_tableauLarge(std::vector<TmColonne> colonnes, std::function<std::vector<TmCase>(int)> cellules,
                                   int lignes) {
  TmParametresTableau p;
  p.colonnes = std::move(colonnes);
  p.nombreLignes = lignes;
  p.cellules = std::move(cellules);
  auto* boite = new QWidget;
  boite->setObjectName(QStringLiteral("tableauLarge"));
  auto* v = new QVBoxLayout(boite);
  v->setContentsMargins(0, 0, 0, 0);
  auto* tableau = new TmTableau(std::move(p));
  // The box holds every row; a horizontal scroll bar must not bring a vertical one.
  tableau->vue()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  v->addWidget(tableau);
  // With 10 rows: 10 * 40 + 48 + 2 = 450 pixels.
  boite->setFixedHeight(lignes * hauteurLigneLarge + hauteurEnteteLarge + cadreLarge);
  return boite;
}

// Name of the variable used for weighting. It is empty without a state, a table or a weighting,
// and also when the plan names a variable that the table does not hold, so callers must accept an
// empty name.
QString AnalyseVue::_redressement() const {
  if (!etat_) return {};
  const DonneesEtat& d = etat_->etatDonnees();
  const std::optional<Ponderation>& p = d.plan().ponderation;
  if (!d.tableau() || !p) return {};
  const Variable* v = d.tableau()->variable(p->variable);
  return v != nullptr ? atelier::nomVariable(*v) : QString();
}

QString AnalyseVue::texteMiseEnGarde() {
  return texteIu("Ces résultats décrivent les personnes interrogées. Ils ne valent pour toute la population que si "
                 "l'échantillon a été tiré au hasard.",
                 "These results describe the people interviewed. They hold for the whole population only if the "
                 "sample was drawn at random.");
}

// The technique's name is put in after the language is chosen, so both versions of the sentence
// must keep their %1. The same holds for textePonderationEchouee.
QString AnalyseVue::texteNonProbabiliste(Technique technique) {
  return texteIu("Échantillon non probabiliste (%1) : les résultats décrivent les personnes interrogées et ne se "
                 "généralisent pas à toute la population.",
                 "Non-probability sample (%1): results describe the people interviewed and do not generalise to "
                 "the whole population.")
      .arg(echantillon_textes::nomTechnique(technique));
}

QString AnalyseVue::textePonderationEchouee(const QString& variable) {
  return texteIu("Les résultats pondérés n'ont pas pu être calculés : vérifiez que chaque modalité de « %1 » a sa "
                 "part dans la population.",
                 "Weighted results could not be computed: check that every category of “%1” has its population "
                 "share.")
      .arg(variable);
}

// Turns a result into parentless widgets in reading order; the caller must put them in a layout,
// which gives them an owner. A genre is drawn by the switch, by ResultatAvance, or by neither, in
// which case the list stays empty.
QList<QWidget*> AnalyseVue::blocsDuGenre(const Resultat& resultat) const {
  QList<QWidget*> blocs;
  // The weighted companion stands after the table it weighs.
  const bool pondere = resultat.genre == GenreResultat::tri || resultat.genre == GenreResultat::croise ||
                       resultat.genre == GenreResultat::moyennes;
  // The failure is told only for the three genres that have a weighted companion; for the others
  // the flag would announce a missing table that is never shown. The unweighted result still
  // follows.
  if (pondere && etat_->ponderationEchouee()) {
    auto* a = new TmAlerte(textePonderationEchouee(_redressement()), TmGenreAlerte::avertissement);
    a->setObjectName(QStringLiteral("ponderationEchouee"));
    blocs.append(a);
  }
  const ContexteVue c = contexte();
  switch (resultat.genre) {
    case GenreResultat::tri: blocs << _tri(c, resultat); break;
    case GenreResultat::choixMultiple: blocs << _choixMultiple(c, resultat); break;
    case GenreResultat::resume: blocs << _resume(c, resultat); break;
    case GenreResultat::croise: blocs << _croise(c, resultat) << _croisePondere(c, resultat); break;
    case GenreResultat::moyennes: blocs << _moyennes(c, resultat) << _moyennesPonderees(c, resultat); break;
    case GenreResultat::correlations: blocs << _correlations(c, resultat); break;
    case GenreResultat::fiabilite: blocs << _fiabilite(c, resultat); break;
    default: break;
  }
  if (ResultatAvance::prend(resultat.genre)) {
    // Stays empty except for a clustering, the one genre whose groups can be added to the data.
    std::function<void()> ajouter;
    if (resultat.genre == GenreResultat::classification)
      ajouter = [moi = QPointer(const_cast<AnalyseVue*>(this))] {
        if (moi) moi->ajouterGroupes();
      };
    const Variable* reponse = etat_->variable(QStringLiteral("reponse"));
    auto* avance = new ResultatAvance(resultat, compact_ || TmGabarit::de(this), std::move(ajouter),
                                      reponse ? std::optional(atelier::nomVariable(*reponse)) : std::nullopt);
    // Disabled while a computation is pending, so that groups are not added from a result about to
    // be replaced. boutonAjouter() may give null, hence the test.
    if (TmBouton* b = avance->boutonAjouter()) b->setEnabled(!etat_->occupe());
    blocs.append(avance);
  }
  return blocs;
}

// Gathers what the block builders need, so that they read one value and not the state. Roles
// without a variable come out as nullopt, and the companions are copied as they stand at this
// build.
ContexteVue AnalyseVue::contexte() const {
  ContexteVue c;
  c.compact = compact_ || TmGabarit::de(this);
  const auto nom = [&](const char* role) -> std::optional<QString> {
    const Variable* v = etat_->variable(QString::fromLatin1(role));
    return v ? std::optional(atelier::nomVariable(*v)) : std::nullopt;
  };
  if (const Variable* v = etat_->variable(QStringLiteral("variable"))) {
    // tableau() is dereferenced without a test: the blocks are built from travail, which
    // construire calls only after etatVide has ruled out a missing table.
    c.mesureVariable = etat_->etatDonnees().tableau()->mesure(*v);
    // A cross table takes two variables, so crossing is offered only when at least two candidates
    // exist; with one, there would be nothing to cross it with.
    c.croisable = etat_->candidates(QStringLiteral("variable")).size() >= 2;
  }
  // The callbacks hold a copy of etat_ and test it when they run, since a widget may call them
  // long after this context was built.
  c.croiser = [e = etat_] {
    if (e) e->croiser();
  };
  c.vues = etat_->vues();
  c.basculerVue = [e = etat_](VueCroise vue) {
    if (e) e->basculerVue(vue);
  };
  c.ligne = nom("ligne");
  c.colonne = nom("colonne");
  c.mesure = nom("mesure");
  c.groupe = nom("groupe");
  c.methodeChoisie = etat_->methode().has_value();
  c.redressement = _redressement();
  c.triPondere = etat_->triPondere();
  c.croisePondere = etat_->croisePondere();
  c.moyennesPonderees = etat_->moyennesPonderees();
  return c;
}

// Picks one of four displays, in this order: the engine's error, a placeholder while computing,
// help on what to choose, or the result. The order matters: an absent result means "computing"
// when the state is busy and "choose something" when it is not, so occupe() is tested before
// falling back to the help.
QList<QWidget*> AnalyseVue::_resultat() const {
  QList<QWidget*> blocs;
  const AppLocalizations& m = AppLocalizations::of();
  if (const std::optional<QString>& code = etat_->erreur()) {
    auto* a = new TmAlerte(analyse_textes::messageMoteur(m, *code), TmGenreAlerte::avertissement);
    a->setObjectName(QStringLiteral("erreurMoteur"));
    return {a};
  }
  if (!etat_->resultat()) {
    if (etat_->occupe()) {
      auto* attente = new TmSquelette(texteIu("Calcul en cours", "Computing"), 3);
      attente->setObjectName(QStringLiteral("calculEnCours"));
      return {attente};
    }
    auto* aide = new TmAlerte(analyse_textes::aideAnalyse(m, etat_->analyse()), TmGenreAlerte::information);
    aide->setIcone(QStringLiteral("touch_app"));
    aide->setObjectName(QStringLiteral("aide"));
    return {aide};
  }
  blocs = blocsDuGenre(*etat_->resultat());
  // The warning about generalising to the population closes the result, except for a reliability
  // result, which gets none.
  if (etat_->resultat()->genre != GenreResultat::fiabilite) {
    auto* garde = new TmAlerte(texteMiseEnGarde(), TmGenreAlerte::avertissement);
    garde->setObjectName(QStringLiteral("miseEnGarde"));
    blocs.append(garde);
  }
  return ordonner(blocs, compact_ || TmGabarit::de(this));
}

// On a compact layout the plain sentences move to the front, before tables and cards. The
// partition is stable, so both parts keep their order: table, sentence A, card, sentence B,
// warning becomes sentence A, sentence B, table, card, warning.
QList<QWidget*> AnalyseVue::ordonner(QList<QWidget*> blocs, bool compact) {
  if (!compact) return blocs;
  std::stable_partition(blocs.begin(), blocs.end(), estPhrase);
  return blocs;
}

// Adds the clustering's groups as a variable, then announces the outcome. Group names are numbered
// from 1 and there are as many as entries in the result's "effectifs" list: three entries give
// Group 1, Group 2 and Group 3.
void AnalyseVue::ajouterGroupes() {
  if (!etat_ || !etat_->resultat()) return;
  const qsizetype n = static_cast<qsizetype>(etat_->resultat()->liste("effectifs").size());
  QStringList noms;
  for (qsizetype i = 1; i <= n; ++i) noms.append(texteIu("Groupe %1", "Group %1").arg(i));
  const std::optional<QString> nom =
      etat_->ajouterTypologie(texteIu("Groupe (classification)", "Group (clustering)"), noms);
  // Tested again because adding the variable makes the data be read anew, and what reacts to that
  // may have closed the project.
  if (!etat_) return;
  // Said once the data hold the variable (read on a worker for a large table).
  etat_->etatDonnees().ensuite([vue = QPointer<AnalyseVue>(this), nom] {
    if (!vue || !vue->etat_) return;
    // The button stands under a long result, the message above the choices:
    // the message comes into sight, its close control with the focus.
    vue->reconstruction_->focaliserApres(QStringLiteral("message"));
    if (nom)
      vue->etat_->dire(
          texteIu("La variable « %1 » est ajoutée aux données. Elle s'annule depuis l'historique des données.",
                  "The variable “%1” is added to the data. It can be undone from the data history.")
              .arg(*nom),
          TmGenreAlerte::information, *nom);
    else
      vue->etat_->dire(
          texteIu("Le groupe n'a pas pu être ajouté aux données.", "The group could not be added to the data."),
          TmGenreAlerte::erreur);
  });
}

// Returns the screen to show instead of the analyses, or nullptr when they can be shown. The order
// of the cases counts: loading comes before the missing table, so that a read in progress is not
// reported as a failure, and empty data come before the missing engine, which matters only once
// there is something to compute.
QWidget* AnalyseVue::etatVide() const {
  const DonneesEtat& d = etat_->etatDonnees();
  TmEtatVide* vide = nullptr;
  if (d.chargement()) {
    return donnees_dialogues::panneauLecture();
  } else if (!d.tableau()) {
    vide = new TmEtatVide(QStringLiteral("error_outline"),
                          texteIu("Les données n'ont pas pu être lues. Réessayez.", "The data could not be read. Try again."));
    DonneesEtat* donnees = &etat_->etatDonnees();
    vide->setAction(bouton(texteIu("Réessayer", "Try again"), QStringLiteral("refresh"), QStringLiteral("reessayer"),
                           [donnees] { donnees->relireAilleurs(); }));
  } else if (d.tableau()->variables().isEmpty() || d.tableau()->lignes().empty()) {
    vide = new TmEtatVide(QStringLiteral("query_stats"),
                          texteIu("Pas encore de données à analyser", "No data to analyse yet"));
    vide->setTexte(texteIu("Les analyses s'ouvrent dès que le projet contient des réponses.",
                           "Analyses open as soon as the project holds responses."));
    auto* boutons = new QWidget;
    auto* flux = new TmFlux(boutons, 8, 8);
    flux->addWidget(bouton(texteIu("Voir les données", "View data"), QStringLiteral("table_rows"),
                            QStringLiteral("voirDonnees"), actions_.voirDonnees));
    flux->addWidget(bouton(texteIu("Codage qualitatif", "Qualitative coding"), QStringLiteral("sell"),
                            QStringLiteral("codage"), actions_.ouvrirCodage));
    vide->setAction(boutons);
  } else if (!etat_->moteur()) {
    vide = new TmEtatVide(QStringLiteral("error_outline"),
                          texteIu("Le moteur de calcul est introuvable", "The calculation engine is missing"));
    vide->setTexte(texteIu("Réinstallez Tessamuro pour retrouver les analyses. Vos données ne sont pas touchées.",
                           "Reinstall Tessamuro to restore the analyses. Your data is untouched."));
  } else {
    // From here on a table with variables and rows, and an engine, are present; travail and what
    // it calls rely on it.
    return nullptr;
  }
  vide->setObjectName(QStringLiteral("etatVide"));
  return _centre(vide);
}

// The strip is created once and then brought up to date, so whatever may change between builds has
// to be set below and not in the creating function.
QWidget* AnalyseVue::onglets() {
  // The same strip from one build to the next: it stays where the person
  // scrolled it, so the tab just clicked stays under the pointer.
  auto* o = static_cast<TmOnglets*>(reconstruction_->garder(QStringLiteral("onglets"), [this] {
    auto* nouveau = new TmOnglets(libellesOnglets());
    nouveau->setObjectName(QStringLiteral("onglets"));
    nouveau->setSurChoix([this](int i) { choisirOnglet(i); });
    return nouveau;
  }));
  // A kept strip still carries the labels it was created with. They are replaced only when they
  // differ, for instance after a change of language, which leaves the strip alone in ordinary
  // rebuilds.
  if (const QStringList libelles = libellesOnglets(); o->libelles() != libelles) o->setLibelles(libelles);
  o->setIndex(ongletChoisi(etat_->analyse()));
  return o;
}

// Lays out the working screen: a fixed head, then a scrolling area with message, sampling alert,
// choices and result, and on a wide layout the variable panel at the left. It must not be called
// while etatVide has something to show.
QWidget* AnalyseVue::travail() {
  const int p = compact_ ? 16 : 24;
  auto* colonne = new QWidget;
  auto* cv = new QVBoxLayout(colonne);
  cv->setContentsMargins(0, 0, 0, 0);
  cv->setSpacing(0);
  auto* haut = new QWidget;
  auto* hv = new QVBoxLayout(haut);
  hv->setContentsMargins(p, 0, p, 0);
  if (simple_)
    hv->addWidget(new ChoixGuide(*etat_, actions_.ouvrirCodage, compact_ || TmGabarit::de(this)));
  else
    hv->addWidget(onglets());
  cv->addWidget(haut);

  auto* blocs = new QWidget;
  auto* bv = new QVBoxLayout(blocs);
  bv->setContentsMargins(p, p, p, p);
  bv->setSpacing(ecartBlocs);
  if (const std::optional<MessageDonnees>& message = etat_->message()) {
    auto* a = new TmAlerte(message->texte, message->genre);
    a->setObjectName(QStringLiteral("message"));
    a->setLibelleFermer(texteIu("Fermer", "Close"));
    a->setSurFermeture([e = etat_] {
      if (e) e->fermerMessage();
    });
    bv->addWidget(a);
  }
  // Shown only when the plan names a technique and that technique is not a probability one; a plan
  // without a technique raises no alert.
  if (const std::optional<Technique>& technique = etat_->etatDonnees().plan().technique;
      technique && !plan::probabiliste(*technique)) {
    auto* a = new TmAlerte(texteNonProbabiliste(*technique), TmGenreAlerte::avertissement);
    a->setObjectName(QStringLiteral("nonProbabiliste"));
    bv->addWidget(a);
  }
  // Receives reconstruction_ because a rebuild replaces this widget along with the rest of the
  // column, unlike the strip and the variable panel.
  bv->addWidget(new ChoixAnalyse(*etat_, reconstruction_));
  // The blocks arrive in their final order and without a parent; adding them to the layout makes
  // `blocs` their owner.
  for (QWidget* b : _resultat()) bv->addWidget(b);
  // Takes up the spare height, so that a short result stays at the top instead of being spread
  // over the area.
  bv->addStretch(1);
  QScrollArea* zone = defilement(blocs);
  // The results keep their offset through the rebuilds of one analysis; another analysis starts at the top.
  TmReconstruction::nommer(zone, QStringLiteral("defilement:%1").arg(static_cast<int>(etat_->analyse())));
  cv->addWidget(zone, 1);
  // A compact screen has no room for the 280-pixel variable panel, so the column alone is
  // returned.
  if (compact_) return colonne;

  auto* ecran = new QWidget;
  auto* h = new QHBoxLayout(ecran);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  // The same panel from one build to the next: its search field keeps the
  // text being typed, its caret and its focus.
  h->addWidget(reconstruction_->garder(QStringLiteral("variables"), [this] {
    auto* volet = new TmVolet(new VariablesAnalyse(*etat_), 280, true);
    volet->setObjectName(QStringLiteral("variables"));
    return volet;
  }));
  h->addWidget(colonne, 1);
  return ecran;
}

void AnalyseVue::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

// Gives reconstruction_ the widget to display. Once the state is gone nothing can be read from it,
// so the present content is handed back and no build is attempted.
QWidget* AnalyseVue::construire() {
  if (!etat_) return reconstruction_->contenu();
  QWidget* nouveau = etatVide();
  return nouveau != nullptr ? nouveau : travail();
}

}  // namespace tessamuro
