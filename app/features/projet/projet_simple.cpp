// The simple desktop layout of the project page, the pieces the mobile
// layout shares with it (tab title, content router), moving between tabs
// and destinations, and the binding of every command to the page's actions.
#include "features/projet/projet_simple.h"

#include "design/bouton.h"
#include "design/composants_mobile.h"
#include "design/composants_simples.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/menus.h"
#include "design/reconstruction.h"
#include "design/theme.h"
#include "features/analyse/analyse_etat.h"
#include "features/codage/codage_etat.h"
#include "features/codage/codage_page.h"
#include "features/donnees/donnees_dialogues.h"
#include "features/donnees/donnees_etat.h"
#include "features/graphique/graphique_etat.h"
#include "features/graphique/graphique_page.h"
#include "features/indicateurs/indicateurs_page.h"
#include "features/projet/etapes_projet.h"
#include "features/projet/projet_page.h"
#include "features/projet/projet_page_outils.h"
#include "features/questionnaire/editeur_espace.h"
#include "features/questionnaire/editeur_etat.h"
#include "features/questionnaire/editeur_page.h"
#include "features/rapport/rapport_etat.h"
#include "l10n/texte_iu.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tessamuro {

namespace ep = etapes_projet;
using namespace projet_simple;
using disposition::colonne;
using projet_page_outils::bouton;

// Only a reference is kept, and the callbacks made below reach the page through it, so the page
// must outlive this object and the widgets it builds.
ProjetSimple::ProjetSimple(ProjetPage& page) : page_(page) {}

// Makes an empty, marginless widget that stays in the layout while its content is replaced. The
// first content is built before this returns, and joining `autour_` is what makes `actualiser`
// redraw it later. The builder may return nullptr, as the tabs do for a questionnaire alone.
QWidget* ProjetSimple::emplacement(std::function<QWidget*()> contenu) {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  autour_ << rebatir(w, l, std::move(contenu));
  return w;
}

// A control drawn again under the keyboard gives it to its successor of the
// same name, else to the current tab.
TmReconstruction* ProjetSimple::rebatir(QWidget* place, QLayout* couche, std::function<QWidget*()> contenu) {
  // With a layout, the mechanism receives the widget that the builder returns. Without one, the
  // returned pointer is dropped and the builder must have placed its widgets itself. The result is
  // not added to `autour_` here; that is left to the caller.
  auto* r = couche ? new TmReconstruction(place, couche, std::move(contenu))
                   : new TmReconstruction(place, [contenu = std::move(contenu)] { contenu(); });
  // Set before the first build, so that no build runs without a place to send the keyboard.
  r->setRepliFocus([this] { placerFocus(); });
  r->reconstruire();
  return r;
}

// Empty as long as the page has no summary; callers use it as a title and in subtitles without a
// test of their own.
QString ProjetSimple::nomProjet() const { return page_.resume_ ? page_.resume_->nom : QString(); }

// --- The page as the rules read it ------------------------------------------------------------

