// The formula language: reading (with and without a name table), its errors,
// the written forms, values in doubles against an independent evaluation,
// and write-then-read over random trees.
#include "donnees/formule.h"
#include "donnees/recettes.h"
#include "references_formules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace tessamuro {
namespace {

// Checks the formula language from text to tree, from tree back to text, and from tree to value.
// Table-driven cases go through lu, which reads a text and returns either its stored form or the
// error's text, with names replaced by the bracketed identifiers of the table below. Arbres builds
// random trees directly, without the reader, so that writing and reading can be checked against
// each other. The last test computes formulas over small rows and compares both the value and its
// kind, integer or real, with reference results.
const QHash<QString, QString> kNoms = {
    {QStringLiteral("x"), QStringLiteral("id-x")},
    {QStringLiteral("âge"), QStringLiteral("id-age")},
    {QStringLiteral("y"), QStringLiteral("id-y")},
    {QStringLiteral("_poids2"), QStringLiteral("id-poids")}};

// The stored text of a formula read with the name table, or the error's text.
QString lu(const QString& texte, const QHash<QString, QString>* noms = &kNoms) {
  try {
    return formule::analyser(texte, noms)->ecrire();
  } catch (const ErreurFormule& e) {
    // Returning the error as text lets one table hold accepted and refused formulas side by side.
    return e.texte();
  }
}

TEST(Formule, LectureEtFormeStockee) {
  // Parentheses in the expected text show the tree's grouping: "(x - y) - 1" loses them because
  // subtraction already groups to the left, while "x + (y + 1)" keeps them, since dropping them
  // would read back as a different tree even though the sum is the same. In errors, the piece
  // after the comma is quoted as typed: "1 000" reports 000, although a valid "007" is stored as
  // 7.
  const struct { const char* texte; const char* attendu; } cas[] = {
      {"2 + 3 * 4", "2 + 3 * 4"},
      {"(2 + 3) * 4", "(2 + 3) * 4"},
      {"8 / 2 / 2", "8 / 2 / 2"},
      {"8 / (2 / 2)", "8 / (2 / 2)"},
      {"a_b", "ErreurFormule(RaisonFormule.variableInconnue, a_b)"},
      {"-2 * 3", "-2 * 3"},
      {"2 * -3", "2 * -3"},
      {"+5", "5"},
      {"- - 2", "--2"},
      {"−x", "-[id-x]"},
      {"3,5", "3.5"},
      {"3.50", "3.5"},
      {"2.0", "2"},
      {"007", "7"},
      {"âge * 12 + 3,5", "[id-age] * 12 + 3.5"},
      {"2 × (x − 1)", "2 * ([id-x] - 1)"},
      {"x ÷ y", "[id-x] / [id-y]"},
      {"(((x)))", "[id-x]"},
      {"x - (y - 1)", "[id-x] - ([id-y] - 1)"},
      {"(x - y) - 1", "[id-x] - [id-y] - 1"},
      {"x + (y + 1)", "[id-x] + ([id-y] + 1)"},
      {"x / (y * 2)", "[id-x] / ([id-y] * 2)"},
      {"(x * y) / 2", "[id-x] * [id-y] / 2"},
      {"-(x + 1)", "-([id-x] + 1)"},
      {"-(x * 2)", "-([id-x] * 2)"},
      {"x - -y", "[id-x] - -[id-y]"},
      {"x*y+2", "[id-x] * [id-y] + 2"},
      {"[un identifiant inconnu] + 1", "[un identifiant inconnu] + 1"},
      {"[a [b] * 2", "[a [b] * 2"},
      {"_poids2 / 2", "[id-poids] / 2"},
      {"  x + 1   \t\n", "[id-x] + 1"},
      {"", "ErreurFormule(RaisonFormule.vide, )"},
      {"   \t ", "ErreurFormule(RaisonFormule.vide, )"},
      {"2 ^ 3", "ErreurFormule(RaisonFormule.signeInconnu, ^)"},
      {"[abc", "ErreurFormule(RaisonFormule.signeInconnu, [)"},
      {"[]", "ErreurFormule(RaisonFormule.signeInconnu, [)"},
      {".5", "ErreurFormule(RaisonFormule.signeInconnu, .)"},
      {"x %", "ErreurFormule(RaisonFormule.signeInconnu, %)"},
      {"x + 😀", "ErreurFormule(RaisonFormule.signeInconnu, 😀)"},
      {"2 + ", "ErreurFormule(RaisonFormule.incomplete, )"},
      {"(2 + 3", "ErreurFormule(RaisonFormule.incomplete, )"},
      {"(2 3)", "ErreurFormule(RaisonFormule.incomplete, )"},
      {"2 + )", "ErreurFormule(RaisonFormule.incomplete, ))"},
      {"( )", "ErreurFormule(RaisonFormule.incomplete, ))"},
      {"2 * * 3", "ErreurFormule(RaisonFormule.incomplete, *)"},
      {"1 000", "ErreurFormule(RaisonFormule.incomplete, 000)"},
      {"x y", "ErreurFormule(RaisonFormule.incomplete, y)"},
      {"2 3", "ErreurFormule(RaisonFormule.incomplete, 3)"},
      {"x (", "ErreurFormule(RaisonFormule.incomplete, ()"},
      {"nom", "ErreurFormule(RaisonFormule.variableInconnue, nom)"},
  };
  for (const auto& c : cas) EXPECT_EQ(lu(QString::fromUtf8(c.texte)), QString::fromUtf8(c.attendu)) << c.texte;
}

TEST(Formule, SansTableDeNomsUnNomEstInconnu) {
  EXPECT_EQ(lu(QStringLiteral("x + 1"), nullptr), "ErreurFormule(RaisonFormule.variableInconnue, x)");
  // A bracketed identifier needs no name table, which is what allows stored texts to be read again
  // on their own.
  EXPECT_EQ(lu(QStringLiteral("[x] + 1"), nullptr), "[x] + 1");
  // The first error met while reading wins over a later unknown sign.
  EXPECT_EQ(lu(QStringLiteral("x + #"), nullptr), "ErreurFormule(RaisonFormule.signeInconnu, #)");
}

TEST(Formule, ErreurPorteSaRaisonEtSaPiece) {
  try {
    formule::analyser(QStringLiteral("1 000"));
    // Reached only if nothing was thrown; without it, a reader that accepted the text would let
    // the test pass.
    FAIL();
  } catch (const ErreurFormule& e) {
    EXPECT_EQ(e.raison(), RaisonFormule::incomplete);
    EXPECT_EQ(e.signe(), "000");
    EXPECT_STREQ(e.what(), "ErreurFormule(RaisonFormule.incomplete, 000)");
  }
}

TEST(Formule, VariablesDansLOrdreSansDoublon) {
  // The list starts with an identifier the formula also uses, so the test covers both appending to
  // existing content and skipping what is already there. b occurs twice in the formula and is kept
  // once, at its first position.
  QStringList ensemble{QStringLiteral("deja")};
  formule::analyser(QStringLiteral("[b] * ([a] - [b]) / -[c] + [deja] + 2"))->variables(ensemble);
  EXPECT_EQ(ensemble, (QStringList{"deja", "b", "a", "c"}));
}

TEST(Formule, CalculDepuisUnTexteSaisi) {
  const Calcul c = Calcul::depuisTexte(QStringLiteral("2 × (x − 1)"), kNoms);
  EXPECT_EQ(c.formule(), "2 * ([id-x] - 1)");
  // An identifier without a known name is returned unchanged, so it would still show up in the
  // displayed text.
  const NomDeVariable nom = [](const QString& id) { return id == "id-x" ? QStringLiteral("x") : id; };
  EXPECT_EQ(c.texte(nom), "2 * (x - 1)");
  // The stored text read again without names gives the same tree.
  EXPECT_EQ(*formule::analyser(c.formule()), c.arbre());
}

TEST(Formule, NombresEcritsSansExposant) {
  const struct { double x; const char* attendu; } cas[] = {
      {0, "0"},
      {2, "2"},
      {0.1, "0.1"},
      {2.5, "2.5"},
      {1e21, "1000000000000000000000"},
      {1e-7, "0.0000001"},
      {123456789012345680000.0, "123456789012345683968"},  // the nearest digits, all written
      {1.7976931348623157e308, nullptr},
      {5e-324, nullptr},
  };
  for (const auto& c : cas) {
    const QString t = formule::ecrireNombre(c.x);
    // A null expectation marks numbers too long to spell out here; they still go through the
    // exponent and read-back checks below.
    if (c.attendu) {
      EXPECT_EQ(t, c.attendu);
    }
    EXPECT_FALSE(t.contains(QLatin1Char('e'))) << t.toStdString();
    // The unchecked cast relies on the root being a single number node. That holds for the
    // non-negative values of this table; a minus sign would be read as a negation around the
    // number.
    EXPECT_EQ(static_cast<const formule::Nombre&>(*formule::analyser(t)).nombre(), c.x) << c.x;
  }
  // The only significant digit, 5, sits at the 324th decimal place: "0." plus 324 decimals makes
  // 326 characters.
  EXPECT_EQ(formule::ecrireNombre(5e-324).size(), 326);
}

// A random tree of the shapes a formula reads into: non-negative finite
// numbers, identifiers without "]", operations and negations.
class Arbres {
 public:
  explicit Arbres(unsigned graine) : alea_(graine) {}

