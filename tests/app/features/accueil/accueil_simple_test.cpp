// The home screen in the new design: the tabs and their fall-back, the
// layout chosen at 1024 wide, the mobile search toggle, the library switch,
// the "More" page, the new-survey choices, the compact survey cards, and PNG
// renderings of both layouts in light and dark.
#include "features/accueil/accueil_simple.h"

#include "app.h"
#include "design/alerte.h"
#include "design/barres.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composants_compte.h"
#include "design/composants_mobile.h"
#include "design/composants_simples.h"
#include "design/dialogue.h"
#include "design/formulaire.h"
#include "design/menu_application.h"
#include "design/menus.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/accueil/accueil_page.h"
#include "features/accueil/modeles_vue.h"
#include "features/guide/guide_page.h"
#include "features/questionnaire/banque_page.h"
#include "l10n/app_localizations.h"
#include "reglages.h"
#include "serveur/compte.h"
#include "serveur/coffre_systeme.h"
#include "serveur/compte_supabase.h"
#include "systeme/construction.h"
#include "qt/appareil_muet.h"
#include "qt/banc_serveur.h"
#include "qt/vues_essais.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

namespace tessamuro {
namespace {

QStringList textes(const QWidget& w) {
  QStringList r;
  for (auto* t : w.findChildren<TmTexte*>())
    if (t->isVisibleTo(&w)) r << t->texte();
  return r;
}

void taper(TmChamp* champ, const QString& texte) {
  auto* ligne = qobject_cast<QLineEdit*>(champ->editeur());
  ligne->setText(texte);
  emit ligne->textEdited(texte);
}

// The whole application over a folder of its own, in French, new design
// unless told; shown at that width.
std::unique_ptr<TessamuroApp> lancer(const QTemporaryDir& racine, int largeur, bool nouveau = true) {
  ObjetsDuLancement o;
  o.dossierProjets = racine.filePath("projets");
  o.depot = std::make_unique<DepotProjets>(o.dossierProjets);
  o.langue = ReglageLangue::lire(racine.filePath("support"));
  o.langue->choisir(Langue::francais);
  o.design = ReglageDesign::lire(racine.filePath("support"));
  o.design->choisir(nouveau);
  o.malvoyant = ReglageMalvoyant::lire(racine.filePath("support"));
  auto app = std::make_unique<TessamuroApp>(std::move(o));
  app->resize(largeur, 760);
  app->show();
  essais::attendre();
  return app;
}

class AccueilSimpleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
    depot_ = std::make_unique<DepotProjets>(racine_.filePath("projets"));
    design_ = ReglageDesign::lire(racine_.filePath("support"));
    malvoyant_ = ReglageMalvoyant::lire(racine_.filePath("support"));
    apparence_ = ReglageApparence::lire(racine_.filePath("support"));
  }

  void demarrer(int largeur = 1280, const TmTheme& theme = TmTheme::clair(), bool assistant = false) {
    AccueilPage::Entrees e;
    e.projets = depot_.get();
    e.appareil = appareil_;
    e.compte = compte_.get();
    e.entree = [this](const EntreesEntree& entree, std::function<void()>) {
      entrees_ << entree;
      auto* w = new QWidget;
      w->setObjectName("fausse-entree");
      return w;
    };
    if (avecCompte_)
      e.comptePage = [this](const EntreesCompte&, std::function<void()>) {
        ++comptesOuverts_;
        auto* w = new QWidget;
        w->setObjectName("faux-compte");
        return w;
      };
    // Nobody is signed in: the assistant asks for the sign-in screen first.
    if (assistant) e.assistant = [](const EntreesAssistant&, std::function<void()>) { return new QWidget; };
    e.design = design_.get();
    e.malvoyant = malvoyant_.get();
    e.apparence = apparence_.get();
    page_ = std::make_unique<AccueilPage>(e);
    page_->pageProjet = [this](const EntreesProjetPage& p, std::function<void()>) {
      ouvertes_ << p.chemin;
      return new QWidget;
    };
    page_->demanderNomProjet = [this](const QString&) -> std::optional<QString> {
      ++nouveauxProjets_;
      return std::nullopt;
    };
    page_->demanderNomQuestionnaire = [this](const QString&) -> std::optional<std::pair<QString, bool>> {
      ++nouveauxQuestionnaires_;
      return std::nullopt;
    };
    TmTheme::appliquer(page_.get(), theme);
    page_->resize(largeur, 800);
    page_->show();
    essais::attendre();
  }

  AccueilEtat& etat() { return page_->etat(); }
  template <class T = QWidget>
  T* trouver(const QString& nom = {}) {
    return page_->findChild<T*>(nom);
  }

  QTemporaryDir racine_;
  std::unique_ptr<DepotProjets> depot_;
  std::unique_ptr<ReglageDesign> design_;
  std::unique_ptr<ReglageMalvoyant> malvoyant_;
  std::unique_ptr<ReglageApparence> apparence_;
  std::unique_ptr<CoffreSysteme> coffre_;
  std::unique_ptr<CompteSupabase> compte_;
  std::unique_ptr<AccueilPage> page_;
  QList<EntreesEntree> entrees_;
  QStringList ouvertes_;
  int nouveauxProjets_ = 0;
  int nouveauxQuestionnaires_ = 0;
  Appareil* appareil_ = nullptr;
  // The account screen exists (given to the home screen).
  bool avecCompte_ = true;
  int comptesOuverts_ = 0;
};

TEST(OngletsSimples, OngletsMontresEtRepli) {
  using O = OngletSimple;
  const struct {
    bool assistant;
    O stocke;
    QList<O> montres;
    O ouvert;
  } cas[] = {
      {false, O::enquetes, {O::enquetes, O::bibliotheque, O::plus}, O::enquetes},
      {false, O::plus, {O::enquetes, O::bibliotheque, O::plus}, O::plus},
      // A tab the build does not show falls back to the first shown one.
      {false, O::assistant, {O::enquetes, O::bibliotheque, O::plus}, O::enquetes},
      {true, O::assistant, {O::enquetes, O::bibliotheque, O::assistant, O::plus}, O::assistant},
      {true, O::bibliotheque, {O::enquetes, O::bibliotheque, O::assistant, O::plus}, O::bibliotheque},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(accueil_simple::ongletsSimples(c.assistant), c.montres);
    EXPECT_EQ(accueil_simple::ongletOuvert(c.stocke, c.assistant), c.ouvert);
  }
}

