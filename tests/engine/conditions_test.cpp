/*
 * Checks the KMO measures with Bartlett's test, the variance inflation factors and the mean
 * silhouette against R's figures, small cases worked by hand and the order in which bad input is
 * refused. The inflation factors are also compared with a direct route that fits one regression
 * per variable. That route and the library receive the same generated or degenerate data and must
 * agree on the factors or on the error. A second entry point, fed with a ready-made design and the
 * inverse from a fit, has to give the same outcome as the one that starts from the variables.
 */
#include "conditions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "algebre.h"
#include "references_regression_r.h"

namespace zezo::conditions {
namespace {

using Variables = std::vector<std::vector<double>>;

TEST(KmoBartlett, CommeR) {
  const auto& ref = references_r::adequation;
  auto a = kmo_bartlett(ref.variables);
  ASSERT_TRUE(a.has_value()) << message(a.error());
  ASSERT_EQ(a->kmo_variables.size(), ref.kmo_variables.size());
  for (std::size_t k = 0; k < ref.kmo_variables.size(); ++k)
    EXPECT_NEAR(a->kmo_variables[k], ref.kmo_variables[k], 1e-12) << k;
  EXPECT_NEAR(a->kmo, ref.kmo, 1e-12);
  // The statistic and its p-value are held to relative tolerances, since their size depends on the
  // data; the measures lie between 0 and 1 and take an absolute one.
  EXPECT_NEAR(a->khi2, ref.khi2, 1e-10 * ref.khi2);
  EXPECT_EQ(a->ddl, ref.ddl);
  EXPECT_NEAR(a->p, ref.p, 1e-6 * ref.p);
}

TEST(KmoBartlett, DeuxVariables) {
  // With only two variables there is nothing to partial out: the partial correlation has the size
  // of r itself, so each measure is r² / (r² + r²) = 0.5 whatever the data.
  const Variables v = {{1, 2, 3, 4, 5, 6}, {2, 1, 4, 3, 6, 7}};
  auto a = kmo_bartlett(v);
  ASSERT_TRUE(a.has_value());
  // r from the centred sums: Sxy = 19.5, Sxx = 17.5, Syy = 161/6.
  const double r = 19.5 / std::sqrt(17.5 * (161.0 / 6.0));
  EXPECT_NEAR(a->kmo_variables[0], 0.5, 1e-15);
  EXPECT_NEAR(a->kmo_variables[1], 0.5, 1e-15);
  EXPECT_NEAR(a->kmo, 0.5, 1e-15);
  EXPECT_EQ(a->ddl, 1u);
  // Bartlett's factor is n - 1 - (2p + 5)/6, here 6 - 1 - 1.5 = 3.5, and the determinant of a 2 ×
  // 2 correlation matrix is 1 - r².
  EXPECT_NEAR(a->khi2, -(6 - 1 - 1.5) * std::log(1 - r * r), 1e-12);

  // Uncorrelated: every measure is 0/0.
  auto nul = kmo_bartlett(Variables{{1, -1, 1, -1}, {1, 1, -1, -1}});
  ASSERT_TRUE(nul.has_value());
  EXPECT_TRUE(std::isnan(nul->kmo));
  EXPECT_TRUE(std::isnan(nul->kmo_variables[0]));
}

// One input and the single error that both kmo_bartlett and vif must give for it.
struct CasRefus {
  const char* nom;
  Variables v;
  ErreurCalcul erreur;
};

TEST(KmoBartletEtVif, RefusDansLOrdre) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The row with a NaN also has just three observations, which the next row shows to be too few
  // for two variables; its expected error therefore places the finiteness check before the count.
  const CasRefus cas[] = {
      {"une variable", {{1, 2, 3, 4}}, ErreurCalcul::parametreInvalide(texte_deux_variables)},
      {"longueurs", {{1, 2, 3, 4}, {1, 2, 3}}, ErreurCalcul::parametreInvalide(texte_longueurs_differentes)},
      {"non fini", {{1, 2, nan}, {1, 2, 3}}, ErreurCalcul::valeurNonFinie()},
      {"trois valeurs", {{1, 2, 3}, {3, 1, 2}}, ErreurCalcul::effectifInsuffisant(4, 3)},
      // Constant in first place: the fit on the others succeeds, then its total is 0.
      {"constante", {{5, 5, 5, 5}, {1, 2, 3, 4}}, ErreurCalcul::parametreInvalide(texte_variable_constante)},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    auto a = kmo_bartlett(c.v);
    ASSERT_FALSE(a.has_value());
    EXPECT_EQ(a.error(), c.erreur);
    auto f = vif(c.v);
    ASSERT_FALSE(f.has_value());
    EXPECT_EQ(f.error(), c.erreur);
  }
  // A singular correlation matrix is refused by the inversion.
  auto lie = kmo_bartlett(Variables{{1, 2, 3, 4, 5}, {2, 4, 6, 8, 10}});
  ASSERT_FALSE(lie.has_value());
  EXPECT_EQ(lie.error(), ErreurCalcul::parametreInvalide(algebre::texte_colinearite));
}

TEST(Vif, CommeR) {
  for (const auto& cas : references_r::lineaires) {
    // Regression cases that carry no reference factors are passed over.
    if (cas.vif.empty()) continue;
    SCOPED_TRACE(cas.cas);
    auto f = vif(cas.x);
    ASSERT_TRUE(f.has_value()) << message(f.error());
    ASSERT_EQ(f->size(), cas.vif.size());
    // Longley's factors reach thousands: the digits lost grow with them.
    const double tolerance = cas.cas == "longley" ? 1e-7 : 1e-11;
    for (std::size_t j = 0; j < cas.vif.size(); ++j)
      EXPECT_NEAR((*f)[j], cas.vif[j], tolerance * cas.vif[j]) << j;
  }
}

TEST(Vif, DeuxVariables) {
  const Variables v = {{1, 2, 3, 4, 5, 6}, {2, 1, 4, 3, 6, 7}};
  // With two variables each is regressed on the other, so both R² equal r² = 0.8098 and both
  // factors are 1 / (1 - r²), about 5.26.
  const double r = 19.5 / std::sqrt(17.5 * (161.0 / 6.0));
  auto f = vif(v);
  ASSERT_TRUE(f.has_value());
  EXPECT_NEAR((*f)[0], 1 / (1 - r * r), 1e-12);
  EXPECT_NEAR((*f)[1], 1 / (1 - r * r), 1e-12);
}

// The factors as the fits one by one give them: each variable regressed on
// the constant and the others over all rows, the first failure in input order.
Resultat<std::vector<double>> vif_par_ajustements(const Variables& v) {
  std::vector<double> facteurs;
  const std::size_t n = v.front().size();
  for (std::size_t j = 0; j < v.size(); ++j) {
    // The design is rebuilt for each j: a 1 for the constant, then the other variables in input
    // order, leaving out the one being explained.
    Matrice lignes(n);
    for (std::size_t i = 0; i < n; ++i) {
      lignes[i].push_back(1.0);
      for (std::size_t k = 0; k < v.size(); ++k)
        if (k != j) lignes[i].push_back(v[k][i]);
    }
    auto ajustement = algebre::moindres_carres(lignes, v[j]);
    // A dependent or null column among the regressors ends the whole computation with the fit's
    // own error, so which error is seen depends on the order of the variables.
    if (!ajustement) return std::unexpected(ajustement.error());
    double moyenne = 0.0;
    for (double x : v[j]) moyenne += x;
    moyenne /= static_cast<double>(n);
    double residus = 0.0, total = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      double ajuste = 0.0;
      for (std::size_t c = 0; c < lignes[i].size(); ++c) ajuste += lignes[i][c] * ajustement->beta[c];
      residus += (v[j][i] - ajuste) * (v[j][i] - ajuste);
      total += (v[j][i] - moyenne) * (v[j][i] - moyenne);
    }
    // Tested after the fit on purpose of order: a constant in first place is explained by sound
    // regressors and reaches this line, while one placed later first serves as a regressor beside
    // the column of ones.
    if (total == 0.0) return std::unexpected(ErreurCalcul::parametreInvalide(texte_variable_constante));
    const double r2 = 1.0 - residus / total;
    // Rounding can bring R² to 1 or just above for a perfect fit; the factor is then +∞ instead of
    // a division by zero or a negative number.
    facteurs.push_back(r2 >= 1.0 ? std::numeric_limits<double>::infinity() : 1.0 / (1.0 - r2));
  }
  return facteurs;
}