  NoeudPtr arbre(int profondeur) {
    // At depth 0 only the two leaf kinds can be drawn, which ends the recursion.
    const int genre = profondeur <= 0 ? tirer(0, 1) : tirer(0, 3);
    switch (genre) {
      case 0: return std::make_shared<formule::Nombre>(nombre());
      case 1: return std::make_shared<formule::VariableCitee>(identifiant());
      case 2: return std::make_shared<formule::Oppose>(arbre(profondeur - 1));
      default: break;
    }
    static const QChar signes[] = {u'+', u'-', u'*', u'/'};
    return std::make_shared<formule::Operation>(signes[tirer(0, 3)], arbre(profondeur - 1), arbre(profondeur - 1));
  }

 private:
  // Both bounds are included, so callers indexing an array must pass its size minus one.
  int tirer(int a, int b) { return std::uniform_int_distribution<int>(a, b)(alea_); }

  double nombre() {
    static const double remarquables[] = {0, 1, 0.1, 1e-7, 1e21, 5e-324, 2.5, 1e15, 123.456,
                                          std::numeric_limits<double>::max(), 2.2250738585072014e-308};
    switch (tirer(0, 3)) {
      case 0: return remarquables[tirer(0, std::size(remarquables) - 1)];
      case 1: return double(tirer(0, 1000));
      case 2: return std::uniform_real_distribution<double>(0, 1000)(alea_);
      default: break;
    }
    // Any finite non-negative double, from its bits.
    double x;
    do {
      // The upper bound is the bit pattern of the largest finite double, with the sign bit clear.
      // Drawing patterns instead of values spreads the numbers over all magnitudes, including
      // subnormal ones, where a uniform draw over values would give almost only huge numbers.
      const std::uint64_t bits = std::uniform_int_distribution<std::uint64_t>(0, 0x7FEFFFFFFFFFFFFFull)(alea_);
      std::memcpy(&x, &bits, sizeof x);
    } while (!std::isfinite(x));
    return x;
  }

