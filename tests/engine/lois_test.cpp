#include "lois.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using zezo::ErreurCalcul;
namespace lois = zezo::lois;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct Reference {
  const char* fonction;
  double a, b, c;
  double attendu;
};

// Values from R (scripts/references/lois_descriptif.R).
constexpr Reference references[] = {
#include "references/lois.inc"
};

// Relative tolerance, or absolute for the studentized range. 1e-12 wherever R is
// exact; the wider ones are the limits of the algorithms as they are fixed:
// - a or b ≥ 10 000: the prefactor exp(a ln x − x − ln Γ(a)) (or its beta form)
//   subtracts logarithms of order 1e5, and ln(1 − x) is taken without log1p;
// - Student's law with many degrees of freedom meets the same ln(1 − x);
// - the normal quantile near 1 refines Φ(z) − p where Φ is 0.5 + 0.5 P, so only
//   the absolute precision of 1 is left;
// - the studentized range uses 12 or 20 fixed Gauss–Legendre panels, coarse for
//   fewer than 4 degrees of freedom, and its quantile stops at 1e-9 relative.
double tolerance(const Reference& r) {
  const std::string_view f = r.fonction;
  if (f == "pgamma_p" || f == "pgamma_q") return r.a >= 1e4 ? 1e-10 : 1e-12;
  if (f == "pbeta_i" || f == "pbeta_j") return std::max(r.a, r.b) >= 1e4 ? 1e-10 : 1e-12;
  if (f == "qnorm") return r.a > 0.99999 ? 1e-8 : 1e-12;
  if (f == "qt") return r.b >= 1e4 ? 1e-9 : 1e-12;
  if (f == "pt2") return r.b >= 1e3 ? 1e-10 : 1e-12;
  if (f == "ptukey") return r.c < 4 ? 1e-6 : 1e-9;
  if (f == "qtukey") return r.c < 4 ? 1e-4 : 2e-9;
  return 1e-12;
}

double calculer(const Reference& r) {
  const std::string_view f = r.fonction;
  // The engine's infinite degrees of freedom: anything above 5 000.
  const double df = std::isinf(r.c) ? 1e9 : r.c;
  if (f == "lgamma") return lois::log_gamma(r.a);
  if (f == "pgamma_p") return lois::gamma_incomplete(r.a, r.b).valeur;
  if (f == "pgamma_q") return lois::gamma_incomplete(r.a, r.b).complement;
  if (f == "pbeta_i") return lois::beta_incomplete(r.a, r.b, r.c).valeur;
  if (f == "pbeta_j") return lois::beta_incomplete(r.a, r.b, r.c).complement;
  if (f == "pnorm") return lois::normale(r.a).value();
  if (f == "qnorm") return lois::quantile_normal(r.a).value();
  if (f == "qt") return lois::quantile_student(r.a, r.b).value();
  if (f == "pt2") return lois::p_student(r.a, r.b).value();
  if (f == "pf") return lois::p_fisher(r.a, r.b, r.c).value();
  if (f == "ptukey") return lois::etendue_studentisee(r.a, r.b, df).value();
  if (f == "qtukey") return lois::quantile_etendue_studentisee(r.a, r.b, df).value();
  ADD_FAILURE() << "fonction inconnue " << f;
  return nan;
}

void comparer(std::string_view famille) {
  for (const Reference& r : references) {
    const std::string_view f = r.fonction;
    if ((famille == "tukey") != f.ends_with("tukey")) continue;
    const double obtenu = calculer(r);
    const double tol = tolerance(r);
    const double ecart = std::abs(obtenu - r.attendu);
    const double permis = f == "ptukey" ? tol : (r.attendu == 0 ? 1e-15 : tol * std::abs(r.attendu));
    EXPECT_LE(ecart, permis) << f << "(" << r.a << ", " << r.b << ", " << r.c << ") = " << obtenu
                             << " au lieu de " << r.attendu;
  }
}

TEST(Lois, ValeursDeR) { comparer("autres"); }

// Apart: each finite-df point integrates hundreds of thousands of times.
TEST(Lois, EtendueStudentiseeContreR) { comparer("tukey"); }