EtatSimple ProjetSimple::etat() const {
  // Each call takes a fresh snapshot, so a builder that holds one must not expect it to follow
  // later changes. Step states that are not loaded are read as absent facts rather than
  // dereferenced.
  const EntreesProjetPage& in = page_.entrees_;
  EtatSimple e;
  e.role = page_.monRole_;
  e.questionnaireSeul = in.questionnaireSeul;
  e.permises = page_.etapesPermises();
  e.versionPubliee = page_.versionPubliee_;
  // The editor's facts stay empty while no editor is loaded, which the rules can tell apart from a
  // loaded questionnaire with zero questions.
  if (const EditeurEtat* ed = page_.editeur_.get())
    e.editeur = FaitsEditeur{ed->questionnaire.nombreQuestions(), ed->version, int(ed->points.size()),
                             ed->sectionCourante == EditeurEtat::presentation};
  e.collecte = page_.collecte_;
  // Reading counts only while there is nothing to show: when the collection is read again over an
  // earlier one, the earlier one stays in use and this is false.
  e.collecteEnLecture = !page_.collecte_ && page_.collecteEnLecture_;
  // Fills the page's own cache even though this method is const, since `page_` is a reference.
  // After this line the outer optional is set, so the next line may dereference it; the inner one
  // can still be empty and is tested first.
  if (!page_.planResume_) page_.planResume_ = page_.lirePlan();
  e.planDefini = *page_.planResume_ && (*page_.planResume_)->technique.has_value();
  e.protege = page_.resume_ && page_.resume_->chiffre;
  e.partageable = page_.partageable();
  e.ecranPartage = static_cast<bool>(in.partage);
  e.enLignePossible = page_.enLignePossible();
  e.synchronisable = page_.synchronisable();
  e.synchroEnCours = page_.synchroEnCours_;
  e.derniereSynchro = page_.derniereSynchro_;
  e.ia = static_cast<bool>(in.assistantIa);
  e.enFaireUnProjet = static_cast<bool>(in.enFaireUnProjet);
  e.papier = static_cast<bool>(in.papier);
  e.vueEnsemble = page_.vueEnsemble_;
  e.etape = page_.etape_;
  // A sub-view exists only within the analysis step, and an open chart wins over open coding.
  // `titreOnglet` tests them in the same order, so title and tools describe the same view.
  if (page_.etape_ == ep::analyse)
    e.sousVue = page_.graphique_ ? SousVue::graphique : page_.codage_ ? SousVue::codage : SousVue::aucune;
  // Points into the data state's own table and is used only within this call; nullptr stands for
  // both no data state and no table yet.
  const Tableau* tableau = page_.donnees_ && page_.donnees_->tableau() ? &*page_.donnees_->tableau() : nullptr;
  e.donneesVariables = tableau && !tableau->variables().isEmpty();
  e.analyse = page_.analyse_ != nullptr;
  e.analysePrete = page_.analysePossible();
  e.resultat = page_.analyse_ && page_.analyse_->resultat().has_value();
  e.peutDessiner = page_.peutDessiner();
  e.graphiqueDonnees = page_.graphique_ && page_.graphique_->donnees().has_value();
  e.corpus = page_.codage_ && !page_.codage_->documents().isEmpty();
  // A report does not count while the data is being read, even if one is already there.
  e.rapport = page_.rapport_ && page_.rapport_->rapport().has_value() && !page_.donneesEnLecture();
  return e;
}

// --- Moving around -----------------------------------------------------------------------------

void ProjetSimple::choisirOnglet(int index) {
  // A questionnaire alone has no tabs, and without a summary there is no loaded project to move
  // around in.
  if (page_.entrees_.questionnaireSeul || !page_.resume_) return;
  if (index == 0) {
    // Written before the overview replaces the editor, so that changes still waiting to be saved
    // are not left behind.
    if (page_.editeur_) page_.editeur_->enregistrerMaintenant();
    page_.vueEnsemble_ = true;
    page_.lireCollecte();
    // The redraw goes through the page's timer instead of happening inside the click on a tab that
    // the redraw may replace.
    page_.minuterie_->start();
    return;
  }
  const QList<int> permises = page_.etapesPermises();
  // Tab 0 is taken by the overview, so the steps are shifted by one: with three permitted steps,
  // index 3 shows `permises[2]` and index 4 is ignored.
  if (index < 1 || index > permises.size()) return;
  allerEtape(permises[index - 1]);
}

void ProjetSimple::allerEtape(int etape) {
  // Cleared before the step is shown, because the title, the bar and the content all test this
  // flag first and would otherwise still draw the overview.
  page_.vueEnsemble_ = false;
  page_.montrerEtape(etape);
}

void ProjetSimple::allerDest(DestMobile d) {
  const EtatSimple e = etat();
  // Choosing the shown destination again does nothing, except with a chart or coding open: then
  // the call goes on to the destination's step.
  if (d == destActive(e) && e.sousVue == SousVue::aucune) return;
  switch (d) {
    case DestMobile::resume:
      // Goes through tab 0 rather than setting the flag directly, so the questionnaire is saved
      // and the collection read again here too.
      choisirOnglet(0);
      return;
    case DestMobile::questions:
      allerEtape(ep::questionnaire);
      return;
    case DestMobile::collecte:
      allerEtape(ep::collecte);
      return;
    case DestMobile::resultats:
      // The results cover two steps. The analysis is preferred, and a role without access to it
      // lands on the data instead.
      allerEtape(e.permises.contains(ep::analyse) ? ep::analyse : ep::donnees);
      return;
    case DestMobile::rapport:
      allerEtape(ep::rapport);
      return;
  }
}

// --- Commands ----------------------------------------------------------------------------------------

