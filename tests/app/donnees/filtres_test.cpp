// Row filters: their stored objects, which rows each lets through, and the
// project's list of filters written and read back.
#include "donnees/filtres.h"
#include "projet_essai.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::modalites;

Json json(const char* texte) { return Json::parse(texte); }

// A null `relu` means lire() gives back no filter, without an error: the kind is unknown or
// missing, or the variable is missing or not a text. Otherwise the object is written again in its
// normal form: codes become texts without duplicates (3.0 gives "3"), an absent bound becomes
// null, and a `renseignee` that is not a boolean counts as true.
TEST(Filtres, LectureDesObjetsStockes) {
  const struct { const char* objet; const char* relu; } cas[] = {
      {R"({"genre":"modalites","variable":"v","codes":["1",2,3.0,2.5,"1"]})",
       R"({"genre":"modalites","variable":"v","codes":["1","2","3","2.5"]})"},
      {R"({"genre":"nombre","variable":"v","minimum":18})",
       R"({"genre":"nombre","variable":"v","minimum":18,"maximum":null})"},
      {R"({"variable":"v","maximum":2.5,"minimum":null,"genre":"nombre"})",
       R"({"genre":"nombre","variable":"v","minimum":null,"maximum":2.5})"},
      {R"({"genre":"texte","variable":"v","contient":" ECOLE "})", R"({"genre":"texte","variable":"v","contient":" ECOLE "})"},
      {R"({"genre":"renseignee","variable":"v","renseignee":false})",
       R"({"genre":"renseignee","variable":"v","renseignee":false})"},
      {R"({"genre":"renseignee","variable":"v","renseignee":"non"})",
       R"({"genre":"renseignee","variable":"v","renseignee":true})"},
      {R"({"genre":"renseignee","variable":"v"})", R"({"genre":"renseignee","variable":"v","renseignee":true})"},
      {R"({"genre":"renseignee","variable":4})", nullptr},
      {R"({"genre":"modalites","codes":["1"]})", nullptr},
      {R"({"genre":"intervalle","variable":"v"})", nullptr},
      {R"({"variable":"v"})", nullptr},
  };
  for (const auto& c : cas) {
    const FiltrePtr f = Filtre::lire(json(c.objet));
    if (!c.relu) {
      EXPECT_EQ(f, nullptr) << c.objet;
      continue;
    }
    ASSERT_NE(f, nullptr) << c.objet;
    EXPECT_EQ(f->versJson(), json(c.relu)) << c.objet;
    // The dumped text also fixes the order of the keys: the third case gives `genre` last and must
    // get it back first.
    EXPECT_EQ(f->versJson().dump(), json(c.relu).dump()) << "key order of " << c.objet;
  }
}

// Here the kind and variable are good but the content is missing or of the wrong type, which must
// throw instead of giving a null filter. An absent bound is allowed, as the test above shows, but
// a bound given as the text "18" is not.
TEST(Filtres, FiltreAbime) {
  const char* abimes[] = {
      R"({"genre":"modalites","variable":"v"})",
      R"({"genre":"modalites","variable":"v","codes":"1"})",
      R"({"genre":"nombre","variable":"v","minimum":"18"})",
      R"({"genre":"nombre","variable":"v","maximum":[30]})",
      R"({"genre":"texte","variable":"v"})",
      R"({"genre":"texte","variable":"v","contient":3})",
  };
  for (const char* objet : abimes) {
    try {
      Filtre::lire(json(objet));
      // Reached only when lire() did not throw; the failure is recorded and the loop goes on to
      // the other objects.
      ADD_FAILURE() << "read: " << objet;
    } catch (const ErreurProjet& e) {
      EXPECT_EQ(e.raison(), RaisonErreurProjet::abime) << objet;
    }
  }
}

