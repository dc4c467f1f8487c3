// The recipe of a result: its signature, its lenient reading, and the
// operation it runs, over the stand-in engine that records each request.
#include "resultats/recette.h"

#include "../moteur/factice.h"
#include "../moteur/tableau_essai.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::modalites;
using essais::variable;

// Leaving out `methode` gives a recipe without a method, which differs from one holding an empty
// text.
Recette recette(Analyse a, QMap<QString, QString> roles, QStringList variables = {},
                std::optional<QString> methode = std::nullopt) {
  return Recette{a, std::move(roles), std::move(variables), std::move(methode)};
}

// A signature has three fields: the analysis, its variables in an order fixed by the analysis, and
// one setting. The measure comes before the group although the map sorts "groupe" first, and a
// missing row leaves its place empty, so "b" as a column cannot be mistaken for "b" as a row. An
// absent or unreadable `k` counts as 3, which gives both recipes the same signature.
TEST(Recette, Signature) {
  const struct {
    Recette r;
    const char* signature;
  } cas[] = {
      {recette(Analyse::tri, {{"variable", "a"}}), "tri|a|"},
      {recette(Analyse::croise, {{"ligne", "a"}, {"colonne", "b"}}), "croise|a,b|"},
      {recette(Analyse::croise, {{"colonne", "b"}}), "croise|,b|"},
      {recette(Analyse::moyennes, {{"groupe", "g"}, {"mesure", "m"}}), "moyennes|m,g|"},
      {recette(Analyse::correlations, {}, {"a", "b", "c"}, "spearman"), "correlations|a,b,c|spearman"},
      {recette(Analyse::correlations, {}, {"a", "b", "c"}), "correlations|a,b,c|"},
      {recette(Analyse::correlations, {}, {"a", "b"}, "kendall"), "correlations|a,b|kendall"},
      {recette(Analyse::groupes, {{"k", "4"}}, {"a", "b"}), "groupes|a,b|4"},
      {recette(Analyse::groupes, {}, {"a", "b"}), "groupes|a,b|3"},
      {recette(Analyse::groupes, {{"k", "quatre"}}, {"a", "b"}), "groupes|a,b|3"},
      {recette(Analyse::expliquer, {{"reponse", "y"}}, {"x1", "x2"}), "expliquer|y,x1,x2|"},
      // Leftover roles and a method outside correlations do not count.
      {recette(Analyse::tri, {{"variable", "a"}, {"k", "5"}, {"ligne", "z"}}, {"q"}, "kendall"), "tri|a|"},
      {recette(Analyse::fiabilite, {{"variable", "a"}}, {"i1", "i2"}), "fiabilite|i1,i2|"},
  };
  for (const auto& c : cas) EXPECT_EQ(c.r.signature(), QString::fromUtf8(c.signature)) << c.signature;
}

// Only the analysis is indispensable: without an object holding one of the known names, spelled
// exactly, there is no recipe. Elsewhere a value of the wrong type is dropped on its own: `["a",
// 3, "b"]` keeps "a" and "b", and a role that is no text disappears while its neighbours stay.
TEST(Recette, LectureSouple) {
  const struct {
    const char* json;
    std::optional<Recette> attendue;
  } cas[] = {
      {R"([1, 2])", std::nullopt},
      {R"({"roles": {}})", std::nullopt},
      {R"({"analyse": "Tri"})", std::nullopt},
      {R"({"analyse": 0})", std::nullopt},
      {R"({"analyse": "regression"})", std::nullopt},
      {R"({"analyse": "tri"})", recette(Analyse::tri, {})},
      {R"({"analyse": "tri", "roles": {"variable": 5}})", recette(Analyse::tri, {})},
      {R"({"analyse": "tri", "roles": {"variable": "a", "ligne": null}})", recette(Analyse::tri, {{"variable", "a"}})},
      {R"({"analyse": "tri", "roles": ["a"]})", recette(Analyse::tri, {})},
      {R"({"analyse": "resumer", "variables": ["a", 3, "b"]})", recette(Analyse::resumer, {}, {"a", "b"})},
      {R"({"analyse": "resumer", "variables": "a"})", recette(Analyse::resumer, {})},
      {R"({"analyse": "correlations", "methode": "kendall"})", recette(Analyse::correlations, {}, {}, "kendall")},
      // A method that is no text reads as none.
      {R"({"analyse": "correlations", "methode": 2})", recette(Analyse::correlations, {})},
  };
  for (const auto& c : cas) EXPECT_EQ(Recette::deJson(Json::parse(c.json)), c.attendue) << c.json;

  // This recipe carries a role and a method that the signature would ignore; writing must still
  // keep them, or reading it back would not give an equal recipe.
  const Recette r = recette(Analyse::groupes, {{"k", "4"}, {"variable", "v"}}, {"a", "é"}, "pearson");
  EXPECT_EQ(json_souple::versTexte(r.enJson()),
            QStringLiteral(R"({"analyse":"groupes","roles":{"k":"4","variable":"v"},"variables":["a","é"],"methode":"pearson"})"));
  EXPECT_EQ(Recette::deJson(r.enJson()), r);
  // No method means no key at all, not a null.
  EXPECT_FALSE(recette(Analyse::tri, {}).enJson().contains("methode"));
}