TEST(OngletsSimples, SousTitreAvecOuSansPrenom) {
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
  const struct {
    qsizetype n;
    std::optional<Session> session;
    const char* attendu;
  } cas[] = {
      {0, std::nullopt, "Aucune enquête"},
      {1, std::nullopt, "1 enquête"},
      {3, std::nullopt, "3 enquêtes"},
      {3, Session{"u", "awa@exemple.ci", "  Awa   Koné ", ""}, "Bonjour Awa · 3 enquêtes"},
      {1, Session{"u", "awa@exemple.ci", "Awa", ""}, "Bonjour Awa · 1 enquête"},
      // A blank name gives the count alone.
      {2, Session{"u", "awa@exemple.ci", "   ", ""}, "2 enquêtes"},
  };
  for (const auto& c : cas)
    EXPECT_EQ(accueil_simple::sousTitreEnquetes(c.n, c.session), QString::fromUtf8(c.attendu)) << c.attendu;
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::English)));
  EXPECT_EQ(accueil_simple::sousTitreEnquetes(0, std::nullopt), "No surveys");
  EXPECT_EQ(accueil_simple::sousTitreEnquetes(4, Session{"u", "a@b.c", "Awa", ""}), "Hello Awa · 4 surveys");
}

// The assistant tab opens the assistant and leaves the open tab as it was.
// The home screen's message belongs to the place it was said in: another
// destination or tab ends it, staying put keeps it.
TEST_F(AccueilSimpleTest, LeMessageNeSuitPasAilleurs) {
  AccueilEtat etat(*depot_);
  const struct {
    const char* nom;
    std::function<void()> aller;
    bool garde;
  } cas[] = {
      {"même destination", [&] { etat.setDestination(etat.destination()); }, true},
      {"autre destination", [&] { etat.setDestination(etat.destination() == 0 ? 1 : 0); }, false},
      {"même onglet", [&] { etat.setOnglet(etat.onglet()); }, true},
      {"autre onglet",
       [&] {
         etat.setOnglet(etat.onglet() == OngletSimple::plus ? OngletSimple::enquetes : OngletSimple::plus);
       },
       false},
  };
  for (const auto& c : cas) {
    etat.dire(QStringLiteral("Le projet « Ventes » est supprimé."));
    c.aller();
    EXPECT_EQ(etat.message().has_value(), c.garde) << c.nom;
  }
}

TEST_F(AccueilSimpleTest, OngletAssistantOuvreLAssistantSansDevenirOuvert) {
  AccueilEtat etatSeul(*depot_);
  QWidget ecran;
  TmTheme::appliquer(&ecran, TmTheme::clair());
  int assistants = 0;
  AccesAccueilSimple a;
  a.ecran = &ecran;
  a.etat = &etatSeul;
  a.ouvrirAssistant = [&] { ++assistants; };
  AccueilSimple simple(a);
  etatSeul.setOnglet(OngletSimple::bibliotheque);
  simple.choisirSimple(2);
  EXPECT_EQ(assistants, 1);
  EXPECT_EQ(etatSeul.onglet(), OngletSimple::bibliotheque);
  simple.choisirSimple(3);
  EXPECT_EQ(etatSeul.onglet(), OngletSimple::plus);

  std::unique_ptr<QWidget> bureau(simple.bureauSimple());
  auto* barre = bureau->findChild<TmBarreLaterale*>();
  ASSERT_NE(barre, nullptr);
  QStringList noms;
  for (auto* e : barre->elements()) noms << e->nomSemantique();
  EXPECT_EQ(noms, (QStringList{"Mes enquêtes", "Bibliothèque", "Assistant IA", "Plus"}));
  // The bar marks "Plus", and a tap on the assistant keeps it so.
  EXPECT_TRUE(barre->elements()[3]->selectionne());
  std::unique_ptr<QWidget> mobile(simple.compactSimple());
  QStringList mobiles;
  auto* navigation = mobile->findChild<TmNavigationMobile*>();
  for (auto* c : navigation->cellules()) mobiles << c->accessibleName();
  QTest::mouseClick(navigation->cellules()[2], Qt::LeftButton);
  EXPECT_EQ(assistants, 2);
  EXPECT_EQ(etatSeul.onglet(), OngletSimple::plus);
}

// With the assistant's screen given, its tab is the third on both layouts and
// a tap on it starts the assistant (here its sign-in) without opening a tab.
TEST_F(AccueilSimpleTest, OngletAssistantDeLaPage) {
  for (int largeur : {1280, 420}) {
    demarrer(largeur, largeur < 1024 ? TmTheme::mobile(TmTheme::clair()) : TmTheme::clair(), true);
    EXPECT_EQ(page_->accueilSimple().ongletsSimples().size(), 4);
    QAbstractButton* onglet = nullptr;
    if (largeur < 1024) {
      auto* navigation = trouver<TmNavigationMobile>("navigation");
      ASSERT_EQ(navigation->cellules().size(), 4);
      onglet = navigation->cellules()[2];
    } else {
      auto* barre = trouver<TmBarreLaterale>("barre-onglets");
      ASSERT_EQ(barre->elements().size(), 4);
      EXPECT_EQ(barre->elements()[2]->nomSemantique(), "Assistant IA");
      onglet = barre->elements()[2];
    }
    QTest::mouseClick(onglet, Qt::LeftButton);
    essais::attendre();
    ASSERT_NE(page_->pageOuverte(), nullptr) << largeur;
    EXPECT_EQ(page_->pageOuverte()->objectName(), "fausse-entree");
    EXPECT_EQ(etat().onglet(), OngletSimple::enquetes);
  }
}

TEST_F(AccueilSimpleTest, SansAssistantTroisOngletsEtPlusEnTroisieme) {
  depot_->creer("Cantine");
  demarrer();
  auto* barre = trouver<TmBarreLaterale>("barre-onglets");
  ASSERT_NE(barre, nullptr);
  ASSERT_EQ(barre->elements().size(), 3);
  EXPECT_EQ(barre->elements()[2]->nomSemantique(), "Plus");
  EXPECT_TRUE(barre->elements()[0]->selectionne());
  // A stored assistant tab that this build does not show opens the surveys.
  etat().setOnglet(OngletSimple::assistant);
  essais::attendre();
  EXPECT_EQ(page_->accueilSimple().ongletOuvert(), OngletSimple::enquetes);
  EXPECT_NE(trouver("grille"), nullptr);
  QTest::mouseClick(trouver<TmBarreLaterale>("barre-onglets")->elements()[2], Qt::LeftButton);
  essais::attendre();
  EXPECT_EQ(etat().onglet(), OngletSimple::plus);
  EXPECT_NE(trouver("plus"), nullptr);
}

