// The project page's sampling-plan banner above the editor, and its headers
// by step and layout: titles, status lines, the data step's actions by
// role, protection, and Publish.
#include "page_projet_essais.h"

#include "design/barres.h"
#include "design/bouton.h"
#include "design/texte.h"
#include "echantillon/plan.h"
#include "features/echantillon/echantillon_page.h"
#include "features/questionnaire/editeur_etat.h"
#include "projet/depot_projets.h"

#include <QDir>

namespace tessamuro {
namespace {

using essais::attendre;
using essais::attendreQue;
using essais::Langue;
using essais::textesVisibles;
using essais::trouver;

class Entetes : public essais_projet::PageProjet {};

// --- The sampling-plan banner -----------------------------------------------------------------

TEST_F(Entetes, LeBandeauResumeLePlan) {
  const auto plan = [](std::optional<Technique> technique, std::optional<qint64> taille, double marge,
                       QList<Strate> strates = {}) {
    return PlanEchantillon{}.copier(
        {.technique = technique, .marge = marge, .taille = taille, .strates = std::move(strates)});
  };
  const QList<Strate> trois{{"Nord", 100}, {"Centre", 200}, {"Sud", 300}};
  const struct {
    QLocale::Language langue;
    std::optional<PlanEchantillon> plan;  // none: nothing stored
    const char* resume;
    const char* bouton;
  } cas[] = {
      {QLocale::French, std::nullopt, "Aucun plan d'échantillonnage : définissez qui interroger et combien.",
       "Définir le plan"},
      {QLocale::English, std::nullopt, "No sampling plan: define whom to interview and how many.", "Define the plan"},
      {QLocale::French, plan(Technique::aleatoireSimple, 400, 0.05), "Aléatoire simple · 400 personnes · marge ± 5 %",
       "Ouvrir le plan"},
      {QLocale::French, plan(Technique::aleatoireSimple, 400, 0.035),
       "Aléatoire simple · 400 personnes · marge ± 3,5 %", "Ouvrir le plan"},
      {QLocale::English, plan(Technique::aleatoireSimple, 400, 0.035),
       "Simple random · 400 people · margin ± 3.5%", "Open the plan"},
      // Not a probability technique: no margin; no size: no count.
      {QLocale::French, plan(Technique::quotas, 200, 0.035), "Par quotas · 200 personnes", "Ouvrir le plan"},
      {QLocale::French, plan(Technique::convenance, std::nullopt, 0.05), "De convenance", "Ouvrir le plan"},
      {QLocale::French, plan(Technique::stratifie, std::nullopt, 0.0125, trois),
       "Stratifié · marge ± 1,25 % · 3 strates", "Ouvrir le plan"},
      {QLocale::English, plan(Technique::stratifie, 1200, 0.1, trois), "Stratified · 1200 people · margin ± 10% · 3 strata",
       "Open the plan"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.resume);
    Langue langue(c.langue);
    avec([&](FichierProjet& f) {
      if (c.plan) plan::enregistrerPlan(f, *c.plan);
      else f.supprimerElement(QStringLiteral("plan_echantillon"));
    });
    for (const int largeur : {1280, 600}) {
      SCOPED_TRACE(largeur);
      auto page = ouvrir(largeur);
      auto* bandeau = trouver<QWidget>(*page, QStringLiteral("bandeau-plan"));
      ASSERT_NE(bandeau, nullptr);
      const QString prefixe = largeur >= 1024 ? (c.langue == QLocale::French ? QStringLiteral("Plan d'échantillonnage : ")
                                                                            : QStringLiteral("Sampling plan: "))
                                              : QString();
      EXPECT_EQ(trouver<TmTexte>(*bandeau, QStringLiteral("bandeau-plan-resume"))->texte(),
                prefixe + QString::fromUtf8(c.resume));
      if (largeur >= 1024) {
        auto* ouvrir = trouver<TmBouton>(*bandeau, QStringLiteral("bandeau-plan-ouvrir"));
        ASSERT_NE(ouvrir, nullptr);
        EXPECT_EQ(ouvrir->libelle(), QString::fromUtf8(c.bouton));
        EXPECT_EQ(ouvrir->genre(), TmGenreBouton::discret);
      } else {
        auto* ouvrir = trouver<TmBoutonIcone>(*bandeau, QStringLiteral("bandeau-plan-ouvrir"));
        ASSERT_NE(ouvrir, nullptr);
        EXPECT_EQ(ouvrir->toolTip(), QString::fromUtf8(c.bouton));
      }
    }
  }
}

// A summary too long for two lines ends with an ellipsis instead of pushing
// the editor down.
TEST_F(Entetes, LeResumeDuPlanTientSurDeuxLignes) {
  QList<Strate> strates;
  for (int i = 0; i < 40; ++i) strates << Strate{QStringLiteral("S%1").arg(i), 10};
  avec([&](FichierProjet& f) {
    plan::enregistrerPlan(f, PlanEchantillon{}.copier({.technique = Technique::plusieursDegres,
                                                        .taille = 123456789, .strates = strates}));
  });
  auto page = ouvrir(240);
  auto* resume = trouver<TmTexte>(*page, QStringLiteral("bandeau-plan-resume"));
  ASSERT_NE(resume, nullptr);
  ASSERT_GT(QFontMetrics(resume->policeAffichee()).horizontalAdvance(resume->texte()), 2 * resume->width());
  const QStringList lignes = resume->lignesAffichees();
  ASSERT_EQ(lignes.size(), 2);
  EXPECT_TRUE(lignes.last().endsWith(QChar(0x2026))) << lignes.join('|').toStdString();
}

// The banner opens the sampling screen; the plan kept there is the
// banner's once it closes, and the data are read again.
TEST_F(Entetes, LeBandeauRelitLePlanQuandLEchantillonnageSeFerme) {
  auto page = ouvrir();
  ASSERT_EQ(page->etape(), 0);
  auto* ouvrir = trouver<TmBouton>(*page, QStringLiteral("bandeau-plan-ouvrir"));
  ASSERT_NE(ouvrir, nullptr);
  ouvrir->click();
  attendre();
  auto* echantillon = qobject_cast<EchantillonPage*>(page->pageOuverte());
  ASSERT_NE(echantillon, nullptr);
  avec([](FichierProjet& f) {
    plan::enregistrerPlan(f, PlanEchantillon{}.copier({.technique = Technique::systematique, .marge = 0.035,
                                                        .taille = 250}));
  });
  emit echantillon->fermee();
  attendre();
  EXPECT_EQ(page->pageOuverte(), nullptr);
  ASSERT_TRUE(page->planResume());
  EXPECT_EQ(page->planResume()->taille, 250);
  EXPECT_EQ(trouver<TmTexte>(*page, QStringLiteral("bandeau-plan-resume"))->texte(),
            "Plan d'échantillonnage : Systématique · 250 personnes · marge ± 3,5 %");
}

// A standalone questionnaire has no plan: the editor fills the step. Its
// question bank is the one of the folder of projects, as on the home screen.
TEST_F(Entetes, UnQuestionnaireSeulSansBandeauAvecLaBanqueDesProjets) {
  const QString projets = dossier_.filePath(QStringLiteral("projets"));
  DepotProjets questionnaires(QDir(projets).filePath(QStringLiteral("Questionnaires")));
  const QString seul = questionnaires.creer(QStringLiteral("Guide")).chemin;
  FichierProjet::avec(seul, [](FichierProjet& f) { f.enregistrerQuestionnaire(Questionnaire::vide("Guide")); });
  for (const int largeur : {1280, 600}) {
    EntreesProjetPage e{seul, true, false, {}};
    ProjetPage page(std::move(e), [] {});
    page.resize(largeur, 720);
    page.show();
    attendre();
    ASSERT_NE(page.editeur(), nullptr);
    EXPECT_EQ(trouver<QWidget>(page, QStringLiteral("bandeau-plan")), nullptr) << largeur;
    EXPECT_EQ(QDir(page.editeur()->banque.dossier()), QDir(projets)) << page.editeur()->banque.dossier().toStdString();
  }
  // A project of the folder keeps the bank of its own folder.
  auto page = ouvrir();
  EXPECT_EQ(QDir(page->editeur()->banque.dossier()), QDir(dossier_.path()));
}

// --- Headers by step and layout -----------------------------------------------------------------

TEST_F(Entetes, TitresEtLignesDEtatParEtapeEtDisposition) {
  const struct {
    int largeur;
    int etape;
    bool publie;
    const char* cible;  // the expected responses as stored
    const char* titre;
    const char* etat;
  } cas[] = {
      {1280, 1, false, "250", "Suivi de la collecte", "Enquête marchés"},
      {1280, 1, true, "250", "Suivi de la collecte", "Questionnaire version 1 · 250 réponses attendues"},
      {1280, 1, true, "250 environ", "Suivi de la collecte", "Questionnaire version 1"},
      {1024, 2, true, "250", "Données", "3 réponses · 1 variable"},
      {1280, 3, true, "250", "Analyse", "3 réponses · aucun filtre"},
      {1280, 4, true, "250", "Rapport", "Enquête marchés"},
      {1023, 1, true, "250", "Enquête marchés", "Collecte"},
      {1023, 2, true, "250", "Enquête marchés", "3 réponses · 1 variable"},
      {600, 3, true, "250", "Enquête marchés", "3 réponses · aucun filtre"},
      {600, 4, true, "250", "Enquête marchés", "Rapport"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::to_string(c.largeur) + " " + std::to_string(c.etape) + (c.publie ? " publié " : " ") + c.cible);
    avec([&](FichierProjet& f) {
      f.supprimerElement(QStringLiteral("rapport"));
      f.definirInfo(QStringLiteral("reponses_attendues"), QString::fromUtf8(c.cible));
      if (c.publie) f.publierQuestionnaire();
    });
    auto page = ouvrir(c.largeur);
    page->montrerEtape(c.etape);
    attendre();
    const auto [titre, etat] = entete(*page);
    EXPECT_EQ(titre, QString::fromUtf8(c.titre));
    EXPECT_EQ(etat, QString::fromUtf8(c.etat));
  }
  avec([](FichierProjet& f) { f.definirInfo(QStringLiteral("reponses_attendues"), QStringLiteral("250")); });
  Langue anglais(QLocale::English);
  auto page = ouvrir();
  page->montrerEtape(1);
  attendre();
  EXPECT_EQ(entete(*page), std::pair(QStringLiteral("Collection tracking"),
                                      QStringLiteral("Questionnaire version 1 · 250 responses expected")));
}

// The data step: History while the table has variables, Import and New
// variable besides for a role that changes the data, in both layouts; none
// of them over a table without variables.
TEST_F(Entetes, ActionsDesDonneesParRoleEtDisposition) {
  const struct {
    const char* role;
    bool modifie;
  } roles[] = {{"", true}, {"analyste", true}, {"gestionnaire", false}, {"lecteur", false}};
  for (const auto& r : roles) {
    avec([&](FichierProjet& f) { f.definirInfo(QStringLiteral("mon_role"), QString::fromUtf8(r.role)); });
    for (const int largeur : {1024, 1023}) {
      SCOPED_TRACE(std::string(r.role) + " " + std::to_string(largeur));
      auto page = ouvrir(largeur);
      page->montrerEtape(2);
      attendre();
      EXPECT_NE(trouver<QWidget>(*page, QStringLiteral("donnees-historique")), nullptr);
      EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("donnees-importer")) != nullptr, r.modifie);
      EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("donnees-nouvelle")) != nullptr, r.modifie);
      if (largeur >= 1024 && r.modifie)
        EXPECT_EQ(trouver<TmBouton>(*page, QStringLiteral("donnees-nouvelle"))->genre(), TmGenreBouton::principal);
      // A reader exports nothing.
      EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("exporter")) != nullptr, std::string(r.role) != "lecteur");
    }
  }
  // A project without variables: nothing to see in the history, nothing to derive.
  const QString vide = dossier_.filePath(QStringLiteral("vide.tessamuro"));
  FichierProjet::creer(vide, QStringLiteral("Vide")).fermer();
  for (const int largeur : {1280, 600}) {
    auto page = ouvrir(largeur, vide);
    page->montrerEtape(2);
    attendre();
    for (const char* cle : {"donnees-historique", "donnees-importer", "donnees-nouvelle"})
      EXPECT_EQ(trouver<QWidget>(*page, QString::fromUtf8(cle)), nullptr) << cle << " " << largeur;
    EXPECT_EQ(entete(*page).second, largeur >= 1024 ? QStringLiteral("Vide") : QStringLiteral("Données"));
  }
}

