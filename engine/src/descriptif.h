// Descriptive statistics of a list of reals: mean, standard deviation,
// quantiles, five-number summary, Tukey's fences, skewness and kurtosis, and the
// intervals of a mean and of a proportion. Missing values are removed by the
// caller; no operation changes or reorders its input (quantiles work on a copy).
// Sums run in list order, one value after the other, so results are reproducible
// to the last digit.
#pragma once

#include "erreur_calcul.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zezo::descriptif {

struct ResumeDescriptif {
  std::uint64_t n = 0;
  double moyenne = 0.0;
  double ecart_type = 0.0;
  double minimum = 0.0;
  double premier_quartile = 0.0;
  double mediane = 0.0;
  double troisieme_quartile = 0.0;
  double maximum = 0.0;
};

struct Extremes {
  std::vector<std::uint64_t> positions;  // 0-based, ascending
  double borne_basse = 0.0;
  double borne_haute = 0.0;
};

struct Intervalle {
  double bas = 0.0;
  double haut = 0.0;
};

Resultat<double> moyenne(std::span<const double> valeurs);
// Sample variance (divisor n − 1) around the corrected mean; ecart_type is its
// square root.
Resultat<double> variance(std::span<const double> valeurs);
Resultat<double> ecart_type(std::span<const double> valeurs);
// Linear interpolation between order statistics: p = 0 is the minimum, p = 1 the maximum.
Resultat<double> quantile(std::span<const double> valeurs, double p);
Resultat<double> mediane(std::span<const double> valeurs);
Resultat<ResumeDescriptif> resumer(std::span<const double> valeurs);
// Values strictly beyond 1.5 interquartile ranges from the quartiles.
Resultat<Extremes> extremes(std::span<const double> valeurs);
// Adjusted skewness G1 and excess kurtosis G2.
Resultat<double> asymetrie(std::span<const double> valeurs);
Resultat<double> aplatissement(std::span<const double> valeurs);
// Student interval of the mean; the level is tested before the data.
Resultat<Intervalle> intervalle_moyenne(std::span<const double> valeurs, double niveau);
// Wilson score interval of succes / total; the level is tested first.
Resultat<Intervalle> intervalle_proportion(std::uint64_t succes, std::uint64_t total, double niveau);

// Every figure of a summary for a caller that wants them all: the values of
// resumer, asymetrie, aplatissement and intervalle_moyenne (each optional
// part holding the refusal it would give alone) and Tukey's fences with the
// count of values beyond them, from one check, one mean and one pass of
// sums. A long list is read in place (its order statistics are counted, not
// selected in a copy).
struct Description {
  ResumeDescriptif resume;
  Resultat<double> asymetrie;
  Resultat<double> aplatissement;
  Resultat<Intervalle> intervalle;
  Extremes extremes;  // the fences; no positions
  std::uint64_t hors_barrieres = 0;
};
Resultat<Description> decrire(std::span<const double> valeurs, double niveau);

inline constexpr std::string_view texte_p = "p doit être compris entre 0 et 1";
inline constexpr std::string_view texte_constante = "la variable est constante";
inline constexpr std::string_view texte_niveau = "le niveau de confiance doit être strictement entre 0 et 1";
inline constexpr std::string_view texte_succes = "les succès ne peuvent pas dépasser l'effectif";

}  // namespace zezo::descriptif
