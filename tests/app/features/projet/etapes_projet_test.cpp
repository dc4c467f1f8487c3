// The steps a role may see, what a role may do, and the status lines of the
// project page headers in both languages.
#include "features/projet/etapes_projet.h"

#include "donnees/tableau.h"
#include "qt/vues_essais.h"
#include "resultats/rapport.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::Langue;
namespace ep = etapes_projet;

// The table crosses the mode with the role. With `seul` true the only step is 0 whatever the role:
// the reader gets {0} there and {2, 3, 4} otherwise. The four capabilities take the role alone, so
// rows that share a role must expect the same booleans in both modes.
TEST(EtapesProjet, RolesGiveTheirStepsAndCapabilities) {
  struct Cas {
    bool seul;
    const char* role;
    // Compared as a list, so order counts as well as content: the first entry is the step that
    // `etapeAdmise` falls back to.
    QList<int> permises;
    bool exporter, proprietaire, prepare, modifie;
  };
  const Cas cas[] = {
      {true, "", {0}, true, true, true, true},
      {true, "lecteur", {0}, false, false, false, false},
      {false, "", {0, 1, 2, 3, 4}, true, true, true, true},
      {false, "proprietaire", {0, 1, 2, 3, 4}, true, true, true, true},
      {false, "analyste", {0, 1, 2, 3, 4}, true, false, true, true},
      {false, "gestionnaire", {1, 2, 3}, true, false, true, false},
      {false, "enqueteur", {1}, true, false, false, false},
      {false, "lecteur", {2, 3, 4}, false, false, false, false},
      // A role this version does not know sees what an owner sees but may not protect.
      {false, "invite", {0, 1, 2, 3, 4}, true, false, true, false},
  };
  for (const Cas& c : cas) {
    const QString role = QString::fromUtf8(c.role);
    EXPECT_EQ(ep::etapesPermises(c.seul, role), c.permises) << c.role;
    EXPECT_EQ(ep::peutExporter(role), c.exporter) << c.role;
    EXPECT_EQ(ep::proprietaire(role), c.proprietaire) << c.role;
    EXPECT_EQ(ep::prepareCollecte(role), c.prepare) << c.role;
    EXPECT_EQ(ep::modifie(role), c.modifie) << c.role;
  }
}

// Steps are numbers in the full list, positions are indexes in the role's shorter list. For the
// reader, {2, 3, 4}, step 3 sits at position 1; mixing the two would open the wrong page.
TEST(EtapesProjet, AStepNotPermittedFallsBackToTheFirst) {
  const QList<int> lecteur = ep::etapesPermises(false, QStringLiteral("lecteur"));
  EXPECT_EQ(ep::etapeAdmise(0, lecteur), 2);
  EXPECT_EQ(ep::etapeAdmise(4, lecteur), 4);
  EXPECT_EQ(ep::positionDe(3, lecteur), 1);  // the reader's second item is the analysis
  EXPECT_EQ(lecteur[1], 3);
  // A step missing from the list gives position 0, not -1, which agrees with the fallback to the
  // first permitted step.
  EXPECT_EQ(ep::positionDe(0, lecteur), 0);
  // The fallback follows the role's own list: {1} for this role gives 1, where the reader got 2.
  EXPECT_EQ(ep::etapeAdmise(3, ep::etapesPermises(false, QStringLiteral("enqueteur"))), 1);
}

TEST(EtapesProjet, StepsOfEachModeInEachLanguage) {
  {
    Langue fr(QLocale::French);
    const auto toutes = ep::etapes(false);
    // Fatal on purpose: the indexed reads below would run past the end of a shorter list.
    ASSERT_EQ(toutes.size(), 5);
    EXPECT_EQ(toutes[1].destination.nom, "Collecte");
    EXPECT_EQ(toutes[2].destination.icone, "table_rows");
    EXPECT_EQ(toutes[3].description, "Tris, croisements, tests et codage qualitatif");
    ASSERT_EQ(ep::etapes(true).size(), 1);
    EXPECT_EQ(ep::etapes(true)[0].destination.nom, "Questionnaire");
  }
  // `fr` is destroyed at the end of the block above, so the two `Langue` objects never overlap.
  Langue en(QLocale::English);
  EXPECT_EQ(ep::etapes(false)[4].destination.nom, "Report");
  EXPECT_EQ(ep::etapes(false)[1].description, "In the field, offline, online or on paper");
}

// The rows hold no values, since the status lines tested here depend on counts alone.
Tableau tableau(int variables, int lignes) {
  QList<Variable> vs;
  for (int i = 0; i < variables; ++i)
    vs.append(Variable{QStringLiteral("v%1").arg(i), QStringLiteral("v%1").arg(i), {}, QStringLiteral("nombre"), {}, {}, {}});
  QList<Tableau::LigneDonnee> ls;
  for (int i = 0; i < lignes; ++i) ls.append(Tableau::LigneDonnee{});
  return Tableau(vs, ls);
}

