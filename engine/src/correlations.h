// Association between two numeric series of the same persons: Pearson's r
// (Fisher-z interval, Student p), Spearman's rho on mid-ranks (exact by
// permutations up to 9 pairs without ties) and Kendall's tau-b (exact below
// 50 pairs without ties, tie-corrected normal approximation otherwise). Every
// p-value is two-sided; no input is changed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "erreur_calcul.h"

namespace zezo::correlations {

inline constexpr std::string_view texte_niveau = "le niveau de confiance doit être strictement entre 0 et 1";
inline constexpr std::string_view texte_longueurs = "les deux variables doivent avoir le même nombre d'observations";
inline constexpr std::string_view texte_constante = "une des deux variables est constante";

struct CoefficientCorrelation {
  std::optional<std::pair<double, double>> intervalle;  // Pearson only
  std::uint64_t n = 0;
  double coefficient = 0.0;
  double p = 1.0;
};

// The exact null distributions of the rank coefficients depend only on the
// number of pairs: one analysis of many variables builds each once, at its
// first pair of that size, and the other pairs read it. It lives as long as
// its owner; nothing is kept from one analysis to the next.
class LoisExactes {
 public:
  // Number of permutations π of n positions for each value of Σ(i − π(i))².
  const std::vector<std::uint64_t>& spearman(std::size_t n);
  // M(n, k): orderings of n distinct values with k discordant pairs, as reals.
  const std::vector<double>& kendall(std::size_t n);

 private:
  std::map<std::size_t, std::vector<std::uint64_t>> spearman_;
  std::map<std::size_t, std::vector<double>> kendall_;
};

Resultat<CoefficientCorrelation> pearson(std::span<const double> x, std::span<const double> y, double niveau);
Resultat<CoefficientCorrelation> spearman(std::span<const double> x, std::span<const double> y);
Resultat<CoefficientCorrelation> spearman(std::span<const double> x, std::span<const double> y, LoisExactes& lois);
Resultat<CoefficientCorrelation> kendall(std::span<const double> x, std::span<const double> y);
Resultat<CoefficientCorrelation> kendall(std::span<const double> x, std::span<const double> y, LoisExactes& lois);

}  // namespace zezo::correlations