// The new design gives the simple desktop layout from 1024 wide and the mobile
// one, under the compact theme, below; the classic design never does.
TEST(ChoixDisposition, NouveauDesignA1024) {
  QTemporaryDir racine;
  const struct {
    bool nouveau;
    int largeur;
    const char* disposition;
    bool compact;
  } cas[] = {
      {true, 1024, "accueil-simple", false},
      {true, 1023, "accueil-mobile", true},
      {false, 1024, nullptr, false},
      {false, 1023, nullptr, false},
  };
  for (const auto& c : cas) {
    auto lancee = lancer(racine, c.largeur, c.nouveau);
    TessamuroApp& app = *lancee;
    auto* page = app.findChild<AccueilPage*>();
    ASSERT_NE(page, nullptr);
    const bool simple = app.findChild<QWidget*>("accueil-simple") != nullptr;
    const bool mobile = app.findChild<QWidget*>("accueil-mobile") != nullptr;
    EXPECT_EQ(simple, c.disposition && QString(c.disposition) == "accueil-simple") << c.largeur;
    EXPECT_EQ(mobile, c.disposition && QString(c.disposition) == "accueil-mobile") << c.largeur;
    EXPECT_EQ(TmGabarit::de(page), c.compact) << c.nouveau << c.largeur;
  }
}

// Turning the design off from "More" gives the classic layout.
TEST(ChoixDisposition, InterrupteurDuDesignDepuisPlus) {
  QTemporaryDir racine;
  auto lancee = lancer(racine, 1280);
  TessamuroApp& app = *lancee;
  ReglageDesign* design = app.objets().design.get();
  app.findChild<AccueilPage*>()->etat().setOnglet(OngletSimple::plus);
  essais::attendre();
  auto* ligne = app.findChild<TmLigneReglage*>("plus-design");
  ASSERT_NE(ligne, nullptr);
  auto* interrupteur = qobject_cast<TmInterrupteur*>(ligne->accessoire());
  ASSERT_NE(interrupteur, nullptr);
  EXPECT_TRUE(interrupteur->valeur());
  interrupteur->activer();
  essais::attendre();
  EXPECT_FALSE(design->valeur());
  EXPECT_EQ(app.findChild<QWidget*>("accueil-simple"), nullptr);
  EXPECT_NE(app.findChild<TmBoutonMenu*>("bouton-menu"), nullptr);
}

// A setting changed from the "More" tab rebuilds the whole application in
// it; the user stays on that tab.
TEST(ChoixDisposition, UnReglageChangeDepuisPlusGardeLOnglet) {
  QTemporaryDir racine;
  auto lancee = lancer(racine, 1280);
  TessamuroApp& app = *lancee;
  auto* avant = app.findChild<AccueilPage*>();
  avant->etat().setOnglet(OngletSimple::plus);
  avant->etat().setPartieBibliotheque(1);
  essais::attendre();
  app.findChild<TmLigneReglage*>("plus-malvoyant")->zone()->click();
  essais::attendre();
  AccueilPage* apres = nullptr;
  for (auto* p : app.findChildren<AccueilPage*>())
    if (p != avant) apres = p;
  ASSERT_NE(apres, nullptr);
  EXPECT_TRUE(app.objets().malvoyant->valeur());
  EXPECT_EQ(apres->etat().onglet(), OngletSimple::plus);
  EXPECT_EQ(apres->etat().partieBibliotheque(), 1);
  EXPECT_NE(app.findChild<TmLigneReglage*>("plus-malvoyant"), nullptr);
}

TEST_F(AccueilSimpleTest, RechercheMobileOuverteFermeeEtPartagee) {
  depot_->creer("Enquête ménages");
  depot_->creer("Cantine");
  demarrer(1280);
  // A search typed on the desktop still filters once the window narrows.
  taper(trouver<TmChamp>("recherche"), "cantine");
  essais::attendre();
  // The subtitle counts every project, also those the search hides.
  EXPECT_TRUE(textes(*trouver("entete")).contains("2 enquêtes"));
  EXPECT_EQ(trouver("ajouter-essais"), nullptr);  // the samples block only under an empty list
  page_->resize(420, 800);
  essais::attendre();
  essais::attendre();
  ASSERT_NE(trouver("accueil-mobile"), nullptr);
  EXPECT_EQ(trouver<TmChamp>("recherche"), nullptr);
  auto cartes = [this] {
    QStringList r;
    for (auto* c : page_->findChildren<TmCarteEnquete*>()) r << c->nom()->texte();
    return r;
  };
  EXPECT_EQ(cartes(), QStringList{"Cantine"});

  auto* bascule = trouver<TmBoutonIcone>("ouvrir-recherche");
  ASSERT_NE(bascule, nullptr);
  EXPECT_EQ(bascule->accessibleName(), "Rechercher une enquête");
  bascule->click();
  essais::attendre();
  EXPECT_TRUE(etat().rechercheOuverte());
  ASSERT_NE(trouver<TmChamp>("recherche"), nullptr);
  EXPECT_EQ(trouver<TmBoutonIcone>("ouvrir-recherche")->accessibleName(), "Fermer la recherche");
  taper(trouver<TmChamp>("recherche"), "ménages");
  essais::attendre();
  EXPECT_EQ(cartes(), QStringList{"Enquête ménages"});
  // Closing empties the search and shows every project.
  trouver<TmBoutonIcone>("ouvrir-recherche")->click();
  essais::attendre();
  EXPECT_FALSE(etat().rechercheOuverte());
  EXPECT_EQ(etat().recherche(), "");
  EXPECT_EQ(cartes(), (QStringList{"Cantine", "Enquête ménages"}));
  page_->resize(1280, 800);
  essais::attendre();
  essais::attendre();
  EXPECT_EQ(qobject_cast<QLineEdit*>(trouver<TmChamp>("recherche")->editeur())->text(), "");
}

// Each letter typed rebuilds the screen: the new search field takes the
// keyboard back, on the desktop and on the mobile layout.
TEST_F(AccueilSimpleTest, LaRechercheGardeLeClavierPendantLaSaisie) {
  depot_->creer("Cantine");
  depot_->creer("Marché");
  for (int largeur : {1280, 420}) {
    demarrer(largeur, largeur < 1024 ? TmTheme::mobile(TmTheme::clair()) : TmTheme::clair());
    QApplication::setActiveWindow(page_.get());
    if (largeur < 1024) {
      trouver<TmBoutonIcone>("ouvrir-recherche")->click();
      essais::attendre();
    }
    QWidget* editeur = trouver<TmChamp>("recherche")->editeur();
    editeur->setFocus();
    QTest::keyClicks(editeur, "ca");
    essais::attendre();
    auto* champ = trouver<TmChamp>("recherche");
    ASSERT_NE(champ, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), champ->editeur()) << largeur;
    QTest::keyClicks(champ->editeur(), "n");
    essais::attendre();
    EXPECT_EQ(etat().recherche(), "can") << largeur;
    etat().setRecherche({});
    page_.reset();
  }
}

