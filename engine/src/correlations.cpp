/*
 * Measures the association of two paired series by Pearson, Spearman or Kendall, with a two-sided
 * p-value. Inputs pass through verifier first; Spearman is then Pearson's formula applied to mean
 * ranks, while Kendall counts pairs directly. For small samples without ties, the two rank methods
 * take their p-value from an exact distribution over permutations, and otherwise from a Student or
 * normal approximation. LoisExactes keeps those distributions by n, so passing one object to
 * several calls avoids rebuilding them.
 */
#include "correlations.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "lois.h"
#include "rangs.h"

namespace zezo::correlations {

namespace {

// The checks shared by the three coefficients, in their order: lengths, then
// every value of x, then every value of y, then the minimum count.
std::expected<void, ErreurCalcul> verifier(std::span<const double> x, std::span<const double> y,
                                           std::size_t minimum) {
  if (x.size() != y.size()) return std::unexpected(ErreurCalcul::parametreInvalide(texte_longueurs));
  for (double v : x)
    if (!std::isfinite(v)) return std::unexpected(ErreurCalcul::valeurNonFinie());
  for (double v : y)
    if (!std::isfinite(v)) return std::unexpected(ErreurCalcul::valeurNonFinie());
  if (x.size() < minimum) return std::unexpected(ErreurCalcul::effectifInsuffisant(minimum, x.size()));
  return {};
}

// Pearson's r from plain means and one pass of deviations, clamped to [−1, 1];
// a series without variation is refused.
Resultat<double> coefficient(std::span<const double> x, std::span<const double> y) {
  const double n = static_cast<double>(x.size());
  double sx = 0.0, sy = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sx += x[i];
    sy += y[i];
  }
  const double mx = sx / n, my = sy / n;
  double sxy = 0.0, sxx = 0.0, syy = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double dx = x[i] - mx, dy = y[i] - my;
    sxy += dx * dy;
    sxx += dx * dx;
    syy += dy * dy;
  }
  if (sxx == 0.0 || syy == 0.0) return std::unexpected(ErreurCalcul::parametreInvalide(texte_constante));
  // Rounding can carry the quotient just past ±1 for nearly aligned series.
  return std::clamp(sxy / std::sqrt(sxx * syy), -1.0, 1.0);
}

// Two-sided Student p-value of a correlation with n − 2 degrees of freedom; a
// perfect correlation has p = 0.
Resultat<double> p_correlation(double r, double n) {
  // Also keeps 1 − r² from being zero in the division below.
  if (std::abs(r) >= 1.0) return 0.0;
  // For r = 0.6 and n = 18, t = 0.6·√(16/0.64) = 3, with 16 degrees of freedom.
  const double t = r * std::sqrt((n - 2.0) / (1.0 - r * r));
  return lois::p_student(t, n - 2.0);
}

// Permutations π of 0 … n−1 by recursive exchange, each visited once; counts
// them by their sum Σ(i − π(i))², an integer.
struct Permutations {
  // Must hold 0 … n−1 before parcourir(0), and par_somme must already reach the largest possible
  // sum, since the leaves index it directly.
  std::vector<int> pi;
  std::vector<std::uint64_t> par_somme;

  void parcourir(std::size_t debut) {
    // With one position left its value is forced, so the permutation is complete.
    if (debut + 1 >= pi.size()) {
      std::size_t d = 0;
      for (std::size_t i = 0; i < pi.size(); ++i) {
        const int e = static_cast<int>(i) - pi[i];
        d += static_cast<std::size_t>(e * e);
      }
      ++par_somme[d];
      return;
    }
    for (std::size_t i = debut; i < pi.size(); ++i) {
      std::swap(pi[debut], pi[i]);
      parcourir(debut + 1);
      // Undoing the exchange restores the order the loop started from; otherwise later turns would
      // repeat some permutations and miss others.
      std::swap(pi[debut], pi[i]);
    }
  }
};

// Inclusive, so at most 9! = 362,880 permutations are visited; the Kendall limit below is strict
// and stops at n = 49.
constexpr std::size_t spearman_exact_max = 9;
constexpr std::size_t kendall_exact_limite = 50;

}  // namespace

const std::vector<std::uint64_t>& LoisExactes::spearman(std::size_t n) {
  // An entry already present is left untouched, so the enumeration runs once per n and object. For
  // n = 3 the counts are 1, 2, 2 and 1 at sums 0, 2, 6 and 8.
  auto [place, nouvelle] = spearman_.try_emplace(n);
  if (nouvelle) {
    Permutations parcours;
    parcours.pi.resize(n);
    std::iota(parcours.pi.begin(), parcours.pi.end(), 0);
    // The largest sum, n(n² − 1)/3, is that of the reversed order.
    parcours.par_somme.assign(n * (n * n - 1) / 3 + 1, 0);
    parcours.parcourir(0);
    place->second = std::move(parcours.par_somme);
  }
  return place->second;
}

