// Chart data from results: the chart types each kind of result allows, the
// data of each type over real results of the engine, and histogram classes,
// worked cases first, then a property over random samples.
#include "resultats/recette.h"

#include "../moteur/factice.h"
#include "../moteur/tableau_essai.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <random>

namespace tessamuro {
namespace {

using enum TypeGraphique;
using essais::modalites;
using essais::variable;

// Builds a result without the engine. The default "{}" reply holds no numbers, so whatever a test
// then obtains comes from the kind, the labels or the table. For a cross table, `libelles` names
// the rows and `libelles2` the columns.
Resultat resultat(GenreResultat genre, const char* contenu = "{}", QStringList libelles = {},
                  QStringList libelles2 = {}) {
  return Resultat{genre, Json::parse(contenu), std::move(libelles), std::move(libelles2)};
}

TEST(DonneesDeResultat, TypesPermis) {
  const QStringList deux{"a", "b"}, trois{"a", "b", "c"};
  // Two and three labels sit on either side of two limits: the radar appears from three labels on,
  // and the scatter plot is allowed for exactly two correlated variables.
  const struct {
    const char* nom;
    Resultat r;
    std::vector<TypeGraphique> types;
  } cas[] = {
      {"tri 2", resultat(GenreResultat::tri, "{}", deux), {barres, barresGroupees, secteurs, anneau, courbes, aires}},
      {"tri 3", resultat(GenreResultat::tri, "{}", trois), {barres, barresGroupees, secteurs, anneau, courbes, aires, radar}},
      {"choix multiple 2", resultat(GenreResultat::choixMultiple, "{}", deux), {barres, barresGroupees}},
      {"choix multiple 3", resultat(GenreResultat::choixMultiple, "{}", trois), {barres, barresGroupees, radar}},
      {"resume", resultat(GenreResultat::resume), {histogramme, boites}},
      // The radar follows the columns, never the rows.
      {"croise 2 colonnes", resultat(GenreResultat::croise, "{}", trois, deux),
       {barresGroupees, barresEmpilees, barres, courbes, aires, chaleur}},
      {"croise 3 colonnes", resultat(GenreResultat::croise, "{}", deux, trois),
       {barresGroupees, barresEmpilees, barres, courbes, aires, radar, chaleur}},
      {"moyennes", resultat(GenreResultat::moyennes, "{}", deux), {boites, barres, barresGroupees}},
      {"correlations 2", resultat(GenreResultat::correlations, "{}", deux), {nuage, chaleur}},
      {"correlations 3", resultat(GenreResultat::correlations, "{}", trois), {chaleur}},
      {"fiabilite", resultat(GenreResultat::fiabilite, "{}", trois), {}},
      {"regression lineaire", resultat(GenreResultat::regressionLineaire), {}},
      {"regression logistique", resultat(GenreResultat::regressionLogistique), {}},
      {"acp", resultat(GenreResultat::acp), {}},
      {"classification", resultat(GenreResultat::classification), {}},
      {"apparies", resultat(GenreResultat::apparies), {}},
  };
  // Vectors compare element by element, so the order of the types is part of what is checked:
  // moving a type within a list fails the test even if the same types stay allowed.
  for (const auto& c : cas) EXPECT_EQ(recette::typesPour(c.r), c.types) << c.nom;
}

// Four interviews on the real engine: the means of age by sex are −1.5 and 3.
class DonneesGraphiques : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(Moteur::natif(), nullptr) << "the engine is built beside the tests"; }

