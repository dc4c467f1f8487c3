// The screen of one open project file. The page never keeps the file open:
// each read or write opens it, does one thing and closes it again, also on
// failure. It reads the project when it starts, owns the questionnaire
// editor state it makes and disposes of it (which saves pending changes)
// when it closes; a file that cannot be read shows the error view instead
// of any layout.
//
// A project of the folder shows five steps (questionnaire, collection, data,
// analysis, report), of which the user's role in a shared project permits
// some; a standalone questionnaire shows its questionnaire step alone. Both
// are drawn in a desktop layout from 1024 logical pixels and a compact one
// below; with the new design, in the simple layouts (`ProjetSimple`), which
// add an overview of the survey before the steps. The data
// and analysis states are made the first time their step is shown and live
// as long as the page; the page disposes of them after the editor.
//
// Pages opened from the project (preview, one question, the findings) are
// stacked over it and closed by their own back button.
#pragma once

#include "design/barres.h"
#include "design/genres.h"
#include "echantillon/etat_collecte.h"
#include "echantillon/plan.h"
#include "features/collecte/entrees_en_ligne.h"
#include "features/papier/papier_page.h"
#include "features/partage/partage_page.h"
#include "moteur/moteur_natif.h"
#include "projet/erreur_projet.h"
#include "projet/repondant.h"
#include "projet/resume_projet.h"
#include "questionnaire/modele.h"
#include "questionnaire/modeles_prets.h"
#include "systeme/json_souple.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedLayout;
class QTimer;
class QVBoxLayout;

namespace tessamuro {

class AnalyseEtat;
class Appareil;
class CodageEtat;
class GraphiqueEtat;
class CollecteEnLigneSupabase;
class CompteSupabase;
class EntretiensSupabase;
class FichierProjet;
class PartageSupabase;
class DonneesEtat;
class EditeurEtat;
class RapportEtat;
class ProjetSimple;
class ServiceIa;
class TmBarreHaute;
class TmBouton;

class TmDialogue;
class TmReconstruction;

namespace projet_page {

// The summary of a synchronisation: its title, each line as a paragraph, and "Close".
std::unique_ptr<TmDialogue> dialogueBilan(QWidget* parent, const QString& titre, const QStringList& lignes);
// Asks whether to discard the interrupted interview of that number.
bool confirmerAbandon(QWidget* parent, qint64 numero);

}  // namespace projet_page

// Makes the online collection screen; the screen calls `fermer` when the user leaves it.
using FabriqueEnLigne = std::function<QWidget*(const EntreesEnLigne& entrees, std::function<void()> fermer)>;

// What the project page is given.
struct EntreesProjetPage {
  QString chemin;
  bool questionnaireSeul = false;
  bool nouveauDesign = false;
  // For a standalone questionnaire: moves it into the folder of projects.
  std::function<void()> enFaireUnProjet;
  // Opens the AI assistant for a project (its path, a first request, a
  // subject) and completes when it is closed; absent when there is no assistant.
  std::function<QCoro::Task<>(const QString& chemin, std::optional<QString> demande, std::optional<QString> partie)>
      assistantIa;
  // The project team's sharing screen; absent without a backend. The
  // questionnaire-only mode drawn here offers no way to it.
  PartagePage::Fabrique partage;
  // The paper questionnaires screen of the collection step; absent, no
  // control leads there.
  PapierPage::Fabrique papier;
  // The backend clients; each team action exists only with the clients it
  // needs, and synchronisation only while someone is signed in.
  CompteSupabase* compte = nullptr;
  PartageSupabase* clientPartage = nullptr;
  CollecteEnLigneSupabase* collecteEnLigne = nullptr;
  EntretiensSupabase* entretiens = nullptr;
  // The online collection screen; absent, the page offers no way to it.
  FabriqueEnLigne enLigne;
  // Pickers and printing; without them nothing is picked or printed.
  Appareil* appareil = nullptr;
  // Written as the device of each interview made on this page.
  QString identifiantAppareil;
  ServiceIa* ia = nullptr;
};

class ProjetPage : public QWidget {
  Q_OBJECT

 public:
  // `fermer` closes the page and gives the screen back to whoever opened it.
  ProjetPage(EntreesProjetPage entrees, std::function<void()> fermer, QWidget* parent = nullptr);
  ~ProjetPage() override;

  // Absent when the project could not be read: the error view is shown.
  const std::optional<ResumeProjet>& resume() const { return resume_; }
  // The file's first opening of the run (SQLite's integrity check, seconds
  // to minutes for a large file) is under way on a worker: the page shows
  // that it waits, and nothing of the project is read or shown before.
  bool enOuverture() const { return enOuverture_; }
  EditeurEtat* editeur() const { return editeur_.get(); }
  int versionPubliee() const { return versionPubliee_; }
  bool compact() const { return compact_; }
  // The page stacked over the project (preview, question, findings), if any.
  QWidget* pageOuverte() const;

