// Correlation coefficients: the worked cases of their definitions, the switches
// between exact and approximate p-values, and R's cor.test.
#include "correlations.h"

#include "references_correlations_r.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace zezo {
namespace {

namespace R = references_correlations_r;
using namespace correlations;
using V = std::vector<double>;

// Purely relative, whatever the size of the reference: an expected p of 1e-12 with rel 1e-9 must
// be matched to 1e-21. The floor of 1e-300 only keeps the tolerance from being zero, so an
// expected 0 allows practically no error.
void pres(double a, double b, double rel, const char* quoi) {
  EXPECT_NEAR(a, b, rel * std::max(1e-300, std::abs(b))) << quoi;
}

TEST(Pearson, ContreR) {
  const auto c = pearson(R::Pearson::x, R::Pearson::y, 0.95).value();
  EXPECT_EQ(c.n, 30u);
  pres(c.coefficient, R::Pearson::r, 1e-14, "r");
  pres(c.p, R::Pearson::p, 1e-9, "p");
  // The interval is optional and must be present before its bounds are read.
  ASSERT_TRUE(c.intervalle);
  pres(c.intervalle->first, R::Pearson::ic95[0], 1e-12, "bas 95");
  pres(c.intervalle->second, R::Pearson::ic95[1], 1e-12, "haut 95");
  // Only the level changes, so the coefficient and p are not checked again.
  const auto c90 = pearson(R::Pearson::x, R::Pearson::y, 0.90).value();
  pres(c90.intervalle->first, R::Pearson::ic90[0], 1e-12, "bas 90");
  pres(c90.intervalle->second, R::Pearson::ic90[1], 1e-12, "haut 90");
  const auto f = pearson(R::Pearson::x, R::Pearson::z, 0.95).value();
  pres(f.coefficient, R::Pearson::r_faible, 1e-13, "r faible");
  pres(f.p, R::Pearson::p_faible, 1e-10, "p faible");
  pres(f.intervalle->first, R::Pearson::ic_faible[0], 1e-11, "bas faible");
  pres(f.intervalle->second, R::Pearson::ic_faible[1], 1e-12, "haut faible");
}

TEST(Pearson, CasLimites) {
  // Three pairs: a p-value but no interval.
  const auto trois = pearson(V{1, 2, 3}, V{1, 3, 2}, 0.95).value();
  EXPECT_FALSE(trois.intervalle);
  EXPECT_NEAR(trois.coefficient, 0.5, 1e-15);
  EXPECT_NEAR(trois.p, 2.0 / 3.0, 1e-12);  // t = 1/√3 with one degree of freedom
  // Perfectly aligned: no interval, p = 0, in both directions.
  for (double pente : {2.0, -0.5}) {
    const auto aligne = pearson(V{1, 2, 3, 4, 5}, V{pente, 2 * pente, 3 * pente, 4 * pente, 5 * pente}, 0.95).value();
    EXPECT_EQ(std::abs(aligne.coefficient), 1.0);
    EXPECT_FALSE(aligne.intervalle);
    EXPECT_EQ(aligne.p, 0.0);
  }
}

// A call to pearson and the one error it must return when several could apply.
struct Refus {
  const char* cas;
  V x, y;
  double niveau;
  ErreurCalcul attendue;
};

TEST(Correlations, RefusDansLOrdre) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto niveau = ErreurCalcul::parametreInvalide(texte_niveau);
  const auto longueurs = ErreurCalcul::parametreInvalide(texte_longueurs);
  const auto constante = ErreurCalcul::parametreInvalide(texte_constante);
  // Pearson: the level comes before everything, even unequal lengths.
  const Refus pearson_refus[] = {
      {"niveau 1", V{1}, V{1, 2}, 1.0, niveau},
      {"niveau NaN", V{1, 2, 3}, V{1, 2, 3}, nan, niveau},
      {"longueurs", V{nan}, V{1, 2}, 0.95, longueurs},
      {"non fini", V{1, 2}, V{nan, 3}, 0.95, ErreurCalcul::valeurNonFinie()},
      {"deux paires", V{1, 2}, V{1, 2}, 0.95, ErreurCalcul::effectifInsuffisant(3, 2)},
      {"constante", V{4, 4, 4}, V{1, 2, 3}, 0.95, constante},
  };
  for (const auto& r : pearson_refus) EXPECT_EQ(pearson(r.x, r.y, r.niveau).error(), r.attendue) << r.cas;
  EXPECT_EQ(spearman(V{1, 2}, V{1}).error(), longueurs);
  EXPECT_EQ(spearman(V{1, INFINITY}, V{1, 2}).error(), ErreurCalcul::valeurNonFinie());
  EXPECT_EQ(spearman(V{1, 2}, V{1, 2}).error(), ErreurCalcul::effectifInsuffisant(3, 2));
  EXPECT_EQ(spearman(V{1, 2, 3}, V{7, 7, 7}).error(), constante);
  EXPECT_EQ(kendall(V{1, 2}, V{1}).error(), longueurs);
  // Kendall accepts two pairs where the other coefficients need three. Empty input is reported as
  // 0 values out of 2, not as a separate error.
  EXPECT_EQ(kendall(V{1}, V{1}).error(), ErreurCalcul::effectifInsuffisant(2, 1));
  EXPECT_EQ(kendall(V{}, V{}).error(), ErreurCalcul::effectifInsuffisant(2, 0));
  EXPECT_EQ(kendall(V{5, 5, 5}, V{1, 2, 3}).error(), constante);
}

