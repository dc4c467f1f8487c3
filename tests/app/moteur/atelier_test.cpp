// Variables to engine values: category lists (declared, then the values met
// in a total order), codes with their missing values, numbers from numbers,
// from decimal codes and from positions, display names, suitability, and the
// readers of the result model.
#include "moteur/atelier.h"

#include "factice.h"
#include "tableau_essai.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::colonne;
using essais::modalites;
using essais::toutes;
using essais::variable;

// Shows codes and labels in list order, as "1=Oui | 2=Non", so one text comparison covers content
// and order.
QString montrer(const QList<Categorie>& categories) {
  QStringList t;
  for (const Categorie& c : categories) t.append(c.code + QLatin1Char('=') + c.libelle);
  return t.join(QStringLiteral(" | "));
}

// Presence is tested, not the value, so index 0 prints as "0" and only a missing code as "-".
QString montrer(const ListeCodes& codes) {
  QStringList t;
  for (const auto& c : codes) t.append(c ? QString::number(*c) : QStringLiteral("-"));
  return t.join(QLatin1Char(' '));
}

// QString::number keeps six significant digits by default, enough for the short values used here.
QString montrer(const Nombres& nombres) {
  QStringList t;
  for (const auto& x : nombres) t.append(x ? QString::number(*x) : QStringLiteral("-"));
  return t.join(QLatin1Char(' '));
}

// A default-constructed value stands for no answer. It differs from an empty text, which forms a
// category of its own.
const ValeurDonnee aucune;
ValeurDonnee t(const char* texte) { return QString::fromUtf8(texte); }

struct CasCodage {
  const char* nom;
  Variable variable;
  QList<ValeurDonnee> valeurs;
  const char* categories;
  // Zero-based places in the category list, one per row, with "-" where the row has no code.
  const char* codes;
};

// The category list and the codes come from two separate functions that have to agree: an index is
// meaningful only against a list in the same order.
TEST(Atelier, CategoriesAndCodes) {
  const QList<Modalite> ouiNon = modalites({{"1", "Oui"}, {"2", "Non"}}, {"9"});
  // In the mixed case the numbers come first by value, then the texts, giving 2.5, 9, 10, a, b;
  // the seven rows thus read 4 2 0 3 1 0 2. The text "2.5" and the real 2.5 share a category, as
  // do "10" and 10, while 9.0 has the code "9" but keeps "9.0" as its label. Sorting 9, 9.5 and 10
  // as texts would put 10 first.
  const CasCodage cas[] = {
      {"declared, non-response, none, undeclared", variable("v", "choix_unique", ouiNon),
       {t("1"), t("2"), t("9"), aucune, t("3")}, "1=Oui | 2=Non | 3=3", "0 1 - - 2"},
      {"a real and an integer of a declared code", variable("v", "choix_unique", ouiNon),
       {2.0, qint64(2), t("1")}, "1=Oui | 2=Non", "1 1 0"},
      {"undeclared real and integer as one category", variable("v", "choix_unique"), {2.0, qint64(2)}, "2=2.0", "0 0"},
      {"undeclared numbers by value", variable("v", "nombre"), {qint64(10), qint64(9), 9.5}, "9=9 | 9.5=9.5 | 10=10",
       "2 0 1"},
      {"undeclared texts by code units", variable("v", "texte"), {t("b"), t("a"), t("B"), t("é")},
       "B=B | a=a | b=b | é=é", "2 1 0 3"},
      {"numbers before texts, a number keeps its key", variable("v", "texte"),
       {t("b"), qint64(10), t("2.5"), t("a"), 9.0, 2.5, t("10")}, "2.5=2.5 | 9=9.0 | 10=10 | a=a | b=b",
       "4 2 0 3 1 0 2"},
      {"a non-response met as a number", variable("v", "echelle", modalites({{"1", "Un"}}, {"9"})),
       {qint64(9), qint64(1), qint64(3)}, "1=Un | 3=3", "- 0 1"},
      {"a multiple choice: undeclared items counted, a list is no code",
       variable("v", "choix_multiple", modalites({{"1", "Rouge"}, {"2", "Vert"}}, {"9"})),
       {QStringList{"1", "4"}, QStringList{"9"}, QStringList{}, t("2")}, "1=Rouge | 2=Vert | 4=4", "- - - 1"},
      {"no value at all: the declared part", variable("v", "choix_unique", ouiNon), {aucune, aucune}, "1=Oui | 2=Non",
       "- -"},
      {"an empty text is a value", variable("v", "texte"), {t(""), aucune}, "=", "0 -"},
  };
  for (const CasCodage& c : cas) {
    SCOPED_TRACE(c.nom);
    const Tableau tableau = colonne(c.variable, c.valeurs);
    const Lignes lignes = toutes(tableau);
    EXPECT_EQ(montrer(atelier::_modalites(tableau, c.variable, lignes)), QString::fromUtf8(c.categories));
    const Codes codes = atelier::_codes(tableau, c.variable, lignes);
    EXPECT_EQ(montrer(codes.codes), QString::fromUtf8(c.codes));
    QStringList libelles;
    for (const Categorie& categorie : atelier::_modalites(tableau, c.variable, lignes)) libelles.append(categorie.libelle);
    // The labels carried with the codes must follow the category list, since results are labelled
    // by index.
    EXPECT_EQ(codes.libelles, libelles);
  }
}