const std::vector<double>& LoisExactes::kendall(std::size_t n) {
  auto [place, nouvelle] = kendall_.try_emplace(n);
  if (nouvelle) {
    // M(m, k) for m = 2 … n, in one array of Np + 1 cells rebuilt for each m.
    const std::size_t paires = n * (n - 1) / 2;
    // Counts of permutations by number of inversions, held as doubles because they add up to n!,
    // which exceeds 64 bits from n = 21.
    std::vector<double> m(paires + 1, 0.0), suivant(paires + 1);
    m[0] = 1.0;
    for (std::size_t taille = 2; taille <= n; ++taille) {
      for (std::size_t k = 0; k <= paires; ++k) {
        double somme = 0.0;
        // Placing one more item among taille − 1 others adds 0 to taille − 1 inversions, hence a
        // sum over that many earlier cells. From 1, 1 for two items come 1, 2, 2, 1 for three.
        for (std::size_t j = 0; j < taille && j <= k; ++j) somme += m[k - j];
        suivant[k] = somme;
      }
      std::swap(m, suivant);
    }
    place->second = std::move(m);
  }
  return place->second;
}

Resultat<CoefficientCorrelation> pearson(std::span<const double> x, std::span<const double> y, double niveau) {
  if (!(niveau > 0.0 && niveau < 1.0)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_niveau));
  if (auto ok = verifier(x, y, 3); !ok) return std::unexpected(ok.error());
  const auto r = coefficient(x, y);
  if (!r) return std::unexpected(r.error());
  CoefficientCorrelation c;
  c.n = x.size();
  c.coefficient = *r;
  const double n = static_cast<double>(x.size());
  // With n = 3 the divisor √(n − 3) is zero, and at r = ±1 the transform is infinite; the interval
  // is then left unset while p is still computed.
  if (x.size() != 3 && std::abs(*r) < 1.0) {
    // atanh(r) through log1p, which keeps its precision near r = 0.
    const double z = 0.5 * std::log1p(2.0 * *r / (1.0 - *r));
    const auto q = lois::quantile_normal(0.5 * niveau + 0.5);
    if (!q) return std::unexpected(q.error());
    const double h = *q / std::sqrt(n - 3.0);
    // The interval is symmetric around z, but tanh bends it back into [−1, 1], so it is generally
    // not centred on r.
    c.intervalle = std::pair{std::tanh(z - h), std::tanh(z + h)};
  }
  const auto p = p_correlation(*r, n);
  if (!p) return std::unexpected(p.error());
  c.p = *p;
  return c;
}

Resultat<CoefficientCorrelation> spearman(std::span<const double> x, std::span<const double> y) {
  LoisExactes lois;
  return spearman(x, y, lois);
}

Resultat<CoefficientCorrelation> spearman(std::span<const double> x, std::span<const double> y, LoisExactes& lois) {
  if (auto ok = verifier(x, y, 3); !ok) return std::unexpected(ok.error());
  const auto rx = rangs::rangs_moyens(x);
  const auto ry = rangs::rangs_moyens(y);
  const auto rho = coefficient(rx.rangs, ry.rangs);
  if (!rho) return std::unexpected(rho.error());
  CoefficientCorrelation c;
  c.n = x.size();
  c.coefficient = *rho;
  const std::size_t n = x.size();
  // Without ties the ranks are permutations of 1 … n, which is what the enumerated distribution
  // describes.
  if (rx.ex_aequo.empty() && ry.ex_aequo.empty() && n <= spearman_exact_max) {
    double d = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const double e = rx.rangs[i] - ry.rangs[i];
      d += e * e;
    }
    const double nn = static_cast<double>(n);
    // Mean of Σd² over all permutations, and the centre of their symmetric distribution. For n = 3
    // it is 4, so an observed 0 also counts the sum 8: p = 2/6.
    const double esperance = nn * (nn * nn - 1.0) / 6.0;
    // Permutations exactly as extreme as the observed one count too.
    const double seuil = std::abs(d - esperance) - 1e-9;
    const auto& par_somme = lois.spearman(n);
    std::uint64_t extremes = 0;
    for (std::size_t somme = 0; somme < par_somme.size(); ++somme)
      if (std::abs(static_cast<double>(somme) - esperance) >= seuil) extremes += par_somme[somme];
    double factorielle = 1.0;
    for (std::size_t i = 2; i <= n; ++i) factorielle *= static_cast<double>(i);
    c.p = static_cast<double>(extremes) / factorielle;
    return c;
  }
  const auto p = p_correlation(*rho, static_cast<double>(n));
  if (!p) return std::unexpected(p.error());
  c.p = *p;
  return c;
}