  // Members are initialised in the order they are declared: the variables must stay above
  // `tableau`, which lists them, and `tableau` above `atelier`, which is built on it.
  const Variable zone = variable("zone", "choix_unique", modalites({{"1", "Nord"}, {"2", "Sud"}, {"3", "Est"}}), "Zone");
  const Variable sexe = variable("sexe", "choix_unique", modalites({{"1", "H"}, {"2", "F"}}));
  const Variable age = variable("age", "nombre", {}, "Âge");
  // Given no label, unlike `age`; the scatter plot below therefore expects the plain name "note"
  // beside "Âge".
  const Variable note = variable("note", "nombre");
  // The gaps are deliberate inputs to the tests: the third row has no age and the fifth no note.
  // Ages are thus −2 and −1 for H, 2 and 4 for F, and only rows 1, 2 and 4 have both numbers.
  const Tableau tableau = essais::tableauDe(
      {zone, sexe, age, note},
      {
          {{"zone", ValeurDonnee(QStringLiteral("1"))}, {"sexe", ValeurDonnee(QStringLiteral("1"))}, {"age", qint64(-2)}, {"note", qint64(2)}},
          {{"zone", ValeurDonnee(QStringLiteral("1"))}, {"sexe", ValeurDonnee(QStringLiteral("1"))}, {"age", qint64(-1)}, {"note", qint64(3)}},
          {{"zone", ValeurDonnee(QStringLiteral("2"))}, {"sexe", ValeurDonnee(QStringLiteral("2"))}, {"note", qint64(4)}},
          {{"zone", ValeurDonnee(QStringLiteral("3"))}, {"sexe", ValeurDonnee(QStringLiteral("2"))}, {"age", qint64(2)}, {"note", qint64(5)}},
          {{"zone", ValeurDonnee(QStringLiteral("3"))}, {"sexe", ValeurDonnee(QStringLiteral("2"))}, {"age", qint64(4)}},
      });
  const Atelier atelier{*Moteur::natif(), tableau};

  // Roles name single variables by their part in the analysis, while `variables` is the ordered
  // list used by correlations and reliability. The method is left unset.
  static Recette de(Analyse a, QMap<QString, QString> roles, QStringList variables = {}) {
    return Recette{a, std::move(roles), std::move(variables), std::nullopt};
  }
};

TEST_F(DonneesGraphiques, TriEtTableauCroise) {
  const Recette tri = de(Analyse::tri, {{"variable", "zone"}});
  const Resultat r = atelier.decrire(zone);
  const auto d = recette::donneesPour(atelier, tri, r, secteurs);
  ASSERT_TRUE(d && std::holds_alternative<Series>(*d));
  const Series& s = std::get<Series>(*d);
  EXPECT_EQ(s.categories, (QStringList{"Nord", "Sud", "Est"}));
  ASSERT_EQ(s.series.size(), 1u);
  EXPECT_EQ(s.series[0].nom, QStringLiteral("Zone"));
  // Shares of the five rows, in the order of the categories: 2, 1 and 2 interviews give 40, 20 and
  // 40 %.
  EXPECT_EQ(s.series[0].valeurs, (std::vector<double>{40, 20, 40}));
  EXPECT_EQ(s.unite, QStringLiteral(" %"));
  // Only a share of one whole sets this flag: the three values add up to 100, unlike the cross
  // table and the multiple choice below.
  EXPECT_TRUE(s.parts);
  EXPECT_FALSE(s.matrice);
  // A type the result does not allow, a variable gone: no data.
  EXPECT_FALSE(recette::donneesPour(atelier, tri, r, histogramme));
  EXPECT_FALSE(recette::donneesPour(atelier, de(Analyse::tri, {{"variable", "partie"}}), r, barres));

  const Recette croise = de(Analyse::croise, {{"ligne", "zone"}, {"colonne", "sexe"}});
  const auto c = recette::donneesPour(atelier, croise, atelier.croiser(zone, sexe), barresEmpilees);
  ASSERT_TRUE(c);
  const Series& x = std::get<Series>(*c);
  // The columns become the categories and each row becomes a series, so `sexe` runs along the axis
  // and the three zones are stacked.
  EXPECT_EQ(x.categories, (QStringList{"H", "F"}));
  ASSERT_EQ(x.series.size(), 3u);
  // Percentages are taken within the row: both northern interviews are H, hence 100 and 0, while
  // both eastern ones are F.
  EXPECT_EQ(x.series[0], (Serie{"Nord", {100, 0}}));
  EXPECT_EQ(x.series[2], (Serie{"Est", {0, 100}}));
  EXPECT_FALSE(x.parts);

  // A row the reply lacks is empty; a value that is no number is drawn as none.
  const auto trou = recette::donneesPour(
      atelier, croise, resultat(GenreResultat::croise, R"({"en_ligne": [[50, null]]})", {"Nord", "Sud"}, {"H", "F"}),
      barres);
  const Series& t = std::get<Series>(*trou);
  EXPECT_EQ(t.series[0].valeurs[0], 50);
  // NaN is unequal to itself, so comparing the whole `Serie` would fail even on the right data;
  // the values are checked one at a time.
  EXPECT_TRUE(std::isnan(t.series[0].valeurs[1]));
  // The series follow the row labels rather than the rows of the reply: "Sud" keeps its place with
  // no values, although `en_ligne` holds a single row.
  EXPECT_TRUE(t.series[1].valeurs.empty());

  // Multiple choice: shares of the people who answered, not parts of a whole.
  const auto mc = recette::donneesPour(
      atelier, tri, resultat(GenreResultat::choixMultiple, R"({"sur_repondants": [60, 70]})", {"a", "b"}), barres);
  // One person may choose several answers, so 60 and 70 add up to 130; drawn as parts of a whole
  // they would make no sense.
  EXPECT_EQ(std::get<Series>(*mc).series[0].valeurs, (std::vector<double>{60, 70}));
  EXPECT_FALSE(std::get<Series>(*mc).parts);
}

