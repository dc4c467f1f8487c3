// The account screens in the whole application: "Settings" leads to the
// account screen in every build, the sign-in screen exists only with a
// backend, and a display setting changed on the account screen applies to
// the whole application at once while the user stays where he was.
#include "app.h"

#include "design/composants_simples.h"
#include "design/formulaire.h"
#include "design/theme.h"
#include "design/zones.h"
#include "features/accueil/accueil_page.h"
#include "features/collecte/en_ligne_page.h"
#include "features/compte/compte_page.h"
#include "features/compte/entree_page.h"
#include "features/partage/partage_page.h"
#include "features/projet/projet_page.h"
#include "design/alerte.h"
#include "design/champ.h"
#include "design/entete.h"
#include "design/texte.h"
#include "projet/fichier_projet.h"
#include "qt/attendre.h"
#include "qt/serveur_comptes.h"
#include "qt/vues_essais.h"

#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

// An account exists on the server of `banc` only under the address a test puts in
// `backend.comptes`. The tests that sign in use this one both as that key and for `seConnecter`,
// so the two must stay equal.
const QString awa = QStringLiteral("awa.kone@exemple.ci");

// Googletest makes a new fixture for each test, so `racine_` gives each one its own empty folder
// for projects and settings. Only the TLS result is static, prepared once and shared by the suite.
class ApplicationCompte : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }
  // A fatal failure here keeps the test's body from running, so without TLS each test fails with
  // the stored reason instead of failing later on some request. `TearDown` still runs.
  void SetUp() override { ASSERT_TRUE(tlsPret_) << raison_.toStdString(); }
  // Low vision is process-wide: the next tests read at the normal size.
  void TearDown() override { TmTypo::definirLecture(1.0, false); }

  // The whole application in French, new design, with the account object of `banc`.
  std::unique_ptr<TessamuroApp> lancer(banc::BancCompte& banc, bool avecPartage = false, bool avecEnLigne = false) {
    // Takes the vault and the account out of `banc`, so a bench serves for one launch, and any
    // sign-in must be done before it. The backend stays in `banc`, where the tests read its
    // journal; they declare `banc` before the application, which is therefore destroyed first.
    ObjetsDuLancement o;
    o.dossierProjets = racine_.filePath("projets");
    o.depot = std::make_unique<DepotProjets>(o.dossierProjets);
    o.langue = ReglageLangue::lire(support());
    // Chosen after reading, so that the screens are in French whatever the system's language is.
    o.langue->choisir(Langue::francais);
    o.design = ReglageDesign::lire(support());
    o.malvoyant = ReglageMalvoyant::lire(support());
    o.apparence = ReglageApparence::lire(support());
    o.coffre = std::move(banc.coffre);
    o.compte = std::move(banc.compte);
    // Both optional clients are built on the account now held by `o`, so they must come after
    // `o.compte` is filled. Left null, they make the application run without sharing or online
    // collection.
    if (avecPartage) o.partage = std::make_unique<PartageSupabase>(*o.compte);
    if (avecEnLigne) o.collecteEnLigne = std::make_unique<CollecteEnLigneSupabase>(*o.compte);
    auto app = std::make_unique<TessamuroApp>(std::move(o));
    app->resize(1280, 720);
    app->show();
    essais::attendre();
    return app;
  }
  // The one folder from which `lancer` reads the settings and `lire` reads the files back; if the
  // two differed, the checks would look at files the application does not write.
  QString support() const { return racine_.filePath("support"); }
  QString lire(const char* fichier) const {
    QFile f(support() + QLatin1Char('/') + QLatin1String(fichier));
    // A file that cannot be opened gives a visible marker, so a failed comparison tells a setting
    // never written from one written empty.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<absent>");
  }

  // "Settings" on the "More" tab, as the user taps it.
  static ComptePage* parametres(TessamuroApp& app) {
    // The tab is set through the state; only the row is clicked. Null when the row or the page is
    // not found, so callers assert the result before using it.
    app.findChild<AccueilPage*>()->etat().setOnglet(OngletSimple::plus);
    essais::attendre();
    auto* ligne = essais::trouver<TmLigneReglage>(app, "plus-parametres");
    if (!ligne) return nullptr;
    ligne->zone()->click();
    essais::attendre();
    return compteAffiche(app);
  }
  // Searched anew at each call, because changing a setting replaces the page: a pointer kept from
  // before the change must not be used afterwards.
  static ComptePage* compteAffiche(TessamuroApp& app) { return essais::trouver<ComptePage>(app, "compte-page"); }

  static inline bool tlsPret_ = false;
  static inline QString raison_;
  QTemporaryDir racine_;
};