// The rows' order never changes the list: the order of the values met is total.
TEST(Atelier, CategoryListDoesNotDependOnRowOrder) {
  const Variable v = variable("v", "texte");
  // Nine values but six categories: 3, "3" and 3.0 are one, and so are -1 and "-1". No category is
  // declared, so the list depends on the values met alone.
  QList<ValeurDonnee> valeurs = {t("b"), qint64(3), t("3"), 2.5, t("a"), qint64(-1), 3.0, t("-1"), t("A")};
  for (int tour = 0; tour < 20; ++tour) {
    // The changes add up from one round to the next: a shift by one each time, and a reversal
    // every third round, starting with the first.
    std::rotate(valeurs.begin(), valeurs.begin() + 1, valeurs.end());
    if (tour % 3 == 0) std::reverse(valeurs.begin(), valeurs.end());
    const Tableau tableau = colonne(v, valeurs);
    QStringList codes;
    for (const Categorie& c : atelier::_modalites(tableau, v, toutes(tableau))) codes.append(c.code);
    // Numbers by value, negative first, then texts by code units, where "A" precedes "a". Labels
    // are not compared, only codes.
    EXPECT_EQ(codes, (QStringList{"-1", "2.5", "3", "A", "a", "b"}));
  }
}

struct CasNombres {
  const char* nom;
  Variable variable;
  QList<ValeurDonnee> valeurs;
  const char* nombres;
};