// A folder that cannot be read: the error view and its retry, on both layouts.
TEST_F(AccueilSimpleTest, ErreurDeLectureEtReessai) {
  depot_->creer("Cantine");
  for (int largeur : {1280, 420}) {
    demarrer(largeur, largeur < 1024 ? TmTheme::mobile(TmTheme::clair()) : TmTheme::clair());
    auto lister = etat().lister;
    etat().lister = [](DepotProjets&) -> QList<ResumeProjet> {
      throw std::filesystem::filesystem_error("illisible", std::make_error_code(std::errc::permission_denied));
    };
    etat().chargerMaintenant();
    essais::attendre();
    ASSERT_NE(trouver("erreur-liste"), nullptr) << largeur;
    EXPECT_EQ(trouver<TmBoutonFlottant>(), nullptr);
    EXPECT_EQ(trouver<TmCarteEnquete>(), nullptr);
    etat().lister = lister;
    trouver<TmBouton>("reessayer")->click();
    essais::attendre();
    EXPECT_EQ(etat().etat(), AccueilEtat::Etat::pret);
    EXPECT_EQ(trouver("erreur-liste"), nullptr);
  }
}

TEST_F(AccueilSimpleTest, ListeVideDuBureau) {
  demarrer();
  auto* vide = trouver<TmEtatVide>("liste-vide");
  ASSERT_NE(vide, nullptr);
  EXPECT_NE(vide->findChild<TmBouton*>("nouvelle-enquete"), nullptr);
  EXPECT_NE(trouver("ajouter-essais"), nullptr);
  EXPECT_TRUE(textes(*trouver("entete")).contains("Aucune enquête"));
}

TEST_F(AccueilSimpleTest, ListeMobileVideSansRechercheNiBoutonFlottant) {
  demarrer(420, TmTheme::mobile(TmTheme::clair()));
  ASSERT_NE(trouver("accueil-mobile"), nullptr);
  EXPECT_EQ(trouver("ouvrir-recherche"), nullptr);
  EXPECT_EQ(trouver<TmBoutonFlottant>("nouvelle-enquete"), nullptr);
  auto* vide = trouver<TmEtatVide>("liste-vide");
  ASSERT_NE(vide, nullptr);
  EXPECT_NE(vide->findChild<TmBouton*>("nouvelle-enquete"), nullptr);
  EXPECT_NE(vide->findChild<TmBouton*>("voir-exemples"), nullptr);
  EXPECT_TRUE(textes(*page_).contains("Aucune enquête"));

  depot_->creer("Cantine");
  etat().chargerMaintenant();
  essais::attendre();
  EXPECT_NE(trouver("ouvrir-recherche"), nullptr);
  EXPECT_NE(trouver<TmBoutonFlottant>("nouvelle-enquete"), nullptr);
  EXPECT_EQ(trouver("liste-vide"), nullptr);
}

TEST_F(AccueilSimpleTest, CartesMobilesVerrouRoleEtChiffres) {
  const ResumeProjet code = depot_->creer("Avec code");
  const ResumeProjet partage = depot_->creer("Partagé");
  depot_->creer("Simple");
  {
    FichierProjet f = FichierProjet::ouvrir(code.chemin);
    f.poserVerrou("123456");
    f.fermer();
  }
  demarrer(420, TmTheme::mobile(TmTheme::clair()));
  // The shared project's role comes from the backend: set it on the summary.
  QList<ResumeProjet> projets = etat().projets();
  for (auto& p : projets)
    if (p.nom == "Partagé") p.monRole = "enqueteur";
  etat().lister = [projets](DepotProjets&) { return projets; };
  etat().chargerMaintenant();
  essais::attendre();
  for (const ResumeProjet& p : etat().projets()) {
    auto* carte = trouver<TmCarteEnquete>("carte-" + p.chemin);
    ASSERT_NE(carte, nullptr) << p.nom.toStdString();
    EXPECT_EQ(carte->verrou() != nullptr, p.nom == "Avec code") << p.nom.toStdString();
    auto* synchro = carte->findChild<TmLigneSynchro*>();
    ASSERT_NE(synchro, nullptr);
    EXPECT_EQ(synchro->genre(), p.nom == "Partagé" ? TmGenreSynchro::aJour : TmGenreSynchro::local);
    const QStringList t = textes(*carte);
    EXPECT_TRUE(t.contains(p.nom == "Partagé" ? "Enquêteur" : "Sur cet appareil")) << t.join("|").toStdString();
    EXPECT_TRUE(t.contains("Questionnaire · Aucune question, brouillon")) << t.join("|").toStdString();
    EXPECT_FALSE(carte->progressionAffichee());
  }
  (void)partage;
}

TEST_F(AccueilSimpleTest, BasculeDeLaBibliotheque) {
  for (int largeur : {420, 1280}) {
    demarrer(largeur, largeur < 1024 ? TmTheme::mobile(TmTheme::clair()) : TmTheme::clair());
    page_->accueilSimple().choisirSimple(1);
    essais::attendre();
    EXPECT_EQ(etat().onglet(), OngletSimple::bibliotheque);
    EXPECT_NE(trouver<ModelesVue>(), nullptr);
    // Without census, two sections; the second one is the question bank.
    if (largeur < 1024) {
      auto* bascule = trouver<TmBascule>("bibliotheque-onglets");
      ASSERT_NE(bascule, nullptr);
      ASSERT_EQ(bascule->options().size(), 2);
      EXPECT_TRUE(textes(*trouver("entete")).contains("Modèles"));
      QTest::mouseClick(bascule->options()[1], Qt::LeftButton);
    } else {
      auto* onglets = trouver<TmOnglets>("bibliotheque-onglets");
      ASSERT_NE(onglets, nullptr);
      ASSERT_EQ(onglets->onglets().size(), 2);
      EXPECT_EQ(onglets->onglets()[1]->text(), "Banque de questions");
      onglets->onglets()[1]->click();
    }
    essais::attendre();
    EXPECT_EQ(etat().partieBibliotheque(), 1);
    EXPECT_EQ(trouver<ModelesVue>(), nullptr);
    EXPECT_NE(trouver<BanqueVue>("banque"), nullptr);
    etat().setPartieBibliotheque(0);
  }
}

