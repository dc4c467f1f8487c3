// Reliability of a scale: Cronbach's alpha of the items, alpha recomputed
// without each item, and each item's correlation with the sum of the others.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "correlations.h"
#include "descriptif.h"
#include "echelles.h"
#include "parallele.h"

namespace zezo::echelles {

namespace {

// Alpha from the persons' totals over the items kept and the variances of
// all the items, the one at `sans` left out (none when sans is past the end):
// the figures alpha_cronbach computes on the list of the items kept.
Resultat<double> alpha_depuis(std::span<const double> totaux, std::span<const Resultat<double>> variances,
                              std::size_t sans) {
  const auto variance_totale = descriptif::variance(totaux);
  if (!variance_totale) return variance_totale;
  if (*variance_totale == 0.0) return std::unexpected(ErreurCalcul::parametreInvalide(texte_total_constant));
  double somme = 0.0;
  for (std::size_t i = 0; i < variances.size(); ++i) {
    if (i == sans) continue;
    if (!variances[i]) return variances[i];
    somme += *variances[i];
  }
  const double k = static_cast<double>(variances.size() - (sans < variances.size() ? 1 : 0));
  return (1.0 - somme / *variance_totale) * k / (k - 1.0);
}

// Each person's total over the items, the one at `sans` left out, added in
// item order.
std::vector<double> totaux_sans(const std::vector<std::vector<double>>& items, std::size_t n, std::size_t sans) {
  std::vector<double> totaux(n, 0.0);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i == sans) continue;
    for (std::size_t p = 0; p < n; ++p) totaux[p] += items[i][p];
  }
  return totaux;
}

// The same over all items, the persons shared among threads: a person's
// total is added alone, so the bits are those of one thread.
std::vector<double> totaux_de_tous(const std::vector<std::vector<double>>& items, std::size_t n) {
  std::vector<double> totaux(n, 0.0);
  parallele::repartir(n, items.size() * n, [&](std::size_t debut, std::size_t fin) {
    for (const auto& item : items)
      for (std::size_t p = debut; p < fin; ++p) totaux[p] += item[p];
  });
  return totaux;
}

// Whether every score is a whole number small enough for every sum of k of
// them to be exact (|x| ≤ 2⁵³ / k): each total is then the exact sum whatever
// the order of its terms, and a person's total less one item is, bit for
// bit, the total of the other items. Scales of ordered answers all are.
bool sommes_exactes(const std::vector<std::vector<double>>& items, std::size_t n) {
  const double plafond = 0x1.0p53 / static_cast<double>(items.size());
  std::vector<char> entiers(items.size(), 1);
  parallele::pour_chaque(items.size(), items.size() * n, [&](std::size_t j) {
    bool oui = true;
    for (std::size_t p = 0; p < n; ++p) {
      const double x = items[j][p];
      const bool borne = std::abs(x) <= plafond;  // false for NaN and the infinities
      // Within the bound the conversion to a 64-bit integer is defined, and
      // gives a whole number back unchanged.
      oui &= borne && static_cast<double>(static_cast<std::int64_t>(borne ? x : 0.0)) == x;
    }
    entiers[j] = oui;
  });
  return std::ranges::find(entiers, 0) == entiers.end();
}

std::vector<Resultat<double>> variances_des_items(const std::vector<std::vector<double>>& items, std::size_t n) {
  std::vector<Resultat<double>> variances(items.size(), 0.0);
  parallele::pour_chaque(items.size(), items.size() * n, [&](std::size_t j) {
    variances[j] = descriptif::variance(std::span(items[j]).first(n));
  });
  return variances;
}

// Steps 6 and 7 on the items as columns of n persons, n ≥ 2 and k ≥ 2. The
// rest of the scale for each item is its own piece of work, shared among
// threads; each piece sums and correlates exactly as on one thread.
Resultat<FiabiliteEchelle> fiabilite_de(const std::vector<std::vector<double>>& items, std::size_t n) {
  const std::size_t k = items.size();
  // Each item's variance is the same in every alpha that keeps it: computed once.
  const auto variances = variances_des_items(items, n);
  const std::vector<double> totaux = totaux_de_tous(items, n);
  const auto alpha = alpha_depuis(totaux, variances, k);
  if (!alpha) return std::unexpected(alpha.error());

  FiabiliteEchelle f;
  f.personnes = n;
  f.items = k;
  f.alpha = *alpha;
  f.alpha_sans_item.resize(k);
  f.correlation_item_total.resize(k);
  f.variances = variances;
  // The rest of each item's scale is then the total less the item, one
  // pass instead of one per other item.
  const bool exactes = sommes_exactes(items, n);
  parallele::pour_chaque(k, (exactes ? k : k * k) * n, [&](std::size_t j) {
    // The rest of the scale: the alpha without item j and the item-total
    // correlation share its totals.
    std::vector<double> reste;
    if (exactes) {
      reste.resize(n);
      for (std::size_t p = 0; p < n; ++p) reste[p] = totaux[p] - items[j][p];
    } else {
      reste = totaux_sans(items, n, j);
    }
    // With two items the rest is one item, which has no alpha.
    if (k > 2)
      if (const auto a = alpha_depuis(reste, variances, j)) f.alpha_sans_item[j] = *a;
    const auto r = correlations::pearson(items[j], reste, 0.95);
    f.correlation_item_total[j] = r ? r->coefficient : std::numeric_limits<double>::quiet_NaN();
  });
  return f;
}

}  // namespace

Resultat<double> alpha_cronbach(const std::vector<std::vector<double>>& items) {
  const std::size_t n = items.front().size();
  return alpha_depuis(totaux_de_tous(items, n), variances_des_items(items, n), items.size());
}

Resultat<FiabiliteEchelle> fiabilite(const std::vector<std::vector<double>>& personnes) {
  if (personnes.empty()) return std::unexpected(ErreurCalcul::donneesVides());
  const std::size_t k = personnes.front().size();
  if (k < 2) return std::unexpected(ErreurCalcul::parametreInvalide(texte_deux_items));
  for (const auto& ligne : personnes)
    if (ligne.size() != k) return std::unexpected(ErreurCalcul::parametreInvalide(texte_items_incomplets));
  const std::size_t n = personnes.size();
  if (n == 1) return std::unexpected(ErreurCalcul::effectifInsuffisant(2, 1));

  std::vector<std::vector<double>> items(k, std::vector<double>(n));
  for (std::size_t p = 0; p < n; ++p)
    for (std::size_t j = 0; j < k; ++j) items[j][p] = personnes[p][j];
  return fiabilite_de(items, n);
}

Resultat<FiabiliteEchelle> fiabilite_des_items(const std::vector<std::vector<double>>& items) {
  const std::size_t n = items.empty() ? 0 : items.front().size();
  if (n == 0) return std::unexpected(ErreurCalcul::donneesVides());
  if (items.size() < 2) return std::unexpected(ErreurCalcul::parametreInvalide(texte_deux_items));
  for (const auto& item : items)
    if (item.size() != n) return std::unexpected(ErreurCalcul::parametreInvalide(texte_items_incomplets));
  if (n == 1) return std::unexpected(ErreurCalcul::effectifInsuffisant(2, 1));
  return fiabilite_de(items, n);
}

}  // namespace zezo::echelles
