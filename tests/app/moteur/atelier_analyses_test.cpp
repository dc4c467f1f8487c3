// The request text of every analysis over a small table, as the engine gets
// it, the labels of each result, and the refusals that reach no engine.
#include "moteur/atelier.h"

#include "factice.h"
#include "tableau_essai.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace tessamuro {
namespace {

using essais::modalites;
using essais::variable;

// Text answers go through this helper, while qint64 and double literals in the tables below stay
// numbers, so one code can be met as a text, an integer or a real.
ValeurDonnee t(const char* texte) { return QString::fromUtf8(texte); }

// Four respondents; the third answers little, the fourth leaves "note" blank.
struct Enquete {
  // An answer is sent as its zero-based place in this list: the rows hold 1, 2, nothing and 3,
  // which become [0,1,null,2].
  Variable zone = variable("zone", "choix_unique", modalites({{"1", "Nord"}, {"2", "Sud"}, {"3", "Est"}}), "Zone");
  // "Non" is declared first, so the indexes are already 0 for no and 1 for yes, which is what the
  // logistic request sends as its response. The label differs from the name to show which of the
  // two reaches the results.
  Variable sexe = variable("sexe", "choix_unique", modalites({{"1", "Non"}, {"2", "Oui"}}), "Achète");
  // The second list holds the non-response codes. The answers a, 9, b, b become [0,null,1,1]: 9 is
  // sent as null, like a missing answer.
  Variable avant = variable("avant", "choix_unique", modalites({{"a", "Non"}, {"b", "Oui"}}, {"9"}));
  // The answers mix integers and a real, 30, 40.5 and 50, and the request must write them without
  // a trailing ".0".
  Variable age = variable("age", "nombre");
  Variable note = variable("note", "echelle");
  // The codes are words, so the numeric reading falls back to positions counted from 1: pas is 1
  // and tres is 2, hence [2,1,null,2] in the correlation request.
  Variable accord = variable("accord", "choix_unique", modalites({{"pas", "Pas d'accord"}, {"tres", "D'accord"}}));
  // The first answer is the real 2.0 although the code is the text "2". Prevalence must match them
  // by value, giving [1,0,null,null]; the 9 of the third row and the missing fourth both become
  // null.
  Variable achat = variable("achat", "choix_unique", modalites({{"1", "Oui"}, {"2", "Non"}}, {"9"}));
  // The third respondent ticked 9 and an undeclared 3: the non-response is dropped, and 3 is added
  // after the two declared items with index 2 and its own code as label. The second answer is a
  // bare text and not a list, so it is sent as an empty selection.
  Variable fruits = variable("fruits", "choix_multiple", modalites({{"1", "Pomme"}, {"2", "Poire"}}, {"9"}));
  // Members are initialised in declaration order, so the table has to stay below the variables it
  // is built from. The last argument marks "accord" as ordinal, which makes correler choose
  // spearman when no method is given.
  Tableau tableau = essais::tableauDe(
      {zone, sexe, avant, age, note, accord, achat, fruits},
      {{{"zone", t("1")}, {"sexe", t("1")}, {"avant", t("a")}, {"age", qint64(30)}, {"note", qint64(4)},
        {"accord", t("tres")}, {"achat", 2.0}, {"fruits", QStringList{"1", "2"}}},
       {{"zone", t("2")}, {"sexe", t("2")}, {"avant", t("9")}, {"age", 40.5}, {"note", qint64(2)},
        {"accord", t("pas")}, {"achat", t("1")}, {"fruits", t("1")}},
       {{"note", qint64(5)}, {"avant", t("b")}, {"achat", t("9")}, {"fruits", QStringList{"9", "3"}}},
       {{"zone", t("3")}, {"sexe", t("2")}, {"avant", t("b")}, {"age", qint64(50)}, {"accord", t("tres")},
        {"fruits", QStringList{}}}},
      {{"accord", QStringLiteral("ordinale")}});
};

// One operation with the two texts it must produce: the request sent to the engine and the
// rendering of what came back.
struct CasRequete {
  const char* nom;
  // Operations that return raw JSON or a list of means give that content as text instead, in a
  // one-element list.
  std::function<QStringList(const Atelier&, const Enquete&)> analyser;  // the labels of the result
  // Compared character by character, so the order of the keys and the writing of numbers are part
  // of the expectation: a cap of 5.0 must be sent as 5.
  const char* requete;
  // Labels are separated by "|" and the two axes by " / ". Operations returning raw JSON expect
  // "{}" here.
  const char* libelles;
};

// The slash appears only when there is a second list: a cross table gives "Nord|Sud|Est /
// Non|Oui", a result with one axis just "Nord|Sud|Est".
QString joindre(const QStringList& a, const QStringList& b = {}) {
  return b.isEmpty() ? a.join(QLatin1Char('|')) : a.join(QLatin1Char('|')) + QStringLiteral(" / ") + b.join(QLatin1Char('|'));
}

// Both axes are packed into a single element, so the join done in the test loop leaves the text
// unchanged.
QStringList etiquettes(const Resultat& r) { return {joindre(r.libelles, r.libelles2)}; }

// One weight per row, in row order. The third row keeps its weight of 1 in the request even where
// its code is null, so the arrays stay the same length.
const std::vector<double> poids = {1, 2, 1, 0.5};

TEST(AtelierAnalyses, RequestTexts) {
  // In the linear regression, zone enters as 0/1 columns with its first category, Nord, left out
  // as the reference: the indexes 0, 1, null, 2 become [0,1,null,0] for Sud and [0,0,null,1] for
  // Est. A missing answer stays null in both columns and does not turn into 0, which would count
  // the respondent as Nord.
  const CasRequete cas[] = {
      {"decrire, a number", [](auto& a, auto& e) { return etiquettes(a.decrire(e.age)); },
       R"({"analyse":"resume","valeurs":[30,40.5,null,50],"niveau":0.95})", ""},
      {"decrire, categories", [](auto& a, auto& e) { return etiquettes(a.decrire(e.zone)); },
       R"({"analyse":"tri_a_plat","codes":[0,1,null,2],"modalites":3,"niveau":0.95})", "Nord|Sud|Est"},
      {"decrire, a multiple choice", [](auto& a, auto& e) { return etiquettes(a.decrire(e.fruits)); },
       R"({"analyse":"choix_multiple","reponses":[[0,1],[],[2],[]],"modalites":3})", "Pomme|Poire|3"},
      {"croiser", [](auto& a, auto& e) { return etiquettes(a.croiser(e.zone, e.sexe)); },
       R"({"analyse":"tableau_croise","lignes":[0,1,null,2],"colonnes":[0,1,null,1],"modalites_lignes":3,)"
       R"("modalites_colonnes":2})",
       "Nord|Sud|Est / Non|Oui"},
      {"comparer", [](auto& a, auto& e) { return etiquettes(a.comparer(e.age, e.sexe)); },
       R"({"analyse":"moyennes","valeurs":[30,40.5,null,50],"groupes":[0,1,null,1],"modalites":2,"niveau":0.95})",
       "Non|Oui"},
      {"correler a number and an ordinal variable of words",
       [](auto& a, auto& e) { return etiquettes(a.correler({e.age, e.accord}, std::nullopt)); },
       R"({"analyse":"correlations","variables":[[30,40.5,null,50],[2,1,null,2]],"methode":"spearman",)"
       R"("niveau":0.95})",
       "age|accord"},
      {"correler with a given method",
       [](auto& a, auto& e) { return etiquettes(a.correler({e.age, e.note}, QStringLiteral("kendall"))); },
       R"({"analyse":"correlations","variables":[[30,40.5,null,50],[4,2,5,null]],"methode":"kendall",)"
       R"("niveau":0.95})",
       "age|note"},
      {"fiabilite", [](auto& a, auto& e) { return etiquettes(a.fiabilite({e.note, e.age})); },
       R"({"analyse":"fiabilite","items":[[4,2,5,null],[30,40.5,null,50]]})", "note|age"},
      {"regression, linear with a nominal regressor",
       [](auto& a, auto& e) { return etiquettes(a.regression(e.age, {e.zone, e.note})); },
       R"({"analyse":"regression_lineaire","reponse":[30,40.5,null,50],)"
       R"("explicatives":[[0,1,null,0],[0,0,null,1],[4,2,5,null]],"noms":["Zone : Sud","Zone : Est","note"]})",
       "Zone : Sud|Zone : Est|note"},
      {"regression, logistic Non/Oui as 0/1", [](auto& a, auto& e) { return etiquettes(a.regression(e.sexe, {e.age})); },
       R"({"analyse":"regression_logistique","reponse":[0,1,null,1],"explicatives":[[30,40.5,null,50]],)"
       R"("noms":["age"]})",
       "age / Oui"},
      {"composantes", [](auto& a, auto& e) { return etiquettes(a.composantes({e.age, e.note})); },
       R"({"analyse":"acp","variables":[[30,40.5,null,50],[4,2,5,null]]})", "age|note"},
      {"correspondances", [](auto& a, auto& e) { return etiquettes(a.correspondances(e.zone, e.sexe)); },
       R"({"analyse":"afc","lignes":[0,1,null,2],"colonnes":[0,1,null,1],"modalites_lignes":3,)"
       R"("modalites_colonnes":2})",
       "Nord|Sud|Est / Non|Oui"},
      // The stand-in answers the points (1, 0), (0, 1) and (1, 1).
      {"correspondancesMultiples", [](auto& a, auto& e) { return etiquettes(a.correspondancesMultiples({e.zone, e.sexe})); },
       R"({"analyse":"acm","questions":[[0,1,null,2],[0,1,null,1]]})", "Achète : Non|Zone : Sud|Achète : Oui"},
      {"classifier", [](auto& a, auto& e) { return etiquettes(a.classifier({e.age, e.note}, 3, QStringLiteral("cah"))); },
       R"({"analyse":"classification","methode":"cah","groupes":3,"variables":[[30,40.5,null,50],[4,2,5,null]]})",
       "age|note"},
      {"apparier yes/no measures as their indexes",
       [](auto& a, auto& e) { return etiquettes(a.apparier({e.sexe, e.avant})); },
       R"({"analyse":"apparies","mesures":[[0,1,null,1],[0,null,1,1]]})", "Achète|avant / Oui|Oui"},
      {"apparier a number and an ordinal variable",
       [](auto& a, auto& e) { return etiquettes(a.apparier({e.age, e.note})); },
       R"({"analyse":"apparies","mesures":[[30,40.5,null,50],[4,2,5,null]]})", "age|note"},
      {"triPondere", [](auto& a, auto& e) { return etiquettes(a.triPondere(e.zone, poids)); },
       R"({"analyse":"tri_pondere","codes":[0,1,null,2],"poids":[1,2,1,0.5],"modalites":3})", "Nord|Sud|Est"},
      {"croisePondere", [](auto& a, auto& e) { return QStringList{json_souple::versTexte(a.croisePondere(e.zone, e.sexe, poids))}; },
       R"({"analyse":"croise_pondere","lignes":[0,1,null,2],"colonnes":[0,1,null,1],"poids":[1,2,1,0.5],)"
       R"("modalites_lignes":3,"modalites_colonnes":2})",
       "{}"},
      {"moyennesPonderees",
       [](auto& a, auto& e) {
         QStringList moyennes;
         // The condition tests whether a mean is present, not its value, so a mean of 0 would
         // print "0" and only an absent one prints "-".
         for (const auto& m : a.moyennesPonderees(e.age, e.sexe, poids))
           moyennes.append(m ? QString::number(*m) : QStringLiteral("-"));
         return QStringList{moyennes.join(QLatin1Char('|'))};
       },
       R"({"analyse":"moyennes_ponderees","valeurs":[30,40.5,null,50],"groupes":[0,1,null,1],"poids":[1,2,1,0.5],)"
       R"("modalites":2})",
       "2.5|-"},
      {"ponderer without a cap",
       [](auto& a, auto& e) { return QStringList{json_souple::versTexte(a.ponderer(e.zone, std::vector{0.5, 0.3, 0.2}, {}))}; },
       R"({"analyse":"post_stratification","codes":[0,1,null,2],"modalites":3,"parts":[0.5,0.3,0.2]})", "{}"},
      {"ponderer with a cap",
       [](auto& a, auto& e) { return QStringList{json_souple::versTexte(a.ponderer(e.zone, std::vector{0.5, 0.3, 0.2}, 5.0))}; },
       R"({"analyse":"post_stratification","codes":[0,1,null,2],"modalites":3,"parts":[0.5,0.3,0.2],"plafond":5})",
       "{}"},
      {"indicateur nps: a threshold is not sent",
       [](auto& a, auto& e) { return a.indicateur(Indicateur::nps, e.note, {}, nullptr, 8.0).libelles; },
       R"({"analyse":"indicateur","genre":"nps","valeurs":[4,2,5,null],"niveau":0.95})", ""},
      {"indicateur satisfaction without a threshold",
       [](auto& a, auto& e) { return a.indicateur(Indicateur::satisfaction, e.note, {}, nullptr, {}).libelles; },
       R"({"analyse":"indicateur","genre":"satisfaction","valeurs":[4,2,5,null],"niveau":0.95})", ""},
      {"indicateur effort with a threshold and a breakdown",
       [](auto& a, auto& e) { return a.indicateur(Indicateur::effort, e.note, {}, &e.zone, 2.0).libelles; },
       R"({"analyse":"indicateur","genre":"effort","valeurs":[4,2,5,null],"niveau":0.95,"seuil":2,)"
       R"("groupes":[0,1,null,2],"modalites_groupes":3})",
       "Nord|Sud|Est"},
      {"indicateur prevalence: the code \"2\" counts 2.0",
       [](auto& a, auto& e) { return a.indicateur(Indicateur::prevalence, e.achat, QStringLiteral("2"), nullptr, 1.0).libelles; },
       R"({"analyse":"indicateur","genre":"prevalence","valeurs":[1,0,null,null],"niveau":0.95})", ""},
      {"indicateur prevalence of a multiple choice: a list counts 0",
       [](auto& a, auto& e) { return a.indicateur(Indicateur::prevalence, e.fruits, QStringLiteral("1"), nullptr, {}).libelles; },
       R"({"analyse":"indicateur","genre":"prevalence","valeurs":[0,1,0,null],"niveau":0.95})", ""},
      {"matrice",
       [](auto& a, auto& e) { return QStringList{json_souple::versTexte(a.matrice({e.note, e.age}, {e.age, e.note}))}; },
       R"({"analyse":"matrice","importances":[[4,2,5,null],[30,40.5,null,50]],)"
       R"("satisfactions":[[30,40.5,null,50],[4,2,5,null]]})",
       "{}"},
      {"resumer numbers given", [](auto& a, auto&) { return QStringList{json_souple::versTexte(a.resumer(std::vector{1.0, 2.5}))}; },
       R"({"analyse":"resume","valeurs":[1,2.5],"niveau":0.95})", "{}"},
  };
  // The engine and the survey are declared before the workshop that is built from them, so they
  // are destroyed after it.
  essais::Factice f;
  const Enquete e;
  const Atelier a(f.moteur(), e.tableau);
  for (const CasRequete& c : cas) {
    SCOPED_TRACE(c.nom);
    // The engine is shared by the whole loop, so its count is read again before each case and
    // compared as a difference.
    const int appels = f.appels();
    // This call sends the request, so it must come before the two checks below. The join matters
    // for the indicator cases, whose label list is returned as it is.
    EXPECT_EQ(c.analyser(a, e).join(QLatin1Char('|')), QString::fromUtf8(c.libelles));
    // If an operation sent nothing, the last request would still be that of the previous case; the
    // count tells the two situations apart.
    EXPECT_EQ(f.appels(), appels + 1);
    EXPECT_EQ(f.derniereRequete(), c.requete);
  }
}

TEST(AtelierAnalyses, RefusalsReachNoEngine) {
  // JSON has no number for NaN or infinity, so such values have to be refused before a request
  // text is written.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The lambdas drop their results, as only the error code counts. The first case fails because
  // zone has three categories: it is neither a number nor a pair to be read as 0/1.
  const std::tuple<const char*, std::function<void(const Atelier&, const Enquete&)>, const char*> cas[] = {
      {"a nominal response of three categories", [](auto& a, auto& e) { a.regression(e.zone, {e.age}); },
       "reponse_deux_modalites"},
      {"yes/no measures with a number", [](auto& a, auto& e) { a.apparier({e.sexe, e.age}); }, "melange_apparies"},
      {"a summary of numbers and categories",
       [](auto& a, auto& e) { a.lancer(Analyse::resumer, {e.age, e.zone}, {}, {}); }, "melange"},
      {"a crossing of one variable", [](auto& a, auto& e) { a.lancer(Analyse::croise, {e.zone}, {}, {}); },
       "requete_invalide"},
      {"a weight that is no number", [&](auto& a, auto& e) { a.triPondere(e.zone, std::vector{1.0, nan, 1.0, 1.0}); },
       "requete_invalide"},
      {"a threshold that is infinite",
       [](auto& a, auto& e) {
         // A finite threshold of 2.0 is accepted for the same indicator and variable in the
         // request table above, so the refusal here comes from the value alone.
         a.indicateur(Indicateur::effort, e.note, {}, nullptr, std::numeric_limits<double>::infinity());
       },
       "requete_invalide"},
  };
  essais::Factice f;
  const Enquete e;
  const Atelier a(f.moteur(), e.tableau);
  // Read once, after the workshop is built, so that the final comparison covers just the refused
  // calls.
  const int appels = f.appels();
  for (const auto& [nom, analyser, code] : cas) {
    try {
      // Reaching the next line means the operation accepted its input. That is recorded as a
      // failure without leaving the loop, so the remaining cases still run.
      analyser(a, e);
      ADD_FAILURE() << nom << ": no ErreurMoteur";
    } catch (const ErreurMoteur& erreur) {
      // The stable error code is compared, not the wording of a message.
      EXPECT_EQ(erreur.code(), QString::fromUtf8(code)) << nom;
    }
  }
  EXPECT_EQ(f.appels(), appels);
}

// Each analysis of a recipe: the operation that stands for it, and the
// clustering method by the number of rows.
TEST(AtelierAnalyses, AnalysesOfARecipe) {
  essais::Factice f;
  const Enquete e;
  const Atelier a(f.moteur(), e.tableau);
  // For expliquer the first variable is the response, here the yes/no sexe, hence a logistic
  // model. For resumer the kinds and the count decide: numbers give "acp", two categorical
  // variables "afc", three "acm". The scale "note" goes either way, as a number beside age and as
  // categories beside zone, whereas age beside zone is refused as "melange" in the test above.
  const std::tuple<Analyse, QList<Variable>, const char*> cas[] = {
      {Analyse::tri, {e.zone}, "tri_a_plat"},
      {Analyse::croise, {e.zone, e.sexe}, "tableau_croise"},
      {Analyse::moyennes, {e.age, e.sexe}, "moyennes"},
      {Analyse::correlations, {e.age, e.note}, "correlations"},
      {Analyse::fiabilite, {e.age, e.note}, "fiabilite"},
      {Analyse::expliquer, {e.sexe, e.age, e.zone}, "regression_logistique"},
      {Analyse::resumer, {e.age, e.age}, "acp"},
      {Analyse::resumer, {e.zone, e.sexe}, "afc"},
      {Analyse::resumer, {e.zone, e.sexe, e.accord}, "acm"},
      {Analyse::resumer, {e.age, e.note}, "acp"},
      {Analyse::resumer, {e.note, e.zone}, "afc"},
      {Analyse::resumer, {e.note, e.zone, e.sexe}, "acm"},
      {Analyse::groupes, {e.age, e.note}, "classification"},
      {Analyse::apparies, {e.age, e.note}, "apparies"},
  };
  for (const auto& [analyse, variables, nom] : cas) {
    a.lancer(analyse, variables, {}, {});
    // The closing quote is part of the prefix, so "moyennes" cannot be satisfied by
    // "moyennes_ponderees". The rest of the text is covered by RequestTexts.
    EXPECT_TRUE(f.derniereRequete().starts_with(std::string(R"({"analyse":")") + nom + '"')) << f.derniereRequete();
  }
  // An explicit number of groups replaces the default of 3 seen in the loop below.
  a.lancer(Analyse::groupes, {e.age, e.note}, {}, 4);
  EXPECT_NE(f.derniereRequete().find(R"("methode":"cah","groupes":4,)"), std::string::npos);
  // An explicit method goes through the recipe unchanged instead of being chosen from the
  // variables.
  a.lancer(Analyse::correlations, {e.age, e.note}, QStringLiteral("kendall"), {});
  EXPECT_NE(f.derniereRequete().find(R"("methode":"kendall")"), std::string::npos);

  // The two sizes sit on either side of the limit: 20000 rows still use "cah", and one more row
  // switches to "k_moyennes".
  for (const auto& [lignes, methode] : {std::pair{20000, "cah"}, std::pair{20001, "k_moyennes"}}) {
    const Variable x = variable("x", "nombre");
    QList<essais::Rangee> rangees(lignes, essais::Rangee{{"x", qint64(1)}});
    const Tableau grand = essais::tableauDe({x}, rangees);
    // The same variable is given twice to supply two columns. The temporary workshop ends with
    // this statement, while the table it reads lives until the end of the loop body.
    Atelier(f.moteur(), grand).lancer(Analyse::groupes, {x, x}, {}, {});
    EXPECT_NE(f.derniereRequete().find(std::string(R"("methode":")") + methode + R"(","groupes":3,)"), std::string::npos)
        << lignes;
  }
}

}  // namespace
}  // namespace tessamuro