void ProjetSimple::executer(Commande c) {
  ProjetPage& p = page_;
  // Commands that only lead to a step are dealt with here and never reach the switch.
  if (const std::optional<int> etape = etapeDe(c)) return allerEtape(*etape);
  // Captures the page itself and nothing local, as the editor may call it after this method has
  // returned.
  const auto ouvrirQuestion = [&p](const QString& id) { p.ouvrirQuestion(id); };
  // Commands that need the state of a step test it before use, since a menu or button drawn
  // earlier can still be pressed once that state is gone. Without it the command does nothing.
  switch (c) {
    case Commande::publier:
      return p.publier();
    case Commande::apercu:
      return p.apercu();
    case Commande::saisir:
      return p.saisir();
    case Commande::nouvelleVariable:
      // A new variable needs a data state that has finished reading; the history below keeps the
      // same condition.
      if (p.donnees_ && !p.donneesEnLecture()) donnees_dialogues::ouvrirNouvelleVariable(&p, *p.donnees_);
      return;
    case Commande::garder:
      return p.garder();
    case Commande::coderPassage:
      if (p.codage_) codage_page::coderLePassage(&p, *p.codage_);
      return;
    case Commande::exporterWord:
      // The flag picks the format: true for Word, false for PDF.
      p.exporterRapport(true);
      return;
    case Commande::exporterPdf:
      p.exporterRapport(false);
      return;
    case Commande::collecteEnLigne:
      return p.collecteEnLigne();
    case Commande::graphique:
      // A result no chart fits opens nothing.
      if (p.peutDessiner()) p.ouvrirGraphique();
      return;
    case Commande::ajouterQuestion:
      if (p.editeur_) editeur_page::ajouterQuestionCompacte(&p, *p.editeur_, ouvrirQuestion);
      return;
    case Commande::assistance:
      p.assistance();
      return;
    case Commande::imprimer:
      p.imprimerQuestionnaire();
      return;
    case Commande::points:
      return p.ouvrirPoints();
    case Commande::pointsBureau:
      return ouvrirPointsBureau();
    case Commande::banque:
      if (p.editeur_) editeur_page::ajouterDepuisLaBanque(&p, *p.editeur_, ouvrirQuestion);
      return;
    case Commande::echantillon:
      return p.ouvrirEchantillon();
    case Commande::qualite:
      return p.ouvrirQualite();
    case Commande::suiviEnqueteurs:
      return p.ouvrirSuiviEnqueteurs();
    case Commande::carte:
      return p.ouvrirCarte();
    case Commande::fiches:
      return p.ouvrirFiches();
    case Commande::papier:
      return p.ouvrirPapier();
    case Commande::audios:
      return p.ouvrirAudios();
    case Commande::piecesJointes:
      return p.ouvrirPiecesJointes();
    case Commande::envoyerFichier:
      p.envoyerFichier();
      return;
    case Commande::importer:
      p.importer();
      return;
    case Commande::exporterDonnees:
      p.exporter();
      return;
    case Commande::historique:
      if (p.donnees_ && !p.donneesEnLecture()) donnees_dialogues::ouvrirHistorique(&p, *p.donnees_);
      return;
    case Commande::exporterGraphique:
      // Without chart data there is nothing to export.
      if (p.graphique_ && p.graphique_->donnees() && p.entrees_.appareil)
        graphique_page::exporterGraphique(&p, *p.graphique_, *p.entrees_.appareil, nomProjet());
      return;
    case Commande::rechercherCorpus:
      if (p.codage_) codage_page::rechercherDansLeCorpus(&p, *p.codage_);
      return;
    case Commande::indicateurs:
      // The page shown here works on the analysis state by reference, so that state must stay
      // alive as long as the page is open.
      if (p.analyse_ && !p.donneesEnLecture())
        p.montrer(new IndicateursPage(*p.analyse_, [&p] { p.fermerPageOuverte(); }));
      return;
    case Commande::codage:
      return p.ouvrirCodage();
    case Commande::synchroniser:
      p.synchroniser();
      return;
    case Commande::partager:
      return p.partager();
    case Commande::messages:
      return p.messages();
    case Commande::proteger:
      return p.proteger();
    case Commande::renommer:
      return p.renommer();
    case Commande::enFaireUnProjet:
      // This entry is optional, and calling an empty `std::function` would throw.
      if (p.entrees_.enFaireUnProjet) p.entrees_.enFaireUnProjet();
      return;
    // A command with neither a step nor a case above ends here without a sign, and the default
    // keeps compilers from reporting it: a new command must be added by hand.
    default:
      return;
  }
}