TEST_F(AccueilSimpleTest, PagePlusGroupesEtRangs) {
  for (int largeur : {1280, 420}) {
    demarrer(largeur, largeur < 1024 ? TmTheme::mobile(TmTheme::clair()) : TmTheme::clair());
    etat().setOnglet(OngletSimple::plus);
    essais::attendre();
    auto* plus = trouver("plus");
    ASSERT_NE(plus, nullptr);
    QStringList groupes;
    for (auto* g : plus->findChildren<TmGroupeReglages*>()) groupes << g->texteEntete();
    // No backend in this build: no account block.
    EXPECT_EQ(groupes, (QStringList{"RÉGLAGES", "AIDE ET FICHIERS"})) << largeur;
    QStringList cles;
    for (auto* l : plus->findChildren<TmLigneReglage*>())
      if (!l->objectName().isEmpty()) cles << l->objectName();
    EXPECT_EQ(cles, (QStringList{"plus-apparence", "plus-malvoyant", "plus-design", "plus-parametres", "plus-guide",
                                 "plus-fichier", "plus-exemples", "plus-confidentialite", "menu-apropos"}));
    EXPECT_NE(plus->findChild<TmChoixLangue*>("choix-langue"), nullptr);
    if (largeur < 1024) {
      // Drawn with the desktop theme, under a compact header titled "Plus".
      auto* mobile = trouver("plus-mobile");
      ASSERT_NE(mobile, nullptr);
      EXPECT_FALSE(TmGabarit::de(plus));
      EXPECT_TRUE(textes(*mobile).contains("Plus"));
    }
  }
  // Appearance and low vision change their settings; a tap on the row inverts.
  auto* apparence = trouver<TmSegments>("choix-apparence");
  ASSERT_NE(apparence, nullptr);
  apparence->segments()[1]->click();
  EXPECT_EQ(apparence_->valeur(), Apparence::sombre);
  trouver<TmLigneReglage>("plus-malvoyant")->zone()->click();
  EXPECT_TRUE(malvoyant_->valeur());
  // The guide opens as a page that its back button closes.
  trouver<TmLigneReglage>("plus-guide")->zone()->click();
  essais::attendre();
  auto* guide = page_->pageOuverte();
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(guide->objectName(), "page-guide");
  EXPECT_NE(guide->findChild<GuideVue*>(), nullptr);
  guide->findChild<TmBoutonIcone*>("retour")->click();
  essais::attendre();
  EXPECT_EQ(page_->pageOuverte(), nullptr);
  // The system's back action closes it too.
  trouver<TmLigneReglage>("plus-guide")->zone()->click();
  essais::attendre();
  ASSERT_NE(page_->pageOuverte(), nullptr);
  QTest::keyClick(page_->pageOuverte(), Qt::Key_Escape);
  essais::attendre();
  EXPECT_EQ(page_->pageOuverte(), nullptr);
  EXPECT_EQ(accueil_simple::adresseConfidentialite(), QStringLiteral(TESSAMURO_SITE) + "/mentions-legales.html#application");
}

// The icons of the "More" rows, the outlined ones named as such, and that of
// the mobile empty list's sample button.
TEST_F(AccueilSimpleTest, IconesDesRangsDePlus) {
  demarrer();
  etat().setOnglet(OngletSimple::plus);
  essais::attendre();
  const struct {
    const char* cle;
    const char* icone;
  } cas[] = {
      {"plus-parametres", "settings"},          {"plus-guide", "menu_book"},
      {"plus-fichier", "upload_file"},          {"plus-exemples", "science_outlined"},
      {"plus-confidentialite", "privacy_tip_outlined"}, {"menu-apropos", "info_outline"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cle);
    auto* ligne = trouver<TmLigneReglage>(c.cle);
    ASSERT_NE(ligne, nullptr);
    auto* icone = ligne->findChild<TmIcone*>();
    ASSERT_NE(icone, nullptr);
    EXPECT_EQ(icone->icone(), c.icone);
  }
  demarrer(420, TmTheme::mobile(TmTheme::clair()));
  auto* exemples = trouver<TmBouton>("voir-exemples");
  ASSERT_NE(exemples, nullptr);
  EXPECT_EQ(exemples->icone(), "science_outlined");
}

// The sample projects asked for from "More", twice, with the mouse, in the
// whole application: each time a notice says what was done, inside the
// window and over what it shows, the second time that they were all there;
// that second time nothing is written in the folder, not even for a moment
// (each sample was built and copied in, then removed: seconds without a word).
TEST(ExemplesDansLApplication, DemandesDeuxFoisLeDisent) {
  struct Cas {
    Langue langue;
    const char* premiere;
    const char* seconde;
  } cas[] = {{Langue::francais, "5 projets d'exemple ajoutés.", "Les projets d'exemple sont déjà sur cet appareil."},
             {Langue::anglais, "5 sample projects added.", "The sample projects are already on this device."}};
  for (const auto& c : cas) {
    SCOPED_TRACE(int(c.langue));
    QTemporaryDir racine;
    auto lancee = lancer(racine, 1280);
    TessamuroApp& app = *lancee;
    app.objets().langue->choisir(c.langue);
    essais::attendre();
    app.resize(1280, 720);
    essais::montrerActive(app);
    for (auto* page : app.findChildren<AccueilPage*>())
      if (page->isVisible()) page->etat().setOnglet(OngletSimple::plus);
    essais::attendre();
    const std::filesystem::path dossier = racine.filePath("projets").toStdString();
    std::optional<std::filesystem::file_time_type> avant;
    for (const char* attendu : {c.premiere, c.seconde}) {
      // The notice of the first time has gone.
      ASSERT_TRUE(QTest::qWaitFor([&] { return !app.findChild<TmAlerte*>("avis"); }, 6000));
      if (avant) std::filesystem::last_write_time(dossier, *avant);
      auto* ligne = essais::trouver<TmLigneReglage>(app, "plus-exemples");
      ASSERT_NE(ligne, nullptr);
      essais::cliquerSouris(ligne);
      essais::attendre();
      auto* avis = app.findChild<TmAlerte*>("avis");
      ASSERT_NE(avis, nullptr) << attendu;
      EXPECT_EQ(avis->texte(), QString::fromUtf8(attendu));
      EXPECT_TRUE(avis->isVisible());
      // Seen: inside the window, and nothing of the screens lies over it.
      const QRect place(avis->mapTo(&app, QPoint(0, 0)), avis->size());
      EXPECT_TRUE(app.rect().contains(place)) << place.y() << " " << app.height();
      QWidget* dessus = app.childAt(place.center());
      EXPECT_TRUE(dessus == avis || avis->isAncestorOf(dessus)) << (dessus ? dessus->metaObject()->className() : "");
      if (avant) EXPECT_EQ(std::filesystem::last_write_time(dossier), *avant) << "the folder was written";
      avant = std::filesystem::last_write_time(dossier) - std::chrono::hours(1);
    }
    EXPECT_EQ(QDir(racine.filePath("projets")).entryList({"*.tessamuro"}).size(), 4);
  }
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
}