TEST(EtapesProjet, DataAndAnalysisStatusLines) {
  // Four rows but no variable: both status lines must still give the default text, as they do for
  // a null table.
  const Tableau vide = tableau(0, 4);
  const Tableau trois = tableau(3, 0);
  const Tableau cent = tableau(2, 120);
  struct Cas {
    QLocale::Language langue;
    const Tableau* t;
    // The analysis line counts these rows, not the table's: `cent` has 120 rows yet reads 45, and
    // `trois` has none yet reads 1.
    qsizetype lignes, filtres;
    const char* donnees;
    const char* analyse;
  };
  // The rows cover the wording for zero, one and several, each of which differs in both languages.
  const Cas cas[] = {
      {QLocale::French, nullptr, 0, 0, "défaut", "défaut"},
      {QLocale::French, &vide, 4, 0, "défaut", "défaut"},
      {QLocale::French, &trois, 0, 0, "Aucune réponse · 3 variables", "Aucune réponse · aucun filtre"},
      {QLocale::French, &cent, 45, 1, "120 réponses · 2 variables", "45 réponses · 1 filtre"},
      {QLocale::English, &trois, 1, 2, "No responses · 3 variables", "1 response · 2 filters"},
      {QLocale::English, &cent, 45, 1, "120 responses · 2 variables", "45 responses · 1 filter"},
  };
  for (const Cas& c : cas) {
    // Built anew for each row, before the calls, because the texts depend on the current language.
    Langue l(c.langue);
    EXPECT_EQ(ep::etatDesDonnees(c.t, QStringLiteral("défaut")), QString::fromUtf8(c.donnees));
    EXPECT_EQ(ep::etatDeLAnalyse(c.t, c.lignes, c.filtres, QStringLiteral("défaut")), QString::fromUtf8(c.analyse));
  }
}

TEST(EtapesProjet, ReportCodingCollectionAndSyncStatusLines) {
  auto partie = [](QStringList resultats) {
    SectionRapport s;
    s.id = QStringLiteral("p");
    s.resultats = std::move(resultats);
    return s;
  };
  const Rapport aucun{"libre", {partie({})}};
  // The same result cited in two parts counts once.
  const Rapport deux{"etude", {partie({"r1", "r2"}), partie({"r1"})}};
  // Two citations of r1 make one result, which also brings out the singular wording; counting
  // citations would give 2.
  const Rapport un{"memoire", {partie({"r1"}), partie({"r1"})}};
  // The single-digit day and minute check the format: the day stays "5" while the minute is padded
  // to "07".
  const QDateTime moment(QDate(2026, 3, 5), QTime(14, 7));
  {
    Langue fr(QLocale::French);
    // The default text serves only a null report; the calls below pass an empty one and still get
    // a full line.
    EXPECT_EQ(ep::etatDuRapport(nullptr, QStringLiteral("d")), "d");
    EXPECT_EQ(ep::etatDuRapport(&aucun, {}), "Modèle : Plan libre · aucun résultat inséré");
    EXPECT_EQ(ep::etatDuRapport(&deux, {}), "Modèle : Rapport d'étude · 2 résultats insérés");
    EXPECT_EQ(ep::etatDuRapport(&un, {}), "Modèle : Mémoire ou thèse · 1 résultat inséré");
    EXPECT_EQ(ep::etatDuCodage(0, 0), "Aucun document · aucun passage codé");
    EXPECT_EQ(ep::etatDuCodage(2, 1), "2 documents · 1 passage codé");
    // Version 0 empties the whole line, even with 250 responses expected. With a version but a
    // target of 0, only the target part is dropped.
    EXPECT_EQ(ep::etatDeLaCollecte(0, 250), "");
    EXPECT_EQ(ep::etatDeLaCollecte(2, 250), "Questionnaire version 2 · 250 réponses attendues");
    EXPECT_EQ(ep::etatDeLaCollecte(2, 0), "Questionnaire version 2");
    // A synchronisation under way wins over the known moment of the last one.
    EXPECT_EQ(ep::etatSynchro(true, moment), "Synchronisation en cours");
    EXPECT_EQ(ep::etatSynchro(false, std::nullopt), "Pas encore synchronisé");
    EXPECT_EQ(ep::etatSynchro(false, moment), "Synchronisé le 5 mars 14:07");
  }
  Langue en(QLocale::English);
  EXPECT_EQ(ep::etatDuRapport(&aucun, {}), "Template: Free outline · no result inserted");
  EXPECT_EQ(ep::etatDuRapport(&deux, {}), "Template: Study report · 2 results inserted");
  EXPECT_EQ(ep::etatDuCodage(1, 0), "1 document · no coded passage");
  EXPECT_EQ(ep::etatDeLaCollecte(2, 1), "Questionnaire version 2 · 1 responses expected");
  EXPECT_EQ(ep::etatSynchro(false, std::nullopt), "Not synchronised yet");
  EXPECT_EQ(ep::etatSynchro(false, moment), "Synchronised on Mar 5 14:07");
}

}  // namespace
}  // namespace tessamuro