  // The steps of the page's mode, as navigation destinations.
  QList<TmDestination> etapes() const;
  // The user's role in a shared project; empty when the project is not shared.
  const QString& monRole() const { return monRole_; }
  // The shown step (0 questionnaire … 4 report) and the steps the role permits.
  int etape() const { return etape_; }
  QList<int> etapesPermises() const;
  DonneesEtat* donnees() const { return donnees_.get(); }
  AnalyseEtat* analyse() const { return analyse_.get(); }
  RapportEtat* rapport() const { return rapport_.get(); }
  // The two sub-views of the analysis step exist while open; the chart shows
  // over coding when both are.
  GraphiqueEtat* graphique() const { return graphique_.get(); }
  CodageEtat* codage() const { return codage_.get(); }
  // The status line of the questionnaire step.
  QString etatDuQuestionnaire() const;
  // The status line under the shown step's title.
  QString etatDeLEtape() const;

  // Shows a step (the first permitted one when it is not permitted); the data
  // and analysis states are made at their first showing, reread at the next.
  void montrerEtape(int etape);
  // Shows the permitted step at that position of the navigation.
  void choisirEtape(int position);

  // --- Actions of the questionnaire step ---------------------------------------------
  // Makes the first questionnaire: the one given, else a template's, else a blank one.
  void commencer(const std::optional<ModelePret>& modele, std::optional<Questionnaire> questionnaire = std::nullopt);
  void choisirModele();
  QCoro::Task<> importerXlsform();
  void apercu();
  QCoro::Task<> imprimerQuestionnaire();
  void ouvrirQuestion(const QString& questionId);
  void ouvrirPoints();
  void renommer();
  // Saves, then publishes the newest version and shows the collection step,
  // also when publishing failed; a standalone questionnaire asks to become a
  // project first.
  void publier();

  // --- Actions of the collection and data steps --------------------------------------
  // A new interview, or the draft of that respondent resumed; when entry
  // closes, the message goes and the collection is read again.
  void saisir(const std::optional<QString>& brouillonId = std::nullopt);
  // Asks, then marks the draft deleted (its answers stay in the file) and
  // reads the collection again.
  void abandonner(const Repondant& brouillon);
  // Quality control, with the AI's review when the assistant exists; the
  // collection is read again when it closes. Not for an interviewer.
  void ouvrirQualite();
  // With a respondent, that record shows first.
  void ouvrirFiches(const std::optional<QString>& repondantId = std::nullopt);
  // The map of every interview with a position, and the interviewers' days:
  // the live respondents read in one opening of the file.
  void ouvrirCarte();
  void ouvrirSuiviEnqueteurs();
  void ouvrirPiecesJointes();
  // The sampling plan, for a role that prepares the collection; when it
  // closes, the target, the plan banner and the data are read again.
  void ouvrirEchantillon();
  // The sampling plan the banner above the editor sums up: the stored plan or
  // the default one, none when the file cannot be read. Read at first use.
  const std::optional<PlanEchantillon>& planResume();
  // The paper screen; when it closes, the collection and the data are read again.
  // The paper screen; with a respondent, open on the check of its sheet.
  void ouvrirPapier(const std::optional<QString>& repondant = std::nullopt);
  // The project's recordings, their transcription and translation.
  void ouvrirAudios();
  QCoro::Task<> importer();
  QCoro::Task<> exporter();
  // Writes the report as Word (`word`) or PDF and offers to save it.
  QCoro::Task<> exporterRapport(bool word);
  // --- Actions of the analysis step ----------------------------------------------------
  // Whether the analysis can run: a data table with rows and the engine.
  bool analysePossible() const;
  // The data are being read on a worker, none shown yet: the data, analysis
  // and report steps say so and offer nothing else.
  bool donneesEnLecture() const;
  // The report is being read on a worker, none shown yet: its step says that
  // the data are being read, as above.
  bool rapportEnLecture() const;
  // That view; the page is drawn again once the read is taken.
  QWidget* vueLectureDonnees();
  // Whether the current result offers a chart.
  bool peutDessiner() const;
  void ouvrirCodage();
  void fermerCodage();
  void ouvrirGraphique();
  void fermerGraphique();
  // Keeps the current result for the report: as a chart with its settings
  // when the chart is open, else as a table; the confirmation or the failure
  // shows where the user is.
  void garder();