// With a backend: the invitation signed out; signed in, the account group
// and, on the mobile layout, the greeting by first name.
TEST_F(AccueilSimpleTest, CompteDansPlusEtSalutation) {
  depot_->creer("Cantine");
  coffre_ = std::make_unique<CoffreSysteme>(
      racine_.filePath("coffre"),
      std::make_unique<banc::TrousseauMemoire>(std::make_shared<banc::TrousseauMemoire::Contenu>()));
  compte_ = std::make_unique<CompteSupabase>(
      *coffre_, ConfigServeur{QStringLiteral("https://exemple.invalid"), QStringLiteral("cle")});
  demarrer();
  etat().setOnglet(OngletSimple::plus);
  essais::attendre();
  auto* invitation = trouver<TmInvitationCompte>();
  ASSERT_NE(invitation, nullptr);
  EXPECT_EQ(trouver("plus-compte"), nullptr);
  invitation->findChildren<QAbstractButton*>().first()->click();
  essais::attendre();
  ASSERT_EQ(entrees_.size(), 1);
  EXPECT_TRUE(entrees_[0].creation);

  const struct {
    const char* nom;
    const char* ligne;
    const char* sousTitre;
  } cas[] = {{"Awa Koné", "Awa Koné", "Bonjour Awa · 1 enquête"},
             {"  ", "awa@exemple.ci", "1 enquête"}};
  for (const auto& c : cas) {
    const QString session = QStringLiteral(
                                R"({"jeton":"a","renouvellement":"r","expire":"2099-01-01T00:00:00.000Z",)"
                                R"("id":"u1","email":"awa@exemple.ci","nom":"%1","metier":""})")
                                .arg(QString::fromUtf8(c.nom));
    QCoro::waitFor(coffre_->ecrire(session));
    ASSERT_TRUE(QCoro::waitFor(compte_->reprendre()).has_value());
    demarrer();
    etat().setOnglet(OngletSimple::plus);
    essais::attendre();
    EXPECT_EQ(trouver<TmInvitationCompte>(), nullptr);
    auto* ligne = trouver("plus-compte");
    ASSERT_NE(ligne, nullptr);
    EXPECT_TRUE(textes(*ligne).contains(QString::fromUtf8(c.ligne))) << c.ligne;
    EXPECT_TRUE(textes(*ligne).contains("awa@exemple.ci"));
    demarrer(420, TmTheme::mobile(TmTheme::clair()));
    EXPECT_TRUE(textes(*trouver("entete")).contains(QString::fromUtf8(c.sousTitre))) << c.sousTitre;
  }
}

// Controls that would lead to a screen not given are absent: without the
// account screen neither the side bar's account row nor "Settings" nor the
// account row of "More"; without an exporter the card menu offers no export.
// Given, the account row opens the account screen.
TEST_F(AccueilSimpleTest, AucunControleNeMeneNullePart) {
  depot_->creer("Cantine");
  for (bool avecCompte : {false, true}) {
    SCOPED_TRACE(avecCompte);
    avecCompte_ = avecCompte;
    demarrer();
    QApplication::setActiveWindow(page_.get());
    auto* barre = trouver<TmBarreLaterale>("barre-onglets");
    ASSERT_NE(barre, nullptr);
    EXPECT_EQ(barre->findChild<QWidget*>("ligne-compte") != nullptr, avecCompte);
    // "More", chosen with the mouse.
    QTest::mouseClick(barre->elements().last(), Qt::LeftButton);
    essais::attendre();
    ASSERT_NE(trouver("plus"), nullptr);
    EXPECT_EQ(trouver("plus-parametres") != nullptr, avecCompte);
    EXPECT_NE(trouver("plus-guide"), nullptr);
    // The card's menu, opened with the mouse on the surveys tab: no export without an exporter.
    barre = trouver<TmBarreLaterale>("barre-onglets");
    QTest::mouseClick(barre->elements().first(), Qt::LeftButton);
    essais::attendre();
    auto* menu = trouver<TmMenu>("menu-projet");
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu->bouton(), Qt::LeftButton);
    essais::attendre();
    ASSERT_NE(menu->menuOuvert(), nullptr);
    QStringList entrees;
    for (auto* e : menu->menuOuvert()->elements()) entrees << e->text();
    EXPECT_FALSE(entrees.contains("Exporter en PDF")) << entrees.join("|").toStdString();
    EXPECT_FALSE(entrees.contains("Exporter tout le projet (zip)"));
    EXPECT_TRUE(entrees.contains("Renommer"));
    QTest::keyClick(menu->menuOuvert(), Qt::Key_Escape);
    essais::attendre();
    if (avecCompte) {
      auto* compte = trouver<TmBarreLaterale>("barre-onglets")->findChild<TmLigneCompte*>("ligne-compte");
      ASSERT_NE(compte, nullptr);
      QTest::mouseClick(compte, Qt::LeftButton);
      essais::attendre();
      EXPECT_EQ(comptesOuverts_, 1);
    }
  }
}

// The menu of a card of the second row, opened with the mouse in a window
// of 1280 by 720, stays inside the window, whichever side of its button it takes.
TEST_F(AccueilSimpleTest, MenuDUneCarteDansLaFenetre) {
  for (const char* nom : {"Cantine", "Marché", "Santé", "École", "Transport", "Eau potable"}) depot_->creer(nom);
  demarrer(1280);
  page_->resize(1280, 720);
  essais::attendre();
  QApplication::setActiveWindow(page_.get());
  const QRect fenetre(page_->mapToGlobal(QPoint(0, 0)), page_->size());
  int menusOuverts = 0;
  for (auto* menu : page_->findChildren<TmMenu*>("menu-projet")) {
    if (!menu->isVisibleTo(page_.get())) continue;
    QTest::mouseClick(menu->bouton(), Qt::LeftButton);
    essais::attendre();
    TmMenuDeroulant* ouvert = menu->menuOuvert();
    ASSERT_NE(ouvert, nullptr);
    ++menusOuverts;
    // The panel, less its shadow, lies inside the window.
    const QRect panneau = ouvert->geometry().adjusted(8, 8, -8, -8);
    EXPECT_TRUE(fenetre.contains(panneau)) << panneau.y() << " " << panneau.height();
    QTest::keyClick(ouvert, Qt::Key_Escape);
    essais::attendre();
  }
  EXPECT_EQ(menusOuverts, 6);
}