// The design [1, x₁ … x_p], row by row.
Lignes plan_de(const Variables& v) {
  Lignes plan(v.size() + 1);
  for (std::size_t i = 0; i < v.front().size(); ++i) {
    plan.cases.push_back(1.0);
    for (const auto& x : v) plan.cases.push_back(x[i]);
  }
  return plan;
}

// Correlated normal variables with offsets and scales of survey data.
Variables variables_correlees(std::size_t n, std::size_t p, double lien, std::uint64_t graine) {
  std::mt19937_64 alea(graine);
  std::normal_distribution<double> loi;
  Variables v(p, std::vector<double>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const double commun = loi(alea);
    for (std::size_t j = 0; j < p; ++j)
      v[j][i] = (40.0 * static_cast<double>(j)) + (1.0 + static_cast<double>(j)) * (lien * commun + loi(alea));
  }
  return v;
}

TEST(Vif, CommeLesAjustementsUnParUn) {
  struct Cas {
    std::size_t n, p;
    double lien;
  };
  const Cas cas[] = {{10, 2, 0.3}, {50, 3, 1.0}, {200, 5, 2.0}, {1000, 8, 0.5}, {5000, 20, 1.5}, {300, 12, 4.0}};
  for (const auto& c : cas) {
    SCOPED_TRACE(testing::Message() << c.n << " × " << c.p << ", lien " << c.lien);
    // The seed is derived from the size of the case, so each case draws its own data and draws it
    // again identically on the next run.
    const Variables v = variables_correlees(c.n, c.p, c.lien, c.n + c.p);
    auto f = vif(v);
    auto attendu = vif_par_ajustements(v);
    ASSERT_TRUE(f.has_value() && attendu.has_value());
    for (std::size_t j = 0; j < c.p; ++j) EXPECT_NEAR((*f)[j], (*attendu)[j], 1e-12 * (*attendu)[j]) << j;
    // From the design and the decomposition of a fit of anything on the
    // constant and the variables: the same bits.
    const Lignes plan = plan_de(v);
    // What is fitted does not matter, because the inverse of the normal matrix depends on the
    // design alone; the first variable is simply at hand.
    const auto ajustement = algebre::moindres_carres_en_bloc(plan, v.front());
    ASSERT_TRUE(ajustement.has_value());
    // Compares the two results whole and without tolerance, unlike the check against the separate
    // fits above.
    EXPECT_EQ(vif(plan, ajustement->inverse_normale), f);
  }
}

