// Scales and their checks: the Shapiro–Wilk normality test of one variable,
// and the reliability of a scale of items (Cronbach's alpha, alpha without
// each item, corrected item-total correlations; in echelles_fiabilite.cpp).
#pragma once

#include "erreur_calcul.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zezo::echelles {

struct TestNormalite {
  std::uint64_t n = 0;
  double w = 0.0;  // in (0, 1]
  double p = 0.0;  // in [0, 1]
};

// W of Shapiro and Wilk with Royston's p-value (AS R94, 1995), over 3 to 5 000
// values in any order. Unlike AS R94 the coefficients cover the whole sample and
// W is computed directly from the sorted values; a constant sample is refused.
Resultat<TestNormalite> shapiro_wilk(std::span<const double> valeurs);

inline constexpr std::uint64_t shapiro_wilk_max = 5000;
inline constexpr std::string_view texte_shapiro_wilk_max =
    "le test de Shapiro-Wilk s'arrête à 5 000 observations";
inline constexpr std::string_view texte_constante = "la variable est constante";

struct FiabiliteEchelle {
  std::vector<std::optional<double>> alpha_sans_item;  // absent where it cannot be computed
  std::vector<double> correlation_item_total;        // NaN where it cannot be computed
  std::vector<Resultat<double>> variances;            // of each item (divisor n − 1), or why it has none
  std::uint64_t personnes = 0;
  std::uint64_t items = 0;
  double alpha = 0.0;
};

// Alpha of at least two items, each as long as the first (one list per item).
Resultat<double> alpha_cronbach(const std::vector<std::vector<double>>& items);
// The reliability table from one row of scores per person, in item order.
Resultat<FiabiliteEchelle> fiabilite(const std::vector<std::vector<double>>& personnes);
// The same from the items as columns (one list of the n persons' scores per
// item, all of one length): the same checks, in the same order, and the
// same figures, without turning the lists into rows and back.
Resultat<FiabiliteEchelle> fiabilite_des_items(const std::vector<std::vector<double>>& items);

inline constexpr std::string_view texte_total_constant =
    "le score total ne varie pas : l'alpha ne peut pas être calculé";
inline constexpr std::string_view texte_deux_items = "il faut au moins deux items";
inline constexpr std::string_view texte_items_incomplets = "chaque personne doit avoir répondu à tous les items";

}  // namespace zezo::echelles
