// How the home screen moves between its destinations and opens the screens
// of other parts: the application menu, the about page, the account and
// sign-in screens, and the AI assistant with the sign-in it requires.
// Rules kept: every flow that waits for a screen checks, when it resumes,
// that the home screen still exists, and otherwise stops without touching
// it; a sign-in that the user abandons opens nothing.
#include "features/accueil/accueil_page.h"

#include "accessibilite/actions_vocales.h"
#include "design/bouton.h"
#include "design/barres.h"
#include "design/menu_application.h"
#include "design/theme.h"
#include "features/accueil/accueil_simple.h"
#include "features/accueil/menu_principal.h"
#include "features/apropos/apropos_page.h"
#include "l10n/texte_iu.h"
#include "serveur/compte_supabase.h"

#include <QCoreApplication>
#include <QShowEvent>

#include <filesystem>

namespace tessamuro {

// The awaiting flow resumes when the page is destroyed, whoever destroyed it. The connection is
// tied to the application object rather than to the home screen, so it still fires when both go
// together; that is why a resumed flow must test its QPointer first.
void AttenteFermeture::await_suspend(std::coroutine_handle<> suite) {
  QObject::connect(objet.data(), &QObject::destroyed, QCoreApplication::instance(), [suite] {
    // destroyed() is emitted from inside the page's destructor. The queued call lets that
    // destruction finish, so the rest of the flow runs from the event loop and not in the middle
    // of it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [suite] { suite.resume(); }, Qt::QueuedConnection);
  });
}

// --- Menu and destinations ----------------------------------------------------------------

QWidget* AccueilPage::boutonMenu() {
  // The actions are built at each opening, so the entries follow what iaVisible() and entrees_ say
  // at that moment. They hold a QPointer because an entry may be chosen after the screen is gone.
  auto* bouton = new TmBoutonMenu(texteIu("Ouvrir le menu", "Open the menu"), [this] {
    QPointer<AccueilPage> moi(this);
    ActionsMenuPrincipal a;
    a.compte = entrees_.compte;
    a.langue = entrees_.langue;
    a.nouveauProjet = [moi] { if (moi) moi->nouveauProjet(); };
    a.creerQuestionnaire = [moi] { if (moi) moi->creerQuestionnaire(); };
    a.ouvrirFichier = [moi] { if (moi) moi->ouvrirFichier(); };
    // The label travels as a function, so allerA produces it when the entry is chosen and compares
    // it with labels made at that same moment.
    a.allerA = [moi](std::function<QString()> libelle) { if (moi) moi->allerA(libelle); };
    if (iaVisible())
      a.ouvrirAssistant = [moi] {
        if (moi) moi->ouvrirAssistant();
      };
    // The account and sign-in screens are offered only once they exist.
    if (entrees_.comptePage) a.ouvrirCompte = [moi] { if (moi) moi->ouvrirCompte(); };
    if (entrees_.entree) a.entrer = [moi](bool creation) { if (moi) moi->entrer(creation); };
    a.ouvrirAPropos = [moi] { if (moi) moi->ouvrirAPropos(); };
    menuPrincipal(this, std::move(a));
  });
  bouton->setObjectName(QStringLiteral("bouton-menu"));
  return bouton;
}

// The label is produced once, here. Its text is the only key to the destination, so a label must
// be worded exactly like the one it is compared with.
void AccueilPage::allerA(const std::function<QString()>& libelle) {
  const QString nom = libelle();
  if (simple()) allerASimple(nom);
  else allerAClassique(nom);
}

// The guide opens at once and leaves the tabs as they are. "Modèles" gives the library tab with
// section 0, the templates; any other label, "Projets" for instance, falls to the tab of the
// projects.
void AccueilPage::allerASimple(const QString& libelle) {
  if (libelle == QLatin1String("Guide")) return simple_->ouvrirGuide();
  // Both changes land in the one rebuild that follows this event.
  const bool modeles = libelle == texteIu("Modèles", "Templates");
  etat_->setOnglet(modeles ? OngletSimple::bibliotheque : OngletSimple::enquetes);
  if (modeles) etat_->setPartieBibliotheque(0);
}

// The number of a destination is its position in the list for the current width, so the same width
// test must be used wherever that number is read. A label missing from the list changes nothing.
void AccueilPage::allerAClassique(const QString& libelle) {
  const auto liste = destinations(width() >= TmGabarit::largeurCompacte);
  for (int i = 0; i < liste.size(); ++i)
    if (liste[i].nom == libelle) return etat_->setDestination(i);
}

// The page gets its way back only after it is made, hence the QPointer to it. retirer() accepts a
// null page, so a second call after the page is deleted does nothing.
void AccueilPage::ouvrirAPropos() {
  QPointer<AccueilPage> moi(this);
  auto* page = new AProposPage;
  QPointer<QWidget> p(page);
  page->retour = [moi, p] {
    if (moi) moi->retirer(p);
  };
  pousser(page);
}

// The constructor hands this bundle to simple_, so etat_ and recherche_ must already exist; they
// are set in its initialiser list. Optional actions are tested here, when the bundle is made,
// whereas the menu tests them at each opening. An action left unset stands for a screen that is
// not offered.
AccesAccueilSimple AccueilPage::accesSimple() {
  QPointer<AccueilPage> moi(this);
  AccesAccueilSimple a;
  a.ecran = this;
  a.etat = etat_;
  a.recherche = recherche_;
  a.appareil = entrees_.appareil;
  a.compte = entrees_.compte;
  a.langue = entrees_.langue;
  a.design = entrees_.design;
  a.malvoyant = entrees_.malvoyant;
  a.apparence = entrees_.apparence;
  a.ouvrir = [this](const ResumeProjet& p) { ouvrir(p); };
  a.menu = [this](const ResumeProjet& p) { return actions_->menu(p); };
  a.nouveauProjet = [this] { nouveauProjet(); };
  a.creerQuestionnaire = [this] { creerQuestionnaire(); };
  a.ouvrirFichier = [this] { ouvrirFichier(); };
  a.depuisModele = [this](const ModelePret& m) { depuisModele(m); };
  a.ouvrirQuestionnaireSeul = [this](const QString& chemin) { ouvrirQuestionnaireSeul(chemin); };
  a.ajouterEssais = [this] { ajouterEssais(); };
  if (iaVisible()) a.ouvrirAssistant = [moi] { if (moi) moi->ouvrirAssistant(); };
  if (entrees_.comptePage) a.ouvrirCompte = [moi] { if (moi) moi->ouvrirCompte(); };
  if (entrees_.entree) a.entrer = [moi](bool creation) { if (moi) moi->entrer(creation); };
  a.ouvrirAPropos = [this] { ouvrirAPropos(); };
  a.pousser = [this](QWidget* page) { pousser(page); };
  a.retirer = [this](QWidget* page) { retirer(page); };
  a.notices = [this] { return notices(); };
  a.blocEssais = [this] { return boutonEssais(); };
  a.grille = [this](const QList<ResumeProjet>& projets) { return grille(projets); };
  if (entrees_.comptePage) a.ligneCompte = [this] { return ligneCompte(); };
  a.vueChargement = [this] { return vueChargement(); };
  a.panneauErreur = [this] { return panneauErreur(); };
  a.carteRecensement = [this] { return carteRecensement(); };
  return a;
}

// --- Account --------------------------------------------------------------------------------

bool AccueilPage::connecte() const { return entrees_.compte && entrees_.compte->session().has_value(); }

// Shows the page that `fabrique` makes and ends once that page is destroyed. The close function
// must exist before the page does, so both share a cell that is filled after the factory returns.
// Closing calls retirer(), whose deleteLater() leads to destroyed() and so to the resumption. A
// factory that returns null ends the flow at once, with nothing shown.
QCoro::Task<> AccueilPage::montrerEtAttendre(std::function<QWidget*(std::function<void()> fermer)> fabrique) {
  QPointer<AccueilPage> moi(this);
  auto page = std::make_shared<QPointer<QWidget>>();
  auto fermer = [moi, page] {
    if (moi) moi->retirer(*page);
  };
  QWidget* ecran = fabrique(std::move(fermer));
  if (!ecran) co_return;
  *page = ecran;
  pousser(ecran);
  // Named, not a temporary of the co_await expression: GCC 12 may destroy such a temporary twice.
  AttenteFermeture fermeture{ecran};
  co_await fermeture;
}

// Used after the account and the sign-in screens alike. The steps run one after the other:
// rebuild, invitations, then the online reading. The screen can close during each wait, so `moi`
// is tested again before the next step.
QCoro::Task<> AccueilPage::apresCompte(std::function<QWidget*(std::function<void()> fermer)> fabrique) {
  QPointer<AccueilPage> moi(this);
  co_await montrerEtAttendre(std::move(fabrique));
  // Who is signed in may have changed.
  if (!moi) co_return;
  moi->reconstruire();
  QCoro::Task<> invitations = moi->lireInvitations();
  co_await std::move(invitations);
  if (!moi) co_return;
  QCoro::Task<> enLigne = moi->lireEnLigne();
  co_await std::move(enLigne);
}

// The entries and the factory are copied into the lambda, which therefore needs nothing of this
// screen to make the page. Only the note of the page in pageCompte_ does, and it is skipped when
// the screen is gone.
QCoro::Task<> AccueilPage::ouvrirCompte() {
  if (!entrees_.comptePage) co_return;
  const EntreesCompte e{entrees_.compte, entrees_.appareil,  entrees_.langue,
                        entrees_.malvoyant, entrees_.design, entrees_.apparence};
  auto fabrique = entrees_.comptePage;
  QPointer<AccueilPage> moi(this);
  std::function<QWidget*(std::function<void()>)> ecran = [fabrique, e, moi](std::function<void()> fermer) {
    QWidget* page = fabrique(e, std::move(fermer));
    if (moi) moi->pageCompte_ = page;
    return page;
  };
  co_await apresCompte(std::move(ecran));
}

// Says nothing of the outcome: it ends when the sign-in page is gone, whether or not the user
// signed in. A caller that needs a session must test connecte() afterwards, as ouvrirAssistant
// does.
QCoro::Task<> AccueilPage::entrer(bool creation, QString raison) {
  if (!entrees_.entree) co_return;
  const EntreesEntree e{entrees_.compte, creation, std::move(raison)};
  auto fabrique = entrees_.entree;
  std::function<QWidget*(std::function<void()>)> ecran = [fabrique, e](std::function<void()> fermer) {
    return fabrique(e, std::move(fermer));
  };
  co_await apresCompte(std::move(ecran));
}

// --- AI assistant ---------------------------------------------------------------------------

QCoro::Task<> AccueilPage::ouvrirAssistant(std::optional<QString> chemin, std::optional<QString> demande,
                                           std::optional<QString> partie) {
  if (!iaVisible()) co_return;
  QPointer<AccueilPage> moi(this);
  if (!connecte()) {
    const QString raison = texteIu("Connectez-vous à votre compte pour utiliser l'assistant IA.",
                                   "Sign in to your account to use the AI assistant.");
    co_await entrer(false, raison);
    // An abandoned sign-in leaves connecte() false and the flow stops here. After a successful
    // one, entrer() has also waited for the rebuild, the invitations and the online reading before
    // the assistant opens.
    if (!moi || !moi->connecte()) co_return;
  }
  EntreesAssistant e;
  e.appareil = entrees_.appareil;
  e.projets = entrees_.projets;
  e.compte = entrees_.compte;
  e.assistant = entrees_.clientAssistant;
  e.ia = entrees_.ia;
  e.questionnaires = etat_->questionnaires().dossier();
  e.chemin = chemin;
  e.demande = demande;
  // A part that was asked for is kept. Without one, a project path gives "questionnaire", and no
  // path gives no part: (chemin, none) becomes "questionnaire", (none, none) stays none.
  e.partie = partie ? partie : chemin ? std::optional<QString>(QStringLiteral("questionnaire")) : std::nullopt;
  // Only from the home screen: opened for one project, the assistant opens nothing else.
  if (!chemin)
    e.ouvrir = [moi](const QString& cree, bool seul) {
      if (moi) moi->ouvrirDepuisAssistant(cree, seul);
    };
  auto fabrique = entrees_.assistant;
  std::function<QWidget*(std::function<void()>)> ecran = [fabrique, e](std::function<void()> fermer) {
    return fabrique(e, std::move(fermer));
  };
  co_await montrerEtAttendre(std::move(ecran));
  // What was made in the assistant is in the folder but not yet in the list, so the list is read
  // again once the page is gone.
  if (moi) moi->etat_->charger();
}

// Lists the folder afresh because ouvrirAssistant reloads the state only after the assistant
// closes, so a project just created may be absent from projets(). The path must match the listed
// one character for character; without a match, or when the folder cannot be listed, nothing
// opens.
void AccueilPage::ouvrirDepuisAssistant(const QString& chemin, bool seul) {
  if (seul) return ouvrirQuestionnaireSeul(chemin);
  QList<ResumeProjet> liste;
  try {
    liste = etat_->depot().lister();
  } catch (const std::filesystem::filesystem_error&) {
    return;
  }
  for (const ResumeProjet& p : liste)
    if (p.chemin == chemin) return ouvrir(p);
}

// --- Voice mode -----------------------------------------------------------------------------

void AccueilPage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Registered again at each showing, so that the optional actions follow the present entries.
  inscrireActionsVocales();
}