Resultat<CoefficientCorrelation> kendall(std::span<const double> x, std::span<const double> y) {
  LoisExactes lois;
  return kendall(x, y, lois);
}

Resultat<CoefficientCorrelation> kendall(std::span<const double> x, std::span<const double> y, LoisExactes& lois) {
  if (auto ok = verifier(x, y, 2); !ok) return std::unexpected(ok.error());
  const std::size_t n = x.size();
  std::uint64_t concordantes = 0, discordantes = 0, liees_x = 0, liees_y = 0;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      const double dx = x[i] - x[j], dy = y[i] - y[j];
      // A pair tied in either series has a zero product and counts on neither side; one tied in
      // both raises both tie counters.
      const double produit = dx * dy;
      if (produit > 0.0) ++concordantes;
      if (produit < 0.0) ++discordantes;
      if (dx == 0.0) ++liees_x;
      if (dy == 0.0) ++liees_y;
    }
  const std::uint64_t paires = n * (n - 1) / 2;
  // If all pairs are tied the series is constant, and the denominator of the coefficient would be
  // zero.
  if (liees_x == paires || liees_y == paires)
    return std::unexpected(ErreurCalcul::parametreInvalide(texte_constante));
  const double s = static_cast<double>(concordantes) - static_cast<double>(discordantes);
  CoefficientCorrelation c;
  c.n = n;
  c.coefficient = s / std::sqrt(static_cast<double>(paires - liees_x) * static_cast<double>(paires - liees_y));

  // Without ties the discordant pairs are exactly the inversions of one order against the other,
  // so discordantes indexes the distribution directly.
  if (n < kendall_exact_limite && liees_x == 0 && liees_y == 0) {
    const auto& m = lois.kendall(n);
    double total = 0.0, bas = 0.0, haut = 0.0;
    for (std::size_t k = 0; k <= paires; ++k) {
      total += m[k];
      if (k <= discordantes) bas += m[k];
      if (k >= discordantes) haut += m[k];
    }
    // Both tails include the observed count, so doubling can pass 1: for n = 4 and 3 discordant
    // pairs each tail is 15/24, and 1.25 is cut to 1.
    c.p = std::min(1.0, 2.0 * std::min(bas / total, haut / total));
    return c;
  }

  const auto tailles_x = rangs::rangs_moyens(x).ex_aequo;
  const auto tailles_y = rangs::rangs_moyens(y).ex_aequo;
  struct Sommes {
    double a = 0.0, b = 0.0, g = 0.0;  // Σ t(t−1)(2t+5), Σ t(t−1), Σ t(t−1)(t−2)
  };
  const auto sommes = [](const std::vector<std::uint64_t>& tailles) {
    Sommes s;
    for (std::uint64_t taille : tailles) {
      const double t = static_cast<double>(taille);
      s.a += t * (t - 1.0) * (2.0 * t + 5.0);
      s.b += t * (t - 1.0);
      s.g += t * (t - 1.0) * (t - 2.0);
    }
    return s;
  };
  const Sommes sx = sommes(tailles_x), sy = sommes(tailles_y);
  const double nn = static_cast<double>(n);
  // Normal approximation: without ties the variance of s is n(n−1)(2n+5)/18, and tie groups
  // correct it through the sums above.
  double variance = (nn * (nn - 1.0) * (2.0 * nn + 5.0) - sx.a - sy.a) / 18.0 + sx.b * sy.b / (2.0 * nn * (nn - 1.0));
  // Kept apart because its divisor contains n − 2.
  if (n > 2) variance += sx.g * sy.g / (9.0 * nn * (nn - 1.0) * (nn - 2.0));
  const double z = s / std::sqrt(variance);
  if (!std::isfinite(z)) return std::unexpected(ErreurCalcul::valeurNonFinie());
  // The upper incomplete gamma at (1/2, z²/2) is the two-sided normal tail P(|Z| ≥ |z|).
  c.p = z == 0.0 ? 1.0 : lois::gamma_incomplete(0.5, z * z / 2.0).complement;
  return c;
}

}  // namespace zezo::correlations
