// The guidance of the simple layouts over states read from project files:
// the next step, the to-do list, the overview figures and the route of
// steps, each with its exact texts in French and in English.
#include "features/projet/guide_projet.h"

#include "enquete_essai.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessamuro {
namespace {

using namespace projet_simple;
using essais::EnqueteEssai;
using essais::Langue;

// French unless a test says otherwise.
class GuideProjet : public ::testing::Test {
  Langue francais_{QLocale::French};
};

struct Textes {
  const char* fr;
  const char* en;
};

// Runs `verifier` once in French and once in English, with the text of that language.
void dansLesDeuxLangues(const std::function<void(bool francais)>& verifier) {
  for (const bool francais : {true, false}) {
    SCOPED_TRACE(francais ? "fr" : "en");
    Langue langue(francais ? QLocale::French : QLocale::English);
    verifier(francais);
  }
}

QString texte(const Textes& t, bool francais) { return QString::fromUtf8(francais ? t.fr : t.en); }

// --- Next step -----------------------------------------------------------------------------------

TEST_F(GuideProjet, ProchaineEtape) {
  const struct Cas {
    const char* nom;
    std::function<void(EnqueteEssai&)> preparer;
    Textes titre;
    std::optional<Textes> detail;
    Textes bouton;
    int etape;
  } cas[] = {
      {"sans questionnaire", [](EnqueteEssai&) {},
       {"Rédiger le questionnaire", "Write the questionnaire"},
       Textes{"Commencez de zéro, partez d'un modèle ou importez un XLSForm.",
              "Start from scratch, from a template or import an XLSForm."},
       {"Rédiger le questionnaire", "Write the questionnaire"}, 0},
      {"questionnaire vide", [](EnqueteEssai& s) { s.questionnaire(0).publier(); },
       {"Rédiger le questionnaire", "Write the questionnaire"},
       Textes{"Commencez de zéro, partez d'un modèle ou importez un XLSForm.",
              "Start from scratch, from a template or import an XLSForm."},
       {"Rédiger le questionnaire", "Write the questionnaire"}, 0},
      {"jamais publié", [](EnqueteEssai& s) { s.questionnaire(4); },
       {"Publier le questionnaire", "Publish the questionnaire"},
       Textes{"La collecte commence dès que le questionnaire est publié.",
              "Data collection starts as soon as the questionnaire is published."},
       {"Continuer", "Continue"}, 0},
      {"publié sans réponse", [](EnqueteEssai& s) { s.questionnaire(4).publier(); },
       {"Commencer la collecte", "Start data collection"},
       Textes{"Aucune réponse pour l'instant. Commencez un entretien ou partagez le lien en ligne.",
              "No responses yet. Start an interview or share the online link."},
       {"Continuer la collecte", "Continue data collection"}, 1},
      {"7 sur 10 dont 2 aujourd'hui",
       [](EnqueteEssai& s) {
         s.questionnaire(4).publier().cible(10).entretiens(2).entretiens(5, {.aujourdhui = false});
       },
       {"Terminer la collecte : encore 3 réponses", "Finish data collection: 3 more responses"},
       Textes{"7 réponses reçues, dont 2 aujourd'hui.", "7 responses received, 2 of them today."},
       {"Continuer la collecte", "Continue data collection"}, 1},
      {"9 sur 10", [](EnqueteEssai& s) { s.questionnaire(4).publier().cible(10).entretiens(9, {.aujourdhui = false}); },
       {"Terminer la collecte : encore 1 réponse", "Finish data collection: 1 more response"},
       Textes{"9 réponses reçues, dont 0 aujourd'hui.", "9 responses received, 0 of them today."},
       {"Continuer la collecte", "Continue data collection"}, 1},
      {"une réponse, pas de cible, brouillons à part",
       [](EnqueteEssai& s) { s.questionnaire(4).publier().entretiens(1).entretiens(2, {.brouillon = true}); },
       {"Analyser les résultats", "Analyse the results"},
       Textes{"1 réponse est prête pour l'analyse.", "1 response is ready for analysis."},
       {"Analyser les résultats", "Analyse the results"}, 3},
      {"12 sur 10", [](EnqueteEssai& s) { s.questionnaire(4).publier().cible(10).entretiens(12); },
       {"Analyser les résultats", "Analyse the results"},
       Textes{"12 réponses sont prêtes pour l'analyse.", "12 responses are ready for analysis."},
       {"Analyser les résultats", "Analyse the results"}, 3},
      {"enquêteur avec 5 réponses sans cible",
       [](EnqueteEssai& s) { s.questionnaire(4).publier().role("enqueteur").entretiens(1).entretiens(4, {.aujourdhui = false}); },
       {"Poursuivre la collecte", "Keep collecting"},
       Textes{"5 réponses reçues, dont 1 aujourd'hui.", "5 responses received, 1 of them today."},
       {"Continuer la collecte", "Continue data collection"}, 1},
      {"lecteur sans réponse", [](EnqueteEssai& s) { s.questionnaire(4).publier().role("lecteur"); },
       {"Analyser les résultats", "Analyse the results"},
       Textes{"0 réponses sont prêtes pour l'analyse.", "0 responses are ready for analysis."},
       {"Analyser les résultats", "Analyse the results"}, 3},
      {"analyste d'un questionnaire jamais publié", [](EnqueteEssai& s) { s.questionnaire(2).role("analyste"); },
       {"Publier le questionnaire", "Publish the questionnaire"},
       Textes{"La collecte commence dès que le questionnaire est publié.",
              "Data collection starts as soon as the questionnaire is published."},
       {"Continuer", "Continue"}, 0},
      {"gestionnaire sans questionnaire ni réponse", [](EnqueteEssai& s) { s.role("gestionnaire"); },
       {"Commencer la collecte", "Start data collection"},
       Textes{"Aucune réponse pour l'instant. Commencez un entretien ou partagez le lien en ligne.",
              "No responses yet. Start an interview or share the online link."},
       {"Continuer la collecte", "Continue data collection"}, 1},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    EnqueteEssai enquete;
    c.preparer(enquete);
    const EtatSimple e = enquete.etat();
    dansLesDeuxLangues([&](bool fr) {
      const Suggestion s = prochaineEtape(e);
      EXPECT_EQ(s.titre, texte(c.titre, fr));
      EXPECT_EQ(s.detail, c.detail ? std::optional(texte(*c.detail, fr)) : std::nullopt);
      EXPECT_EQ(s.bouton, texte(c.bouton, fr));
      EXPECT_EQ(s.etape, c.etape);
    });
  }
}

// An interviewer whose collection could not be read, and a reader without
// the collection state: the detail needs the collection figures.
TEST_F(GuideProjet, ProchaineEtapeSansEtatDeCollecte) {
  EnqueteEssai enquete;
  enquete.questionnaire(3).publier().role("enqueteur").entretiens(2);
  EtatSimple e = enquete.etat();
  e.collecte.reset();
  dansLesDeuxLangues([&](bool fr) {
    const Suggestion s = prochaineEtape(e);
    EXPECT_EQ(s.titre, fr ? "Collecte" : "Collection");
    EXPECT_EQ(s.detail, std::nullopt);
    EXPECT_EQ(s.bouton, fr ? "Continuer" : "Continue");
    EXPECT_EQ(s.etape, 1);
  });
  e.role = QStringLiteral("lecteur");
  e.permises = etapes_projet::etapesPermises(false, e.role);
  const Suggestion s = prochaineEtape(e);
  EXPECT_EQ(s.titre, "Analyser les résultats");
  EXPECT_EQ(s.detail, std::nullopt);
}

// --- To do -----------------------------------------------------------------------------------------

struct TacheAttendue {
  Textes texte;
  std::optional<Textes> detail;
  TmGenreTache genre;
  Commande commande;
};

void verifierTaches(const EtatSimple& e, const std::vector<TacheAttendue>& attendues) {
  dansLesDeuxLangues([&](bool fr) {
    const QList<Tache> t = taches(e);
    ASSERT_EQ(t.size(), qsizetype(attendues.size()));
    for (size_t i = 0; i < attendues.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(t[i].texte, texte(attendues[i].texte, fr));
      EXPECT_EQ(t[i].detail, attendues[i].detail ? std::optional(texte(*attendues[i].detail, fr)) : std::nullopt);
      EXPECT_EQ(t[i].genre, attendues[i].genre);
      EXPECT_EQ(t[i].commande, attendues[i].commande);
    }
  });
}

const TacheAttendue tachePlan{{"Définir le plan d'échantillonnage", "Define the sampling plan"},
                              Textes{"Qui interroger, combien, quotas", "Who to interview, how many, quotas"},
                              TmGenreTache::conseil, Commande::echantillon};
const TacheAttendue tacheMotDePasse{{"Protéger le fichier par un mot de passe", "Protect the file with a password"},
                                    Textes{"Avant les vraies réponses", "Before real responses come in"},
                                    TmGenreTache::plusTard, Commande::proteger};

TEST_F(GuideProjet, TachesDUnProjetNeuf) {
  EnqueteEssai enquete;
  verifierTaches(enquete.etat(), {tachePlan, tacheMotDePasse});
  // A plan with a technique and a protected file leave nothing to do.
  enquete.plan().f().proteger(QStringLiteral("mot de passe du marché"));
  const EtatSimple e = enquete.etat();
  EXPECT_TRUE(e.protege);
  EXPECT_TRUE(taches(e).isEmpty());
}

TEST_F(GuideProjet, TachesParOrdre) {
  EnqueteEssai enquete;
  // Published at version 2, the editor at 3; 3 short interviews among ten,
  // one phone interview without position, two drafts.
  enquete.questionnaire(3).publier().questionnaire(4).publier().questionnaire(5);
  enquete.entretiens(6).entretiens(3, {.minutes = 2}).entretiens(1, {.mobile = true, .position = false});
  enquete.entretiens(2, {.brouillon = true});
  EtatSimple e = enquete.etat();
  ASSERT_EQ(e.versionPubliee, 2);
  ASSERT_EQ(e.editeur->version, 3);
  e.editeur->points = 1;
  e.synchronisable = true;
  verifierTaches(e, {
                        {{"Publier la nouvelle version du questionnaire", "Publish the new questionnaire version"},
                         Textes{"Les enquêteurs utilisent encore la version 2", "Interviewers still use version 2"},
                         TmGenreTache::attention, Commande::allerQuestionnaire},
                        {{"4 entretiens à vérifier", "4 interviews to check"},
                         Textes{"3 durées · 1 sans position GPS", "3 durations · 1 without GPS position"},
                         TmGenreTache::attention, Commande::qualite},
                        {{"2 entretiens interrompus à reprendre", "2 interrupted interviews to resume"},
                         std::nullopt, TmGenreTache::attention, Commande::allerCollecte},
                        {{"1 point à revoir", "1 point to review"},
                         Textes{"Dans le questionnaire, avant de publier", "In the questionnaire, before publishing"},
                         TmGenreTache::conseil, Commande::allerQuestionnaire},
                        tachePlan,
                        {{"Synchroniser l'enquête", "Sync the survey"},
                         Textes{"Pour recevoir les réponses des autres appareils",
                                "To receive responses from other devices"},
                         TmGenreTache::conseil, Commande::synchroniser},
                        tacheMotDePasse,
                    });
  // Synchronised once: the sync item goes.
  e.derniereSynchro = EnqueteEssai::midi();
  EXPECT_EQ(taches(e).size(), 6);
}

TEST_F(GuideProjet, EntretiensAVerifierSelonLeRole) {
  EnqueteEssai enquete;
  enquete.questionnaire(3).publier().entretiens(7).entretiens(3, {.minutes = 2});
  const struct {
    const char* role;
    Commande commande;
  } cas[] = {
      {"gestionnaire", Commande::qualite},
      {"", Commande::qualite},
      {"analyste", Commande::qualite},
      {"enqueteur", Commande::fiches},
      {"lecteur", Commande::fiches},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.role);
    enquete.role(QString::fromUtf8(c.role));
    const QList<Tache> t = taches(enquete.etat());
    const auto verifier = std::find_if(t.begin(), t.end(), [](const Tache& x) {
      return x.texte == QStringLiteral("3 entretiens à vérifier");
    });
    ASSERT_NE(verifier, t.end());
    EXPECT_EQ(verifier->detail, QStringLiteral("3 durées"));
    EXPECT_EQ(verifier->commande, c.commande);
  }
}

