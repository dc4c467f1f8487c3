// Recipes of derived variables: their stored form read and written, and what
// each computes on a row.
#include "donnees/recettes.h"
#include "projet/erreur_projet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessamuro {
namespace {

Json json(const char* texte) { return Json::parse(texte); }

// A row holding one value under "s".
class Ligne1 {
 public:
  // The value is taken by copy and moved in, so a test can pass a number, a text or a list
  // directly and the row owns it.
  explicit Ligne1(ValeurDonnee v) : v_(std::move(v)) {}
  RechercheValeur recherche() const {
    // The explicit reference return type matters: without it the lambda would return a copy. An id
    // other than "s" gets the default-built member, which must therefore live as long as the row.
    // The lambda captures this, so the row has to outlive the function it hands out.
    return [this](const QString& id) -> const ValeurDonnee& { return id == "s" ? v_ : aucune_; };
  }

 private:
  ValeurDonnee v_, aucune_;
};

// The temporary row lives until the end of the full expression, so the references given to the
// recipe stay valid for the whole computation, and the result leaves by value.
ValeurDonnee calculer(const RecetteVariable& r, const ValeurDonnee& v) { return r.calculer(Ligne1(v).recherche()); }

// A null second column means that reading gives no recipe: a genre that is unknown, absent or not
// a text yields a null pointer, not an exception. The other rows fix the defaults: "garder_autres"
// becomes true when absent or not a boolean, even for 0, and bounds 20, 10, 30.5 come back as 10,
// 20, 30.5. A formula keeps its own spacing.
TEST(Recettes, LectureDesFormesStockees) {
  const struct { const char* objet; const char* relu; } cas[] = {
      {R"({"genre":"recodage","source":"s","correspondances":{"1":"a","2":"a"},"garder_autres":false})",
       R"({"genre":"recodage","source":"s","correspondances":{"1":"a","2":"a"},"garder_autres":false})"},
      {R"({"genre":"recodage","source":"s","correspondances":{}})",
       R"({"genre":"recodage","source":"s","correspondances":{},"garder_autres":true})"},
      {R"({"genre":"recodage","source":"s","correspondances":{},"garder_autres":"non"})",
       R"({"genre":"recodage","source":"s","correspondances":{},"garder_autres":true})"},
      {R"({"genre":"recodage","source":"s","correspondances":{},"garder_autres":0})",
       R"({"genre":"recodage","source":"s","correspondances":{},"garder_autres":true})"},
      {R"({"genre":"classes","source":"s","bornes":[20,10,30.5]})",
       R"({"genre":"classes","source":"s","bornes":[10,20,30.5]})"},
      {R"({"genre":"classes","source":"s","bornes":[]})", R"({"genre":"classes","source":"s","bornes":[]})"},
      {R"({"genre":"calcul","formule":"[a]  *  2 + 3,5"})", R"({"genre":"calcul","formule":"[a]  *  2 + 3,5"})"},
      {R"({"genre":"typologie","source":"s"})", nullptr},
      {R"({"source":"s"})", nullptr},
      {R"({"genre":3})", nullptr},
  };
  for (const auto& c : cas) {
    const RecettePtr r = RecetteVariable::lire(json(c.objet));
    if (!c.relu) {
      EXPECT_EQ(r, nullptr) << c.objet;
      continue;
    }
    // Fatal on purpose, since the following lines dereference the pointer.
    ASSERT_NE(r, nullptr) << c.objet;
    EXPECT_EQ(r->versJson(), json(c.relu)) << c.objet;
    // The written object reads back as the same recipe.
    EXPECT_EQ(RecetteVariable::lire(r->versJson())->versJson(), r->versJson());
  }
}

// Unlike an unknown genre, a known genre with a missing or wrongly typed field throws. Formulas
// are parsed during reading, so one that ends on an operator or names a variable without brackets
// is refused here too.
TEST(Recettes, RecetteAbimee) {
  const char* abimees[] = {
      R"({"genre":"recodage","correspondances":{}})",
      R"({"genre":"recodage","source":4,"correspondances":{}})",
      R"({"genre":"recodage","source":"s"})",
      R"({"genre":"recodage","source":"s","correspondances":["1","a"]})",
      R"({"genre":"recodage","source":"s","correspondances":{"1":2}})",
      R"({"genre":"classes","source":"s"})",
      R"({"genre":"classes","source":"s","bornes":{"a":1}})",
      R"({"genre":"classes","source":"s","bornes":[1,"2"]})",
      R"({"genre":"classes","bornes":[1]})",
      R"({"genre":"calcul"})",
      R"({"genre":"calcul","formule":12})",
      R"({"genre":"calcul","formule":"[a] +"})",
      R"({"genre":"calcul","formule":"a + 1"})",
  };
  for (const char* objet : abimees) {
    try {
      RecetteVariable::lire(json(objet));
      // Reached only when reading returned normally; the failure is not fatal, so the remaining
      // objects are still tried.
      ADD_FAILURE() << "read: " << objet;
    } catch (const ErreurProjet& e) {
      EXPECT_EQ(e.raison(), RaisonErreurProjet::abime) << objet;
    }
  }
}

// Both recipes share one map and differ only in the fate of unmapped codes. Numbers are looked up
// by their text, so 2.5 is kept as "2.5". In a list each code is mapped, then repeats go, first
// place winning: 2, 9, 1, 3, 1 gives a, 9, b, or a, b when 9 is dropped. A list left with nothing
// stays an empty list, while a dropped single code gives no value.
TEST(Recettes, Recodage) {
  const Recodage garder(QStringLiteral("s"), {{"1", "a"}, {"2", "a"}, {"3", "b"}}, true);
  const Recodage laisser(QStringLiteral("s"), {{"1", "a"}, {"2", "a"}, {"3", "b"}}, false);
  const struct { ValeurDonnee source, garde, laisse; } cas[] = {
      {ValeurDonnee(), ValeurDonnee(), ValeurDonnee()},
      {QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("a")},
      {QStringLiteral("9"), QStringLiteral("9"), ValeurDonnee()},
      {3, QStringLiteral("b"), QStringLiteral("b")},
      {3.0, QStringLiteral("b"), QStringLiteral("b")},  // a stored 3.0 is the code "3"
      {2.5, QStringLiteral("2.5"), ValeurDonnee()},
      {QStringLiteral(""), QStringLiteral(""), ValeurDonnee()},
      {QStringList{"2", "9", "1", "3", "1"}, QStringList{"a", "9", "b"}, QStringList{"a", "b"}},
      {QStringList{"7"}, QStringList{"7"}, QStringList{}},
      {QStringList{}, QStringList{}, QStringList{}},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(calculer(garder, c.source), c.garde) << c.source.texteBrut().toStdString();
    EXPECT_EQ(calculer(laisser, c.source), c.laisse) << c.source.texteBrut().toStdString();
  }
}

// The class is one plus the number of bounds less than or equal to the value, so a bound opens the
// upper class: with 18 and 30, 17.9 gives "1", 18 gives "2" and 30 gives "3".
TEST(Recettes, Classes) {
  const Decoupage d(QStringLiteral("s"), {30, 18});
  EXPECT_EQ(d.bornes(), (QList<double>{18, 30}));
  const struct { ValeurDonnee source, attendu; } cas[] = {
      {17.9, QStringLiteral("1")}, {18, QStringLiteral("2")}, {29.99, QStringLiteral("2")},
      {30, QStringLiteral("3")},  {1e300, QStringLiteral("3")}, {-5, QStringLiteral("1")},
      {QStringLiteral("20"), ValeurDonnee()},  // a text is no number
      {ValeurDonnee(), ValeurDonnee()}, {QStringList{"20"}, ValeurDonnee()},
      {std::numeric_limits<double>::quiet_NaN(), ValeurDonnee()},
  };
  for (const auto& c : cas) EXPECT_EQ(calculer(d, c.source), c.attendu) << c.source.texteBrut().toStdString();
  // Without bounds there is a single class, which takes the number whatever it is.
  EXPECT_EQ(calculer(Decoupage(QStringLiteral("s"), {}), 5), QStringLiteral("1"));
}

// A whole result below 1e15 in magnitude becomes an integer: 3.5 * 2 gives 7, and 999999999999999
// still passes while 1e15 stays a real. Division by zero, overflow or an operand that is not a
// number gives no value.
TEST(Recettes, CalculDonneUnEntierOuUnReel) {
  const auto calcul = [](const char* f) { return Calcul(QString(), formule::analyser(QString::fromUtf8(f))); };
  const struct { const char* formule; ValeurDonnee source, attendu; } cas[] = {
      {"[s] * 2", 3.5, qint64(7)},
      {"[s] / 2", 5, 2.5},
      {"[s] * 1", -0.0, qint64(0)},
      {"[s] * 1", 999999999999999.0, qint64(999999999999999)},
      {"[s] * 1", 1e15, 1e15},  // whole but too large to be an integer
      {"[s] * 1", -1e15, -1e15},
      {"[s] / 0", 4, ValeurDonnee()},
      {"[s] / (1 - 1)", 4, ValeurDonnee()},
      {"[s] * [s]", 1e200, ValeurDonnee()},  // overflows
      {"[s] * 2", QStringLiteral("3"), ValeurDonnee()},  // never a number out of a text
      {"[s] * 2", QStringList{"3"}, ValeurDonnee()},
      {"[s] * 2", ValeurDonnee(), ValeurDonnee()},
      {"[inconnue] + 1", 4, ValeurDonnee()},
      {"-[s]", 0.5, -0.5},
  };
  // Each formula is parsed afresh and sees a row that knows only "s", so "[inconnue]" receives the
  // empty value and the sum has no result.
  for (const auto& c : cas) EXPECT_EQ(calculer(calcul(c.formule), c.source), c.attendu) << c.formule;
}

TEST(Recettes, IdentifiantDeLElement) {
  // ProjetEssai::derivee stores recipe elements under this id, so its form ties a recipe to its
  // variable.
  EXPECT_EQ(recettes::idRecette(QStringLiteral("2f1c")), "recette:2f1c");
}

}  // namespace
}  // namespace tessamuro