void ProjetSimple::ouvrirPointsBureau() {
  ProjetPage& p = page_;
  // The points are read from the editor's state, so without an editor there is nothing to open.
  if (!p.editeur_) return;
  espace_editeur::ouvrirPoints(
      *p.editeur_, [&p](QWidget* w) { p.montrer(w); }, [&p] { p.fermerPageOuverte(); },
      [&p](const QString& id) {
        // Tested again because the pick comes later, when the editor may no longer be loaded.
        if (p.editeur_) espace_editeur::selectionnerQuestion(&p, *p.editeur_, id);
      });
}

// --- Shared pieces -----------------------------------------------------------------------------------

ProjetSimple::TitreOnglet ProjetSimple::titreOnglet() const {
  const ProjetPage& p = page_;
  // The overview is tested first because `etape_` keeps the last step shown while the overview is
  // open.
  if (p.vueEnsemble_) return {texteIu("Vue d'ensemble", "Overview"), std::nullopt};
  if (p.etape_ == ep::analyse && p.graphique_)
    return {texteIu("Graphique", "Chart"), p.etatDeLaSousVue()};
  if (p.etape_ == ep::analyse && p.codage_)
    return {texteIu("Codage qualitatif", "Qualitative coding"), p.etatDeLaSousVue()};
  // The step indexes the list of all steps, not the permitted ones, so its name does not depend on
  // the role.
  const QString libelle = ep::toutesEtapes().value(p.etape_).destination.nom;
  const Tableau* tableau = p.donnees_ && p.donnees_->tableau() ? &*p.donnees_->tableau() : nullptr;
  switch (p.etape_) {
    case ep::questionnaire:
      if (p.editeur_) return {libelle, p.etatDuQuestionnaire()};
      return {libelle, std::nullopt};
    case ep::collecte:
      // Versions count from 1: at 0 nothing has been published, and the tab gets no subtitle.
      if (p.collecte_ && p.collecte_->versionPubliee >= 1)
        return {libelle, ep::etatDeLaCollecte(p.collecte_->versionPubliee, int(p.collecte_->suivi.attendues))};
      return {libelle, std::nullopt};
    case ep::donnees:
      return {libelle, ep::etatDesDonnees(tableau, nomProjet())};
    case ep::analyse:
      // The subtitle compares the table with the analysed rows and the number of filters, taken as
      // 0 without a data state.
      if (p.analyse_)
        return {libelle, ep::etatDeLAnalyse(tableau, p.analyse_->lignes().size(),
                                            p.donnees_ ? p.donnees_->filtres().size() : 0, nomProjet())};
      return {libelle, std::nullopt};
    default:
      if (p.rapport_)
        return {libelle, ep::etatDuRapport(p.rapport_->rapport() ? &*p.rapport_->rapport() : nullptr, nomProjet())};
      return {libelle, std::nullopt};
  }
}

QWidget* ProjetSimple::contenuSimple(bool compact) {
  ProjetPage& p = page_;
  // The order of these tests decides what is shown: the overview first, then the step, provided
  // its state is loaded. Any other case falls through to the editor, and without an editor to the
  // page's start view. The collection needs no test here.
  if (p.vueEnsemble_) return vueEnsembleContenu();
  // The dashboard in its simple form: its tools are in the Tools menu.
  if (p.etape_ == ep::collecte) return p.vueCollecte(compact, true);
  if (p.etape_ == ep::donnees && p.donnees_) return p.vueEtape(compact);
  if (p.etape_ == ep::analyse && p.analyse_) return p.vueAnalyse(compact, true);
  if (p.etape_ == ep::rapport && p.rapport_) return p.vueEtape(compact);
  if (!p.editeur_) return p.debut();
  if (compact) {
    // The compact editor has no room for side panels, so preview, printing, a question and the
    // points each open through the page.
    EditeurCompact::Parametres ps;
    ps.avecBarre = true;
    ps.apercu = [&p] { p.apercu(); };
    ps.imprimer = [&p] { p.imprimerQuestionnaire(); };
    ps.ouvrirQuestion = [&p](const QString& id) { p.ouvrirQuestion(id); };
    ps.ouvrirPoints = [&p] { p.ouvrirPoints(); };
    return new EditeurCompact(*p.editeur_, std::move(ps));
  }
  // The top bar's points button takes the place of the editor's own panel.
  EditeurBureau::Parametres ps;
  ps.apercu = [&p] { p.apercu(); };
  ps.imprimer = [&p] { p.imprimerQuestionnaire(); };
  ps.avecPoints = false;
  return new EditeurBureau(*p.editeur_, std::move(ps));
}

