// The home screen: the projects of the folder and the templates, and the
// flows that put a project in front of the user: files received on the
// command line or chosen in a dialog (copied or merged into the folder, never
// opened in place), opening a listed project behind its opening code and its
// password, and creating a project or a standalone questionnaire, blank or
// from a template. Every flow that waits for a dialog or a page checks, when
// it resumes, that the screen still exists, and otherwise stops silently.
#pragma once

#include "features/accueil/accueil_ecrans.h"
#include "features/accueil/accueil_etat.h"
#include "features/accueil/actions_projet.h"
#include "features/projet/projet_page.h"
#include "features/projet/protection_dialogues.h"
#include "questionnaire/modeles_prets.h"
#include "serveur/partage.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QStackedLayout;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace tessamuro {

class AccueilSimple;
class CollecteEnLigneSupabase;
class EntretiensSupabase;
class PartageSupabase;
class TmAlerte;
struct AccesAccueilSimple;
struct Recensement;
class Appareil;
class CompteSupabase;
class FichiersRecus;
class ReglageApparence;
class ReglageDesign;
class ReglageLangue;
class ReglageMalvoyant;
class AssistantSupabase;
class ServiceIa;
class TmBoutonAssistant;
class TmChamp;
class TmChoixLangue;
class TmControleurTexte;
struct TmDestination;

namespace accueil_page {

// Columns of the card grid for the width the body gives it, and the width of one card.
int colonnesGrille(int largeur);
int largeurCarte(int largeur);

}  // namespace accueil_page

class AccueilPage : public QWidget {
  Q_OBJECT

 public:
  struct Entrees {
    DepotProjets* projets = nullptr;
    Appareil* appareil = nullptr;
    CompteSupabase* compte = nullptr;

    FichiersRecus* recus = nullptr;
    ReglageDesign* design = nullptr;
    ReglageLangue* langue = nullptr;
    ReglageMalvoyant* malvoyant = nullptr;
    ReglageApparence* apparence = nullptr;
    // Screens of the account and of the AI assistant; the assistant is
    // offered only when its screen is given.
    FabriqueEcran<EntreesEntree> entree;
    FabriqueEcran<EntreesCompte> comptePage;
    FabriqueEcran<EntreesAssistant> assistant;
    // Where the census figures come from (none: no census card); a load
    // that gives none leaves the card out.
    std::function<QCoro::Task<std::shared_ptr<const Recensement>>()> recensement;
    // Handed to the project page, which opens it from its workspace.
    PartagePage::Fabrique partage;
    // Handed to the project page for its collection step.
    PapierPage::Fabrique papier;
    // The online collection screen, handed to the project page.
    FabriqueEnLigne enLigne;
    // The backend clients, none without a backend: the invitations and the
    // shared projects are read with the first two, and all are handed to
    // the project page.
    PartageSupabase* clientPartage = nullptr;
    CollecteEnLigneSupabase* collecteEnLigne = nullptr;
    EntretiensSupabase* entretiens = nullptr;
    // The AI task client, handed to the screens that write with AI; none
    // without a backend, and those screens then offer no AI control.
    ServiceIa* ia = nullptr;
    // This device's identifier, written with each interview made here.
    QString identifiantAppareil;
    // The assistant client, handed to the assistant screen; none without a
    // backend.
    AssistantSupabase* clientAssistant = nullptr;
    // The full export of a project, offered in its menu when given, and the
    // save dialog that chooses where it goes.
    ExporteurComplet exporteur;
    std::function<QCoro::Task<std::optional<QString>>(QString nom)> emplacement;
  };

  // The four layouts: the classic design's desktop and compact ones, the new
  // design's simple (wide) and mobile (narrow) ones.
  enum class Disposition { bureau, compact, simple, mobile };

  explicit AccueilPage(Entrees entrees, QWidget* parent = nullptr);
  ~AccueilPage() override;

  AccueilEtat& etat() { return *etat_; }
  // The layouts of the new design.
  AccueilSimple& accueilSimple() { return *simple_; }
  bool simple() const;
  bool compact() const { return compact_; }
  // The layout the design setting and the page's width choose.
  Disposition disposition() const;
  // The destinations of the classic layouts; the question bank only when wide.
  static QList<TmDestination> destinations(bool large);
  // Whether the AI assistant is offered.
  bool iaVisible() const { return static_cast<bool>(entrees_.assistant); }
  // The page pushed over the home (project page, template preview), if any.
  QWidget* pageOuverte() const;
  // The account screen while it is open over the home.
  QWidget* pageCompte() const { return pageCompte_; }