// From a design, a value that is not finite in any variable refuses the
// factors, before their count is checked; the constant's column is the
// design's own and is not checked.
TEST(Vif, DuPlanUneValeurNonFinieRefuse) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The bad value is placed in the first and last variable, in the first and last row, and past
  // eight columns. The row with 5 observations for 12 variables shows that finiteness is tested
  // ahead of the count.
  const struct {
    const char* nom;
    std::size_t n, p, ligne, colonne;  // colonne 0 is the constant
    double valeur;
    bool refusee;
  } cas[] = {
      {"NaN dans la premiere", 40, 3, 7, 1, nan, true},
      {"infini dans la derniere", 40, 3, 39, 3, inf, true},
      {"moins l'infini au-dela de huit colonnes", 60, 12, 0, 11, -inf, true},
      {"NaN dans la derniere de douze", 60, 12, 59, 12, nan, true},
      {"avant l'effectif", 5, 12, 2, 9, nan, true},
      {"dans la constante", 40, 3, 5, 0, nan, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    Lignes plan = plan_de(variables_correlees(c.n, c.p, 1.0, 7));
    // Row-major position with p + 1 cells per row: row 7, column 1 of three variables is cell 7 ·
    // 4 + 1 = 29.
    plan.cases[c.ligne * (c.p + 1) + c.colonne] = c.valeur;
    // Has the shape the design calls for but is not the result of a fit; only the check on the
    // values is under test.
    const Matrice inverse(c.p + 1, std::vector<double>(c.p + 1, 0.0));
    const auto f = vif(plan, inverse);
    if (c.refusee) {
      ASSERT_FALSE(f.has_value());
      EXPECT_EQ(f.error(), ErreurCalcul::valeurNonFinie());
    } else {
      // With the constant spoilt, factors or some other error are both accepted; only the error
      // about values that are not finite is ruled out.
      EXPECT_TRUE(f.has_value() || f.error() != ErreurCalcul::valeurNonFinie());
    }
  }
}

