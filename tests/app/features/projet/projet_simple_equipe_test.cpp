// The simple layouts of a shared project against the stand-in backend of
// team work: the header's synchronisation while it runs, the overview kept
// after it, the whole-survey entries and shortcuts with every backend
// feature, and the mobile header's synchronisation button.
#include "features/projet/projet_page.h"

#include "design/bouton.h"
#include "design/composants_mobile.h"
#include "design/composants_simples.h"
#include "design/menus.h"
#include "design/theme.h"
#include "features/projet/projet_simple.h"
#include "projet/fichier_projet.h"
#include "qt/appareil_muet.h"
#include "qt/banc_equipe.h"
#include "qt/vues_essais.h"
#include "menus_essai.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

namespace tessamuro {
namespace {

using essais::attendre;
using essais::entreesMenu;
using essais::trouver;

// Exercises a shared project's page against an in-process team backend, from the synchronisation
// button to the menus that backend features add. The fixture registers an account and a project on
// the backend, writes a local project file with the same identifier and publishes its one-question
// questionnaire, then signs a workstation in as that account. Each test opens a page at a chosen
// width, starts a synchronisation without waiting for it, checks the intermediate state, then lets
// it finish and checks the result. Pages borrow the fixture's objects, so they must be destroyed
// before it.
const QString projetId = QStringLiteral("3e4f5a6b-7c8d-4e9f-a0b1-c2d3e4f5a6b7");
const QString ana = QStringLiteral("ana@exemple.org");

class SimpleEquipe : public ::testing::Test {
 protected:
  // Runs once, before any fixture object exists, so the outcome and its reason are kept in static
  // members; SetUp then fails every test with that reason if TLS could not be prepared.
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }

  void SetUp() override {
    ASSERT_TRUE(tlsPret_) << raison_.toStdString();
    banc_.ajouterCompte(ana, QStringLiteral("Ana Diallo"));
    banc_.equipe.ajouterProjet(projetId, QStringLiteral("Ménages"), ana);
    chemin_ = dossier_.filePath(QStringLiteral("menages.tessamuro"));
    // Uses the identifier just registered on the backend, which ties this local file to the shared
    // project.
    FichierProjet f = FichierProjet::creer(chemin_, QStringLiteral("Ménages"), projetId);
    Questionnaire q = Questionnaire::vide("Ménages");
    Question age{.id = "age", .type = "nombre"};
    age.texte.definir("fr", "Âge ?");
    q.sections = {Section{.id = "s1", .questions = {age}}};
    f.enregistrerQuestionnaire(q);
    f.publierQuestionnaire();
    // Closed before any page opens the same path.
    f.fermer();
    poste_ = banc_.poste(ana);
  }

  // Builds a new page on the same file at each call. The width selects the layout: 1280 gives the
  // tabbed desktop one, 600 the mobile one.
  std::unique_ptr<ProjetPage> ouvrir(int largeur) {
    EntreesProjetPage e{chemin_, false, true, {}};
    e.appareil = &appareil_;
    e.identifiantAppareil = QStringLiteral("poste-ana");
    // These are raw pointers into poste_, which keeps ownership and must outlive the page.
    e.compte = &poste_->compte->compte();
    e.clientPartage = poste_->partage.get();
    e.collecteEnLigne = poste_->collecte.get();
    e.entretiens = poste_->entretiens.get();
    // Plain widgets are enough here: the tests check that a page opens, not what it contains.
    e.partage = [](const QString&, const QString&, std::function<void()>) { return new QWidget; };
    e.enLigne = [](const EntreesEnLigne&, std::function<void()>) { return new QWidget; };
    auto page = std::make_unique<ProjetPage>(std::move(e), [] {});
    // Records the title of each summary instead of displaying it, so a test can check which ones
    // were raised and how many.
    page->montrerBilan = [this](const QString& titre, const QStringList&) { bilans_ << titre; };
    TmTheme::appliquer(page.get(), TmGabarit::pourLargeur(TmTheme::clair(), largeur, true));
    page->resize(largeur, 720);
    page->show();
    attendre();
    return page;
  }


