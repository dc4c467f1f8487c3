// The rows shown: filters on variables of the table, the search (respondent
// number or shown text, folded), the sort with missing values last.
#include "systeme/pliage.h"
#include "donnees/filtres.h"
#include "projet_essai.h"

#include <gtest/gtest.h>

#include <random>

namespace tessamuro {
namespace {

using essais::modalites;

// Rows numbered 1, 2, …, each with its values by variable.
Tableau tableau(const QList<Variable>& variables, const QList<QHash<QString, ValeurDonnee>>& valeurs,
                const QList<qint64>& numeros = {}) {
  // Row i gets the id "r" followed by i, counted from 0, while its default respondent number
  // counts from 1: the first row is "r0" with number 1.
  QList<Tableau::LigneDonnee> lignes;
  for (qsizetype i = 0; i < valeurs.size(); ++i) {
    Repondant r;
    r.id = QStringLiteral("r%1").arg(i);
    // Explicit numbers, when given, must be at least as many as the rows, because at(i) needs a
    // valid index; extra ones are ignored.
    r.numero = numeros.isEmpty() ? i + 1 : numeros.at(i);
    lignes.append({r, valeurs.at(i)});
  }
  return Tableau(variables, lignes);
}

// The id fills the first two fields alike, and the categories come last; the fields left as {}
// stay empty.
Variable variable(const char* id, const char* type, const QList<Modalite>& m = {}) {
  return Variable{QString::fromUtf8(id), QString::fromUtf8(id), {}, QString::fromUtf8(type), {}, {}, m};
}

// Reduces a view to its respondent numbers in the order shown, so one comparison with a list
// checks both which rows were kept and how they were sorted.
QList<qint64> numeros(const QList<const Ligne*>& lignes) {
  QList<qint64> n;
  for (const Ligne* l : lignes) n.append(l->repondant().numero);
  return n;
}

TEST(VueTableau, SansRienTouteLaTable) {
  const Tableau t = tableau({variable("a", "texte")}, {{{"a", QStringLiteral("x")}}, {}, {{"a", QStringLiteral("y")}}});
  // A search made only of spaces or a tab counts as no search, just like an empty one, and keeps
  // all three rows, even the second, which has no value.
  for (const char* recherche : {"", "   ", "\t"}) {
    const auto lignes = t.vue({}, {.recherche = QString::fromUtf8(recherche)});
    ASSERT_EQ(lignes.size(), 3);
    for (qsizetype i = 0; i < 3; ++i) EXPECT_EQ(lignes[i], &t.lignes()[std::size_t(i)]);  // the table's own rows
  }
  // Sorting by a variable the table does not have leaves the rows in table order instead of
  // failing or emptying the view.
  EXPECT_EQ(numeros(t.vue({}, {.trierPar = QStringLiteral("absente")})), (QList<qint64>{1, 2, 3}));
}

TEST(VueTableau, FiltresSurDesVariablesDeLaTable) {
  // The fourth respondent has no age, which separates "fails the age filter" from "has an age
  // below 18", the case of the third.
  const Tableau t = tableau({variable("age", "nombre"), variable("choix", "choix_unique", modalites({{"1", "a"}, {"2", "b"}}))},
                            {{{"age", 20}, {"choix", QStringLiteral("1")}},
                             {{"age", 40}, {"choix", QStringLiteral("2")}},
                             {{"age", 17}, {"choix", QStringLiteral("1")}},
                             {{"choix", QStringLiteral("1")}}});
  // Lower bound 18 with no upper bound: 20 and 40 pass, 17 does not, and the row without an age is
  // dropped as well.
  const FiltrePtr majeurs = std::make_shared<FiltreNombre>(QStringLiteral("age"), 18, std::nullopt);
  const FiltrePtr a = std::make_shared<FiltreModalites>(QStringLiteral("choix"), QStringList{"1"});
  // No variable of the table has this id, so the filter must have no effect, alone or beside
  // another; applied literally, it would find no row with a value.
  const FiltrePtr supprimee = std::make_shared<FiltreRenseignee>(QStringLiteral("supprimee"), true);
  EXPECT_EQ(numeros(t.vue({majeurs})), (QList<qint64>{1, 2}));
  // Filters add up: the age filter keeps 1 and 2, the category filter keeps 1, 3 and 4, and only
  // respondent 1 is in both.
  EXPECT_EQ(numeros(t.vue({majeurs, a})), (QList<qint64>{1}));
  EXPECT_EQ(numeros(t.vue({supprimee})), numeros(t.vue({})));  // ignored
  EXPECT_EQ(numeros(t.vue({supprimee, a})), (QList<qint64>{1, 3, 4}));
}

TEST(VueTableau, Recherche) {
  // The respondent numbers given at the end differ from the row positions, so a search that took
  // the position for the number would return the wrong rows.
  const Tableau t = tableau(
      {variable("texte", "texte"), variable("choix", "choix_unique", modalites({{"1", "Oui"}, {"2", "Près de l'École"}})),
       variable("n", "nombre"), variable("m", "choix_multiple", modalites({{"1", "Eau"}, {"2", "Santé"}}))},
      {{{"texte", QStringLiteral("École primaire")}, {"n", 2.5}},
       {{"choix", QStringLiteral("2")}, {"n", qint64(30)}},
       {{"texte", QStringLiteral("ecole")}, {"m", QStringList{"1", "7"}}},
       {{"choix", QStringLiteral("1")}, {"n", 25.0}, {"m", QStringList{"2"}}},
       {{"texte", QStringLiteral("marché")}}},
      {3, 112, 12, 40, 7});
  // Each expected list is in table order. Categories are found by their label, "oui" giving
  // respondent 40, and a code with no category is shown as it is: "7" finds respondent 12 through
  // the unknown code in its list and respondent 7 by number. A decimal value keeps its decimal
  // part when shown, so "25.0" finds the value 25.0.
  const struct { const char* recherche; QList<qint64> attendus; } cas[] = {
      {"3", {3, 112}},         // respondent 3 by number, respondent 112 by its value 30
      {"12", {12}},            // a number is compared whole: 112 does not match by its number
      {"ÉCOLE", {3, 112, 12}},
      {"  ecole ", {3, 112, 12}},
      {"é", {3, 112, 12, 40, 7}},  // folded: é finds e and é
      {"oui", {40}},
      {"2.5", {3}},
      {"25.0", {40}},
      {"eau, 7", {12}},        // a list as shown, items joined
      {"sante", {40}},
      {"ché", {7}},
      {"x", {}},
      {"7", {12, 7}},
  };
  for (const auto& c : cas) EXPECT_EQ(numeros(t.vue({}, {.recherche = QString::fromUtf8(c.recherche)})), c.attendus) << c.recherche;
  // The text passed here is already folded, lower case and without accents; the first row holds
  // "École primaire", the fourth only "Oui", 25.0 and "Santé".
  EXPECT_TRUE(t.contient(t.lignes()[0], QStringLiteral("ecole")));
  EXPECT_FALSE(t.contient(t.lignes()[3], QStringLiteral("ecole")));
}

TEST(VueTableau, TriAvecLesManquantesALaFin) {
  const Tableau t = tableau({variable("n", "nombre")},
                            {{{"n", qint64(10)}}, {{"n", qint64(2)}}, {}, {{"n", QStringLiteral("douze")}},
                             {{"n", 2.5}}, {{"n", QStringLiteral("Abc")}}, {{"n", qint64(2)}}, {{"n", QStringList{}}}});
  // Numbers come first by value (2, 2, 2.5, 10), then texts by folded text ("Abc" before "douze"),
  // then the missing ones. Rows 2 and 7 tie on 2 and keep table order; row 8 holds an empty list,
  // which counts as missing like row 3.
  EXPECT_EQ(numeros(t.vue({}, {.trierPar = QStringLiteral("n")})), (QList<qint64>{2, 7, 5, 1, 6, 4, 3, 8}));
  // Descending turns round the values, not the list: texts now precede numbers, yet the tied rows
  // 2 and 7 stay in table order and the missing rows 3 and 8 stay last.
  EXPECT_EQ(numeros(t.vue({}, {.trierPar = QStringLiteral("n"), .croissant = false})), (QList<qint64>{4, 6, 1, 5, 2, 7, 3, 8}));
}

TEST(VueTableau, TriParLOrdreDesModalites) {
  // The order z, b, a matches neither the codes sorted (a, b, z) nor the labels sorted (Deuxième,
  // Premier, Troisième), so only a sort by the category's place gives the expected rows.
  const Variable choix = variable("c", "choix_unique", modalites({{"z", "Premier"}, {"b", "Deuxième"}, {"a", "Troisième"}}));
  const Tableau t = tableau({choix}, {{{"c", QStringLiteral("a")}},
                                      {{"c", QStringLiteral("z")}},
                                      {{"c", QStringLiteral("b")}},
                                      {{"c", QStringLiteral("z")}},
                                      {{"c", QStringLiteral("Autre")}},
                                      {},
                                      {{"c", QStringLiteral("a")}},
                                      {{"c", QStringLiteral("autre")}}});
  // Categories by their order; other codes after, by folded text, ties kept
  // in table order in both directions.
  EXPECT_EQ(numeros(t.vue({}, {.trierPar = QStringLiteral("c")})), (QList<qint64>{2, 4, 3, 1, 7, 5, 8, 6}));
  // Unknown codes, after the categories when ascending, come before them here; "Autre" and "autre"
  // fold to the same text and keep the order 5, 8. Row 6, without a value, is last both ways.
  EXPECT_EQ(numeros(t.vue({}, {.trierPar = QStringLiteral("c"), .croissant = false})), (QList<qint64>{5, 8, 1, 7, 3, 2, 4, 6}));
}

// Codes and whole numbers over many rows, with missing ones: ties keep the
// table's order in both directions, missing rows last, as a plain stable
// sort of the rows by the category's place (or the number) gives them.
TEST(VueTableau, TriDeNombreusesLignesCommeUnTriStable) {
  // The fixed seed gives the same rows at each run with a given standard library, so a failure can
  // be reproduced.
  std::mt19937 alea(48);
  const Variable choix = variable("c", "choix_unique", modalites({{"9", "a"}, {"1", "b"}, {"5", "c"}}));
  const Variable n = variable("n", "nombre");
  QList<QHash<QString, ValeurDonnee>> valeurs;
  for (int i = 0; i < 30000; ++i) {
    QHash<QString, ValeurDonnee> v;
    // Four equally likely draws: 0, 1 and 2 choose a category and 3 leaves the value out, so about
    // a quarter of the rows have no code.
    const int tirage = std::uniform_int_distribution<int>(0, 3)(alea);
    if (tirage < 3) v.insert(QStringLiteral("c"), QString::fromUtf8(tirage == 0 ? "9" : tirage == 1 ? "1" : "5"));
    // Rows 0, 11, 22 and so on have no number; the others draw from only 101 values, which makes
    // ties plentiful over 30,000 rows.
    if (i % 11) v.insert(QStringLiteral("n"), qint64(std::uniform_int_distribution<int>(-50, 50)(alea)));
    valeurs.append(v);
  }
  const Tableau t = tableau({choix, n}, valeurs);
  // Sort key of the reference order: the number itself, or the place of the category for a code,
  // and nullopt for a missing value. Each code drawn above is one of the variable's categories.
  const auto cle = [&](const QString& id, const Ligne& l) -> std::optional<qint64> {
    const ValeurDonnee& v = l.valeur(id);
    if (v.estAucune()) return std::nullopt;
    if (v.estEntier()) return v.entier();
    return t.positionModalite(*t.variable(id), v.texte());
  };
  for (const char* id : {"c", "n"}) {
    for (const bool croissant : {true, false}) {
      QList<const Ligne*> attendues;
      for (const Ligne& l : t.lignes()) attendues.append(&l);
      // The comparison must stay a strict weak ordering: two missing keys are equal, and a present
      // key precedes a missing one in both directions. Descending swaps < for > rather than
      // reversing the sorted list, which would also reverse the ties.
      std::stable_sort(attendues.begin(), attendues.end(), [&](const Ligne* a, const Ligne* b) {
        const auto x = cle(QString::fromUtf8(id), *a), y = cle(QString::fromUtf8(id), *b);
        if (!x || !y) return x.has_value() && !y.has_value();
        return croissant ? *x < *y : *x > *y;
      });
      // The lists hold pointers, so equality asks for the same rows of this table in the same
      // order, not merely rows with equal values.
      EXPECT_EQ(t.vue({}, {.trierPar = QString::fromUtf8(id), .croissant = croissant}), attendues) << id << croissant;
    }
  }
}

TEST(VueTableau, TriDUneListeParSonTexte) {
  const Variable m = variable("m", "choix_multiple", modalites({{"1", "Zèbre"}, {"2", "âne"}}));
  // The texts shown are "Zèbre", "âne, Zèbre" and "3", the last being a code without a category.
  // Folded, they sort as 3, ane, zebre, hence rows 3, 2, 1; by category place, Zèbre would have
  // come before âne.
  const Tableau t = tableau({m}, {{{"m", QStringList{"1"}}}, {{"m", QStringList{"2", "1"}}}, {{"m", QStringList{"3"}}}});
  EXPECT_EQ(numeros(t.vue({}, {.trierPar = QStringLiteral("m")})), (QList<qint64>{3, 2, 1}));
}

// A large table: the search in blocks and in the table's folded copy of the
// free texts finds exactly the rows a row-by-row reading finds, and never a
// match across two rows' texts.
TEST(VueTableau, RechercheSurUneGrandeTableCommeLigneParLigne) {
  std::mt19937 alea(46);
  // So small an alphabet makes short searches hit often; the accented letters exercise folding,
  // and the space, comma and digit can imitate list separators and numbers.
  const QString lettres = QStringLiteral("abcÉé ,1");
  const auto mot = [&] {
    QString m;
    // A length of 0 is possible, so a variable can hold an empty text, which differs from having
    // no value.
    const int n = std::uniform_int_distribution<int>(0, 4)(alea);
    for (int i = 0; i < n; ++i) m += lettres.at(std::uniform_int_distribution<int>(0, int(lettres.size()) - 1)(alea));
    return m;
  };
  const QList<Variable> variables = {variable("t", "texte"), variable("u", "texte"),
                                     variable("c", "choix_unique", modalites({{"1", "Abé"}, {"2", "c1"}})),
                                     variable("n", "nombre"), variable("m", "choix_multiple", modalites({{"1", "ab"}}))};
  QList<QHash<QString, ValeurDonnee>> valeurs;
  for (int i = 0; i < 40000; ++i) {
    QHash<QString, ValeurDonnee> v;
    if (i % 3) v.insert(QStringLiteral("t"), mot());
    v.insert(QStringLiteral("u"), mot());
    // Row 1 gets code 1, row 4 code 2, and rows 0, 8, 16 and so on a random word, which usually
    // matches no category.
    v.insert(QStringLiteral("c"), i % 4 ? QStringLiteral("1") : (i % 8 ? QStringLiteral("2") : mot()));
    // Every fifth row has no number; odd rows hold whole numbers below 300 and even ones decimals
    // such as 2 / 7.0, so both kinds of number text are searched.
    if (i % 5) v.insert(QStringLiteral("n"), i % 2 ? ValeurDonnee(qint64(i % 300)) : ValeurDonnee(i / 7.0));
    if (i % 7 == 0) v.insert(QStringLiteral("m"), QStringList{"1", mot()});
    valeurs.append(v);
  }
  const Tableau t = tableau(variables, valeurs);
  for (const char* recherche : {"ab", "bc", "é1", "a c", "1", "12", "abé", "2.5", "c1", ", 1", "É"}) {
    // The reference folds the search with the same function as the values below; folding one side
    // only would lose matches such as "É" in "abé".
    const QString plie = pliage::plier(QString::fromUtf8(recherche));
    QList<const Ligne*> attendues;
    for (const Ligne& l : t.lignes()) {
      // The respondent number must equal the whole search, whereas a value need only contain it:
      // "12" finds respondent 12 by number, but not 112.
      bool trouve = QString::number(l.repondant().numero) == plie;
      for (const Variable& v : variables) trouve = trouve || pliage::plier(t.texte(v, l.valeur(v.id))).contains(plie);
      if (trouve) attendues.append(&l);
    }
    EXPECT_EQ(t.vue({}, {.recherche = QString::fromUtf8(recherche)}), attendues) << recherche;
  }
}

// A wide table (300 columns, as a survey of thousands of variables is
// searched by groups of columns): the same rows as a walk row by row.
TEST(VueTableau, RechercheSurUneTableLargeCommeLigneParLigne) {
  std::mt19937 alea(47);
  const QString lettres = QStringLiteral("abcÉé ,1");
  const auto mot = [&] {
    QString m;
    const int n = std::uniform_int_distribution<int>(0, 4)(alea);
    for (int i = 0; i < n; ++i) m += lettres.at(std::uniform_int_distribution<int>(0, int(lettres.size()) - 1)(alea));
    return m;
  };
  QList<Variable> variables;
  for (int k = 0; k < 300; ++k) {
    // The bytes stay in a local because variable() receives a bare pointer; it copies the text
    // into QString before the local goes away.
    const QByteArray id = "v" + QByteArray::number(k);
    // The four kinds of variable alternate, 75 columns of each, so any run of four neighbouring
    // columns mixes free text, codes, numbers and lists. The filling loop below relies on the same
    // k % 4.
    switch (k % 4) {
      case 0: variables.append(variable(id.constData(), "texte")); break;
      case 1: variables.append(variable(id.constData(), "choix_unique", modalites({{"1", "Abé"}, {"2", "c1"}}))); break;
      case 2: variables.append(variable(id.constData(), "nombre")); break;
      default: variables.append(variable(id.constData(), "choix_multiple", modalites({{"1", "ab"}})));
    }
  }
  QList<QHash<QString, ValeurDonnee>> valeurs;
  for (int i = 0; i < 200; ++i) {
    QHash<QString, ValeurDonnee> v;
    // Only a draw of 0 out of 60 fills a cell, so a row holds about five values over its 300
    // columns.
    for (int k = 0; k < 300; ++k) {
      // Sparse, so that each search finds some rows and misses others.
      if (std::uniform_int_distribution<int>(0, 59)(alea)) continue;
      const QString id = variables.at(k).id;
      switch (k % 4) {
        case 0: v.insert(id, mot()); break;
        case 1: v.insert(id, i % 3 ? QStringLiteral("1") : QStringLiteral("2")); break;
        // Whole numbers that vary with both row and column: row 2, column 6 gives 2 * 7 + 6 = 20.
        case 2: v.insert(id, ValeurDonnee(qint64(i * 7 + k))); break;
        default: v.insert(id, QStringList{QStringLiteral("1"), mot()});
      }
    }
    valeurs.append(v);
  }
  const Tableau t = tableau(variables, valeurs);
  for (const char* recherche : {"ab", "é1", "c1", "17", "abé", "É", "ab,"}) {
    const QString plie = pliage::plier(QString::fromUtf8(recherche));
    QList<const Ligne*> attendues;
    for (const Ligne& l : t.lignes()) {
      bool trouve = QString::number(l.repondant().numero) == plie;
      for (const Variable& v : variables) trouve = trouve || pliage::plier(t.texte(v, l.valeur(v.id))).contains(plie);
      if (trouve) attendues.append(&l);
    }
    // These two bounds keep the comparison meaningful: with an empty or a full expected list, a
    // search that found nothing or everything would pass.
    EXPECT_GT(attendues.size(), 0) << recherche;
    EXPECT_LT(attendues.size(), 200) << recherche;
    EXPECT_EQ(t.vue({}, {.recherche = QString::fromUtf8(recherche)}), attendues) << recherche;
  }
}

}  // namespace
}  // namespace tessamuro