// One row per value of the column "v" (and the same value in "m", a multiple
// choice, when it is a list).
class Acceptation : public ::testing::Test {
 protected:
  // Builds a table whose only column is "v", with respondents numbered from 1 in the order of
  // `valeurs`.
  Tableau tableau(const char* type, const QList<Modalite>& m, const QList<ValeurDonnee>& valeurs) {
    const Variable v{QStringLiteral("v"), QStringLiteral("v"), {}, QString::fromUtf8(type), {}, {}, m};
    QList<Tableau::LigneDonnee> lignes;
    for (const ValeurDonnee& valeur : valeurs) {
      Repondant r;
      r.numero = lignes.size() + 1;
      lignes.append({r, {{QStringLiteral("v"), valeur}}});
    }
    return Tableau({v}, lignes);
  }
  // The values of the rows the filter lets through.
  QList<ValeurDonnee> gardees(const Tableau& t, const Filtre& f) {
    // Returns the stored values in row order, with their own types, so the expected lists below
    // must match in both.
    QList<ValeurDonnee> g;
    for (const Ligne& l : t.lignes())
      if (f.accepte(t, l)) g.append(l.valeur(QStringLiteral("v")));
    return g;
  }
};

// One chosen code is enough for a list: {"2", "5"} passes through its "2". A number is compared as
// a code, so 1.0 matches "1" while 2.5 matches nothing. Missing values and empty lists are
// refused.
TEST_F(Acceptation, Modalites) {
  const Tableau t = tableau("choix_multiple", modalites({{"1", "a"}, {"2", "b"}, {"3", "c"}}),
                            {QStringList{"2", "5"}, QStringList{"3"}, QStringList{}, ValeurDonnee(), QStringLiteral("1"),
                             1.0, 2.5, QStringLiteral("4")});
  const FiltreModalites f(QStringLiteral("v"), {"1", "2"});
  EXPECT_EQ(gardees(t, f), (QList<ValeurDonnee>{QStringList{"2", "5"}, QStringLiteral("1"), 1.0}));
}

// Both bounds are inclusive: from 18 to 30 keeps 18 and 30.0. Texts never pass, not even "20", so
// with no bounds at all 6 of the 9 values remain, without the two texts and the missing one.
TEST_F(Acceptation, Nombre) {
  const Tableau t = tableau("nombre", {}, {qint64(18), 40.0, 17.5, QStringLiteral("douze"), ValeurDonnee(), 30.0, 17.99,
                                           QStringLiteral("20"), qint64(-3)});
  EXPECT_EQ(gardees(t, FiltreNombre(QStringLiteral("v"), 18, std::nullopt)),
            (QList<ValeurDonnee>{qint64(18), 40.0, 30.0}));
  EXPECT_EQ(gardees(t, FiltreNombre(QStringLiteral("v"), 18, 30)), (QList<ValeurDonnee>{qint64(18), 30.0}));
  EXPECT_EQ(gardees(t, FiltreNombre(QStringLiteral("v"), std::nullopt, 17.99)), (QList<ValeurDonnee>{17.5, 17.99, qint64(-3)}));
  EXPECT_EQ(gardees(t, FiltreNombre(QStringLiteral("v"), std::nullopt, std::nullopt)).size(), 6);
}

// The search ignores case, accents and the spaces around the text sought, and looks in a code's
// label: "1" passes because its label holds "école", while "2" (Loin) does not.
TEST_F(Acceptation, Texte) {
  const Tableau t = tableau("choix_unique", modalites({{"1", "Près de l'école"}, {"2", "Loin"}}),
                            {QStringLiteral("École primaire"), QStringLiteral("1"), QStringLiteral("2"), ValeurDonnee(),
                             QStringLiteral(""), QStringLiteral("ECOLES")});
  EXPECT_EQ(gardees(t, FiltreTexte(QStringLiteral("v"), QStringLiteral("  ÉCOLE "))),
            (QList<ValeurDonnee>{QStringLiteral("École primaire"), QStringLiteral("1"), QStringLiteral("ECOLES")}));
  // An empty text keeps every row with a value, the empty text included.
  EXPECT_EQ(gardees(t, FiltreTexte(QStringLiteral("v"), QStringLiteral(" "))).size(), 5);
  // A variable the table lacks keeps no row, even with an empty text.
  EXPECT_TRUE(gardees(t, FiltreTexte(QStringLiteral("absente"), QString())).isEmpty());
}