// Acklam's start alone, without the Halley steps that would hide a wrong coefficient.
TEST(Lois, DepartAcklam) {
  for (const Reference& r : references) {
    if (std::string_view(r.fonction) != "qnorm") continue;
    EXPECT_LE(std::abs(lois::depart_acklam(r.a) - r.attendu), 1.15e-9 * std::abs(r.attendu) + 1e-300)
        << "p = " << r.a;
  }
}

TEST(Lois, NormaleBornes) {
  EXPECT_EQ(lois::normale(0.0).value(), 0.5);
  for (double x : {inf, -inf, nan}) EXPECT_EQ(lois::normale(x).error(), ErreurCalcul::valeurNonFinie());
  EXPECT_EQ(lois::quantile_normal(0.5).value(), 0.0);
  for (double p : {0.0, 1.0, -0.1, 1.5, nan})
    EXPECT_EQ(lois::quantile_normal(p).error(), ErreurCalcul::parametreInvalide(lois::texte_probabilite))
        << p;
}

TEST(Lois, Student) {
  for (double df : {0.3, 1.0, 7.0, 1e6}) EXPECT_EQ(lois::quantile_student(0.5, df).value(), 0.0);
  EXPECT_NEAR(lois::quantile_student(0.975, 10).value(), 2.228138851986, 1e-12);
  // Symmetric up to the rounding of 1 − p.
  EXPECT_NEAR(lois::quantile_student(0.3, 7).value(), -lois::quantile_student(0.7, 7).value(), 1e-15);
  // The probability is tested before the degrees of freedom.
  const auto proba = ErreurCalcul::parametreInvalide(lois::texte_probabilite);
  const auto degres = ErreurCalcul::parametreInvalide(lois::texte_degres);
  EXPECT_EQ(lois::quantile_student(0.0, 0.0).error(), proba);
  for (double df : {0.0, -1.0, inf, nan}) {
    EXPECT_EQ(lois::quantile_student(0.9, df).error(), degres) << df;
    EXPECT_EQ(lois::p_student(1.0, df).error(), degres) << df;
  }
  // A positive subnormal is a valid number of degrees of freedom.
  EXPECT_TRUE(lois::p_student(1.0, std::numeric_limits<double>::denorm_min()).has_value());
  EXPECT_EQ(lois::p_student(0.0, 4).value(), 1.0);
  EXPECT_EQ(lois::p_student(inf, 0.0).error(), ErreurCalcul::valeurNonFinie());
}

TEST(Lois, Fisher) {
  for (double f : {0.0, -3.0}) EXPECT_EQ(lois::p_fisher(f, 2, 9).value(), 1.0);
  EXPECT_EQ(lois::p_fisher(nan, 0, 0).error(), ErreurCalcul::valeurNonFinie());
  const auto degres = ErreurCalcul::parametreInvalide(lois::texte_degres);
  EXPECT_EQ(lois::p_fisher(1.0, 0.0, 3).error(), degres);
  EXPECT_EQ(lois::p_fisher(1.0, 3, inf).error(), degres);
}

TEST(Lois, FonctionsIncompletesAuxBornes) {
  EXPECT_EQ(lois::beta_incomplete(2, 3, 0.0), (lois::Paire{0.0, 1.0}));
  EXPECT_EQ(lois::beta_incomplete(2, 3, -1.0), (lois::Paire{0.0, 1.0}));
  EXPECT_EQ(lois::beta_incomplete(2, 3, 1.0), (lois::Paire{1.0, 0.0}));
  EXPECT_EQ(lois::gamma_incomplete(2.5, 0.0), (lois::Paire{0.0, 1.0}));
  // The complement is 1 minus the capped value, never computed on its own.
  const auto g = lois::gamma_incomplete(3, 2);
  EXPECT_EQ(g.complement, 1 - g.valeur);
  const auto b = lois::beta_incomplete(30, 2, 0.99);
  EXPECT_EQ(b.valeur, 1 - b.complement);
  // A chi-square statistic made negative by rounding gives p = 1.
  EXPECT_EQ(lois::p_khi2(-1e-13, 3), 1.0);
  EXPECT_NEAR(lois::p_khi2(3.841458820694124, 1), 0.05, 1e-14);
  // Unchecked blocks let NaN through instead of failing.
  EXPECT_TRUE(std::isnan(lois::gamma_incomplete(nan, 1.0).valeur));
}