TEST_F(DonneesGraphiques, MoyennesNegativesEnBoitesSeulement) {
  const Recette r = de(Analyse::moyennes, {{"mesure", "age"}, {"groupe", "sexe"}});
  const Resultat moyennes = atelier.comparer(age, sexe);
  // `typesPour` lists bars for means, because it looks at the kind and the labels alone. The
  // refusal comes from the values: the mean for H is −1.5.
  EXPECT_FALSE(recette::donneesPour(atelier, r, moyennes, barres));
  EXPECT_FALSE(recette::donneesPour(atelier, r, moyennes, barresGroupees));
  const auto b = recette::donneesPour(atelier, r, moyennes, boites);
  ASSERT_TRUE(b && std::holds_alternative<Boites>(*b));
  const Boites& bs = std::get<Boites>(*b);
  ASSERT_EQ(bs.boites.size(), 2u);
  EXPECT_EQ(bs.boites[0].nom, QStringLiteral("H"));
  EXPECT_EQ(bs.boites[0].minimum, -2);
  // The box is computed from the ages in the table: −2 and −1 have their median halfway. For F the
  // row without an age is ignored, and 2 and 4 give 3.
  EXPECT_EQ(bs.boites[0].mediane, -1.5);
  EXPECT_EQ(bs.boites[0].maximum, -1);
  EXPECT_EQ(bs.boites[1].nom, QStringLiteral("F"));
  EXPECT_EQ(bs.boites[1].mediane, 3);

  // Positive means become one bar each, with two decimals.
  const auto barresMoyennes = recette::donneesPour(
      atelier, r, resultat(GenreResultat::moyennes, R"({"groupes": [{"moyenne": 1.5}, {"moyenne": null}, {"moyenne": 3}]})",
                           {"a", "b", "c"}),
      barres);
  const Series& s = std::get<Series>(*barresMoyennes);
  // A group whose mean is null leaves with its label, which keeps categories and values aligned:
  // "b" goes, and 3 still belongs to "c". The cross table above keeps the place and puts NaN there
  // instead.
  EXPECT_EQ(s.categories, (QStringList{"a", "c"}));
  EXPECT_EQ(s.series[0], (Serie{"Âge", {1.5, 3}}));
  EXPECT_EQ(s.decimales, 2);
  EXPECT_TRUE(s.unite.isEmpty());
}

