// Rank tests of measures taken on the same persons: Wilcoxon's signed ranks
// (exact below 50 pairs without ties or zero differences) and Friedman's test
// with Kendall's coefficient of concordance.
#include <algorithm>
#include <cmath>

#include "lois.h"
#include "rangs.h"

namespace zezo::rangs {

namespace {

constexpr std::size_t wilcoxon_exact_limite = 50;

// Two-sided p of W from the counts of subsets of the ranks 1 … n by their sum.
double p_exacte(std::size_t n, double w) {
  const std::size_t somme_max = n * (n + 1) / 2;
  std::vector<double> c(somme_max + 1, 0.0);
  c[0] = 1.0;
  // From the top down, so that each rank enters a subset once.
  for (std::size_t j = 1; j <= n; ++j)
    for (std::size_t s = somme_max; s >= j; --s) c[s] += c[s - j];
  const auto s0 = static_cast<std::size_t>(std::round(w));
  double total = 0.0, bas = 0.0, haut = 0.0;
  for (std::size_t s = 0; s <= somme_max; ++s) {
    total += c[s];
    if (s <= s0) bas += c[s];
    if (s >= s0) haut += c[s];
  }
  return std::min(1.0, 2.0 * std::min(bas / total, haut / total));
}

}  // namespace

Resultat<Wilcoxon> wilcoxon_signe(std::span<const double> x, std::span<const double> y) {
  if (x.size() != y.size()) return std::unexpected(ErreurCalcul::parametreInvalide(texte_memes_personnes));
  std::vector<double> d(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) d[i] = x[i] - y[i];
  return wilcoxon_differences(d);
}

Resultat<Wilcoxon> wilcoxon_differences(std::span<const double> differences) {
  for (double d : differences)
    if (!std::isfinite(d)) return std::unexpected(ErreurCalcul::valeurNonFinie());
  std::vector<double> gardees;
  for (double d : differences)
    if (d != 0.0) gardees.push_back(d);
  if (gardees.empty()) return std::unexpected(ErreurCalcul::parametreInvalide(texte_differences_nulles));
  std::vector<double> absolues(gardees.size());
  for (std::size_t i = 0; i < gardees.size(); ++i) absolues[i] = std::abs(gardees[i]);
  const Classement c = rangs_moyens(absolues);

  Wilcoxon res;
  for (std::size_t i = 0; i < gardees.size(); ++i)
    if (gardees[i] > 0.0) res.w += c.rangs[i];
  res.n = gardees.size();
  const double demi = static_cast<double>(res.n * (res.n + 1)) / 2.0;
  res.r = (2.0 * res.w - demi) / demi;

  if (res.n == differences.size() && c.ex_aequo.empty() && differences.size() < wilcoxon_exact_limite) {
    res.p = p_exacte(res.n, res.w);
    res.exacte = true;
    return res;
  }
  const double n = static_cast<double>(res.n);
  const double variance = n * (n + 1.0) * (2.0 * n + 1.0) / 24.0 - terme_ex_aequo(c.ex_aequo) / 48.0;
  const double d = res.w - n * (n + 1.0) / 4.0;
  // As for Mann-Whitney: half a unit towards zero, and a W exactly at its
  // expectation stays there (p = 1).
  const double corrige = d > 0.0 ? d - 0.5 : d < 0.0 ? d + 0.5 : 0.0;
  res.p = 2.0 * *lois::normale(-std::abs(corrige / std::sqrt(variance)));
  res.exacte = false;
  return res;
}

Resultat<Friedman> friedman(const std::vector<std::vector<double>>& lignes) {
  if (lignes.empty()) return std::unexpected(ErreurCalcul::donneesVides());
  const std::size_t k = lignes.front().size();
  if (k < 2) return std::unexpected(ErreurCalcul::parametreInvalide(texte_deux_mesures));
  for (const auto& ligne : lignes)
    if (ligne.size() != k) return std::unexpected(ErreurCalcul::parametreInvalide(texte_toutes_mesures));
  std::vector<double> sommes(k, 0.0);
  double t = 0.0;
  for (const auto& ligne : lignes) {
    for (double v : ligne)
      if (!std::isfinite(v)) return std::unexpected(ErreurCalcul::valeurNonFinie());
    const Classement c = rangs_moyens(ligne);
    for (std::size_t j = 0; j < k; ++j) sommes[j] += c.rangs[j];
    t += terme_ex_aequo(c.ex_aequo);
  }
  const double n = static_cast<double>(lignes.size());
  const double kk = static_cast<double>(k);
  const double denominateur = n * kk * (kk + 1.0) - t / (kk - 1.0);
  if (denominateur == 0.0) return std::unexpected(ErreurCalcul::parametreInvalide(texte_meme_valeur_partout));
  const double moyen = n * (kk + 1.0) / 2.0;
  double carres = 0.0;
  for (double r : sommes) carres += (r - moyen) * (r - moyen);
  Friedman res;
  res.q = 12.0 * carres / denominateur;
  res.ddl = k - 1;
  res.p = lois::gamma_incomplete(static_cast<double>(res.ddl) / 2.0, std::max(res.q, 0.0) / 2.0).complement;
  for (double r : sommes) res.rangs_moyens.push_back(r / n);
  res.w_kendall = res.q / (n * (kk - 1.0));
  return res;
}

}  // namespace zezo::rangs