TEST(Spearman, ExacteJusquANeufPaires) {
  // Among the 6 orders of three ranks, only the same order and its reverse reach |rho| = 1, hence
  // p = 2/6.
  const auto un = spearman(V{1, 2, 3}, V{1, 2, 3}).value();
  EXPECT_EQ(un.coefficient, 1.0);
  EXPECT_NEAR(un.p, 1.0 / 3.0, 1e-15);  // 2 of the 6 permutations
  EXPECT_FALSE(un.intervalle);
  // Nine pairs without ties is the last size that uses the exact law.
  const auto neuf = spearman(R::Spearman::x9, R::Spearman::y9).value();
  pres(neuf.coefficient, R::Spearman::rho9, 1e-14, "rho 9");
  pres(neuf.p, R::Spearman::p9, 1e-12, "p 9 exacte");
  // Ten pairs: Student's approximation, as cor.test(exact = FALSE).
  const auto dix = spearman(R::Spearman::x10, R::Spearman::y10).value();
  pres(dix.coefficient, R::Spearman::rho10, 1e-14, "rho 10");
  pres(dix.p, R::Spearman::p10, 1e-10, "p 10");
  const auto lie = spearman(R::Spearman::xl, R::Spearman::yl).value();
  pres(lie.coefficient, R::Spearman::rho_lie, 1e-14, "rho liés");
  pres(lie.p, R::Spearman::p_lie, 1e-9, "p liés");
  // One tie among four pairs: the approximation, even below ten.
  const auto petit_lie = spearman(V{1, 2, 2, 4}, V{1, 2, 3, 4}).value();
  const double rho = 4.5 / std::sqrt(22.5);
  EXPECT_NEAR(petit_lie.coefficient, rho, 1e-15);
  // With two degrees of freedom the two-sided p is 1 − t/√(t² + 2).
  const double t = rho * std::sqrt(2.0 / (1.0 - rho * rho));
  EXPECT_NEAR(petit_lie.p, 1.0 - t / std::sqrt(t * t + 2.0), 1e-12);
}

TEST(Kendall, ExacteEtApprochee) {
  const auto un = kendall(V{1, 2, 3}, V{1, 2, 3}).value();
  EXPECT_EQ(un.coefficient, 1.0);
  EXPECT_NEAR(un.p, 1.0 / 3.0, 1e-15);
  // Two pairs have two possible orders, both with |tau| = 1, so even perfect agreement has p = 1.
  const auto deux = kendall(V{1, 2}, V{1, 2}).value();
  EXPECT_EQ(deux.coefficient, 1.0);
  EXPECT_EQ(deux.p, 1.0);
  // One tie on x: Var(S) = (66 − 18)/18, S = 2.
  const auto lie = kendall(V{1, 1, 2}, V{1, 2, 3}).value();
  EXPECT_NEAR(lie.coefficient, 2.0 / std::sqrt(6.0), 1e-15);
  // The normal approximation without continuity correction: z = 2 / √(48/18) = 1.2247, and
  // erfc(z/√2) is its two-sided p.
  EXPECT_NEAR(lie.p, std::erfc(2.0 / std::sqrt(48.0 / 18.0) / std::sqrt(2.0)), 1e-13);
  const auto neuf = kendall(R::Spearman::x9, R::Spearman::y9).value();
  pres(neuf.coefficient, R::Kendall::tau9, 1e-14, "tau 9");
  pres(neuf.p, R::Kendall::p9, 1e-12, "p 9");
  // Forty-nine and fifty pairs stand on either side of the switch from the exact law to the normal
  // approximation.
  const auto q49 = kendall(R::Kendall::x49, R::Kendall::y49).value();
  pres(q49.coefficient, R::Kendall::tau49, 1e-13, "tau 49");
  pres(q49.p, R::Kendall::p49, 1e-11, "p 49 exacte");
  const auto q50 = kendall(R::Kendall::x50, R::Kendall::y50).value();
  pres(q50.coefficient, R::Kendall::tau50, 1e-12, "tau 50");
  pres(q50.p, R::Kendall::p50, 1e-11, "p 50 approchée");
  const auto liee = kendall(R::Spearman::xl, R::Spearman::yl).value();
  pres(liee.coefficient, R::Kendall::tau_lie, 1e-14, "tau liés");
  pres(liee.p, R::Kendall::p_lie, 1e-9, "p liés");
  // S = 0 with ties: p = 1 exactly.
  EXPECT_EQ(kendall(V{1, 2, 2, 1}, V{1, 2, 1, 2})->p, 1.0);
}