TEST_F(ApplicationCompte, ParametresEtEntreeSelonLeServeur) {
  for (const bool relie : {true, false}) {
    SCOPED_TRACE(relie);
    banc::BancCompte banc(relie);
    auto app = lancer(banc);
    // The AI clients exist exactly with a backend.
    EXPECT_EQ(app->ia() != nullptr, relie);
    EXPECT_EQ(app->assistant() != nullptr, relie);
    ComptePage* compte = parametres(*app);
    ASSERT_NE(compte, nullptr);
    EXPECT_EQ(essais::trouver<TmAlerte>(*compte, "compte-non-relie") != nullptr, !relie);
    // The back arrow returns home.
    QTest::mouseClick(essais::trouver<TmBoutonIcone>(*compte, "compte-retour"), Qt::LeftButton);
    essais::attendre();
    EXPECT_EQ(compteAffiche(*app), nullptr);
    // The sign-in screen only with a backend.
    app->findChild<AccueilPage*>()->entrer(true);
    essais::attendre();
    auto* entree = essais::trouver<EntreePage>(*app, "entree-page");
    EXPECT_EQ(entree != nullptr, relie);
    if (entree) {
      // `entrer(true)` must open the screen on creating an account, not only open it.
      EXPECT_EQ(entree->etat().mode(), EntreeEtat::Mode::creation);
      QTest::mouseClick(essais::trouver<TmBoutonIcone>(*entree, "entree-retour"), Qt::LeftButton);
      essais::attendre();
      EXPECT_EQ(essais::trouver<EntreePage>(*app, "entree-page"), nullptr);
    }
  }
}

// Each setting writes its file, the application follows at once, and the
// account screen comes back as it was: the name being typed, the message,
// how far down the page was.
TEST_F(ApplicationCompte, ReglagesDepuisLEcranDuCompte) {
  banc::BancCompte banc;
  banc.backend.comptes[awa] = {.motDePasse = QStringLiteral("motdepasse-1"), .nom = QStringLiteral("Awa Koné")};
  banc.seConnecter(awa);
  auto app = lancer(banc);
  ASSERT_NE(parametres(*app), nullptr);
  // Reads the theme from the application's own widget, so the check covers the whole application
  // and not just the account page.
  const auto fond = [&] { return TmTheme::de(app.get()).fond(); };
  const auto basculer = [&](const char* cle) {
    QTest::mouseClick(essais::trouver<TmInterrupteur>(*compteAffiche(*app), QString::fromLatin1(cle)),
                      Qt::LeftButton);
  };
  const auto segment = [&](int i) {
    QTest::mouseClick(essais::trouver<TmSegments>(*compteAffiche(*app), "choix-apparence")->segments()[i],
                      Qt::LeftButton);
  };
  // The rows run in order on one application and their effects add up, so they cannot be reordered
  // or run alone. "sombre" gives the dark theme; "malvoyant" on top of it gives the dark
  // contrasted one; "clair" then gives the light contrasted theme, not the plain light one,
  // because low vision is still on.
  const struct {
    const char* nom;
    std::function<void()> geste;
    const char *fichier, *contenu;
    std::function<bool()> suit;
  } cas[] = {
      {"sombre", [&] { segment(1); }, "apparence.txt", "sombre",
       [&] { return fond() == TmTheme::sombre().fond(); }},
      {"malvoyant", [&] { basculer("reglage-malvoyant"); }, "malvoyant.txt", "oui",
       [&] { return fond() == TmTheme::contrasteSombre().fond() && TmTypo::grasLecture(); }},
      {"clair", [&] { segment(0); }, "apparence.txt", "clair",
       [&] { return fond() == TmTheme::contraste().fond(); }},
      {"anglais",
       [&] { QTest::mouseClick(essais::trouver<TmChoixLangue>(*compteAffiche(*app), "choix-langue")->langues()[1],
                               Qt::LeftButton); },
       "langue.txt", "en",
       [&] {
         return compteAffiche(*app)->findChild<TmBarreHaute*>("compte-barre")->titre()->texte() == "Settings";
       }},
      {"ancien design", [&] { basculer("reglage-design"); }, "design.txt", "ancien",
       [&] { return essais::trouver<QWidget>(*app, "accueil-simple") == nullptr; }},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    ComptePage* avant = compteAffiche(*app);
    ASSERT_NE(avant, nullptr);
    // Typed but not saved, so after the change the text can only come from what the application
    // carried over to the new page.
    avant->nom().setTexte(QStringLiteral("Awa en cours"));
    auto* defilement = avant->findChild<QScrollArea*>("compte-defilement");
    // Half way down, so a page put back at its top or its end would be noticed: with a maximum of
    // 300, the position is 150.
    defilement->verticalScrollBar()->setValue(defilement->verticalScrollBar()->maximum() / 2);
    const int position = defilement->verticalScrollBar()->value();
    // A page too short to scroll would stay at 0 before and after, and the comparison below would
    // prove nothing.
    ASSERT_GT(position, 0);
    c.geste();
    essais::attendre();
    EXPECT_EQ(lire(c.fichier), QString::fromLatin1(c.contenu));
    EXPECT_TRUE(c.suit());
    ComptePage* apres = compteAffiche(*app);
    ASSERT_NE(apres, nullptr);
    // The page must be a new one, otherwise finding the name and position again would be no proof.
    // `avant` is only compared here, not read, since its page has been replaced.
    EXPECT_NE(apres, avant);
    EXPECT_EQ(apres->nom().texte(), "Awa en cours");
    EXPECT_EQ(apres->findChild<QScrollArea*>("compte-defilement")->verticalScrollBar()->value(), position);
  }
}