// A notice above the cards takes the alert's own height (at least 48; 56
// with its close button): the cards move down by that height and the gap,
// no more, so a click meant for a card opens that card; closing the notice
// with the mouse brings the cards back. In both designs.
TEST_F(AccueilSimpleTest, NoticeALaHauteurDeLAlerte) {
  for (const char* nom : {"Cantine", "Marché", "Santé", "École"}) depot_->creer(nom);
  for (bool nouveau : {true, false}) {
    SCOPED_TRACE(nouveau);
    design_->choisir(nouveau);
    ouvertes_.clear();
    demarrer(1280);
    page_->resize(1280, 720);
    essais::attendre();
    const auto hautDeLaGrille = [&] {
      auto* grille = trouver("grille");
      return grille ? grille->mapTo(page_.get(), QPoint(0, 0)).y() : -1;
    };
    const int avant = hautDeLaGrille();
    ASSERT_GE(avant, 0);
    etat().dire(QStringLiteral("Le projet « Cantine » a été ajouté à votre liste."));
    essais::attendre();
    auto* alerte = trouver<TmAlerte>("message");
    ASSERT_NE(alerte, nullptr);
    EXPECT_GE(alerte->height(), 48);
    EXPECT_LE(alerte->height(), 56);
    EXPECT_EQ(hautDeLaGrille(), avant + alerte->height() + TmEcart::large);
    // Closed with the mouse, the cards come back up.
    QTest::mouseClick(alerte->boutonFermer(), Qt::LeftButton);
    essais::attendre();
    EXPECT_EQ(trouver<TmAlerte>("message"), nullptr);
    EXPECT_EQ(hautDeLaGrille(), avant);
    // With the notice, a click on a card opens that card.
    etat().dire(QStringLiteral("Le projet « Cantine » a été ajouté à votre liste."));
    essais::attendre();
    const ResumeProjet premier = etat().projetsAffiches().first();
    QWidget* carte = nullptr;
    for (auto* c : page_->findChildren<TmCarte*>())
      if (c->objectName() == QStringLiteral("carte-") + premier.chemin && c->isVisibleTo(page_.get())) carte = c;
    ASSERT_NE(carte, nullptr);
    QTest::mouseClick(carte, Qt::LeftButton, {}, QPoint(carte->width() / 3, carte->height() / 2));
    essais::attendre();
    EXPECT_EQ(ouvertes_, QStringList{premier.chemin});
  }
}

TEST_F(AccueilSimpleTest, ChoixDeLaNouvelleEnquete) {
  depot_->creer("Cantine");
  demarrer(1280);
  // The dialog: four rows and a cancel button.
  {
    std::unique_ptr<TmDialogue> d(accueil_simple::dialogueNouvelleEnquete(page_.get()));
    const char* titres[] = {"Enquête vide", "Partir d'un modèle", "Questionnaire seul", "Ouvrir un fichier"};
    for (int i = 0; i < 4; ++i) {
      auto* ligne = d->findChild<TmLigneReglage*>(QStringLiteral("nouvelle-%1").arg(i));
      ASSERT_NE(ligne, nullptr);
      EXPECT_TRUE(textes(*ligne).contains(QString::fromUtf8(titres[i])));
    }
    d->show();
    d->findChild<TmLigneReglage*>("nouvelle-2")->zone()->click();
    EXPECT_EQ(d->result(), accueil_simple::premierChoix + 2);
  }
  // Each answer of the dialog runs its action; cancelling runs none.
  std::optional<int> reponse;
  page_->accueilSimple().demanderNouvelleEnquete = [&] { return reponse; };
  auto* bouton = trouver<TmBouton>("nouvelle-enquete");
  ASSERT_NE(bouton, nullptr);
  bouton->click();
  essais::attendre();
  reponse = 0;
  trouver<TmBouton>("nouvelle-enquete")->click();
  essais::attendre();
  EXPECT_EQ(nouveauxProjets_, 1);
  reponse = 2;
  trouver<TmBouton>("nouvelle-enquete")->click();
  essais::attendre();
  EXPECT_EQ(nouveauxQuestionnaires_, 1);
  etat().setPartieBibliotheque(1);
  reponse = 1;
  trouver<TmBouton>("nouvelle-enquete")->click();
  essais::attendre();
  EXPECT_EQ(etat().onglet(), OngletSimple::bibliotheque);
  EXPECT_EQ(etat().partieBibliotheque(), 1);  // the section is kept
  EXPECT_EQ(nouveauxProjets_, 1);
}

// "Open a file" picks a project file only: the new-survey dialog and the
// "More" tab say so, and promise no Word, Excel or XLSForm questionnaire.
TEST_F(AccueilSimpleTest, OuvrirUnFichierDitCeQuIlOuvre) {
  struct Cas {
    QLocale::Language langue;
    const char* detail;
  } cas[] = {{QLocale::French, "Un projet .tessamuro reçu ou copié"},
             {QLocale::English, "A .tessamuro project received or copied"}};
  for (const auto& c : cas) {
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(c.langue)));
    demarrer(1280);
    std::unique_ptr<TmDialogue> d(accueil_simple::dialogueNouvelleEnquete(page_.get()));
    auto* ligne = d->findChild<TmLigneReglage*>("nouvelle-3");
    ASSERT_NE(ligne, nullptr);
    EXPECT_TRUE(textes(*ligne).contains(QString::fromUtf8(c.detail))) << textes(*ligne).join('|').toStdString();
    etat().setOnglet(OngletSimple::plus);
    essais::attendre();
    auto* fichier = trouver<TmLigneReglage>("plus-fichier");
    ASSERT_NE(fichier, nullptr);
    EXPECT_TRUE(textes(*fichier).contains(QString::fromUtf8(c.detail)));
    for (const QWidget* w : {static_cast<QWidget*>(d.get()), static_cast<QWidget*>(page_.get())})
      for (const QString& t : textes(*w)) EXPECT_FALSE(t.contains("XLSForm")) << t.toStdString();
  }
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
}

// A device whose browser takes a page or not, as told.
class Navigateur : public essais::AppareilMuet {
 public:
  bool reussite = false;
  QStringList adresses;
  QCoro::Task<bool> ouvrirSite(QString adresse) override {
    adresses << adresse;
    const bool r = reussite;
    co_return r;
  }
};