// `section` keeps bare pointers to its two texts and reads them when the action is spoken, long
// after this method returns: pass it string literals only. The texts must be those of the
// destinations, since allerA finds its way by label.
void AccueilPage::inscrireActionsVocales() {
  QPointer<AccueilPage> moi(this);
  auto section = [moi](const char* francais, const char* anglais) {
    return [moi, francais, anglais] {
      if (moi) moi->allerA([francais, anglais] { return texteIu(francais, anglais); });
    };
  };
  QHash<QString, std::function<void()>> aller{
      {QStringLiteral("accueil"), section("Projets", "Projects")},
      {QStringLiteral("modeles"), section("Modèles", "Templates")},
      {QStringLiteral("guide"), section("Guide", "Guide")},
      {QStringLiteral("nouveau-projet"), [moi] { if (moi) moi->nouveauProjet(); }},
  };
  if (entrees_.comptePage) aller.insert(QStringLiteral("parametres"), [moi] { if (moi) moi->ouvrirCompte(); });
  if (iaVisible()) aller.insert(QStringLiteral("assistance"), [moi] { if (moi) moi->ouvrirAssistant(); });
  // The project names are read from the state when they are asked for, so a later reload needs no
  // new registration.
  ActionsVocales::inscrire(this, std::move(aller), [moi] {
    QStringList noms;
    if (moi)
      for (const ResumeProjet& p : moi->etat_->projets()) noms << p.nom;
    return noms;
  });
}