  // --- The page stack, as the voice mode drives it ---------------------------------------
  bool peutRevenir() const { return pageOuverte() != nullptr; }
  // Goes back from the page on top through its own back control, which may
  // refuse; a page without one is removed.
  void revenir();
  // Goes back until the home itself shows or a page refuses.
  void revenirAuDebut();

  // --- Flows ---------------------------------------------------------------------
  // The received files, one after the other; the window paints and answers
  // while each is checked and taken into the folder on a worker.
  QCoro::Task<> recevoirEnAttente();
  QCoro::Task<> recevoirFichier(QString chemin);
  // A received file is being checked or taken in.
  bool enReception() const { return enReception_ > 0; }
  QCoro::Task<> ouvrirFichier();
  void ouvrir(const ResumeProjet& projet);
  bool codeDonne(const ResumeProjet& projet);
  // The file changed since the listing checked it: its next opening checks
  // it again (minutes for a large file). That opening is made on a worker
  // while a dialog says that the project is being opened; false when the
  // user cancelled it, the screen went, or the file did not open (the
  // message then says why).
  bool controlerAilleurs(const ResumeProjet& projet);
  void ouvrirQuestionnaireSeul(const QString& chemin);
  void nouveauProjet();
  void creerQuestionnaire();
  void depuisModele(const ModelePret& modele);
  // Adds the sample projects; answers how many were added.
  int ajouterEssais();

  // --- Menu, account and assistant ---------------------------------------------------
  // Shows the destination whose label the function gives in the current language.
  void allerA(const std::function<QString()>& libelle);
  void ouvrirAPropos();
  QCoro::Task<> ouvrirCompte();
  // The sign-in screen, on account creation when `creation`.
  QCoro::Task<> entrer(bool creation, QString raison = {});
  // Opens the AI assistant: from the home screen without a path, else for that project.
  QCoro::Task<> ouvrirAssistant(std::optional<QString> chemin = std::nullopt,
                                std::optional<QString> demande = std::nullopt,
                                std::optional<QString> partie = std::nullopt);
  // Opens what the assistant created: a standalone questionnaire, or the listed project at exactly that path.
  void ouvrirDepuisAssistant(const QString& chemin, bool seul);

  // --- Invitations and shared projects ------------------------------------------------
  // The pending invitations, and the projects the user belongs to online.
  const QList<Invitation>& invitations() const { return invitations_; }
  const QList<ProjetEnLigne>& projetsEnLigne() const { return projetsEnLigne_; }
  // A get or an answer runs: their buttons are disabled.
  bool occupe() const { return occupe_; }
  // Read again: empty without a client or nobody signed in; a failed read
  // keeps the list; a read that started before a later one never replaces it.
  QCoro::Task<> lireInvitations();
  // Also writes, in the local projects that are shared, the role the backend gives.
  QCoro::Task<> lireEnLigne();
  // Brings a shared project onto this device; `discret`: nothing said when
  // the server holds no questionnaire for it yet.
  QCoro::Task<> obtenir(ProjetEnLigne projet, bool discret = false);
  // Sends the answer to an invitation (true: join), then reads both lists
  // again; a project joined is fetched at once when it can be.
  QCoro::Task<> repondre(Invitation invitation, bool accepte);
  // Opens the invitation screen and sends its answer; back sends nothing.
  QCoro::Task<> voirInvitation(Invitation invitation);
  // The notices of an invitation and of a shared project not on this device.
  TmAlerte* alerteInvitation(const Invitation& invitation, bool compact);
  TmAlerte* alerteAObtenir(const ProjetEnLigne& projet);

  // --- Dialogs and pages, replaceable in tests --------------------------------------
  std::function<std::optional<QString>(const QString& nom)> demanderNomProjet;
  std::function<std::optional<std::pair<QString, bool>>(const QString& nom)> demanderNomQuestionnaire;
  std::function<std::optional<QString>(EssaiMotDePasseAilleurs essai, const QString& nom)> demanderMotDePasse;
  std::function<bool(const QString& chemin, const QString& nom, std::function<bool(const QString&)> verifier,
                     std::optional<QString> proprietaire)>
      demanderCode;
  // The preview of a template answers through `reponse` (true: use it).
  std::function<QWidget*(const ModelePret& modele, std::function<void(bool)> reponse)> pageApercu;
  // The project page calls `fermer` when the user leaves it.
  std::function<QWidget*(const EntreesProjetPage& entrees, std::function<void()> fermer)> pageProjet;
  std::function<QCoro::Task<std::optional<QString>>()> choisirFichierProjet;
  // The invitation screen answers through `reponse` (true: join; none: back).
  std::function<QWidget*(const Invitation& invitation, std::function<void(std::optional<bool>)> reponse)>
      pageInvitation;

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;