// The privacy page that no program opens says so on the "More" tab, where
// it was asked for, with its address; one that opens says nothing.
TEST_F(AccueilSimpleTest, PageDeConfidentialiteQuiNeSOuvrePas) {
  Navigateur navigateur;
  appareil_ = &navigateur;
  struct Cas {
    QLocale::Language langue;
    bool reussite;
    const char* debut;
  } cas[] = {{QLocale::French, false, "Cette page ne peut pas être ouverte sur cet appareil : "},
             {QLocale::English, false, "This page cannot be opened on this device: "},
             {QLocale::French, true, nullptr}};
  for (const auto& c : cas) {
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(c.langue)));
    navigateur.reussite = c.reussite;
    demarrer(1280);
    etat().setOnglet(OngletSimple::plus);
    essais::attendre();
    auto* ligne = trouver<TmLigneReglage>("plus-confidentialite");
    ASSERT_NE(ligne, nullptr);
    QTest::mouseClick(ligne->zone(), Qt::LeftButton, {}, ligne->zone()->rect().center());
    essais::attendre();
    EXPECT_EQ(navigateur.adresses.last(), accueil_simple::adresseConfidentialite());
    EXPECT_EQ(etat().onglet(), OngletSimple::plus);
    auto* plus = trouver("plus");
    ASSERT_NE(plus, nullptr);
    auto* alerte = plus->findChild<TmAlerte*>();
    if (!c.debut) {
      EXPECT_FALSE(etat().message());
      EXPECT_TRUE(!alerte || !alerte->isVisible());
      continue;
    }
    ASSERT_NE(alerte, nullptr);
    EXPECT_TRUE(alerte->isVisible());
    EXPECT_EQ(alerte->texte(), QString::fromUtf8(c.debut) + accueil_simple::adresseConfidentialite());
  }
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
}

TEST_F(AccueilSimpleTest, FeuilleDOptionsDuMobile) {
  depot_->creer("Cantine");
  demarrer(420, TmTheme::mobile(TmTheme::clair()));
  auto* flottant = trouver<TmBoutonFlottant>("nouvelle-enquete");
  ASSERT_NE(flottant, nullptr);
  flottant->click();
  essais::attendre();
  auto* feuille = page_->window()->findChild<TmFeuilleOptions*>();
  ASSERT_NE(feuille, nullptr);
  EXPECT_EQ(feuille->nomSemantique(), "Nouvelle enquête");
  EXPECT_TRUE(textes(*feuille).contains("Comment voulez-vous commencer ?"));
  const auto lignes = feuille->lignes();
  ASSERT_EQ(lignes.size(), 4);
  QStringList titres;
  for (auto* l : lignes) titres << l->entree().libelle;
  EXPECT_EQ(titres, (QStringList{"Enquête vide", "Partir d'un modèle", "Questionnaire seul", "Ouvrir un fichier"}));
  EXPECT_EQ(lignes[1]->entree().detail, "Des questionnaires prêts à adapter");
  lignes[1]->click();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        essais::attendre();
        return etat().onglet() == OngletSimple::bibliotheque;
      },
      5000));
}

TEST_F(AccueilSimpleTest, RendusPng) {
  const QString sortie = QStringLiteral(TM_SORTIES_TESTS "/accueil");
  QDir().mkpath(sortie);
  const ResumeProjet menages = depot_->creer("Enquête ménages Bouaké 2026");
  depot_->creer("Cantine universitaire");
  const ResumeProjet code = depot_->creer("Marché de Treichville");
  {
    FichierProjet f = FichierProjet::ouvrir(code.chemin);
    f.poserVerrou("123456");
    f.fermer();
  }
  (void)menages;
  const struct {
    const char* nom;
    TmTheme theme;
    int largeur;
    OngletSimple onglet;
    int partie = 0;
  } variantes[] = {
      {"clair", TmTheme::clair(), 1280, OngletSimple::enquetes},
      {"sombre", TmTheme::sombre(), 1280, OngletSimple::enquetes},
      {"plus-clair", TmTheme::clair(), 1280, OngletSimple::plus},
      {"bibliotheque-sombre", TmTheme::sombre(), 1280, OngletSimple::bibliotheque},
      {"mobile-clair", TmTheme::mobile(TmTheme::clair()), 420, OngletSimple::enquetes},
      {"mobile-sombre", TmTheme::mobile(TmTheme::sombre()), 420, OngletSimple::enquetes},
      {"mobile-plus-sombre", TmTheme::mobile(TmTheme::sombre()), 420, OngletSimple::plus},
      {"mobile-bibliotheque-clair", TmTheme::mobile(TmTheme::clair()), 420, OngletSimple::bibliotheque},
      {"banque-clair", TmTheme::clair(), 1280, OngletSimple::bibliotheque, 1},
      {"mobile-banque-sombre", TmTheme::mobile(TmTheme::sombre()), 420, OngletSimple::bibliotheque, 1},
  };
  for (const auto& v : variantes) {
    demarrer(v.largeur, v.theme);
    etat().setOnglet(v.onglet);
    etat().setPartieBibliotheque(v.partie);
    essais::attendre();
    const QImage image = page_->grab().toImage();
    ASSERT_TRUE(image.save(sortie + QStringLiteral("/accueil-simple-%1.png").arg(v.nom)));
  }
  // In English.
  {
    essais::Langue anglais(QLocale::English);
    demarrer(1280, TmTheme::clair());
    ASSERT_TRUE(page_->grab().toImage().save(sortie + "/accueil-simple-en.png"));
    demarrer(420, TmTheme::mobile(TmTheme::clair()));
    etat().setOnglet(OngletSimple::plus);
    essais::attendre();
    ASSERT_TRUE(page_->grab().toImage().save(sortie + "/accueil-simple-mobile-plus-en.png"));
  }
  // The guide page over the home screen.
  demarrer(1280, TmTheme::clair());
  page_->accueilSimple().ouvrirGuide();
  essais::attendre();
  ASSERT_TRUE(page_->grab().toImage().save(sortie + "/accueil-simple-guide.png"));
  // The empty list on both layouts.
  depot_ = std::make_unique<DepotProjets>(racine_.filePath("vide"));
  demarrer(1280, TmTheme::clair());
  ASSERT_TRUE(page_->grab().toImage().save(sortie + "/accueil-simple-vide.png"));
  demarrer(420, TmTheme::mobile(TmTheme::clair()));
  ASSERT_TRUE(page_->grab().toImage().save(sortie + "/accueil-simple-mobile-vide.png"));
}

}  // namespace
}  // namespace tessamuro