TEST_F(DonneesGraphiques, GroupeSansNombreHorsDesBoites) {
  // No age is known in the south: its box is left out, the others keep their labels.
  const Recette r = de(Analyse::moyennes, {{"mesure", "age"}, {"groupe", "zone"}});
  // The reply is empty on purpose: boxes take the groups' names from the labels and their numbers
  // from the table, so nothing is missing here.
  const auto b = recette::donneesPour(atelier, r, resultat(GenreResultat::moyennes, "{}", {"Nord", "Sud", "Est"}), boites);
  ASSERT_TRUE(b);
  const Boites& bs = std::get<Boites>(*b);
  ASSERT_EQ(bs.boites.size(), 2u);
  EXPECT_EQ(bs.boites[0].nom, QStringLiteral("Nord"));
  EXPECT_EQ(bs.boites[1].nom, QStringLiteral("Est"));
  EXPECT_EQ(bs.boites[1].mediane, 3);
}

TEST_F(DonneesGraphiques, ResumeEtCorrelations) {
  const Recette resume = de(Analyse::tri, {{"variable", "age"}});
  const Resultat r = atelier.decrire(age);
  // Describing a numeric variable gives a summary, not a frequency table, even though the recipe
  // says `tri`. The data below depend on that kind, so the test stops here if it differs.
  ASSERT_EQ(r.genre, GenreResultat::resume);
  // Worked from −2, −1, 2 and 4: the range 6 over k = 4 is 1.5, rounded up to a width of 2. The
  // value 2 lies on a bound and counts in the class that starts there; the maximum 4 closes the
  // last class instead of opening another.
  EXPECT_EQ(std::get<Classes>(*recette::donneesPour(atelier, resume, r, histogramme)),
            (Classes{{-2, 0, 2, 4}, {2, 0, 2}}));
  const Boites b = std::get<Boites>(*recette::donneesPour(atelier, resume, r, boites));
  ASSERT_EQ(b.boites.size(), 1u);
  EXPECT_EQ(b.boites[0].nom, QStringLiteral("Âge"));
  EXPECT_EQ(b.boites[0].maximum, 4);

  const Recette correlations = de(Analyse::correlations, {}, {"age", "note"});
  const Resultat c = atelier.correler({age, note}, std::nullopt);
  // A point needs both numbers, so rows 3 and 5 drop out and three pairs remain. The two lists are
  // parallel: the first point is age −2 with note 2.
  EXPECT_EQ(std::get<Points>(*recette::donneesPour(atelier, correlations, c, nuage)),
            (Points{{-2, -1, 2}, {2, 3, 5}, "Âge", "note"}));
  const Series m = std::get<Series>(*recette::donneesPour(atelier, correlations, c, chaleur));
  EXPECT_TRUE(m.matrice);
  EXPECT_EQ(m.decimales, 2);
  ASSERT_EQ(m.series.size(), 2u);
  // The diagonal sets a variable against itself, whose correlation is 1.
  EXPECT_EQ(m.series[0].valeurs[0], 1);

  // A coefficient that is no number is drawn as 0; a short row is filled.
  const auto trou = recette::donneesPour(
      atelier, correlations,
      resultat(GenreResultat::correlations, R"({"coefficients": [[1, null], [0.5]]})", {"Âge", "note"}), chaleur);
  // Unlike the cross table, where a null becomes NaN and a missing row stays empty, the matrix is
  // made complete: each series has one number per variable.
  EXPECT_EQ(std::get<Series>(*trou).series[0], (Serie{"Âge", {1, 0}}));
  EXPECT_EQ(std::get<Series>(*trou).series[1], (Serie{"note", {0.5, 0}}));

  // No usable values, no other kind.
  const Tableau vide = essais::tableauDe({age}, {{{"age", ValeurDonnee()}}});
  // `r` still describes four known ages, but the histogram reads the values from the workshop's
  // table, where the only age is empty. A result and a table that disagree give no data rather
  // than empty classes.
  EXPECT_FALSE(recette::donneesPour(Atelier(*Moteur::natif(), vide), resume, r, histogramme));
  for (const TypeGraphique t : {barres, chaleur, boites})
    EXPECT_FALSE(recette::donneesPour(atelier, de(Analyse::fiabilite, {}, {"age", "note"}),
                                      resultat(GenreResultat::fiabilite), t));
}