// The exact p of Spearman's rho counted permutation by permutation, as the
// definition states it.
double p_spearman_enumere(const V& x, const V& y) {
  const std::size_t n = x.size();
  std::vector<std::size_t> rx(n), ry(n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      // A rank is the number of smaller values, counted from 0; only differences of ranks are
      // used, so the starting point does not matter.
      rx[i] += x[j] < x[i];
      ry[i] += y[j] < y[i];
    }
  double d = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double e = static_cast<double>(rx[i]) - static_cast<double>(ry[i]);
    d += e * e;
  }
  // e is the mean of the sum of squared rank differences over all permutations, and rho = 1 - d/e.
  // For n = 3, e = 4 and the sum runs from 0 to 8, so distance from e measures |rho| on both
  // sides.
  const double nn = static_cast<double>(n), e = nn * (nn * nn - 1.0) / 6.0;
  std::vector<int> pi(n);
  // next_permutation visits every order only when it starts from the sorted one.
  for (std::size_t i = 0; i < n; ++i) pi[i] = static_cast<int>(i);
  std::uint64_t extremes = 0, toutes = 0;
  do {
    double dp = 0.0;
    for (std::size_t i = 0; i < n; ++i) dp += (static_cast<double>(i) - pi[i]) * (static_cast<double>(i) - pi[i]);
    // Counts the permutations at least as far from the mean as the observed one; the small margin
    // keeps equal distances in despite rounding.
    extremes += std::abs(dp - e) >= std::abs(d - e) - 1e-9;
    ++toutes;
  } while (std::next_permutation(pi.begin(), pi.end()));
  return static_cast<double>(extremes) / static_cast<double>(toutes);
}

// One set of exact distributions serves pairs of every size in turn, as in
// one analysis: each pair gets the p it gets alone, and the one it would get
// by counting the permutations.
TEST(LoisExactes, PartageesEntreLesPairesDeToutesTailles) {
  std::mt19937_64 graine(3);
  // The integers 0 to n - 1 in random order: with no ties, size alone decides between the exact
  // and the approximate law.
  const auto distinctes = [&](std::size_t n) {
    V v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<double>(i);
    std::shuffle(v.begin(), v.end(), graine);
    return v;
  };
  LoisExactes lois;
  // Sizes go up, down and repeat, so a distribution left over from another size would give a wrong
  // p. All stay within the nine pairs of the exact law.
  for (std::size_t n : {9u, 3u, 5u, 9u, 4u, 8u, 3u, 7u, 6u, 9u}) {
    SCOPED_TRACE(n);
    const V x = distinctes(n), y = distinctes(n);
    const auto partagee = spearman(x, y, lois).value();
    EXPECT_EQ(partagee.p, spearman(x, y).value().p);
    // Both sides are a whole count divided by n!, which is why plain equality can be asked of two
    // different methods.
    EXPECT_EQ(partagee.p, p_spearman_enumere(x, y));
  }
  // From the smallest size Kendall accepts to the largest with an exact law, on the same object
  // that has just served Spearman.
  for (std::size_t n : {49u, 2u, 30u, 49u, 10u, 2u, 30u}) {
    SCOPED_TRACE(n);
    const V x = distinctes(n), y = distinctes(n);
    EXPECT_EQ(kendall(x, y, lois).value().p, kendall(x, y).value().p);
  }
  // Every permutation counted once: the distribution of nine sums to 9!.
  std::uint64_t total = 0;
  // The distribution holds whole counts of permutations, not probabilities, so the sum can be
  // compared exactly.
  for (std::uint64_t c : lois.spearman(9)) total += c;
  EXPECT_EQ(total, 362880u);
}

}  // namespace
}  // namespace zezo