// Protection: the desktop side bar offers it to the owner at every step; the
// compact header offers it on the collection step to every role.
TEST_F(Entetes, LaProtectionSelonLaDisposition) {
  const struct {
    const char* role;
    int largeur;
    int etape;
    bool offerte;
  } cas[] = {{"", 1280, 2, true},         {"analyste", 1280, 1, false}, {"enqueteur", 1280, 1, false},
             {"enqueteur", 600, 1, true}, {"gestionnaire", 600, 1, true}, {"", 600, 2, false}};
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.role) + " " + std::to_string(c.largeur) + " " + std::to_string(c.etape));
    avec([&](FichierProjet& f) { f.definirInfo(QStringLiteral("mon_role"), QString::fromUtf8(c.role)); });
    auto page = ouvrir(c.largeur);
    page->montrerEtape(c.etape);
    attendre();
    EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("projet-proteger")) != nullptr, c.offerte);
  }
  // The lock shows whether the project is protected.
  avec([](FichierProjet& f) { f.definirInfo(QStringLiteral("mon_role"), QString()); });
  auto page = ouvrir(600);
  page->montrerEtape(1);
  attendre();
  auto* ouvert = trouver<TmBoutonIcone>(*page, QStringLiteral("projet-proteger"));
  ASSERT_NE(ouvert, nullptr);
  EXPECT_EQ(ouvert->icone(), "lock_open");
  EXPECT_EQ(ouvert->toolTip(), "Protéger par mot de passe");
}