// Code 9 is declared missing, so "9" and 9.0 count as unanswered, like no value or an empty list.
// The list {"9"} and the empty text count as answered.
TEST_F(Acceptation, Renseignee) {
  const Tableau t = tableau("choix_multiple", modalites({{"1", "a"}}, {"9"}),
                            {ValeurDonnee(), QStringList{}, QStringLiteral("9"), 9.0, QStringLiteral("1"), QStringList{"9"},
                             QStringLiteral("")});
  EXPECT_EQ(gardees(t, FiltreRenseignee(QStringLiteral("v"), false)),
            (QList<ValeurDonnee>{ValeurDonnee(), QStringList{}, QStringLiteral("9"), 9.0}));
  EXPECT_EQ(gardees(t, FiltreRenseignee(QStringLiteral("v"), true)),
            (QList<ValeurDonnee>{QStringLiteral("1"), QStringList{"9"}, QStringLiteral("")}));
  // Asking for unanswered rows of an unknown variable gives none, rather than all of them.
  EXPECT_TRUE(gardees(t, FiltreRenseignee(QStringLiteral("absente"), false)).isEmpty());
}

class ListeDeFiltres : public essais::ProjetEssai {};

TEST_F(ListeDeFiltres, EcrireEtRelire) {
  const QList<FiltrePtr> filtres = {
      std::make_shared<FiltreModalites>(QStringLiteral("a"), QStringList{"1", "3"}),
      std::make_shared<FiltreNombre>(QStringLiteral("b"), 18, std::nullopt),
      std::make_shared<FiltreTexte>(QStringLiteral("c"), QStringLiteral("école")),
      std::make_shared<FiltreRenseignee>(QStringLiteral("d"), false)};
  tableau::ecrireFiltres(f(), filtres);
  const Json stocke = *f().element(QStringLiteral("filtres"));
  // The stored object has a single key, `filtres`, holding the whole list.
  ASSERT_EQ(stocke.size(), 1u);
  QList<ElementIgnore> ignores;
  const QList<FiltrePtr> relus = tableau::lireFiltres(f(), &ignores);
  // Must stop the test on a mismatch, because the loop below indexes both lists by the same
  // position.
  ASSERT_EQ(relus.size(), filtres.size());
  for (qsizetype i = 0; i < relus.size(); ++i) EXPECT_EQ(relus[i]->versJson(), filtres[i]->versJson());
  EXPECT_TRUE(ignores.isEmpty());
  // Saving an empty list replaces the former one and keeps the element, which the last check still
  // reads.
  tableau::ecrireFiltres(f(), {});
  EXPECT_TRUE(tableau::lireFiltres(f()).isEmpty());
  EXPECT_EQ(*f().element(QStringLiteral("filtres")), json(R"({"filtres":[]})"));
}

// `filtres` is the number of filters read and `ignores` the number of problems reported. Entries
// that are no object or have an unknown kind are dropped without a report, so the fourth case
// gives 1 and 0. A damaged filter is reported and the ones after it are still read. Content that
// is not JSON, or not an object, gives one report for the whole element.
TEST_F(ListeDeFiltres, ElementsAbsentsOuAbimes) {
  const struct { const char* contenu; int filtres; int ignores; } cas[] = {
      {nullptr, 0, 0},
      {R"({})", 0, 0},
      {R"({"filtres":{"genre":"texte"}})", 0, 0},
      {R"({"filtres":[1, "x", null, {"genre":"texte","variable":"v","contient":"a"}, {"genre":"autre","variable":"v"}]})", 1, 0},
      {R"({"filtres":[{"genre":"nombre","variable":"v","minimum":"18"}, {"genre":"renseignee","variable":"v"}]})", 1, 1},
      {R"(["pas un objet"])", 0, 1},
      {R"(illisible)", 0, 1},
  };
  for (const auto& c : cas) {
    // Clears what the previous case stored; the null case needs the element to be absent, not
    // empty.
    f().base().executer(QStringLiteral("DELETE FROM element WHERE id = 'filtres'"));
    // Stored as raw text, since ecrireFiltres() takes only real filters and could not produce
    // these contents.
    if (c.contenu) contenuBrut(QStringLiteral("filtres"), QStringLiteral("filtres"), QString::fromUtf8(c.contenu));
    QList<ElementIgnore> ignores;
    EXPECT_EQ(tableau::lireFiltres(f(), &ignores).size(), c.filtres) << (c.contenu ? c.contenu : "absent");
    ASSERT_EQ(ignores.size(), c.ignores) << (c.contenu ? c.contenu : "absent");
    for (const ElementIgnore& i : ignores) EXPECT_EQ(i.element, "filtres");
  }
}

}  // namespace
}  // namespace tessamuro