QWidget* ProjetSimple::boutonIa(bool mobile) {
  // Without an assistant there is no button at all; callers must test for nullptr before placing
  // it.
  if (!page_.entrees_.assistantIa) return nullptr;
  ProjetPage* p = &page_;
  auto* b = bouton(mobile ? texteIu("Poser une question à l'IA", "Ask the AI a question")
                          : texteIu("Une question sur cette enquête ?", "A question about this survey?"),
                   TmGenreBouton::secondaire, QStringLiteral("auto_awesome"), QStringLiteral("ensemble-ia"), [p] {
                     // A QCoro task starts when called and runs on after its `Task` object is
                     // gone, so dropping it at the end of the click does not stop the question.
                     QCoro::Task<> t = p->entrees_.assistantIa(p->entrees_.chemin, std::nullopt, std::nullopt);
                     Q_UNUSED(t);
                   });
  if (mobile) b->setPleineLargeur(true);
  return b;
}

// --- Redrawing ----------------------------------------------------------------------------------------

void ProjetSimple::placerFocus() {
  const EtatSimple e = etat();
  QWidget* cible = nullptr;
  // Looks in the mobile navigation first, then in the desktop tabs. Only one of them is there in a
  // given layout, which is why `bureauSimple` clears `navigation_`.
  if (auto* nav = navigation_ ? navigation_->findChild<TmNavigationMobile*>() : nullptr)
    cible = nav->cellules().value(int(destsMobile(e).indexOf(destActive(e))));
  else if (auto* onglets = onglets_ ? onglets_->findChild<TmOngletsEnquete*>() : nullptr)
    cible = onglets->onglets().value(ongletActif(e));
  // Also reached when the active item is not in the list: `indexOf` gives -1, `value(-1)` gives
  // nullptr, and the first icon button of the header takes the keyboard.
  if (!cible && entete_) cible = entete_->findChild<TmBoutonIcone*>();
  if (cible) cible->setFocus(Qt::ActiveWindowFocusReason);
}

void ProjetSimple::actualiser() {
  // The overview holds no view of a step: drawn again whole.
  if (page_.vueEnsemble_) {
    // The timer redraws the page, content included, so the places in `autour_` need no separate
    // pass.
    page_.minuterie_->start();
    return;
  }
  // The pointers turn null when a place is destroyed with its layout, hence the test on each one.
  for (const QPointer<TmReconstruction>& r : std::as_const(autour_))
    if (r) r->reconstruire();
}

// --- Desktop layout -----------------------------------------------------------------------------------

QWidget* ProjetSimple::bureauSimple() {
  mobile_ = false;
  page_.barre_ = nullptr;
  page_.majActions_.clear();
  // Must come before the first `emplacement`, which appends to this list. Otherwise places of the
  // previous layout would still be redrawn for as long as their widgets live.
  autour_.clear();
  auto* vue = colonne(0);
  vue->setObjectName(QStringLiteral("projet-simple"));
  auto* l = disposition::couche(vue);
  l->addWidget(entete_ = emplacement([this] { return enteteSimple(); }));
  l->addWidget(onglets_ = emplacement([this] { return ongletsSimples(); }));
  l->addWidget(emplacement([this] { return barreHaute(); }));
  // Added directly and not through `emplacement`, which is what keeps `actualiser` from rebuilding
  // the content. It takes all the height the bars leave.
  l->addWidget(contenuSimple(false), 1);
  navigation_ = nullptr;
  return vue;
}