TEST(Atelier, NumbersOfAVariable) {
  // When the declared codes are all plain decimals an answer is read as its number, so "03" gives
  // 3 and "10" gives 10, not its position 11. One word among them turns every code into its
  // position from 1. A non-response is left out of that count: with "a" excluded, b is 1 and c is
  // 2. An undeclared "11" on the 0-10 scale gives no number.
  const CasNombres cas[] = {
      {"numbers as they are; a text that is no code is none", variable("v", "nombre"),
       {qint64(12), 2.5, t("12"), aucune, QStringList{"1"}}, "12 2.5 - - -"},
      {"codes 0 and 1 held as texts read as their numbers", variable("v", "choix_unique", modalites({{"0", "Non"}, {"1", "Oui"}})),
       {t("0"), t("1"), qint64(1)}, "0 1 1"},
      {"a 0-10 scale held as texts, 99 a non-response",
       variable("v", "choix_unique",
                modalites({{"0", "0"}, {"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}, {"5", "5"}, {"6", "6"},
                           {"7", "7"}, {"8", "8"}, {"9", "9"}, {"10", "10"}},
                          {"99"})),
       {t("7"), t("10"), t("0"), t("99"), t("11")}, "7 10 0 - -"},
      {"plain decimals, signs and fractions", variable("v", "echelle", modalites({{"-2", "a"}, {"1.5", "b"}, {"03", "c"}})),
       {t("-2"), t("1.5"), t("03")}, "-2 1.5 3"},
      {"a word among the codes: positions", variable("v", "choix_unique", modalites({{"1", "Un"}, {"2", "Deux"}, {"x", "Autre"}})),
       {t("1"), t("2"), t("x")}, "1 2 3"},
      {"a non-response does not count among positions",
       variable("v", "choix_unique", modalites({{"b", "B"}, {"c", "C"}}, {"a"})), {t("b"), t("c"), t("a")}, "1 2 -"},
  };
  for (const CasNombres& c : cas) {
    SCOPED_TRACE(c.nom);
    const Tableau tableau = colonne(c.variable, c.valeurs);
    EXPECT_EQ(montrer(atelier::_nombres(tableau, c.variable, toutes(tableau))), QString::fromUtf8(c.nombres));
  }
}

// Codes that are not plain decimals ("-", digits, "." and digits) make
// positions of every code.
TEST(Atelier, PlainDecimalCodesOnly) {
  // Signs other than a minus, bare points, commas, exponents, spaces and digits outside ASCII are
  // refused, even though some number parsers accept them.
  const std::pair<const char*, bool> cas[] = {
      {"12", true},  {"-0", true},  {"0.25", true}, {"1,5", false}, {"1e3", false}, {" 2", false},
      {"2 ", false}, {"+2", false}, {"2.", false},  {".5", false},  {"-", false},   {"٣", false},
  };
  for (const auto& [code, decimal] : cas) {
    const Variable v = variable("v", "choix_unique", modalites({{code, "x"}, {"7", "sept"}}));
    const Tableau tableau = colonne(v, {t("7")});
    // The answer is "7", declared second. It reads as 7 if the other code is a plain decimal, and
    // as position 2 if that code spoils the whole list.
    EXPECT_EQ(atelier::_nombres(tableau, v, toutes(tableau)).front(), decimal ? 7.0 : 2.0) << code;
  }
}

TEST(Atelier, MembersOverTheWorkshopRows) {
  const Variable x = variable("x", "nombre");
  const Variable y = variable("y", "nombre");
  const Variable g = variable("g", "choix_unique", modalites({{"1", "A"}, {"2", "B"}}, {"9"}));
  const Tableau tableau = essais::tableauDe(
      {x, y, g}, {{{"x", 1.0}, {"y", 10.0}, {"g", t("2")}},
                  {{"x", aucune}, {"y", 20.0}, {"g", t("1")}},
                  {{"x", 3.0}, {"y", aucune}, {"g", t("9")}},
                  {{"x", 4.0}, {"y", 40.0}, {"g", t("1")}}});
  const essais::Factice f;
  const Atelier a(f.moteur(), tableau);
  // Missing values are dropped, not kept as gaps, so the result can be shorter than the table.
  EXPECT_EQ(a.nombres(x), (std::vector<double>{1, 3, 4}));
  EXPECT_EQ(a.noteMaximale(y), 40.0);
  // A row counts only when both values are present: the second lacks x and the third lacks y,
  // which leaves the first and the fourth.
  EXPECT_EQ(a.paires(x, y), (std::pair<std::vector<double>, std::vector<double>>{{1, 4}, {10, 40}}));
  // Groups follow the category order, not the order of the rows: A collects 20 and 40, then B has
  // 10. The third row falls out, having no y and a non-response as its group.
  EXPECT_EQ(a.parGroupe(y, g), (std::vector<std::vector<double>>{{20, 40}, {10}}));
  // Over the second and third rows alone.
  const Atelier deux(f.moteur(), tableau, {&tableau.lignes()[1], &tableau.lignes()[2]});
  // Of the two rows chosen, the second of the table has no x, so only the 3 of the third remains.
  EXPECT_EQ(deux.nombres(x), std::vector<double>{3});
  EXPECT_FALSE(deux.noteMaximale(variable("absente", "nombre")));
  // With no number among the rows there is no maximum, rather than a 0.
  EXPECT_FALSE(Atelier(f.moteur(), tableau, {&tableau.lignes()[1]}).noteMaximale(x));
}

TEST(Atelier, DisplayName) {
  // A label made of spaces counts as absent and gives way to the name, but a label with some text
  // is shown with its spaces untouched.
  const std::tuple<const char*, const char*, const char*> cas[] = {
      {"age", "Âge", "Âge"}, {"age", "   ", "age"}, {"age", "", "age"}, {"age", "  Âge ", "  Âge "}};
  for (const auto& [nom, libelle, attendu] : cas) {
    Variable v = variable(nom, "nombre", {}, libelle);
    EXPECT_EQ(atelier::nomVariable(v), QString::fromUtf8(attendu)) << libelle;
  }
}

TEST(Atelier, SuitabilityByLevel) {
  const Variable nombre = variable("n", "nombre");
  const Variable echelle = variable("e", "echelle");
  // The non-response code does not count as a category, so two declared answers still make the
  // variable binary.
  const Variable binaire = variable("b", "choix_unique", modalites({{"1", "Oui"}, {"2", "Non"}}, {"9"}));
  const Variable nominale = variable("z", "choix_unique", modalites({{"1", "A"}, {"2", "B"}, {"3", "C"}}));
  const Variable multiple = variable("m", "choix_multiple");
  const Variable texte = variable("t", "texte");
  // The table has no rows, so the levels tested here come from the declarations alone.
  const Tableau tableau = essais::tableauDe({nombre, echelle, binaire, nominale, multiple, texte}, {});
  // Levels: numerique, ordinale, binaire, nominale, choix_multiple, texte.
  const std::vector<Variable> vs = {nombre, echelle, binaire, nominale, multiple, texte};
  // One digit per variable, in the order given above, 1 where it suits. For moyennes the role
  // decides: "100000" lets only the number be the measure, and "011100" lets the ordinal, binary
  // and nominal variables form the groups.
  const std::tuple<Analyse, const char*, const char*> cas[] = {
      {Analyse::tri, "", "111110"},          {Analyse::croise, "", "011100"},
      {Analyse::moyennes, "mesure", "100000"}, {Analyse::moyennes, "groupe", "011100"},
      {Analyse::correlations, "", "110000"},   {Analyse::fiabilite, "", "110000"},
      {Analyse::groupes, "", "110000"},        {Analyse::apparies, "", "111000"},
      {Analyse::expliquer, "", "111100"},      {Analyse::resumer, "", "111100"},
  };
  for (const auto& [analyse, role, attendu] : cas) {
    std::string obtenu;
    // The answers are gathered into one string, so a failure shows the whole row of levels at
    // once.
    for (const Variable& v : vs) obtenu += atelier::convient(tableau, v, analyse, QString::fromUtf8(role)) ? '1' : '0';
    EXPECT_EQ(obtenu, attendu) << int(analyse) << " " << role;
  }
  const std::pair<Indicateur, const char*> indicateurs[] = {
      {Indicateur::nps, "110000"}, {Indicateur::satisfaction, "110000"}, {Indicateur::effort, "110000"},
      {Indicateur::prevalence, "011100"}};
  for (const auto& [indicateur, attendu] : indicateurs) {
    std::string obtenu;
    for (const Variable& v : vs) obtenu += atelier::convientIndicateur(tableau, v, indicateur) ? '1' : '0';
    EXPECT_EQ(obtenu, attendu) << int(indicateur);
  }
}

TEST(Resultat, Readers) {
  const Resultat r{GenreResultat::tri, Json::parse(R"({"effectifs":[3,4],"total":7,"test":{"p":0.5},"vide":null,
                                                       "texte":"7"})"),
                   {},
                   {}};
  EXPECT_EQ(r.liste("effectifs").size(), 2u);
  // An absent key and a null both read as an empty array, so callers can loop without checking
  // first.
  EXPECT_TRUE(r.liste("absente").is_array() && r.liste("absente").empty());
  EXPECT_TRUE(r.liste("vide").empty());
  EXPECT_EQ(r.nombre("total"), 7.0);
  // The text "7" is not converted: only a JSON number is read as one.
  EXPECT_FALSE(r.nombre("texte"));
  EXPECT_FALSE(r.nombre("absente"));
  ASSERT_NE(r.objet("test"), nullptr);
  // The key exists but holds an array, and objet gives a null pointer for it just as it would for
  // a wrong type of content.
  EXPECT_EQ(r.objet("effectifs"), nullptr);

  const ResultatIndicateur i{Json::parse(R"({"ensemble":{"total":9},"groupes":[{"total":4},null]})"), {"A", "B"}};
  EXPECT_EQ(i.ensemble()["total"], 9);
  ASSERT_NE(i.groupe(0), nullptr);
  EXPECT_EQ((*i.groupe(0))["total"], 4);
  // A null entry, an index past the end and a result without "groupes" give the same null pointer,
  // so one check by the caller covers the three.
  EXPECT_EQ(i.groupe(1), nullptr);
  EXPECT_EQ(i.groupe(2), nullptr);
  EXPECT_EQ((ResultatIndicateur{Json::parse(R"({"ensemble":{}})"), {}}.groupe(0)), nullptr);
}

}  // namespace
}  // namespace tessamuro
