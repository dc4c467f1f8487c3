// The home screen in the new simplified design: the desktop layout (a side
// bar of tabs beside the open tab) and the mobile layout (a header, the open
// tab and a bottom navigation) over the same tabs: the surveys, the library,
// the AI assistant when the build has one, and "More".
//
// Rules kept here:
// - no state of its own: the open tab, the library section, the mobile search
//   flag and the search text live in the home state, so they survive rebuilds
//   and the switch between the two layouts;
// - every action is the home screen's, reached through `AccesAccueilSimple`;
// - the assistant tab opens the assistant and never becomes the open tab;
// - a choice made in a dialog or sheet runs only if the home screen still
//   exists when it closes.
#pragma once

#include "design/barres.h"
#include "design/menus.h"
#include "features/accueil/accueil_etat.h"
#include "projet/resume_projet.h"
#include "questionnaire/modeles_prets.h"

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace tessamuro {

class Appareil;
class CompteSupabase;
class ReglageApparence;
class ReglageDesign;
class ReglageLangue;
class ReglageMalvoyant;
class TmControleurTexte;
class TmDialogue;
struct Session;

// What the simple layouts take from the home screen. An empty action leaves
// its control without effect; an empty `ouvrirAssistant` means the build has
// no assistant, and the assistant tab is not offered.
struct AccesAccueilSimple {
  QPointer<QWidget> ecran;  // the home screen: dialogs stand over it
  AccueilEtat* etat = nullptr;
  TmControleurTexte* recherche = nullptr;  // the search text shared by every layout
  Appareil* appareil = nullptr;
  CompteSupabase* compte = nullptr;
  ReglageLangue* langue = nullptr;
  ReglageDesign* design = nullptr;
  ReglageMalvoyant* malvoyant = nullptr;
  ReglageApparence* apparence = nullptr;

  std::function<void(const ResumeProjet&)> ouvrir;
  // The entries of a project card's menu.
  std::function<QList<TmEntreeMenu>(const ResumeProjet&)> menu;
  std::function<void()> nouveauProjet;
  std::function<void()> creerQuestionnaire;
  std::function<void()> ouvrirFichier;
  std::function<void(const ModelePret&)> depuisModele;
  std::function<void(const QString& chemin)> ouvrirQuestionnaireSeul;
  std::function<void()> ajouterEssais;
  std::function<void()> ouvrirAssistant;
  std::function<void()> ouvrirCompte;
  std::function<void()> ouvrirAPropos;
  // Opens the sign-in screen, on account creation when true.
  std::function<void(bool creation)> entrer;
  // Shows a page over the home screen, and takes it away.
  std::function<void(QWidget*)> pousser;
  std::function<void(QWidget*)> retirer;

  // The home screen's notices (message, protected and unreadable files).
  std::function<QWidget*()> notices;
  // The sample projects block.
  std::function<QWidget*()> blocEssais;
  // The grid of project cards, the account row, the list while it is read
  // and the panel of a list that could not be read (with its retry).
  std::function<QWidget*(const QList<ResumeProjet>&)> grille;
  std::function<QWidget*()> ligneCompte;
  std::function<QWidget*()> vueChargement;
  std::function<QWidget*()> panneauErreur;
  // The census card; the library offers the census section only while the
  // home state holds the census.
  std::function<QWidget*()> carteRecensement;
};

namespace accueil_simple {

// The shown tabs: the assistant only when the build has one.
QList<OngletSimple> ongletsSimples(bool assistant);
// The open tab when it is shown, else the first shown tab.
OngletSimple ongletOuvert(OngletSimple onglet, bool assistant);
// The side bar entry of a tab, and the bottom navigation's.
TmDestination destinationSimple(OngletSimple onglet);
TmDestination destinationMobile(OngletSimple onglet);
// "3 enquêtes", or with a signed-in user's first name "Bonjour Awa · 3 enquêtes".
QString sousTitreEnquetes(qsizetype nombre, const std::optional<Session>& session);
// The first word of a name, white space trimmed; empty for a blank name.
QString prenom(const QString& nom);

// The new-survey dialog: a tap on row n closes it with the result
// premierChoix + n; "Annuler" rejects it.
inline constexpr int premierChoix = 10;
TmDialogue* dialogueNouvelleEnquete(QWidget* parent);

// The detail of the "Open a file" choice, also shown by the "More" tab.
QString detailOuvrirFichier();

// The privacy page of the maker's web site.
QString adresseConfidentialite();

}  // namespace accueil_simple

class AccueilSimple : public QObject {
  Q_OBJECT

 public:
  // The four choices of a new survey, by number.
  enum Choix { vide = 0, modele = 1, questionnaireSeul = 2, fichier = 3 };

  explicit AccueilSimple(AccesAccueilSimple acces, QObject* parent = nullptr);

  QList<OngletSimple> ongletsSimples() const;
  OngletSimple ongletOuvert() const;
  // The tab at this index of the shown tabs: the assistant opens the
  // assistant, any other tab becomes the open tab.
  void choisirSimple(int index);

  QWidget* bureauSimple();
  QWidget* compactSimple();

  // The "New survey" button's action: the sheet where the theme in force is
  // the compact one, else the dialog.
  void nouvelleEnqueteSelonGabarit(const QWidget* lieu);
  void nouvelleEnquete();
  void nouvelleEnqueteMobile();
  // Runs a new-survey choice.
  void executer(Choix choix);
  // Pushes the guide page over the home screen.
  void ouvrirGuide();

  // The new-survey dialog; answers the chosen number, none when cancelled.
  // Replaceable in tests.
  std::function<std::optional<int>()> demanderNouvelleEnquete;

 private:
  bool assistant() const { return bool(acces_.ouvrirAssistant); }
  bool recensementPresent() const { return acces_.carteRecensement && acces_.etat->recensement(); }
  bool compactEnForce() const;
  QWidget* barreLaterale();
  QWidget* contenuOnglet();
  QWidget* enquetesSimple();
  QWidget* enquetesMobile();
  QWidget* enteteMobile(OngletSimple onglet);
  QWidget* carteMobile(const ResumeProjet& projet);
  QWidget* rechercheSimple(bool pleineLargeur);
  QWidget* boutonNouvelleEnquete();
  QWidget* bibliothequeSimple();
  QWidget* bibliothequeMobile();
  QWidget* contenuBibliotheque(bool compact);
  QWidget* plusSimple(bool compact);
  QWidget* plusV2();
  QWidget* erreur(QMargins marges);
  QWidget* videEnquetes(bool compact);
  QWidget* aucunResultat();
  QWidget* modeles(bool compact);
  QList<TmEntreeMenu> choixNouvelleEnquete();

  AccesAccueilSimple acces_;
  bool saisieEnCours_ = false;
};

}  // namespace tessamuro
