// Rank tests of paired measures: Wilcoxon's signed ranks and Friedman's test,
// the worked cases of their definitions and R's wilcox.test and friedman.test.
#include "qualitatif.h"
#include "rangs.h"

#include "references_correlations_r.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zezo {
namespace {

namespace R = references_correlations_r;
using V = std::vector<double>;
using Lignes = std::vector<std::vector<double>>;

void pres(double a, double b, double rel, const char* quoi) {
  EXPECT_NEAR(a, b, rel * std::max(1e-300, std::abs(b))) << quoi;
}

struct CasWilcoxon {
  const char* cas;
  V x, y;
  double w, p, r;
  std::uint64_t n;
  bool exacte;
};

TEST(Wilcoxon, CasTravailles) {
  const CasWilcoxon cas[] = {
      {"un à cinq", V{5, 6, 7, 8, 9}, V{4, 4, 4, 4, 4}, 15, 0.0625, 1, 5, true},
      {"trois", V{2, 4, 6}, V{1, 2, 3}, 6, 0.25, 1, 3, true},
      // A zero dropped and |2| tied with |−2|: the normal approximation,
      // z = (4.5 − 3 − 0.5) / √(3.5 − 6/48).
      {"zéro et lien", V{3, 5, 1, 4}, V{1, 2, 3, 4}, 4.5, std::erfc(1.0 / std::sqrt(3.375) / std::sqrt(2.0)), 0.5, 3,
       false},
  };
  for (const auto& c : cas) {
    const auto w = rangs::wilcoxon_signe(c.x, c.y).value();
    EXPECT_EQ(w.w, c.w) << c.cas;
    EXPECT_NEAR(w.p, c.p, 1e-13) << c.cas;
    EXPECT_EQ(w.r, c.r) << c.cas;
    EXPECT_EQ(w.n, c.n) << c.cas;
    EXPECT_EQ(w.exacte, c.exacte) << c.cas;
  }
  EXPECT_EQ(rangs::wilcoxon_signe(V{1, 2}, V{3, 4})->r, -1.0);
}

TEST(Wilcoxon, ExacteSousCinquanteSansLienNiZero) {
  V d(49);
  for (int i = 0; i < 49; ++i) d[i] = (i % 3 == 0 ? -1.0 : 1.0) * (i + 1);
  EXPECT_TRUE(rangs::wilcoxon_differences(d)->exacte);
  d.push_back(50);
  EXPECT_FALSE(rangs::wilcoxon_differences(d)->exacte);
  V dix{1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
  const auto avec_zero = rangs::wilcoxon_differences(dix).value();
  EXPECT_FALSE(avec_zero.exacte);
  EXPECT_EQ(avec_zero.n, 9u);
}

TEST(Wilcoxon, ContreR) {
  const auto e = rangs::wilcoxon_signe(R::Wilcoxon::x, R::Wilcoxon::y).value();
  EXPECT_TRUE(e.exacte);
  EXPECT_EQ(e.w, R::Wilcoxon::exacte_w);
  pres(e.p, R::Wilcoxon::exacte_p, 1e-14, "exacte");
  const auto a = rangs::wilcoxon_signe(R::Wilcoxon::a, R::Wilcoxon::b).value();
  EXPECT_FALSE(a.exacte);
  EXPECT_EQ(a.w, R::Wilcoxon::approchee_w);
  pres(a.p, R::Wilcoxon::approchee_p, 1e-12, "approchée");
}

// W exactly at its expectation: the continuity correction must not push it
// half a unit away (which would give p ≈ 0.92 here); p = 1, as R gives.
TEST(Wilcoxon, EcartNulSansCorrection) {
  const auto c = rangs::wilcoxon_differences(R::Wilcoxon::centre).value();
  EXPECT_FALSE(c.exacte);
  EXPECT_EQ(c.w, R::Wilcoxon::centre_w);
  EXPECT_EQ(c.p, 1.0);
  EXPECT_EQ(R::Wilcoxon::centre_p, 1.0);
  EXPECT_EQ(c.r, 0.0);
}

TEST(Wilcoxon, Refus) {
  const auto nulles = ErreurCalcul::parametreInvalide(rangs::texte_differences_nulles);
  EXPECT_EQ(rangs::wilcoxon_signe(V{1}, V{1, 2}).error(),
            ErreurCalcul::parametreInvalide(rangs::texte_memes_personnes));
  EXPECT_EQ(rangs::wilcoxon_signe(V{1, 2, 3}, V{1, 2, 3}).error(), nulles);
  EXPECT_EQ(rangs::wilcoxon_signe(V{}, V{}).error(), nulles);
  EXPECT_EQ(rangs::wilcoxon_differences(V{0.0, -0.0}).error(), nulles);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(rangs::wilcoxon_signe(V{1, nan}, V{1, 1}).error(), ErreurCalcul::valeurNonFinie());
  // Finite measures whose difference overflows.
  EXPECT_EQ(rangs::wilcoxon_signe(V{1.7e308}, V{-1.7e308}).error(), ErreurCalcul::valeurNonFinie());
}

TEST(Friedman, CasTravailles) {
  const auto f = rangs::friedman(Lignes{{1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {1, 2, 3}}).value();
  EXPECT_EQ(f.rangs_moyens, (V{1.25, 2, 2.75}));
  EXPECT_NEAR(f.q, 4.5, 1e-14);
  EXPECT_EQ(f.ddl, 2u);
  EXPECT_NEAR(f.p, std::exp(-2.25), 1e-14);
  EXPECT_NEAR(f.w_kendall, 0.5625, 1e-15);
  const auto deux = rangs::friedman(Lignes{{1, 2, 3}, {1, 2, 3}}).value();
  EXPECT_NEAR(deux.q, 4.0, 1e-14);
  EXPECT_NEAR(deux.p, std::exp(-2.0), 1e-14);
  EXPECT_NEAR(deux.w_kendall, 1.0, 1e-15);
  const auto une = rangs::friedman(Lignes{{1, 2}}).value();
  EXPECT_NEAR(une.q, 1.0, 1e-15);
  EXPECT_EQ(une.ddl, 1u);
  EXPECT_NEAR(une.w_kendall, 1.0, 1e-15);
  // Only the second person varies: accepted.
  EXPECT_TRUE(rangs::friedman(Lignes{{5, 5, 5}, {1, 2, 3}}));
}

TEST(Friedman, ContreR) {
  const auto f = rangs::friedman(R::Friedman::lignes).value();
  pres(f.q, R::Friedman::q, 1e-13, "Q");
  pres(f.p, R::Friedman::p, 1e-12, "p");
  for (std::size_t j = 0; j < 3; ++j) pres(f.rangs_moyens[j], R::Friedman::rangs_moyens[j], 1e-15, "rang moyen");
}

TEST(Friedman, RefusDansLOrdre) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(rangs::friedman({}).error(), ErreurCalcul::donneesVides());
  EXPECT_EQ(rangs::friedman(Lignes{{1}, {1, 2}}).error(), ErreurCalcul::parametreInvalide(rangs::texte_deux_mesures));
  // Every length is checked before any value.
  EXPECT_EQ(rangs::friedman(Lignes{{1, nan, 3}, {1, 2}}).error(),
            ErreurCalcul::parametreInvalide(rangs::texte_toutes_mesures));
  EXPECT_EQ(rangs::friedman(Lignes{{1, 2}, {INFINITY, 2}}).error(), ErreurCalcul::valeurNonFinie());
  EXPECT_EQ(rangs::friedman(Lignes{{5, 5, 5}, {2, 2, 2}}).error(),
            ErreurCalcul::parametreInvalide(rangs::texte_meme_valeur_partout));
}

// McNemar is the test of two paired measures of 0 and 1: its corrected
// statistic and both p-values against mcnemar.test and binom.test.
TEST(MesuresBinaires, McNemarContreR) {
  const auto m = qualitatif::mcnemar(static_cast<std::uint64_t>(R::McNemar::b),
                                     static_cast<std::uint64_t>(R::McNemar::c))
                     .value();
  pres(m.statistique_corrigee, R::McNemar::khi2, 1e-14, "khi2");
  pres(m.p_corrige, R::McNemar::p, 1e-10, "p");
  pres(qualitatif::mcnemar(3, 9)->p_exact, R::McNemar::p_exacte_3_9, 1e-12, "p exacte");
}

}  // namespace
}  // namespace zezo