  QString identifiant() {
    static const QString lettres = QStringLiteral("ab [(-+*/)é 😀\t0123456789,.Ωx_");
    QString id;
    const int longueur = tirer(1, 12);
    // Length counts UTF-16 units, so a pair added at the last position can exceed the drawn length
    // by one. A draw landing on a low surrogate adds nothing and the loop draws again.
    while (id.size() < longueur) {
      const int i = tirer(0, int(lettres.size()) - 1);
      // A surrogate pair whole.
      if (lettres.at(i).isHighSurrogate()) id += lettres.mid(i, 2);
      else if (!lettres.at(i).isLowSurrogate()) id += lettres.at(i);
    }
    return id;
  }

  std::mt19937_64 alea_;
};

TEST(Formule, EcrirePuisLireDonneLeMemeArbre) {
  Arbres arbres(46);
  // Depth limits cycle from 0 to 5, so single leaves are tested as often as the deepest trees.
  for (int i = 0; i < 3000; ++i) {
    const NoeudPtr arbre = arbres.arbre(i % 6);
    const QString texte = arbre->ecrire();
    NoeudPtr relu;
    ASSERT_NO_THROW(relu = formule::analyser(texte)) << texte.toStdString();
    ASSERT_EQ(*relu, *arbre) << texte.toStdString();
    // Writing again is a fixed point.
    ASSERT_EQ(relu->ecrire(), texte);
  }
}

TEST(Formule, ValeursCommeEnDoubles) {
  namespace ref = references_formules;
  for (const ref::Cas& c : ref::cas) {
    const ref::Ligne& l = ref::lignes[c.ligne];
    const QHash<QString, ValeurDonnee> ligne = {
        {QStringLiteral("a"), l.a ? ValeurDonnee(QString::fromUtf8(l.a)) : (l.na ? ValeurDonnee(*l.na) : ValeurDonnee())},
        {QStringLiteral("b"), l.b ? ValeurDonnee(*l.b) : ValeurDonnee()},
        {QStringLiteral("c"), l.c ? ValeurDonnee(*l.c) : ValeurDonnee()}};
    // The lookup returns a reference, so the value for an absent identifier is static and the
    // explicit return type prevents a copy; either would otherwise leave the caller with a
    // dangling reference.
    const RechercheValeur recherche = [&](const QString& id) -> const ValeurDonnee& {
      static const ValeurDonnee aucune;
      const auto trouve = ligne.constFind(id);
      return trouve == ligne.cend() ? aucune : *trouve;
    };
    const Calcul calcul(QString::fromUtf8(c.formule), formule::analyser(QString::fromUtf8(c.formule)));
    const ValeurDonnee v = calcul.calculer(recherche);
    const std::string quoi = std::string(c.formule) + " on row " + std::to_string(c.ligne);
    // A reference without a value means the calculation must give none at all, not zero.
    if (!c.attendu) {
      EXPECT_TRUE(v.estAucune()) << quoi << " gave " << v.texteBrut().toStdString();
      continue;
    }
    ASSERT_TRUE(v.estNombre()) << quoi;
    const double x = *c.attendu;
    // Whole results below 1e15 in magnitude must come back as integers, the others as reals: 4.0
    // is expected as the integer 4, while 2.5 and 1e15 itself stay real.
    if (x == std::trunc(x) && std::fabs(x) < 1e15) {
      ASSERT_TRUE(v.estEntier()) << quoi;
      EXPECT_EQ(v.entier(), qint64(x)) << quoi;
    } else {
      ASSERT_TRUE(v.estReel()) << quoi;
      // Equality is exact, without tolerance, because the reference was also computed in doubles.
      EXPECT_EQ(v.reel(), x) << quoi;
    }
  }
}

}  // namespace
}  // namespace tessamuro