// Where the variables are dependent or nearly so, the outcome is the fits'
// own: the same error, +∞, or the same factors.
TEST(Vif, IssuesDesCasDegeneres) {
  const Variables horodatages = [] {
    Variables v = variables_correlees(100, 3, 0.5, 3);
    // The values become about 1.7 billion with a spread of a few thousand, so most of their digits
    // are taken up by the mean.
    for (auto& x : v[1]) x = 1.7e9 + 1e3 * x;  // far from dependent, but ill-scaled
    return v;
  }();
  const struct {
    const char* nom;
    Variables v;
  } cas[] = {
      {"constante en premier", {{5, 5, 5, 5, 5}, {1, 2, 3, 4, 6}, {2, 1, 4, 3, 5}}},
      {"constante en second", {{1, 2, 3, 4, 6}, {5, 5, 5, 5, 5}, {2, 1, 4, 3, 5}}},
      {"nulle en second", {{1, 2, 3, 4, 6}, {0, 0, 0, 0, 0}, {2, 1, 4, 3, 5}}},
      {"nulle en premier", {{0, 0, 0, 0, 0}, {1, 2, 3, 4, 6}, {2, 1, 4, 3, 5}}},
      {"deux constantes", {{3, 3, 3, 3, 3}, {5, 5, 5, 5, 5}, {2, 1, 4, 3, 5}}},
      {"doublon", {{1, 2, 3, 4, 6}, {1, 2, 3, 4, 6}, {2, 1, 4, 3, 5}}},
      {"proportionnelle", {{1, 2, 3, 4, 6}, {2, 4, 6, 8, 12}}},
      {"somme exacte", {{1, 2, 3, 4, 6, 7}, {2, 1, 4, 3, 5, 9}, {3, 3, 7, 7, 11, 16}}},
      {"presque liees", {{1, 2, 3, 4, 6, 7}, {1, 2, 3, 4, 6, 7.000001}, {2, 1, 4, 3, 5, 9}}},
      {"horodatages", horodatages},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    auto f = vif(c.v);
    auto attendu = vif_par_ajustements(c.v);
    // A decomposition that does not fit the variables is not used.
    EXPECT_EQ(vif(plan_de(c.v), Matrice{{1.0}}), f);
    ASSERT_EQ(f.has_value(), attendu.has_value());
    if (!attendu) {
      EXPECT_EQ(f.error(), attendu.error());
      continue;
    }
    // Near dependence the factors are governed by rounding, so no tolerance would be meaningful
    // and the bits must match. Equality also holds between two infinities, whose difference is
    // NaN.
    for (std::size_t j = 0; j < attendu->size(); ++j) EXPECT_EQ((*f)[j], (*attendu)[j]) << j;
  }
  // The first two give their known outcomes.
  EXPECT_EQ(vif(cas[0].v).error(), ErreurCalcul::parametreInvalide(texte_variable_constante));
  // The null variable stands second, so it is a regressor in the very first fit, and that fit
  // refuses it before its own variation is looked at.
  EXPECT_EQ(vif(cas[2].v).error(), ErreurCalcul::parametreInvalide(algebre::texte_variable_toujours_nulle));
}

TEST(Silhouette, CommeR) {
  const auto& ref = references_r::silhouette;
  auto s = silhouette(ref.individus, ref.groupes);
  ASSERT_TRUE(s.has_value());
  EXPECT_NEAR(*s, ref.moyenne, 1e-14);
}

TEST(Silhouette, CasLimites) {
  using Groupes = std::vector<std::uint64_t>;
  // A person alone in a group scores 0, so two such groups average 0.
  auto deux_singletons = silhouette(Variables{{0.0}, {3.0}}, Groupes{0, 1});
  ASSERT_TRUE(deux_singletons.has_value());
  EXPECT_EQ(*deux_singletons, 0.0);

  // Everyone in group 1 gives a NaN result, while everyone in group 0, at the end of this test, is
  // refused.
  auto sans_zero = silhouette(Variables{{0.0}, {1.0}, {3.0}}, Groupes{1, 1, 1});
  ASSERT_TRUE(sans_zero.has_value());
  EXPECT_TRUE(std::isnan(*sans_zero));

  // All distances are 0, within and between groups; the 0/0 of the score counts as 0, not NaN.
  auto confondus = silhouette(Variables{{2, 2}, {2, 2}, {2, 2}, {2, 2}}, Groupes{0, 0, 1, 1});
  ASSERT_TRUE(confondus.has_value());
  EXPECT_EQ(*confondus, 0.0);

  // A single person is refused with the same error as a mismatch between people and labels,
  // although here the counts agree.
  auto un = silhouette(Variables{{1.0}}, Groupes{0});
  ASSERT_FALSE(un.has_value());
  EXPECT_EQ(un.error(), ErreurCalcul::parametreInvalide(texte_groupe_par_personne));
  auto decompte = silhouette(Variables{{1.0}, {2.0}}, Groupes{0, 1, 1});
  ASSERT_FALSE(decompte.has_value());
  EXPECT_EQ(decompte.error(), ErreurCalcul::parametreInvalide(texte_groupe_par_personne));
  auto un_groupe = silhouette(Variables{{1.0}, {2.0}}, Groupes{0, 0});
  ASSERT_FALSE(un_groupe.has_value());
  EXPECT_EQ(un_groupe.error(), ErreurCalcul::parametreInvalide(texte_deux_groupes));
}

}  // namespace
}  // namespace zezo::conditions