  // Writes pending changes, then copies the project file where the user
  // chooses; nothing is copied when the writing failed.
  QCoro::Task<> envoyerFichier();
  // Opens the protection dialog; the project is read again when it changed.
  void proteger();
  // Saves, opens the AI assistant on the file, then reads the questionnaire
  // it may have changed; the unfolded sections stay unfolded.
  QCoro::Task<> assistance();
  // Saves pending changes and closes the page.
  void retour();

  // --- Team, online collection and synchronisation ------------------------------------
  // The team actions need the account and the sharing client; online
  // collection also its client and screen; synchronisation the interviews
  // client and someone signed in.
  bool partageable() const;
  bool enLignePossible() const;
  bool synchronisable() const;
  bool synchroEnCours() const { return synchroEnCours_; }
  const std::optional<QDateTime>& derniereSynchro() const { return derniereSynchro_; }
  // Pushes the team's message thread, the sharing screen, the online collection screen.
  void messages();
  void partager();
  void collecteEnLigne();
  // Exchanges the questionnaire and the interviews with the backend, then
  // shows what happened; a second call while one runs does nothing.
  QCoro::Task<> synchroniser();

  // --- Dialogs, replaceable in tests --------------------------------------------------
  // The trimmed new name; none when cancelled, blank or unchanged.
  std::function<std::optional<QString>(const QString& nom)> demanderNouveauNom;
  // True: turn the standalone questionnaire into a project.
  std::function<bool()> demanderPublierSeul;
  std::function<std::optional<ModelePret>()> demanderModele;
  // True: publish this version, with this many findings still open.
  std::function<bool(int version, int points)> demanderPublication;
  // Says that a questionnaire without questions cannot be published.
  std::function<void()> direAucuneQuestion;
  // The protection dialog: true when something changed.
  std::function<bool()> demanderProtection;
  // The summary of a synchronisation: its title and its lines, in order;
  // the summary dialog when none is given.
  std::function<void(const QString& titre, const QStringList& lignes)> montrerBilan;
  // Runs one step of a synchronisation on the project file, opening and
  // closing it; each step opens the file anew when none is given.
  std::function<void(const std::function<void(FichierProjet&)>& etape)> fichierSynchro;
  // The statistics engine of the analysis step: the one beside the program;
  // none when it did not load, and the analysis cannot run.
  std::function<std::optional<MoteurNatif>()> moteur;
  // The refresh period of the team's message thread.
  std::chrono::milliseconds periodeMessages{20000};

  // True: discard the draft of that number.
  std::function<bool(qint64 numero)> demanderAbandon;

  // The transient message of the collection step.
  const std::optional<std::pair<QString, TmGenreAlerte>>& messageCollecte() const { return messageCollecte_; }
  // What the collection step shows; absent when it could not be read, or
  // while its first reading runs.
  const std::optional<EtatCollecte>& collecte() const { return collecte_; }
  // From this many respondents the collection is read on a worker (its
  // figures walk every respondent: tenths of a second at 10,000, seconds at a
  // million): until it is back the last figures read stay shown, or the views
  // say that the collection is being read, and the page goes on. The latest
  // reading asked for wins. Smaller projects are read at once.
  static constexpr qint64 repondantsDifferes = 2000;
  // With quotas the reading also reads the whole data table (1.3 s at 1,999
  // respondents and 6,000 variables, 36 ms at 1,999 and 100): from this many
  // cells (respondents times variables) it is made on a worker too.
  static constexpr qint64 cellulesDifferees = 200'000;
  bool collecteEnLecture() const { return collecteEnLecture_; }

  // --- The simple layouts of the new design ----------------------------------------------
  // Null in the classic design.
  ProjetSimple* simple() const { return simple_.get(); }
  // The overview is shown instead of a step.
  bool vueEnsemble() const { return vueEnsemble_; }

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  friend class ProjetSimple;