namespace {

// The control that takes the user back from a page: its header's back button.
QAbstractButton* boutonRetour(QWidget* page) {
  // The object name "retour" comes first; the icon is the fallback for pages that do not set it.
  // Hidden or disabled buttons are passed over, so a page with several headers answers with the
  // one in use.
  for (auto* bouton : page->findChildren<QAbstractButton*>(QStringLiteral("retour")))
    if (bouton->isVisible() && bouton->isEnabled()) return bouton;
  // A prefix test, so that variants such as "arrow_back_ios" count too.
  for (auto* bouton : page->findChildren<TmBoutonIcone*>())
    if (bouton->isVisible() && bouton->isEnabled() && bouton->icone().startsWith(QLatin1String("arrow_back")))
      return bouton;
  return nullptr;
}

}  // namespace

// Clicking the page's own back button runs whatever the page does on leaving, which a direct
// retirer() would skip. Removal is left for pages without such a button.
void AccueilPage::revenir() {
  QWidget* page = pageOuverte();
  if (!page) return;
  if (QAbstractButton* retour = boutonRetour(page)) return retour->click();
  retirer(page);
}

// With A then B opened over the home screen, the first turn closes B and makes A current, the
// second closes A, and pageOuverte() then answers null.
void AccueilPage::revenirAuDebut() {
  // Stops at a page that refuses to go (or that closes only later).
  while (QWidget* page = pageOuverte()) {
    revenir();
    // The same page still on top means that going back had no immediate effect; another turn would
    // repeat the click without end.
    if (pageOuverte() == page) return;
  }
}

}  // namespace tessamuro
