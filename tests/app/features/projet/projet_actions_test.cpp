// The project page of a project of the folder, beyond moving between steps:
// the sampling-plan banner above the editor, the headers' titles, status
// lines and actions by step and layout, the first questionnaire from an
// XLSForm workbook, discarding a draft, what each collection tool makes the
// page read again when it closes, saves that fail before publishing or
// sending, the analysis without the engine, and actions over a file that is
// gone.
#include "features/projet/projet_page.h"

#include "design/alerte.h"
#include "design/barres.h"
#include "design/bouton.h"
#include "design/entete.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/export_classeur.h"
#include "echantillon/plan.h"
#include "design/dialogue.h"
#include "features/analyse/analyse_etat.h"
#include "features/analyse/analyse_vue.h"
#include "features/audio/audios_page.h"
#include "features/carte/carte_page.h"
#include "features/collecte/fiches_page.h"
#include "features/collecte/pieces_jointes_page.h"
#include "features/collecte/saisie_page.h"
#include "features/collecte/suivi_enqueteurs_page.h"
#include "features/donnees/donnees_etat.h"
#include "features/echantillon/echantillon_page.h"
#include "features/indicateurs/indicateurs_page.h"
#include "features/questionnaire/editeur_etat.h"
#include "features/rapport/rapport_etat.h"
#include "features/questionnaire/import_xlsform.h"
#include "projet/depot_projets.h"
#include "projet/fichier_projet.h"
#include "resultats/rapport.h"
#include "qt/appareil_muet.h"
#include "qt/attendre.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace tessamuro {
namespace {

using essais::attendre;
using essais::attendreQue;
using essais::Langue;
using essais::textesVisibles;
using essais::trouver;

// Hands over the workbook it holds and records the copies asked of it.
struct Poste : essais::AppareilMuet {
  std::optional<FichierChoisi> classeur;
  int copies = 0;
  QCoro::Task<std::optional<FichierChoisi>> choisirFichierDonnees() override {
    co_return std::optional<FichierChoisi>(classeur);
  }
  QCoro::Task<bool> envoyerFichier(QString, QString) override {
    ++copies;
    co_return true;
  }
};

class Actions : public ::testing::Test {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("enquete.tessamuro"));
    FichierProjet f = FichierProjet::creer(chemin_, QStringLiteral("Enquête marchés"));
    Questionnaire q = Questionnaire::vide("Enquête marchés");
    Question a{.id = "a", .type = "nombre"};
    a.texte.definir("fr", "Âge ?");
    q.sections = {Section{.id = "s1", .questions = {a}}};
    f.enregistrerQuestionnaire(q);
    ageId_ = f.variablesParQuestion().value(QStringLiteral("a"));
    for (int i = 0; i < 3; ++i) {
      const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
      f.definirReponses(r.id, ageId_, {Json(30 + i)});
      f.terminerEntretien(r.id);
    }
    f.fermer();
  }

  void avec(const std::function<void(FichierProjet&)>& action) { FichierProjet::avec(chemin_, action); }

  std::unique_ptr<ProjetPage> ouvrir(int largeur = 1280, const QString& chemin = {}) {
    EntreesProjetPage e{chemin.isEmpty() ? chemin_ : chemin, false, false, {}};
    e.appareil = &poste_;
    e.identifiantAppareil = QStringLiteral("poste-essai");
    auto page = std::make_unique<ProjetPage>(std::move(e), [] {});
    if (largeur < TmGabarit::largeurCompacte) TmTheme::appliquer(page.get(), TmTheme::mobile(TmTheme::clair()));
    page->resize(largeur, 720);
    page->show();
    attendre();
    return page;
  }

  TmBarreHaute* barre(const ProjetPage& page) { return trouver<TmBarreHaute>(page, QStringLiteral("barre-projet")); }

  // The header's title and, under it, its status line.
  std::pair<QString, QString> entete(const ProjetPage& page) {
    const QStringList t = textesVisibles(*barre(page));
    return {t.value(0), t.value(1)};
  }

  Langue francais_{QLocale::French};
  QTemporaryDir dossier_;
  QString chemin_;
  QString ageId_;
  Poste poste_;
};