TEST_F(ApplicationCompte, LeProjetRecoitLEcranDePartageSeulementAvecSonClient) {
  for (const bool avecPartage : {false, true}) {
    SCOPED_TRACE(avecPartage);
    banc::BancCompte banc;
    banc.backend.comptes[awa] = {.motDePasse = QStringLiteral("motdepasse-1"), .nom = QStringLiteral("Awa Koné")};
    banc.seConnecter(awa);
    auto app = lancer(banc, avecPartage);
    auto* accueil = app->findChild<AccueilPage*>();
    // Stays empty until the home screen calls the factory below, which tells "no project page
    // asked for" from "asked for without sharing".
    std::optional<EntreesProjetPage> recues;
    // Replaces the real project page by a blank widget and keeps what the home screen would have
    // given it.
    accueil->pageProjet = [&](const EntreesProjetPage& e, std::function<void()>) -> QWidget* {
      recues = e;
      return new QWidget;
    };
    const ResumeProjet projet = app->objets().depot->creer(QStringLiteral("Ménages"));
    accueil->ouvrir(projet);
    essais::attendre();
    ASSERT_TRUE(recues);
    EXPECT_EQ(static_cast<bool>(recues->partage), avecPartage);
    // Without the client there is no function to call, so the rest is for the second round alone.
    if (!avecPartage) continue;
    bool ferme = false;
    // The screen is made without a parent, so the test owns it. Declared after `app` and `ferme`,
    // it is destroyed before both.
    std::unique_ptr<QWidget> ecran(recues->partage(projet.id, projet.nom, [&] { ferme = true; }));
    auto* partage = qobject_cast<PartagePage*>(ecran.get());
    ASSERT_NE(partage, nullptr);
    EXPECT_EQ(partage->etat().projetId(), projet.id);
    // The project was only created on disk, so the server does not know it. Waiting for this state
    // also ensures the request has been answered before the journal is read.
    ASSERT_TRUE(banc::attendreQue([&] { return partage->etat().etat() == EtatPartage::horsServeur; }));
    // Besides the home screen's reading of the invitations, the sharing screen's one request.
    QStringList journal = banc.backend.journal();
    journal.removeAll(QStringLiteral("POST /rest/v1/rpc/mes_invitations"));
    EXPECT_EQ(journal, QStringList{"GET /rest/v1/membres"});
    // Emitted directly instead of through a button: what is checked is that the signal reaches the
    // closing function passed above.
    emit partage->fermee();
    EXPECT_TRUE(ferme);
  }
}

TEST_F(ApplicationCompte, LeProjetOuvreLaCollecteEnLigne) {
  banc::BancCompte banc;
  banc.backend.comptes[awa] = {.motDePasse = QStringLiteral("motdepasse-1"), .nom = QStringLiteral("Awa Koné")};
  banc.seConnecter(awa);
  auto app = lancer(banc, true, true);
  auto* accueil = app->findChild<AccueilPage*>();
  const ResumeProjet projet = app->objets().depot->creer(QStringLiteral("Ménages"));
  accueil->ouvrir(projet);
  essais::attendre();
  auto* page = app->findChild<ProjetPage*>();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->enLignePossible());
  page->collecteEnLigne();
  essais::attendre();
  // Null when another kind of page was opened, which the next assertion catches.
  auto* enLigne = qobject_cast<EnLignePage*>(page->pageOuverte());
  ASSERT_NE(enLigne, nullptr);
  EXPECT_TRUE(enLigne->isVisible());
  EXPECT_EQ(enLigne->sousTitre(), QStringLiteral("Ménages"));
  // The screen reads the project on the server (the stand-in answers nothing for it).
  ASSERT_TRUE(banc::attendreQue([&] { return enLigne->etat() != EnLignePage::Etat::chargement; }));
  EXPECT_TRUE(banc.backend.journal().contains(QStringLiteral("GET /rest/v1/membres")));
  // Its QR settings go into the project file.
  essais::attendre(enLigne->choisirLogo(QStringLiteral("aucun")));
  FichierProjet fichier = FichierProjet::ouvrir(projet.chemin);
  // A missing element becomes a null value, which fails the comparison instead of reading an empty
  // optional.
  EXPECT_EQ(fichier.element(QStringLiteral("code_qr")).value_or(Json()), (Json{{"choix", "aucun"}}));
  fichier.fermer();
  essais::attendre();
  auto* retour = essais::trouver<TmBoutonIcone>(*enLigne, "en-ligne-retour");
  ASSERT_NE(retour, nullptr);
  retour->click();
  essais::attendre();
  EXPECT_EQ(page->pageOuverte(), nullptr);
}

}  // namespace
}  // namespace tessamuro