TEST_F(GuideProjet, UnSeulEntretienAVerifierEtUnBrouillon) {
  EnqueteEssai enquete;
  enquete.questionnaire(3).publier().entretiens(2).entretiens(1, {.mobile = true, .position = false});
  enquete.entretiens(1, {.brouillon = true});
  verifierTaches(enquete.etat(), {
                                     {{"1 entretien à vérifier", "1 interview to check"},
                                      Textes{"1 sans position GPS", "1 without GPS position"},
                                      TmGenreTache::attention, Commande::qualite},
                                     {{"1 entretien interrompu à reprendre", "1 interrupted interview to resume"},
                                      std::nullopt, TmGenreTache::attention, Commande::allerCollecte},
                                     tachePlan,
                                     tacheMotDePasse,
                                 });
}

// A reader sees nothing about publishing, drafts or quality points, and
// has neither the plan nor the password to look after.
TEST_F(GuideProjet, LecteurSansTacheDuQuestionnaire) {
  EnqueteEssai enquete;
  enquete.questionnaire(3).publier().questionnaire(4).entretiens(1, {.brouillon = true}).role("lecteur");
  EtatSimple e = enquete.etat();
  e.editeur->points = 2;
  EXPECT_TRUE(taches(e).isEmpty());
}

// --- Figures -----------------------------------------------------------------------------------------

