// Conditions of application that the advanced analyses report beside their
// main result: the Kaiser-Meyer-Olkin measure with Bartlett's sphericity test,
// the variance inflation factors of explanatory variables, and the mean
// silhouette of a partition. Pure functions; the checks run in a fixed order
// and the first failure is returned.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "algebre.h"
#include "erreur_calcul.h"

namespace zezo::conditions {

inline constexpr std::string_view texte_deux_variables = "il faut au moins deux variables";
inline constexpr std::string_view texte_longueurs_differentes = "les variables n'ont pas toutes la même longueur";
inline constexpr std::string_view texte_variable_constante = "une variable est constante";
inline constexpr std::string_view texte_variables_liees = "des variables sont parfaitement liées entre elles";
inline constexpr std::string_view texte_groupe_par_personne =
    "il faut un groupe par personne et au moins deux personnes";
inline constexpr std::string_view texte_deux_groupes = "il faut au moins deux groupes";

struct Adequation {
  std::vector<double> kmo_variables;
  double kmo = 0.0;
  double khi2 = 0.0;
  std::uint64_t ddl = 0;
  double p = 0.0;
};

// variables: p lists of the same n individuals.
Resultat<Adequation> kmo_bartlett(std::span<const std::vector<double>> variables);

// One factor per variable, in input order; +∞ when the others explain it exactly.
Resultat<std::vector<double>> vif(std::span<const std::vector<double>> variables);
// The same from a fit already made on the constant and the variables: plan
// is its design [1, x₁ … x_p] (the variables are its columns after the
// constant) and inverse_normale its (XᵀX)⁻¹, as algebre::moindres_carres
// gives it.
Resultat<std::vector<double>> vif(const Lignes& plan, const Matrice& inverse_normale);

// individus: one list of coordinates per individual; groupes: the label of each.
Resultat<double> silhouette(std::span<const std::vector<double>> individus,
                            std::span<const std::uint64_t> groupes);

}  // namespace zezo::conditions