QWidget* ProjetSimple::enteteSimple() {
  const EtatSimple e = etat();
  const EtatEntete statut = etatEntete(e);
  ProjetPage* p = &page_;
  TmEnteteEnquete::Parametres pe;
  pe.titre = nomProjet();
  pe.texteSynchro = statut.texte;
  pe.genreSynchro = statut.genre;
  pe.libelleRetour = e.questionnaireSeul ? texteIu("Retour", "Back")
                                         : texteIu("Revenir à mes enquêtes", "Back to my surveys");
  pe.surRetour = [p] { p->retour(); };
  // A questionnaire alone gets no synchronise button, even where synchronising would be possible.
  if (e.synchronisable && !e.questionnaireSeul) {
    auto* synchro = bouton(e.synchroEnCours ? texteIu("Synchronisation en cours…", "Syncing…")
                                            : texteIu("Synchroniser", "Synchronise"),
                           TmGenreBouton::discret, QStringLiteral("sync"), QStringLiteral("enquete-synchro"),
                           [p] { p->synchroniser(); });
    // While a synchronisation runs the button only reports it: its action is emptied so that a
    // click cannot start a second one.
    if (e.synchroEnCours) synchro->setAction({});
    pe.actions << synchro;
  }
  QList<TmEntreeMenu> plus;
  // Each entry copies its command, since `x` refers to an element of a temporary list that is gone
  // by the time the menu is used.
  for (const Entree& x : entreesPlus(e))
    plus << TmEntreeMenu{x.icone, x.libelle, [this, c = x.commande] { executer(c); }, x.detail, false, x.separe};
  auto* menu = new TmMenuTexte(texteIu("Plus", "More"), QStringLiteral("keyboard_control"), plus);
  menu->setObjectName(QStringLiteral("enquete-plus"));
  pe.actions << menu;
  auto* entete = new TmEnteteEnquete(std::move(pe));
  entete->setObjectName(QStringLiteral("entete-enquete"));
  entete->retour()->setObjectName(QStringLiteral("retour"));
  return entete;
}

QWidget* ProjetSimple::ongletsSimples() {
  const EtatSimple e = etat();
  // No tabs are drawn, but the place stays in the layout and is empty.
  if (e.questionnaireSeul) return nullptr;
  QList<TmEtapeOnglet> onglets;
  // The qualified name is needed: this method has the same name and would hide the rule's
  // function. The rule must list the overview first and then the permitted steps in order, because
  // the tab's index goes unchanged to `choisirOnglet`.
  for (const Onglet& o : projet_simple::ongletsSimples(e)) onglets << TmEtapeOnglet{o.libelle, o.faite};
  auto* w = new TmOngletsEnquete(onglets, ongletActif(e), [this](int i) { choisirOnglet(i); });
  w->setObjectName(QStringLiteral("onglets-enquete"));
  return w;
}

QWidget* ProjetSimple::barreHaute() {
  const EtatSimple e = etat();
  // The overview has its own title tab and no tools, so the bar's place stays empty there.
  if (e.vueEnsemble) return nullptr;
  const TitreOnglet t = titreOnglet();
  auto* barre = new TmBarreHaute(t.titre);
  barre->setObjectName(QStringLiteral("barre-onglet"));
  if (t.sousTitre) barre->setSousTitre(*t.sousTitre);
  // The back control leaves a sub-view for the analysis itself, so a plain step does not get one.
  if (e.etape == ep::analyse && e.sousVue != SousVue::aucune) barre->setDebut(page_.retourSousVue());
  QList<QWidget*> actions;
  // Copies the command into the callback, which runs long after this method has returned.
  const auto lier = [this](Commande c) { return [this, c] { executer(c); }; };
  // The button appears from the first point on; with 0 points, or without a loaded editor, it is
  // left out.
  if (e.etape == ep::questionnaire && e.editeur && e.editeur->points >= 1)
    actions << bouton(pointsARevoir(e.editeur->points), TmGenreBouton::discret, QStringLiteral("rule"),
                      QStringLiteral("points-a-revoir"), lier(Commande::pointsBureau));
  QList<TmEntreeMenu> menu;
  for (const Entree& x : outils(e, false))
    menu << TmEntreeMenu{x.icone, x.libelle, lier(x.commande), x.detail, false, x.separe};
  // An empty menu is not drawn. Inside this block the local `outils` hides the rule's function of
  // that name, which is why the entries are gathered before it.
  if (!menu.isEmpty()) {
    auto* outils = new TmMenuTexte(texteIu("Outils", "Tools"), QStringLiteral("expand_more"), menu);
    outils->setObjectName(QStringLiteral("onglet-outils"));
    actions << outils;
  }
  const auto boutonAction = [&](const std::optional<projet_simple::Action>& a, TmGenreBouton genre, const QString& cle) {
    if (!a) return;
    // An inactive action is still drawn, so its place and label stay visible, but it receives an
    // empty callback and cannot run the command.
    TmBouton* b = bouton(a->libelle, genre, a->icone, cle, a->active ? lier(a->commande) : std::function<void()>());
    actions << b;
  };
  // The order of these calls is the order in the bar: points, tools, secondary action, then the
  // main one last.
  boutonAction(actionSecondaire(e), TmGenreBouton::secondaire, QStringLiteral("action-secondaire"));
  boutonAction(actionPrincipale(e), TmGenreBouton::principal, QStringLiteral("action-principale"));
  barre->setActions(actions);
  return barre;
}