TEST_F(GuideProjet, ChiffresDeLaVueDEnsemble) {
  const struct Cas {
    const char* nom;
    std::function<void(EnqueteEssai&)> preparer;
    QStringList valeurs;
    std::optional<QString> suffixe;
    bool alerte;
  } cas[] = {
      {"projet neuf", [](EnqueteEssai&) {}, {"0", "0", "0", "0"}, std::nullopt, false},
      {"7 sur 10",
       [](EnqueteEssai& s) { s.questionnaire(6).cible(10).entretiens(2).entretiens(5, {.aujourdhui = false}); },
       {"7", "2", "0", "6"}, QStringLiteral("/ 10"), false},
      {"3 durées anormales",
       [](EnqueteEssai& s) { s.questionnaire(2).entretiens(7).entretiens(3, {.minutes = 2}); },
       {"10", "10", "3", "2"}, std::nullopt, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    EnqueteEssai enquete;
    c.preparer(enquete);
    const EtatSimple e = enquete.etat();
    dansLesDeuxLangues([&](bool fr) {
      const QList<Chiffre> chiffres = chiffresEnsemble(e);
      ASSERT_EQ(chiffres.size(), 4);
      const QStringList libelles = fr ? QStringList{"Réponses", "Aujourd'hui", "À vérifier", "Questions"}
                                      : QStringList{"Responses", "Today", "To check", "Questions"};
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(chiffres[i].libelle, libelles[i]);
        EXPECT_EQ(chiffres[i].valeur, c.valeurs[i]);
      }
      EXPECT_EQ(chiffres[0].suffixe, c.suffixe);
      for (int i : {1, 2, 3}) EXPECT_EQ(chiffres[i].suffixe, std::nullopt);
      EXPECT_FALSE(chiffres[0].alerte || chiffres[1].alerte || chiffres[3].alerte);
      EXPECT_EQ(chiffres[2].alerte, c.alerte);
    });
  }
}