TEST(Lois, EtendueStudentisee) {
  const auto groupes = ErreurCalcul::parametreInvalide(lois::texte_groupes);
  const auto degres = ErreurCalcul::parametreInvalide(lois::texte_degres);
  EXPECT_EQ(lois::etendue_studentisee(3, 1.5, 10).error(), groupes);
  EXPECT_EQ(lois::etendue_studentisee(3, inf, 10).error(), groupes);
  EXPECT_EQ(lois::etendue_studentisee(3, 3, 0).error(), degres);
  // q is looked at first.
  EXPECT_EQ(lois::etendue_studentisee(nan, 1, 0).error(), ErreurCalcul::valeurNonFinie());
  EXPECT_EQ(lois::etendue_studentisee(0.0, 3, 10).value(), 0.0);
  EXPECT_EQ(lois::etendue_studentisee(-1.0, 3, 10).value(), 0.0);
  EXPECT_EQ(lois::etendue_studentisee(3.2, 4, 6000).value(), lois::etendue_studentisee_infinie(3.2, 4));
  EXPECT_NEAR(lois::quantile_etendue_studentisee(0.95, 3, 10).value(), 3.877, 5e-4);
  EXPECT_EQ(lois::quantile_etendue_studentisee(1.0, 1, 0).error(),
            ErreurCalcul::parametreInvalide(lois::texte_probabilite));
  EXPECT_EQ(lois::quantile_etendue_studentisee(0.5, 1, 10).error(), groupes);
  EXPECT_EQ(lois::quantile_etendue_studentisee(0.5, 3, -2).error(), degres);
}

// The search as written: bracket from [0, 4] by doubling, then halve while
// wider than 1e-9 of the top, evaluating the distribution function at every step.
double quantile_etendue_pas_a_pas(double p, double k, double df) {
  const auto F = [&](double x) { return lois::etendue_studentisee(x, k, df).value(); };
  double bas = 0.0, haut = 4.0;
  if (p > F(4.0)) {
    bas = 4.0;
    for (;;) {
      haut = 2 * bas;
      if (haut >= 1000000 || F(haut) >= p) break;
      bas = haut;
    }
  }
  while (haut - bas > 1e-9 * haut) {
    const double milieu = (bas + haut) / 2;
    (F(milieu) < p ? bas : haut) = milieu;
  }
  return (bas + haut) / 2;
}

// The table-guided search lands on the plain search's number to the last bit,
// one search object serving several degrees of freedom in turn: few degrees of
// freedom (a long scale), many, beyond 5 000 (no mixture), a tail probability,
// and a k that is not whole, whose table is too coarse near 0 so that the
// steps there fall back on the distribution function.
TEST(Lois, QuantileEtendueLesPasDeLaBisection) {
  struct Cas {
    double k;
    std::vector<std::pair<double, double>> p_df;
  };
  const Cas cas[] = {
      {3, {{0.95, 10}, {0.5, 1e9}}},
      {6, {{0.95, 4.08}, {0.999, 30}, {1e-6, 30}}},
      {20, {{0.9, 2.5}, {0.99, 836}}},
      {2.5, {{0.2, 6}}},
  };
  for (const Cas& c : cas) {
    lois::QuantileEtendue quantile(c.k);
    for (const auto& [p, df] : c.p_df) {
      const double attendu = quantile_etendue_pas_a_pas(p, c.k, df);
      EXPECT_EQ(quantile(p, df).value(), attendu) << "k " << c.k << ", p " << p << ", df " << df;
      EXPECT_EQ(lois::quantile_etendue_studentisee(p, c.k, df).value(), attendu);
    }
  }
  // Its refusals are the free function's, in the same order.
  lois::QuantileEtendue un_groupe(1);
  EXPECT_EQ(un_groupe(0.0, 10).error(), ErreurCalcul::parametreInvalide(lois::texte_probabilite));
  EXPECT_EQ(un_groupe(0.5, 10).error(), ErreurCalcul::parametreInvalide(lois::texte_groupes));
  EXPECT_EQ(lois::QuantileEtendue(3)(0.5, inf).error(), ErreurCalcul::parametreInvalide(lois::texte_degres));
}

TEST(Lois, LogGamma) {
  EXPECT_NEAR(lois::log_gamma(1.0), 0.0, 1e-15);
  EXPECT_NEAR(lois::log_gamma(0.5), 0.5723649429247001, 1e-15);
}

}  // namespace