 public:
  // --- Parts of the layouts, shared by every layout -------------------------------------
  // The button that opens the application menu.
  QWidget* boutonMenu();
  QWidget* champRecherche(bool pleineLargeur);
  // The notices above the list: message, protected files, unreadable files.
  QWidget* notices();
  // The cards of these projects, laid out for the width the grid gets; past
  // the first screenful they are added on later turns of the event loop.
  QWidget* grille(const QList<ResumeProjet>& projets);
  // The large button that creates a standalone questionnaire.
  QWidget* grandBouton();
  // The census card, none while the census is not loaded.
  QWidget* carteRecensement();
  QWidget* boutonEssais();
  // The account row: who is signed in, and the way to the account; none
  // while there is no account screen.
  QWidget* ligneCompte();
  // The list while it is read, and the panel of a list that could not be read.
  QWidget* vueChargement();
  QWidget* panneauErreur();
  // The floating assistant button, or none (no assistant, or not on the project list).
  TmBoutonAssistant* boutonAssistant();
  TmChoixLangue* choixLangue();

 private:
  // The dialogs and pages the screen opens, replaceable by tests.
  void installerDialogues();
  ContexteActions contexteActions();
  // Rebuilds on every change of the state, the search text and the design.
  void relierEtat();
  // Keeps the census in the state when it arrives, if the screen still exists.
  QCoro::Task<> chargerRecensement();
  void reconstruire();
  void reconstruireCorps();
  // The new design's layouts: simple when wide, mobile when narrow.
  QWidget* vueSimple(bool large);
  // `allerA` in the new design's layouts: the guide opens, any other label chooses a tab.
  void allerASimple(const QString& libelle);
  void allerAClassique(const QString& libelle);
  QWidget* bureau();
  QWidget* compactVue();
  QWidget* corps();
  // The first-run panel, with its "New project" button on the desktop.
  QWidget* panneauSansProjet();
  // The projects matching the search (or the note that none does), then the
  // help on where to start on the desktop.
  void ajouterProjets(QVBoxLayout* l);
  QWidget* autre(const TmDestination& destination);
  QWidget* aVenir(const TmDestination& destination);
  // The bank screen of the folder of projects.
  QWidget* banque(bool compact);
  // `_destination` within the destinations of the current layout.
  int destinationAffichee() const;
  // Pushes a screen made by a factory, waits until it closes and removes it.
  QCoro::Task<> montrerEtAttendre(std::function<QWidget*(std::function<void()> fermer)> fabrique);
  QCoro::Task<> apresCompte(std::function<QWidget*(std::function<void()> fermer)> fabrique);
  bool connecte() const;
  // A short notice at the foot of the screen, apart from the message.
  void avis(const QString& texte);
  void pousser(QWidget* page);
  void retirer(QWidget* page);
  // Pushes the project page; answers the action that closes it.
  std::function<void()> ouvrirPage(const EntreesProjetPage& entrees);
  void creerDepuisModele(const ModelePret& modele, const QString& titre, bool seul);
  // The cards of `projets` from `debut`, a screenful, then the rest later.
  void ajouterCartes(QWidget* grille, QList<ResumeProjet> projets, qsizetype debut);
  void deverrouiller(const QString& chemin);
  // What the layouts of the new design take from this screen.
  AccesAccueilSimple accesSimple();
  // Offers the destinations and the names of the listed projects to the voice mode.
  void inscrireActionsVocales();

  Entrees entrees_;
  // The menu of each card and its actions; destroyed with the page.
  std::unique_ptr<ActionsProjet> actions_;
  AccueilEtat* etat_;
  QStackedLayout* pile_;
  QWidget* accueil_;
  TmControleurTexte* recherche_;
  AccueilSimple* simple_ = nullptr;
  QScrollArea* defilement_ = nullptr;
  // Folds the assistant button once, 5 seconds after the screen opened.
  QTimer* minuterieAssistant_;
  // Rebuilds after the event that changed what is shown.
  QTimer* minuterieReconstruction_ = nullptr;
  QPointer<QWidget> pageCompte_;
  bool compact_ = false;
  // A letter was typed in the search since the last rebuild.
  bool saisieEnCours_ = false;
  int enReception_ = 0;
  QList<Invitation> invitations_;
  QList<ProjetEnLigne> projetsEnLigne_;
  bool occupe_ = false;
  // Reads are numbered as they start; an earlier one's answer arriving after
  // a later one's is dropped.
  quint64 lecturesInvitations_ = 0;
  quint64 invitationsAppliquees_ = 0;
  quint64 lecturesEnLigne_ = 0;
  quint64 enLigneAppliquees_ = 0;
};

// The sentence shown for a received file refused with this reason.
QString texteRefusReception(RaisonErreurProjet raison);

}  // namespace tessamuro