// --- Route of steps ---------------------------------------------------------------------------------

struct EtapeAttendue {
  Textes titre;
  const char* icone;
  TmEtatEtape etat;
  Textes detail;
  std::optional<Textes> mention;
  DestMobile destination;
};

const EtapeAttendue routeResultats{{"Résultats", "Results"}, "query_stats", TmEtatEtape::aVenir,
                                   {"Décrire, comparer et croiser les réponses", "Describe, compare and cross responses"},
                                   std::nullopt, DestMobile::resultats};
const EtapeAttendue routeRapport{{"Rapport", "Report"}, "description", TmEtatEtape::aVenir,
                                 {"Mémoire ou rapport, en Word et en PDF", "Thesis or report, in Word and PDF"},
                                 std::nullopt, DestMobile::rapport};
const Textes enCours{"En cours", "In progress"};
const Textes fait{"Fait", "Done"};

TEST_F(GuideProjet, Parcours) {
  const struct Cas {
    const char* nom;
    std::function<void(EnqueteEssai&)> preparer;
    std::vector<EtapeAttendue> route;
  } cas[] = {
      {"projet neuf", [](EnqueteEssai&) {},
       {{{"Questionnaire", "Questionnaire"}, "edit_note", TmEtatEtape::aVenir,
         {"Aucune question pour l'instant", "No questions yet"}, std::nullopt, DestMobile::questions},
        {{"Collecte", "Collection"}, "assignment", TmEtatEtape::aVenir, {"Pas encore de réponse", "No responses yet"},
         std::nullopt, DestMobile::collecte},
        routeResultats, routeRapport}},
      {"jamais publié, une réponse", [](EnqueteEssai& s) { s.questionnaire(1).entretiens(1); },
       {{{"Questionnaire", "Questionnaire"}, "edit_note", TmEtatEtape::enCours, {"1 question", "1 question"}, enCours,
         DestMobile::questions},
        {{"Collecte", "Collection"}, "assignment", TmEtatEtape::enCours, {"1 réponse", "1 response"}, enCours,
         DestMobile::collecte},
        routeResultats, routeRapport}},
      {"publiée 2, éditeur 3, 4 réponses",
       [](EnqueteEssai& s) { s.questionnaire(3).publier().questionnaire(4).publier().questionnaire(5).entretiens(4); },
       {{{"Questionnaire", "Questionnaire"}, "edit_note", TmEtatEtape::enCours, {"5 questions", "5 questions"}, enCours,
         DestMobile::questions},
        {{"Collecte", "Collection"}, "assignment", TmEtatEtape::enCours, {"4 réponses", "4 responses"}, enCours,
         DestMobile::collecte},
        routeResultats, routeRapport}},
      {"12 sur 10, publié", [](EnqueteEssai& s) { s.questionnaire(7).publier().cible(10).entretiens(12); },
       {{{"Questionnaire", "Questionnaire"}, "edit_note", TmEtatEtape::faite, {"7 questions", "7 questions"}, fait,
         DestMobile::questions},
        {{"Collecte", "Collection"}, "assignment", TmEtatEtape::faite, {"12 réponses sur 10", "12 of 10 responses"},
         fait, DestMobile::collecte},
        routeResultats, routeRapport}},
      {"1 sur 10", [](EnqueteEssai& s) { s.questionnaire(7).publier().cible(10).entretiens(1); },
       {{{"Questionnaire", "Questionnaire"}, "edit_note", TmEtatEtape::faite, {"7 questions", "7 questions"}, fait,
         DestMobile::questions},
        {{"Collecte", "Collection"}, "assignment", TmEtatEtape::enCours, {"1 réponses sur 10", "1 of 10 responses"},
         enCours, DestMobile::collecte},
        routeResultats, routeRapport}},
      {"lecteur", [](EnqueteEssai& s) { s.questionnaire(7).publier().role("lecteur"); },
       {routeResultats, routeRapport}},
      {"enquêteur", [](EnqueteEssai& s) { s.questionnaire(7).publier().role("enqueteur"); },
       {{{"Collecte", "Collection"}, "assignment", TmEtatEtape::aVenir, {"Pas encore de réponse", "No responses yet"},
         std::nullopt, DestMobile::collecte}}},
      {"gestionnaire", [](EnqueteEssai& s) { s.role("gestionnaire").entretiens(2); },
       {{{"Collecte", "Collection"}, "assignment", TmEtatEtape::enCours, {"2 réponses", "2 responses"}, enCours,
         DestMobile::collecte},
        routeResultats}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    EnqueteEssai enquete;
    c.preparer(enquete);
    const EtatSimple e = enquete.etat();
    dansLesDeuxLangues([&](bool fr) {
      const QList<EtapeRoute> route = parcours(e);
      ASSERT_EQ(route.size(), qsizetype(c.route.size()));
      for (size_t i = 0; i < c.route.size(); ++i) {
        SCOPED_TRACE(i);
        const EtapeAttendue& a = c.route[i];
        EXPECT_EQ(route[i].titre, texte(a.titre, fr));
        EXPECT_EQ(route[i].icone, a.icone);
        EXPECT_EQ(route[i].etat, a.etat);
        EXPECT_EQ(route[i].detail, texte(a.detail, fr));
        EXPECT_EQ(route[i].mention, a.mention ? std::optional(texte(*a.mention, fr)) : std::nullopt);
        EXPECT_EQ(route[i].destination, a.destination);
      }
    });
  }
}

// Without a collection state the route counts no response.
TEST_F(GuideProjet, ParcoursSansEtatDeCollecte) {
  EnqueteEssai enquete;
  enquete.questionnaire(2).publier().cible(3).entretiens(5);
  EtatSimple e = enquete.etat();
  e.collecte.reset();
  const QList<EtapeRoute> route = parcours(e);
  ASSERT_GE(route.size(), 2);
  EXPECT_EQ(route[1].etat, TmEtatEtape::aVenir);
  EXPECT_EQ(route[1].detail, "Pas encore de réponse");
  EXPECT_EQ(chiffresEnsemble(e)[0].valeur, "0");
}

// --- Role predicates ---------------------------------------------------------------------------------

TEST_F(GuideProjet, QuiRegleLaCollecteEnLigne) {
  const struct {
    const char* role;
    bool possible;
    bool regle;
  } cas[] = {{"", true, true},         {"proprietaire", true, true}, {"analyste", true, true},
             {"gestionnaire", true, true}, {"enqueteur", true, false}, {"lecteur", true, false},
             {"", false, false}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.role);
    EtatSimple e;
    e.role = QString::fromUtf8(c.role);
    e.enLignePossible = c.possible;
    EXPECT_EQ(regleEnLigne(e), c.regle);
  }
}

}  // namespace
}  // namespace tessamuro