TEST_F(DonneesGraphiques, UnResumeParBoite) {
  // Three groups, the south without a number: two summaries asked, none for it.
  essais::Factice f;
  const Recette r = de(Analyse::moyennes, {{"mesure", "age"}, {"groupe", "zone"}});
  const int avant = f.appels();
  // The returned data are dropped: only the number and the content of the requests matter here.
  recette::donneesPour(Atelier(f.moteur(), tableau), r, resultat(GenreResultat::moyennes, "{}", {"Nord", "Sud", "Est"}),
                       boites);
  EXPECT_EQ(f.appels() - avant, 2);
  EXPECT_NE(f.derniereRequete().find(R"("analyse":"resume")"), std::string::npos);
  // Bars read the reply alone.
  recette::donneesPour(Atelier(f.moteur(), tableau), r, resultat(GenreResultat::moyennes, "{}", {"Nord", "Sud", "Est"}),
                       barres);
  // The count runs on from the same starting point, so a total still at 2 means that the bars sent
  // no request.
  EXPECT_EQ(f.appels() - avant, 2);
}

TEST_F(DonneesGraphiques, BoiteSansSesNombres) {
  EXPECT_FALSE(recette::_boite(atelier, QStringLiteral("x"), {}));
  // The stand-in engine answers a summary without numbers: no box.
  essais::Factice f;
  // Two real values get past the empty-list case checked above, so the refusal here can only come
  // from the reply.
  const std::vector<double> v{1, 2};
  EXPECT_FALSE(recette::_boite(Atelier(f.moteur(), tableau), QStringLiteral("x"), v));
}

TEST(ClassesHistogramme, CasTravailles) {
  // 0.6 to 1.4 by 0.08: k = 5, width 0.2, four classes; L = 3 × 0.2 lies a
  // rounding error above 0.6, which still counts in the first class.
  std::vector<double> v;
  for (int i = 0; i <= 10; ++i) v.push_back(0.6 + 0.08 * i);
  const Classes c = recette::classes(v);
  // Fewer classes than k, because the width is rounded up: 0.8 / 5 = 0.16 becomes 0.2, and 0.8 /
  // 0.2 = 4.
  ASSERT_EQ(c.effectifs.size(), 4u);
  EXPECT_NEAR(c.bornes[0], 0.6, 1e-12);
  EXPECT_NEAR(c.bornes[1] - c.bornes[0], 0.2, 1e-12);
  // The values 0.6, 0.68 and 0.76 lie below the bound 0.8; the next one is 0.84. Losing 0.6 to the
  // rounding error would leave 2 here and 10 in the total below.
  EXPECT_EQ(c.effectifs[0], 3);
  EXPECT_EQ(std::accumulate(c.effectifs.begin(), c.effectifs.end(), qint64(0)), 11);

  // The width tells k: 8 values over 10 give 2.5 (k = 4; 5 would give 2);
  // 4096 over 25 give 2.5 (k held at 12; 13 would give 2).
  const auto largeur = [](int n, double etendue) {
    std::vector<double> x;
    // Evenly spaced from 0, with the last value equal to `etendue`, so the range is exact and the
    // widths can be compared without a tolerance.
    for (int i = 0; i < n; ++i) x.push_back(etendue * i / (n - 1));
    const Classes k = recette::classes(x);
    return k.bornes[1] - k.bornes[0];
  };
  EXPECT_EQ(largeur(8, 10), 2.5);
  EXPECT_EQ(largeur(4096, 25), 2.5);

  // Equal values leave no range to divide: they get a single class of width 1 centred on the
  // value.
  EXPECT_EQ(recette::classes(std::vector<double>(5, 7.0)), (Classes{{6.5, 7.5}, {5}}));
  EXPECT_EQ(recette::classes(std::vector<double>{-3}), (Classes{{-3.5, -2.5}, {1}}));
}