// --- The sampling-plan banner -----------------------------------------------------------------

TEST_F(Actions, LeBandeauResumeLePlan) {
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
TEST_F(Actions, LeResumeDuPlanTientSurDeuxLignes) {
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
TEST_F(Actions, LeBandeauRelitLePlanQuandLEchantillonnageSeFerme) {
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
TEST_F(Actions, UnQuestionnaireSeulSansBandeauAvecLaBanqueDesProjets) {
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

TEST_F(Actions, TitresEtLignesDEtatParEtapeEtDisposition) {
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
TEST_F(Actions, ActionsDesDonneesParRoleEtDisposition) {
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
TEST_F(Actions, LaProtectionSelonLaDisposition) {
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
TEST_F(Actions, LaProtectionRelitEtFermeLeCadenas) {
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
TEST_F(Actions, PublierDansLesDeuxEntetes) {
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

// The confirmation names the version and warns of the findings still open:
// none, one in the singular, several with their count.
TEST_F(Actions, LaConfirmationDePublicationCompteLesPoints) {
  const struct {
    int sansTexte;  // questions with no text: one finding each
    const char* alerte;
    bool publier;
  } cas[] = {{0, nullptr, false}, {1, "1 point à vérifier reste ouvert.", false},
             {3, "3 points à vérifier restent ouverts.", true}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.sansTexte);
    avec([&](FichierProjet& f) {
      Questionnaire q = *f.questionnaire();
      q.sections[0].questions.resize(1);
      for (int i = 0; i < c.sansTexte; ++i)
        q.sections[0].questions.push_back(Question{.id = QStringLiteral("v%1").arg(i), .type = "texte_court"});
      f.enregistrerQuestionnaire(q);
    });
    auto page = ouvrir();
    ASSERT_EQ(int(page->editeur()->points.size()), c.sansTexte);
    const int version = page->editeur()->version;
    QString titre;
    QStringList alertes;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<TmDialogue*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->objectName(), "dialogue-publier");
      titre = d->titre()->texte();
      for (auto* a : d->findChildren<TmAlerte*>()) alertes << a->texte();
      EXPECT_TRUE(textesVisibles(*d).contains(
          "Les entretiens utiliseront cette version. Vos prochaines modifications formeront la version suivante."));
      if (c.publier) d->findChild<TmBouton*>(QStringLiteral("publier-confirmer"))->click();
      else d->reject();
    });
    page->publier();
    attendre();
    EXPECT_EQ(titre, QStringLiteral("Publier la version %1 ?").arg(version));
    EXPECT_EQ(alertes, c.alerte ? QStringList{QString::fromUtf8(c.alerte)} : QStringList{});
    EXPECT_EQ(page->etape(), c.publier ? 1 : 0);
    avec([&](FichierProjet& f) { EXPECT_EQ(f.versionPubliee(), c.publier ? version : 0); });
  }
}

// The indicators open over the analysis step, which stays underneath with
// the same analysis state when they close.
TEST_F(Actions, LesIndicateursSOuvrentSurLAnalyse) {
  auto page = ouvrir();
  page->montrerEtape(3);
  attendre();
  AnalyseEtat* analyse = page->analyse();
  auto* vue = trouver<AnalyseVue>(*page, QString());
  ASSERT_NE(vue, nullptr);
  vue->choisirOnglet(6);
  attendre();
  auto* indicateurs = qobject_cast<IndicateursPage*>(page->pageOuverte());
  ASSERT_NE(indicateurs, nullptr);
  EXPECT_EQ(page->etape(), 3);
  trouver<TmBoutonIcone>(*indicateurs, QStringLiteral("retour"))->click();
  attendre();
  EXPECT_EQ(page->pageOuverte(), nullptr);
  EXPECT_EQ(page->etape(), 3);
  EXPECT_EQ(page->analyse(), analyse);
  EXPECT_NE(trouver<AnalyseVue>(*page, QString()), nullptr);
}

// --- The first questionnaire -------------------------------------------------------------------------

// An XLSForm workbook becomes the first questionnaire once its summary is
// confirmed, without a study kind; a template sets the kind; a cancelled
// summary writes nothing.
TEST_F(Actions, PremierQuestionnaireDUnClasseurOuDUnModele) {
  const auto L = [](std::initializer_list<const char*> cellules) {
    QList<CelluleClasseur> r;
    for (const char* c : cellules) r.push_back(QString::fromUtf8(c));
    return r;
  };
  poste_.classeur = FichierChoisi{
      QStringLiteral("marches.xlsx"),
      exportation::ecrireClasseur({{"survey", {L({"type", "name", "label"}), L({"integer", "age", "Âge"}),
                                               L({"text", "marche", "Marché fréquenté"})}},
                                   {"settings", {L({"form_title"}), L({"Marchés d'Abidjan"})}}})};
  const QString sans = dossier_.filePath(QStringLiteral("nouveau.tessamuro"));
  for (const bool confirme : {false, true}) {
    SCOPED_TRACE(confirme);
    QFile::remove(sans);
    FichierProjet::creer(sans, QStringLiteral("Nouveau")).fermer();
    auto page = ouvrir(1280, sans);
    ASSERT_EQ(page->editeur(), nullptr);
    ASSERT_NE(trouver<QWidget>(*page, QStringLiteral("projet-debut")), nullptr);
    trouver<QAbstractButton>(*page, QStringLiteral("debut-xlsform"))->click();
    attendre();
    auto* resume = page->findChild<xlsform_dialogues::ResumeXlsformDialogue*>();
    ASSERT_NE(resume, nullptr);
    if (confirme) resume->findChild<TmBouton*>(QStringLiteral("importer"))->click();
    else resume->reject();
    attendreQue([&] { return !confirme || page->editeur(); });
    attendre();
    FichierProjet::avec(sans, [&](FichierProjet& f) {
      EXPECT_EQ(f.questionnaire().has_value(), confirme);
      EXPECT_EQ(f.genreEtude(), "");
      if (confirme) EXPECT_EQ(modele::lireTexte(f.questionnaire()->titre, "fr"), "Marchés d'Abidjan");
    });
    EXPECT_EQ(page->editeur() != nullptr, confirme);
    if (confirme) {
      EXPECT_EQ(page->editeur()->questionnaire.nombreQuestions(), 2);
      EXPECT_NE(trouver<QWidget>(*page, QStringLiteral("bandeau-plan")), nullptr);
    }
  }
  QFile::remove(sans);
  FichierProjet::creer(sans, QStringLiteral("Nouveau")).fermer();
  auto page = ouvrir(1280, sans);
  page->demanderModele = [] { return std::optional(*modeles_prets::trouver("satisfaction")); };
  trouver<QAbstractButton>(*page, QStringLiteral("debut-modele"))->click();
  attendre();
  ASSERT_NE(page->editeur(), nullptr);
  FichierProjet::avec(sans, [](FichierProjet& f) {
    EXPECT_EQ(f.genreEtude(), "marche");
    EXPECT_EQ(modele::lireTexte(f.questionnaire()->titre, "fr"), "Nouveau");
  });
}

// The first picture is built on the questionnaire step; an interviewer's
// own step follows once it is on screen, with the editor saved.
TEST_F(Actions, LaPremiereEtapeDiffereeSuitLaPremiereImage) {
  avec([](FichierProjet& f) {
    f.publierQuestionnaire();
    f.definirInfo(QStringLiteral("mon_role"), QStringLiteral("enqueteur"));
  });
  EntreesProjetPage e{chemin_, false, false, {}};
  e.appareil = &poste_;
  ProjetPage page(std::move(e), [] {});
  page.resize(1280, 720);
  EXPECT_EQ(page.etape(), 0);
  EXPECT_EQ(page.etapesPermises(), QList<int>{1});
  page.show();
  attendreQue([&] { return page.etape() == 1; });
  EXPECT_EQ(page.etape(), 1);
  EXPECT_EQ(entete(page).first, "Suivi de la collecte");
  EXPECT_EQ(page.findChild<TmBarreBasse*>(), nullptr);
}

// --- The collection step ------------------------------------------------------------------------------

// Discarding a draft asks first; once confirmed the draft is no longer
// counted but its answers stay in the file; a file that cannot be written
// says so in the collection step.
TEST_F(Actions, AbandonnerUnBrouillonGardeSesReponses) {
  Repondant brouillon;
  avec([&](FichierProjet& f) {
    f.publierQuestionnaire();
    brouillon = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
    f.definirReponses(brouillon.id, ageId_, {Json(41)});
  });
  auto page = ouvrir();
  page->montrerEtape(2);
  page->montrerEtape(1);
  attendre();
  const size_t lignes = page->donnees()->tableau()->lignes().size();
  QList<qint64> demandes;
  bool reponse = false;
  page->demanderAbandon = [&](qint64 numero) {
    demandes << numero;
    return reponse;
  };
  page->abandonner(brouillon);
  EXPECT_EQ(demandes, QList<qint64>{brouillon.numero});
  avec([&](FichierProjet& f) { EXPECT_TRUE(f.repondant(brouillon.id)); });

  reponse = true;
  page->abandonner(brouillon);
  attendre();
  EXPECT_EQ(page->etape(), 1);
  EXPECT_FALSE(page->messageCollecte());
  avec([&](FichierProjet& f) {
    for (const Repondant& r : f.repondants()) EXPECT_NE(r.id, brouillon.id);
    EXPECT_EQ(f.reponsesDe(brouillon.id).value(ageId_), QList<Json>{Json(41)});
  });
  page->montrerEtape(2);
  attendre();
  EXPECT_EQ(page->donnees()->tableau()->lignes().size(), lignes) << "a draft was never a row";

  page->montrerEtape(1);
  QFile::remove(chemin_);
  page->abandonner(brouillon);
  attendre();
  EXPECT_EQ(page->etape(), 1);
  ASSERT_TRUE(page->messageCollecte());
  EXPECT_EQ(page->messageCollecte()->first, "L'entretien n'a pas pu être abandonné. Réessayez.");
  EXPECT_EQ(page->messageCollecte()->second, TmGenreAlerte::erreur);
  Langue anglais(QLocale::English);
  page->abandonner(brouillon);
  EXPECT_EQ(page->messageCollecte()->first, "The interview could not be discarded. Try again.");
}

// What each collection tool makes the page read again when it closes: the
// collection (its expected responses here), the plan of the banner, the
// data; interview entry also clears the step's message.
TEST_F(Actions, CeQueChaqueOutilFaitRelire) {
  avec([](FichierProjet& f) { f.publierQuestionnaire(); });
  std::function<void()> fermerPapier;
  EntreesProjetPage e{chemin_, false, false, {}};
  e.appareil = &poste_;
  e.papier = [&](const QString&, std::function<void()> fermer) -> QWidget* {
    fermerPapier = std::move(fermer);
    return new QWidget;
  };
  enum Outil { saisie, echantillon, papier, suivi, carte, fiches, audios, pieces };
  const struct {
    Outil outil;
    const char* nom;
    bool collecte, plan, donnees, messageEfface;
  } cas[] = {
      {saisie, "saisie", true, false, false, true},     {echantillon, "échantillon", true, true, true, false},
      {papier, "papier", true, false, true, false},     {suivi, "suivi", false, false, true, false},
      {carte, "carte", false, false, true, false},      {fiches, "fiches", false, false, true, false},
      {audios, "audios", false, false, false, false},   {pieces, "pièces", false, false, false, false},
  };
  int n = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    ++n;
    ProjetPage page(e, [] {});
    page.resize(1280, 720);
    page.show();
    attendre();
    page.montrerEtape(2);
    page.montrerEtape(1);
    page.planResume();
    // A message left by an earlier action.
    page.demanderPublication = [](int, int) { return true; };
    page.publier();
    attendre();
    ASSERT_TRUE(page.messageCollecte());
    const size_t lignes = page.donnees()->tableau()->lignes().size();
    switch (c.outil) {
      case saisie: page.saisir(); break;
      case echantillon: page.ouvrirEchantillon(); break;
      case papier: page.ouvrirPapier(); break;
      case suivi: page.ouvrirSuiviEnqueteurs(); break;
      case carte: page.ouvrirCarte(); break;
      case fiches: page.ouvrirFiches(); break;
      case audios: page.ouvrirAudios(); break;
      case pieces: page.ouvrirPiecesJointes(); break;
    }
    attendre();
    QWidget* ouverte = page.pageOuverte();
    ASSERT_NE(ouverte, nullptr);
    // Meanwhile: a new target, a new plan, one more interview.
    avec([&](FichierProjet& f) {
      f.definirInfo(QStringLiteral("reponses_attendues"), QString::number(100 + n));
      plan::enregistrerPlan(f, PlanEchantillon{}.copier({.technique = Technique::convenance, .taille = 100 + n}));
      f.terminerEntretien(f.ajouterRepondant(QStringLiteral("poste-1"), QStringLiteral("saisie")).id);
    });
    switch (c.outil) {
      case saisie: emit qobject_cast<SaisiePage*>(ouverte)->fermee(); break;
      case echantillon: emit qobject_cast<EchantillonPage*>(ouverte)->fermee(); break;
      case papier: fermerPapier(); break;
      case suivi: emit qobject_cast<SuiviEnqueteursPage*>(ouverte)->fermee(); break;
      case carte: qobject_cast<CartePage*>(ouverte)->retour(); break;
      case fiches: emit qobject_cast<FichesPage*>(ouverte)->fermee(); break;
      case audios: emit qobject_cast<AudiosPage*>(ouverte)->fermee(); break;
      case pieces: emit qobject_cast<PiecesJointesPage*>(ouverte)->fermee(); break;
    }
    attendre();
    EXPECT_EQ(page.pageOuverte(), nullptr);
    EXPECT_EQ(page.etape(), 1);
    EXPECT_EQ(page.etatDeLEtape().contains(QStringLiteral("%1 réponses attendues").arg(100 + n)), c.collecte)
        << page.etatDeLEtape().toStdString();
    EXPECT_EQ(page.planResume() && page.planResume()->taille == 100 + n, c.plan);
    EXPECT_EQ(page.donnees()->tableau()->lignes().size(), c.donnees ? lignes + 1 : lignes);
    EXPECT_EQ(!page.messageCollecte(), c.messageEfface);
  }
}

// --- Saves that fail ---------------------------------------------------------------------------------

// Publishing after a save that failed (the file was away meanwhile) asks
// nothing and publishes nothing, says so and shows the collection step;
// sending the project file then copies nothing.
TEST_F(Actions, UnEnregistrementEchoueNePublieNiNEnvoieRien) {
  auto page = ouvrir();
  const QString ailleurs = chemin_ + QStringLiteral(".ailleurs");
  const auto sansLeFichier = [&](const std::function<void()>& action) {
    ASSERT_TRUE(QFile::rename(chemin_, ailleurs));
    action();
    ASSERT_TRUE(QFile::rename(ailleurs, chemin_));
  };
  EditeurEtat& e = *page->editeur();
  e.questionnaire.sections[0].questions[0].texte.definir("fr", "Quel âge avez-vous ?");
  e.modifie();
  page->demanderPublication = [](int, int) {
    ADD_FAILURE() << "asked to publish what the file does not hold";
    return true;
  };
  sansLeFichier([&] { page->publier(); });
  attendre();
  EXPECT_EQ(page->etape(), 1);
  ASSERT_TRUE(page->messageCollecte());
  EXPECT_EQ(page->messageCollecte()->first, "Le questionnaire n'a pas pu être publié. Réessayez.");
  EXPECT_EQ(page->messageCollecte()->second, TmGenreAlerte::erreur);
  avec([](FichierProjet& f) { EXPECT_EQ(f.versionPubliee(), 0); });

  sansLeFichier([&] { essais::attendre(page->envoyerFichier()); });
  EXPECT_EQ(poste_.copies, 0);
  ASSERT_TRUE(page->messageCollecte());
  EXPECT_EQ(page->messageCollecte()->first, "Le fichier projet n'a pas pu être envoyé. Réessayez.");
  EXPECT_TRUE(e.erreurEnregistrement);
}

// A reader on a phone: three navigation items, and no export at any step,
// of the data, of a chart or of the report.
TEST_F(Actions, UnLecteurSurUnTelephone) {
  avec([](FichierProjet& f) {
    f.definirInfo(QStringLiteral("mon_role"), QStringLiteral("lecteur"));
    rapport::enregistrerRapport(f, Rapport{"libre", {}});
  });
  auto page = ouvrir(390);
  attendreQue([&] { return page->etape() == 2; });
  auto* bas = trouver<TmBarreBasse>(*page, QStringLiteral("projet-navigation"));
  ASSERT_NE(bas, nullptr);
  QStringList noms;
  for (auto* e : bas->elements()) noms << e->nomSemantique();
  EXPECT_EQ(noms, (QStringList{"Données", "Analyse", "Rapport"}));
  EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("exporter")), nullptr);
  page->choisirEtape(1);
  attendre();
  page->analyse()->choisir(QStringLiteral("variable"), page->donnees()->tableau()->variables().at(0).id);
  attendreQue([&] { return !page->analyse()->occupe() && page->analyse()->resultat(); });
  page->ouvrirGraphique();
  attendre();
  ASSERT_NE(page->graphique(), nullptr);
  EXPECT_NE(trouver<QWidget>(*page, QStringLiteral("graphique-garder")), nullptr);
  EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("graphique-exporter")), nullptr);
  page->choisirEtape(2);
  attendreQue([&] { return page->rapport() && page->rapport()->rapport(); });
  attendre();
  EXPECT_EQ(page->etape(), 4);
  EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("rapport-pdf")), nullptr);
  EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("rapport-word")), nullptr);
}