  // Reads the project and builds the first picture.
  void demarrer();
  // Opens the file once on a worker, then starts the page (or shows why the
  // file did not open).
  QCoro::Task<> ouvrirAilleurs();
  void montrerEtapeDifferee();
  void lire();
  void creerEditeur(Questionnaire questionnaire, int version);
  void remplacer(std::unique_ptr<EditeurEtat> ancien);
  // Builds the picture again now (or at the release of the mouse button held
  // on the page) through one TmReconstruction, which keeps the focus, the
  // caret and the scroll offsets.
  void reconstruire();
  QWidget* construireVue();
  // The status line and the actions that follow the editor state.
  void actualiserEntete();
  QWidget* erreur();
  QWidget* attenteOuverture();
  QWidget* bureau();
  QWidget* compactVue();
  QWidget* barreLaterale();
  QWidget* debut();
  QWidget* contenu(bool compact);
  // The sampling-plan banner above the questionnaire editor.
  QWidget* bandeauPlan(bool compact);
  // The stored sampling plan (the default one when none is stored), none
  // when the file cannot be read.
  std::optional<PlanEchantillon> lirePlan();
  // The content and header actions of a step other than the questionnaire.
  QWidget* vueEtape(bool compact);
  // The collection dashboard over the collection state; the simple layouts
  // give it no tools.
  QWidget* vueCollecte(bool compact, bool simple = false);
  // Reads the collection state in one opening of the file; absent when it
  // cannot be read. On a worker for a large project.
  void lireCollecte();
  QCoro::Task<> lireCollecteAilleurs();
  // The respondents the page knows of: the summary's, or the last reading's when more.
  qint64 repondantsConnus() const;
  QWidget* vueAnalyse(bool compact, bool simple = false);
  QList<QWidget*> actionsEtape(bool compact);
  QList<QWidget*> actionsAnalyse(bool compact);
  // The status line of the open sub-view of the analysis, if any.
  std::optional<QString> etatDeLaSousVue() const;
  // The title and back button of the header while a sub-view of the analysis is open.
  std::optional<QString> titreSousVue() const;
  QWidget* retourSousVue();
  // The compact header's synchronisation control, then on the collection
  // step its team controls.
  QList<QWidget*> actionsEquipe();
  // The side bar's synchronisation control and state line, before the protection.
  void ajouterPiedSynchro(QVBoxLayout* pied);
  // The side bar's team controls and, without synchronisation, the line
  // saying that the project is saved here.
  void ajouterPiedEquipe(QVBoxLayout* pied);
  QWidget* barreBasse();
  void montrer(QWidget* page);
  // Closes the page on top and reads the data again: a record may have been corrected.
  void fermerEtRelire();
  // The live respondents, in one opening of the file; none when it cannot be read.
  std::optional<QList<Repondant>> lireRepondants();
  void fermerPageOuverte();

  EntreesProjetPage entrees_;
  std::function<void()> fermer_;
  std::optional<ResumeProjet> resume_;
  // Why the file could not be read, when it could not.
  std::optional<RaisonErreurProjet> refus_;
  bool enOuverture_ = false;
  std::unique_ptr<EditeurEtat> editeur_;
  // Editor states replaced while the page lives: disposed at once, freed
  // with the page, as views being deleted may still stop listening to them.
  std::vector<std::unique_ptr<EditeurEtat>> remplaces_;
  int versionPubliee_ = 0;
  QString monRole_;
  bool synchroEnCours_ = false;
  std::optional<QDateTime> derniereSynchro_;
  int etape_ = 0;
  std::optional<EtatCollecte> collecte_;
  bool collecteEnLecture_ = false;  // a reading on a worker is asked for and not yet shown
  bool collecteLancee_ = false;     // a worker is reading it
  quint64 demandesCollecte_ = 0;    // counts the readings asked for
  std::optional<std::pair<QString, TmGenreAlerte>> messageCollecte_;
  bool vueEnsemble_ = false;
  // Read at its first use, and again after the sampling page closes.
  std::optional<std::optional<PlanEchantillon>> planResume_;
  // The permitted step a role without the questionnaire lands on, shown once
  // the first picture (built on step 0) is on screen.
  std::optional<int> etapeDifferee_;
  // Declared in this order so that the report state goes before the
  // analysis state, and both before the data state they follow.
  std::unique_ptr<DonneesEtat> donnees_;
  bool lectureMontree_ = false;  // the picture shows the data being read
  std::unique_ptr<AnalyseEtat> analyse_;
  std::unique_ptr<RapportEtat> rapport_;
  std::unique_ptr<CodageEtat> codage_;
  std::unique_ptr<GraphiqueEtat> graphique_;
  // Closed sub-view states, freed after the view that shows them.
  std::vector<std::unique_ptr<QObject>> fermes_;
  // Header actions whose state follows the step's states without a rebuild
  // (a rebuild would replace the view being typed in).
  std::vector<std::pair<QPointer<QWidget>, std::function<void(QWidget*)>>> majActions_;
  bool compact_ = false;
  QStackedLayout* pile_;
  TmReconstruction* reconstruction_;
  // Rebuilds after the event that asked for it: the control pressed may be
  // part of what the rebuild replaces.
  QTimer* minuterie_;
  QTimer* minuterieEntete_;
  QPointer<TmBarreHaute> barre_;
  QPointer<TmBouton> boutonApercu_;
  QPointer<QWidget> boutonPublier_;
  std::unique_ptr<ProjetSimple> simple_;
};

}  // namespace tessamuro