// A protection that changed something reads the project again: the lock
// closes; a cancelled one reads nothing.
TEST_F(Entetes, LaProtectionRelitEtFermeLeCadenas) {
  auto page = ouvrir();
  EXPECT_EQ(trouver<TmBouton>(*page, QStringLiteral("projet-proteger"))->icone(), "lock_open");
  page->demanderProtection = [this] {
    avec([](FichierProjet& f) { f.proteger(QStringLiteral("mot de passe")); });
    ClesProjets::retenir(chemin_, QStringLiteral("mot de passe"));
    return false;  // as if the dialog had been cancelled after all
  };
  page->proteger();
  attendre();
  EXPECT_FALSE(page->resume()->chiffre) << "read again although nothing was said to change";
  page->demanderProtection = [] { return true; };
  page->proteger();
  attendre();
  EXPECT_TRUE(page->resume()->chiffre);
  EXPECT_EQ(trouver<TmBouton>(*page, QStringLiteral("projet-proteger"))->icone(), "lock");
}

// The questionnaire step of a project: Publish in both headers while the
// editor's version is newer than the published one; no rename nor options
// menu, which belong to a standalone questionnaire.
TEST_F(Entetes, PublierDansLesDeuxEntetes) {
  for (const int largeur : {1280, 600}) {
    SCOPED_TRACE(largeur);
    auto page = ouvrir(largeur);
    EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("seul-renommer")), nullptr);
    EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("menu-seul")), nullptr);
    ASSERT_NE(trouver<QWidget>(*page, QStringLiteral("editeur-publier")), nullptr);
    page->demanderPublication = [](int, int) { return true; };
    const int version = page->editeur()->version;
    page->publier();
    attendre();
    ASSERT_EQ(page->versionPubliee(), version);
    page->montrerEtape(0);
    attendre();
    EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("editeur-publier")), nullptr);
    EditeurEtat& e = *page->editeur();
    e.questionnaire.sections[0].questions[0].texte.definir("fr", QStringLiteral("Âge (%1) ?").arg(largeur));
    e.modifie();
    ASSERT_TRUE(e.enregistrerMaintenant());
    attendre();
    EXPECT_NE(trouver<QWidget>(*page, QStringLiteral("editeur-publier")), nullptr);
  }
}

}  // namespace
}  // namespace tessamuro