TEST(ClassesHistogramme, ProprietesSurEchantillonsAleatoires) {
  // A fixed seed repeats the same samples from run to run, so the `essai` number printed by a
  // failure is enough to find its sample again with the same standard library.
  std::mt19937_64 alea(20260);
  for (int essai = 0; essai < 400; ++essai) {
    const int n = std::uniform_int_distribution<int>(2, 3000)(alea);
    // Scales from 0.0001 to 1000000, with centres up to five scales from zero, exercise the
    // rounding of widths at very different magnitudes and on both signs.
    const double echelle = std::pow(10.0, std::uniform_int_distribution<int>(-4, 6)(alea));
    const double centre = std::uniform_real_distribution<double>(-5, 5)(alea) * echelle;
    std::vector<double> v;
    if (essai % 2 == 0) {
      std::normal_distribution<double> loi(centre, echelle);
      for (int i = 0; i < n; ++i) v.push_back(loi(alea));
    } else {  // whole numbers, so values fall on bounds
      std::uniform_int_distribution<int> loi(-50, 50);
      for (int i = 0; i < n; ++i) v.push_back(loi(alea));
    }
    const auto [mn, mx] = std::minmax_element(v.begin(), v.end());
    const Classes c = recette::classes(v);
    const std::size_t classes = c.effectifs.size();
    // Stops the test rather than going on, since the checks below read `bornes[1]` and compare the
    // bounds with the classes.
    ASSERT_EQ(c.bornes.size(), classes + 1);
    EXPECT_EQ(std::accumulate(c.effectifs.begin(), c.effectifs.end(), qint64(0)), n) << essai;
    // Two draws among 101 whole numbers can coincide, which is the single-class case worked above;
    // the rules for a rounded width concern samples that have a range.
    if (*mn == *mx) continue;
    const double w = c.bornes[1] - c.bornes[0];
    // The tolerance is relative to the width because the scales differ so much: a bound may lie a
    // rounding error inside the extreme value, as 3 × 0.2 does above 0.6.
    EXPECT_LE(c.bornes.front(), *mn + 1e-9 * w) << essai;
    EXPECT_GE(c.bornes.back(), *mx - 1e-9 * w) << essai;
    // The number of classes aimed at, held between 4 and 12: n = 2 gives 2, raised to 4; n = 3000
    // gives 13, lowered to 12.
    const int k = std::clamp(int(std::ceil(std::log2(double(n)))) + 1, 4, 12);
    // A width of at least range / k lets the values span k widths at most, and one more class is
    // needed when the smallest value falls inside a class instead of on its bound.
    EXPECT_LE(classes, std::size_t(k + 1)) << essai;
    // Brings the width to its leading factor: 0.25 has a logarithm near −0.6, floored to −1, so q
    // = 0.25 / 0.1 = 2.5. The small addition keeps an exact power of ten from being floored one
    // step too low.
    const double q = w / std::pow(10.0, std::floor(std::log10(w) + 1e-9));
    // 10 stands beside 1 because a width a hair under a power of ten gives a factor close to 10.
    constexpr std::array<double, 5> pas{1, 2, 2.5, 5, 10};
    const bool ronde = std::any_of(pas.begin(), pas.end(), [&](double s) { return std::abs(q - s) < 1e-6; });
    EXPECT_TRUE(ronde) << essai << " width " << w;
  }
}

}  // namespace
}  // namespace tessamuro