QWidget* ProjetSimple::vueEnsembleContenu() {
  const EtatSimple e = etat();
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("vue-ensemble"));
  auto* rangee = new QHBoxLayout(page);
  rangee->setContentsMargins(TmEcart::large, TmEcart::large, TmEcart::large, TmEcart::large);
  rangee->setSpacing(TmEcart::large);

  auto* gauche = colonne(TmEcart::normal);
  auto* lg = disposition::couche(gauche);
  // The same snapshot `e` feeds the suggestion, the figures, the tasks and the shortcuts, so the
  // parts of the overview agree with each other.
  const Suggestion s = prochaineEtape(e);
  auto* carte = new TmCarteProchaineEtape(
      {texteIu("Prochaine étape", "Next step"), s.titre, s.detail, s.bouton, [this, etape = s.etape] {
         allerEtape(etape);
       }});
  carte->setObjectName(QStringLiteral("prochaine-etape"));
  lg->addWidget(carte);
  auto* chiffres = new QHBoxLayout;
  chiffres->setSpacing(TmEcart::moyen);
  // Equal stretch gives each figure the same share of the row, however many the rules return.
  for (const Chiffre& c : chiffresEnsemble(e))
    chiffres->addWidget(new TmChiffreSimple(c.libelle, c.valeur, c.suffixe, c.alerte), 1);
  lg->addLayout(chiffres);
  lg->addStretch(1);

  auto* droite = colonne(TmEcart::normal);
  auto* ld = disposition::couche(droite);
  QList<TmTache> liste;
  // A task runs its command through `executer`, like a menu entry, and so passes the same tests on
  // the page's state.
  for (const Tache& t : taches(e))
    liste << TmTache{t.texte, t.detail, t.genre, [this, c = t.commande] { executer(c); }};
  auto* aFaire = new TmListeAFaire(texteIu("À faire", "To do"), liste,
                                   texteIu("Rien d'urgent : tout est en ordre.", "Nothing urgent: everything is in order."));
  aFaire->setObjectName(QStringLiteral("a-faire"));
  ld->addWidget(aFaire);
  QList<QWidget*> lignes;
  for (const Raccourci& r : accesRapides(e)) {
    auto* ligne = new TmLigneReglage({r.libelle, r.detail, r.icone, nullptr, false, [this, c = r.commande] {
                                        executer(c);
                                      }});
    // Only this shortcut gets an object name of its own; the others are found through their group.
    if (r.commande == Commande::collecteEnLigne) ligne->setObjectName(QStringLiteral("raccourci-en-ligne"));
    lignes << ligne;
  }
  // Without shortcuts the group is left out, so no title stands over an empty list.
  if (!lignes.isEmpty()) {
    auto* groupe = new TmGroupeReglages(texteIu("Accès rapides", "Quick access"), lignes);
    groupe->setObjectName(QStringLiteral("acces-rapides"));
    ld->addWidget(groupe);
  }
  if (QWidget* ia = boutonIa(false)) ld->addWidget(disposition::aGauche(ia));
  ld->addStretch(1);

  // The columns share the width 3 to 2: of 1000 free pixels, the left gets about 600 and the right
  // 400, as far as their minimum widths allow.
  rangee->addWidget(gauche, 3);
  rangee->addWidget(droite, 2);
  // The scroll area is what the layout receives, so the overview can be taller than the window
  // while the header and tabs stay in place.
  QScrollArea* defilement = disposition::defilement(page);
  defilement->setObjectName(QStringLiteral("vue-ensemble-defilement"));
  return defilement;
}

}  // namespace tessamuro