class RecetteCalcul : public ::testing::Test {
 protected:
  const Variable zone = variable("zone", "choix_unique", modalites({{"1", "Nord"}, {"2", "Sud"}, {"3", "Est"}}));
  const Variable sexe = variable("sexe", "choix_unique", modalites({{"1", "H"}, {"2", "F"}}));
  const Variable age = variable("age", "nombre");
  // A scale rather than a number, which is what the summaries below turn on: it joins `age` as a
  // number but counts as a category beside `zone`.
  const Variable note = variable("note", "echelle");
  // `sexe` is declared but has no value in either row: choosing the operation relies on the
  // declared variables, so its cases still reach the engine.
  const Tableau tableau = essais::tableauDe(
      {zone, sexe, age, note}, {{{"zone", ValeurDonnee(QStringLiteral("1"))}, {"age", qint64(30)}, {"note", qint64(2)}},
                                {{"zone", ValeurDonnee(QStringLiteral("2"))}, {"age", qint64(40)}, {"note", qint64(4)}}});
  // Must stay above `atelier`, which is built from this engine; members are initialised in the
  // order they are declared.
  essais::Factice f;
  const Atelier atelier{f.moteur(), tableau};

  // The analysis the recipe sends, or "" when it calls nothing.
  std::string envoi(const Recette& r) {
    // The engine keeps its last request from one case to the next. Without comparing the counts, a
    // recipe that calls nothing would appear to have sent the previous case's analysis.
    const int avant = f.appels();
    recette::calculer(atelier, r);
    if (f.appels() == avant) return "";
    const std::string q = f.derniereRequete();
    // Takes the first text value of the request, up to its closing quote: `"analyse":"acp"` gives
    // acp. This holds as long as the analysis comes before any other text value in the request.
    const auto debut = q.find(":\"") + 2;
    return q.substr(debut, q.find('"', debut) - debut);
  }
};

TEST_F(RecetteCalcul, OperationParAnalyse) {
  const struct {
    // An empty text marks an incomplete recipe, which sends nothing and raises no error: a role
    // not filled, a variable absent from the table, a response with nothing to explain it, or a
    // single variable to correlate.
    Recette r;
    const char* analyse;
  } cas[] = {
      {recette(Analyse::tri, {}), ""},
      {recette(Analyse::tri, {{"variable", "absente"}}), ""},
      {recette(Analyse::tri, {{"variable", "zone"}}), "tri_a_plat"},
      {recette(Analyse::croise, {{"ligne", "zone"}}), ""},
      {recette(Analyse::croise, {{"colonne", "sexe"}}), ""},
      {recette(Analyse::croise, {{"ligne", "zone"}, {"colonne", "sexe"}}), "tableau_croise"},
      {recette(Analyse::moyennes, {{"mesure", "age"}, {"groupe", "sexe"}}), "moyennes"},
      {recette(Analyse::expliquer, {{"reponse", "age"}}), ""},
      {recette(Analyse::expliquer, {{"reponse", "age"}}, {"note"}), "regression_lineaire"},
      {recette(Analyse::correlations, {}, {"age"}), ""},
      {recette(Analyse::correlations, {}, {"age", "note"}), "correlations"},
      {recette(Analyse::fiabilite, {}, {"age", "note"}), "fiabilite"},
      {recette(Analyse::groupes, {}, {"age", "note"}), "classification"},
      {recette(Analyse::apparies, {}, {"age", "note"}), "apparies"},
      // Summaries: numbers with scales, categories only (two, then three),
      // and a scale with categories (a category, without numbers).
      {recette(Analyse::resumer, {}, {"age", "note"}), "acp"},
      {recette(Analyse::resumer, {}, {"zone", "sexe"}), "afc"},
      {recette(Analyse::resumer, {}, {"zone", "sexe", "note"}), "acm"},
      {recette(Analyse::resumer, {}, {"note", "zone"}), "afc"},
  };
  for (const auto& c : cas) EXPECT_EQ(envoi(c.r), c.analyse) << c.r.signature().toStdString();
}

TEST_F(RecetteCalcul, MelangeSansAppel) {
  const int avant = f.appels();
  // Caught by hand rather than with a throw assertion, because the error's code is checked as well
  // as its type. `age` is a true number, so it cannot pass for a category as the scale does.
  try {
    recette::calculer(atelier, recette(Analyse::resumer, {}, {"age", "zone"}));
    ADD_FAILURE() << "a number among categories was summarised";
  } catch (const ErreurMoteur& e) {
    EXPECT_EQ(e.code(), QStringLiteral("melange"));
  }
  // The refusal comes before any request is sent.
  EXPECT_EQ(f.appels(), avant);
}

TEST_F(RecetteCalcul, HierarchiqueJusquaVingtMilleLignes) {
  // The limit is inclusive: 20000 rows still use the hierarchical method, and one more row
  // switches to k-means.
  for (const auto& [lignes, methode] : {std::pair{20000, "cah"}, std::pair{20001, "k_moyennes"}}) {
    // Identical rows are enough, since only their number decides the method.
    QList<essais::Rangee> rangees(lignes, essais::Rangee{{"age", qint64(1)}, {"note", qint64(2)}});
    const Tableau grand = essais::tableauDe({age, note}, rangees);
    recette::calculer(Atelier(f.moteur(), grand), recette(Analyse::groupes, {{"k", "4"}}, {"age", "note"}));
    // The method and the number of groups are searched for as one piece, which also checks that
    // the role's text "4" is sent as a number, without quotes.
    EXPECT_NE(f.derniereRequete().find(std::string(R"("methode":")") + methode + R"(","groupes":4,)"), std::string::npos)
        << lignes;
  }
}

}  // namespace
}  // namespace tessamuro