  static inline bool tlsPret_ = false;
  static inline QString raison_;
  essais::Langue francais_{QLocale::French};
  banc::BancEquipe banc_;
  // Declared after banc_ and therefore destroyed before it.
  std::unique_ptr<banc::BancEquipe::Poste> poste_;
  QTemporaryDir dossier_;
  QString chemin_;
  essais::AppareilMuet appareil_;
  QStringList bilans_;
};

// While a synchronisation runs the header's button reads "Synchronisation
// en cours…" and is disabled, and the status reads "Synchronisation en
// cours"; afterwards the overview is still shown, synchronised.
TEST_F(SimpleEquipe, SynchronisationDepuisLEntete) {
  auto page = ouvrir(1280);
  ASSERT_TRUE(page->synchronisable());
  auto* bouton = trouver<TmBouton>(*page, "enquete-synchro");
  ASSERT_NE(bouton, nullptr);
  EXPECT_EQ(bouton->text(), "Synchroniser");
  auto* entete = trouver<TmEnteteEnquete>(*page, "entete-enquete");
  EXPECT_TRUE(essais::textesVisibles(*entete).contains("Pas encore synchronisé"));
  // The task is held rather than awaited, so the checks below see the page in mid-synchronisation;
  // banc::attendre then runs it to its end.
  auto tache = page->synchroniser();
  attendre();
  // Looked up again because the header may have been redrawn, which would leave the earlier
  // pointer dangling.
  bouton = trouver<TmBouton>(*page, "enquete-synchro");
  ASSERT_NE(bouton, nullptr);
  EXPECT_EQ(bouton->text(), "Synchronisation en cours…");
  EXPECT_FALSE(bouton->isEnabled());
  EXPECT_TRUE(essais::textesVisibles(*trouver<TmEnteteEnquete>(*page, "entete-enquete"))
                  .contains("Synchronisation en cours"));
  banc::attendre(std::move(tache));
  attendre();
  // Comparing the whole list also proves that the summary was raised only once.
  EXPECT_EQ(bilans_, QStringList{"Synchronisation"});
  EXPECT_TRUE(page->vueEnsemble());
  EXPECT_NE(trouver<QWidget>(*page, "vue-ensemble"), nullptr);
  const QStringList statut = essais::textesVisibles(*trouver<TmEnteteEnquete>(*page, "entete-enquete"));
  // Only the prefix is compared, since the date after it changes with each run.
  EXPECT_TRUE(std::any_of(statut.begin(), statut.end(), [](const QString& t) { return t.startsWith("Synchronisé le "); }))
      << statut.join('|').toStdString();
  // Synchronised: the to-do list no longer asks for it.
  EXPECT_FALSE(essais::textesVisibles(*trouver<QWidget>(*page, "a-faire")).contains("Synchroniser l'enquête"));
}

// With every backend feature: the whole-survey entries in order, the quick
// access rows, and the mobile shortcuts and synchronisation button.
TEST_F(SimpleEquipe, EntreesEtRaccourcisAvecLeServeur) {
  auto page = ouvrir(1280);
  EXPECT_EQ(entreesMenu(trouver<TmMenuTexte>(*page, "enquete-plus")),
            (QStringList{"Collecte en ligne : lien, code QR et réglages", "Plan d'échantillonnage et quotas",
                         "Synchroniser", "Partager et équipe", "Messages de l'équipe", "Mot de passe du fichier",
                         "Renommer", "Envoyer le fichier projet"}));
  auto* enLigne = trouver<TmLigneReglage>(*page, "raccourci-en-ligne");
  ASSERT_NE(enLigne, nullptr);
  QTest::mouseClick(enLigne->zone(), Qt::LeftButton);
  attendre();
  EXPECT_NE(page->pageOuverte(), nullptr);

  // A second page on the same file while the desktop one is still open; neither has synchronised
  // yet, hence the tooltip expected below.
  auto mobile = ouvrir(600);
  QStringList tuiles;
  for (TmRaccourci* r : trouver<QWidget>(*mobile, "raccourcis")->findChildren<TmRaccourci*>())
    tuiles << r->zone()->nomSemantique();
  EXPECT_EQ(tuiles, (QStringList{"Lien et code QR", "Échantillon", "Équipe", "Messages"}));
  EXPECT_NE(trouver<QWidget>(*mobile, "raccourci-en-ligne"), nullptr);
  auto* synchro = trouver<TmBoutonIcone>(*mobile, "enquete-synchro");
  ASSERT_NE(synchro, nullptr);
  EXPECT_EQ(synchro->toolTip(), "Synchroniser · Pas encore synchronisé");
  auto tache = mobile->synchroniser();
  attendre();
  synchro = trouver<TmBoutonIcone>(*mobile, "enquete-synchro");
  EXPECT_EQ(synchro->toolTip(), "Synchronisation en cours");
  EXPECT_FALSE(synchro->isEnabled());
  banc::attendre(std::move(tache));
  attendre();
  EXPECT_TRUE(trouver<TmBoutonIcone>(*mobile, "enquete-synchro")->toolTip().startsWith("Synchroniser · Synchronisé le "));
  // Online collection on the collection step: the secondary action on the
  // desktop, left out of the sheet's whole-survey group on mobile.
  mobile->simple()->allerEtape(1);
  attendre();
  const auto groupes = mobile->simple()->groupesOptions();
  // Guards the index below: group 0 belongs to the current step and group 1 to the whole survey,
  // and the summary has no step group.
  ASSERT_EQ(groupes.size(), 2);
  QStringList tout;
  for (const auto& x : groupes[1].second) tout << x.libelle;
  EXPECT_FALSE(tout.contains("Collecte en ligne : lien, code QR et réglages"));
  EXPECT_FALSE(tout.contains("Plan d'échantillonnage et quotas"));
  // Shows that the group is filled, as the two absence checks above would also pass on an empty
  // list.
  EXPECT_TRUE(tout.contains("Synchroniser"));
}

}  // namespace
}  // namespace tessamuro