// --- The analysis without the engine -----------------------------------------------------------------

TEST_F(Actions, SansMoteurNiGraphiqueNiAjoutAuRapport) {
  for (const int largeur : {1280, 600}) {
    SCOPED_TRACE(largeur);
    for (const bool moteur : {true, false}) {
      auto page = ouvrir(largeur);
      if (!moteur) page->moteur = [] { return std::optional<MoteurNatif>(); };
      page->montrerEtape(3);
      attendre();
      ASSERT_NE(page->analyse(), nullptr);
      EXPECT_EQ(page->analysePossible(), moteur);
      EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("analyse-graphique")) != nullptr, moteur) << moteur;
      EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("analyse-garder")) != nullptr, moteur) << moteur;
    }
  }
}

// --- A file that is gone --------------------------------------------------------------------------------

// Every action over a project file removed after the page opened ends
// without throwing into the event loop.
TEST_F(Actions, AucuneActionNeLaisseFuirUnEchec) {
  avec([](FichierProjet& f) { f.publierQuestionnaire(); });
  auto page = ouvrir();
  page->demanderPublication = [](int, int) { return true; };
  page->demanderNouveauNom = [](const QString&) { return std::optional<QString>(QStringLiteral("Autre")); };
  page->demanderAbandon = [](qint64) { return true; };
  page->demanderProtection = [] { return true; };
  page->montrerEtape(3);
  attendre();
  page->analyse()->choisir(QStringLiteral("variable"), page->donnees()->tableau()->variables().at(0).id);
  attendreQue([&] { return !page->analyse()->occupe(); });
  page->montrerEtape(0);
  attendre();
  QFile::remove(chemin_);
  const std::pair<const char*, std::function<void()>> actions[] = {
      {"publier", [&] { page->publier(); }},
      {"renommer", [&] { page->renommer(); }},
      {"abandonner", [&] { page->abandonner(Repondant{.id = QStringLiteral("x"), .numero = 9}); }},
      {"carte", [&] { page->ouvrirCarte(); }},
      {"suivi", [&] { page->ouvrirSuiviEnqueteurs(); }},
      {"échantillon", [&] { page->ouvrirEchantillon(); }},
      {"étapes", [&] {
         for (int etape : {1, 2, 3, 4, 0}) page->montrerEtape(etape);
       }},
      {"garder", [&] {
         page->montrerEtape(3);
         page->garder();
       }},
      {"codage", [&] { page->ouvrirCodage(); }},
      {"protéger", [&] { page->proteger(); }},
  };
  for (const auto& [nom, action] : actions) {
    SCOPED_TRACE(nom);
    if (!page->resume()) break;  // the project is read again and shows its error view
    EXPECT_NO_THROW({
      action();
      attendre();
    });
  }
  EXPECT_FALSE(page->resume());
  EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("projet-erreur")), nullptr);
}

}  // namespace
}  // namespace tessamuro
