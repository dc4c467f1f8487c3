#include "conditions.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "algebre.h"
#include "lois.h"

namespace zezo::conditions {

namespace {

std::unexpected<ErreurCalcul> refus(std::string_view texte) {
  return std::unexpected(ErreurCalcul::parametreInvalide(texte));
}

// The checks shared by the KMO measure and the inflation factors, in their order.
std::expected<void, ErreurCalcul> verifier_variables(std::span<const std::vector<double>> variables) {
  const std::size_t p = variables.size();
  if (p < 2) return refus(texte_deux_variables);
  const std::size_t n = variables.front().size();
  for (const auto& variable : variables)
    if (variable.size() != n) return refus(texte_longueurs_differentes);
  for (const auto& variable : variables)
    for (double x : variable)
      if (!std::isfinite(x)) return std::unexpected(ErreurCalcul::valeurNonFinie());
  if (n < p + 2) return std::unexpected(ErreurCalcul::effectifInsuffisant(p + 2, n));
  return {};
}

double somme(std::span<const double> valeurs) {
  double total = 0.0;
  for (double x : valeurs) total += x;
  return total;
}

Resultat<Matrice> correlations(std::span<const std::vector<double>> variables) {
  const std::size_t p = variables.size();
  const double n = static_cast<double>(variables.front().size());
  std::vector<std::vector<double>> centrees;
  std::vector<double> normes;
  for (const auto& variable : variables) {
    const double moyenne = somme(variable) / n;
    std::vector<double> c(variable.size());
    double carres = 0.0;
    for (std::size_t i = 0; i < variable.size(); ++i) {
      c[i] = variable[i] - moyenne;
      carres += c[i] * c[i];
    }
    const double norme = std::sqrt(carres);
    if (norme == 0.0) return refus(texte_variable_constante);
    centrees.push_back(std::move(c));
    normes.push_back(norme);
  }
  Matrice r(p, Vecteur(p, 0.0));
  for (std::size_t i = 0; i < p; ++i)
    for (std::size_t j = 0; j < p; ++j) {
      double produit = 0.0;
      for (std::size_t u = 0; u < centrees[i].size(); ++u) produit += centrees[i][u] * centrees[j][u];
      r[i][j] = produit / (normes[i] * normes[j]);
    }
  return r;
}

}  // namespace

Resultat<Adequation> kmo_bartlett(std::span<const std::vector<double>> variables) {
  if (auto verification = verifier_variables(variables); !verification)
    return std::unexpected(verification.error());
  const std::size_t p = variables.size();
  const std::size_t n = variables.front().size();
  auto r = correlations(variables);
  if (!r) return std::unexpected(r.error());
  auto v = algebre::inverser(*r);
  if (!v) return std::unexpected(v.error());

  std::vector<double> sommes_correlations(p, 0.0), sommes_partielles(p, 0.0);
  for (std::size_t k = 0; k < p; ++k)
    for (std::size_t l = 0; l < p; ++l) {
      if (l == k) continue;
      sommes_correlations[k] += (*r)[k][l] * (*r)[k][l];
      const double partielle = -(*v)[k][l] / std::sqrt((*v)[k][k] * (*v)[l][l]);
      sommes_partielles[k] += partielle * partielle;
    }

  Adequation resultat;
  resultat.kmo_variables.resize(p);
  for (std::size_t k = 0; k < p; ++k)
    resultat.kmo_variables[k] =
        sommes_correlations[k] / (sommes_correlations[k] + sommes_partielles[k]);
  const double total_correlations = somme(sommes_correlations);
  resultat.kmo = total_correlations / (total_correlations + somme(sommes_partielles));

  auto decomposition = algebre::decomposer_symetrique(*r);
  if (!decomposition) return std::unexpected(decomposition.error());
  double log_determinant = 0.0;
  for (double lambda : decomposition->valeurs) {
    if (lambda <= 0.0) return refus(texte_variables_liees);
    log_determinant += std::log(lambda);
  }
  const double nr = static_cast<double>(n), pr = static_cast<double>(p);
  resultat.khi2 = -((nr - 1.0) - (2.0 * pr + 5.0) / 6.0) * log_determinant;
  if (!std::isfinite(resultat.khi2)) return std::unexpected(ErreurCalcul::valeurNonFinie());
  resultat.ddl = p * (p - 1) / 2;
  resultat.p = lois::p_khi2(resultat.khi2, static_cast<double>(resultat.ddl));
  return resultat;
}

Resultat<std::vector<double>> vif(std::span<const std::vector<double>> variables) {
  if (auto verification = verifier_variables(variables); !verification)
    return std::unexpected(verification.error());
  const std::size_t p = variables.size();
  const std::size_t n = variables.front().size();
  std::vector<double> facteurs;
  facteurs.reserve(p);
  for (std::size_t j = 0; j < p; ++j) {
    Matrice lignes(n);
    for (std::size_t i = 0; i < n; ++i) {
      lignes[i].reserve(p);
      lignes[i].push_back(1.0);
      for (std::size_t autre = 0; autre < p; ++autre)
        if (autre != j) lignes[i].push_back(variables[autre][i]);
    }
    const auto& cible = variables[j];
    auto solution = algebre::moindres_carres(lignes, cible);
    if (!solution) return std::unexpected(solution.error());
    const double moyenne = somme(cible) / static_cast<double>(n);
    double residus = 0.0, total = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      double ajuste = 0.0;
      for (std::size_t c = 0; c < lignes[i].size(); ++c) ajuste += lignes[i][c] * solution->beta[c];
      residus += (cible[i] - ajuste) * (cible[i] - ajuste);
      total += (cible[i] - moyenne) * (cible[i] - moyenne);
    }
    if (total == 0.0) return refus(texte_variable_constante);
    const double r2 = 1.0 - residus / total;
    facteurs.push_back(r2 >= 1.0 ? std::numeric_limits<double>::infinity() : 1.0 / (1.0 - r2));
  }
  return facteurs;
}

Resultat<double> silhouette(std::span<const std::vector<double>> individus,
                            std::span<const std::uint64_t> groupes) {
  const std::size_t n = individus.size();
  if (n != groupes.size() || n < 2) return refus(texte_groupe_par_personne);
  const std::uint64_t plus_grand = *std::ranges::max_element(groupes);
  if (plus_grand < 1) return refus(texte_deux_groupes);
  const std::size_t k = static_cast<std::size_t>(plus_grand) + 1;

  std::vector<std::size_t> tailles(k, 0);
  for (auto g : groupes) ++tailles[g];

  double total = 0.0;
  std::vector<double> distances(k);
  for (std::size_t i = 0; i < n; ++i) {
    std::ranges::fill(distances, 0.0);
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      const std::size_t dimension = std::min(individus[i].size(), individus[j].size());
      double carres = 0.0;
      for (std::size_t c = 0; c < dimension; ++c) {
        const double ecart = individus[i][c] - individus[j][c];
        carres += ecart * ecart;
      }
      distances[groupes[j]] += std::sqrt(carres);
    }
    const std::size_t propre = groupes[i];
    if (tailles[propre] == 1) continue;  // a singleton counts as 0
    const double a = distances[propre] / static_cast<double>(tailles[propre] - 1);
    double b = std::numeric_limits<double>::infinity();
    for (std::size_t g = 0; g < k; ++g) {
      if (g == propre || tailles[g] == 0) continue;
      const double moyenne = distances[g] / static_cast<double>(tailles[g]);
      if (!std::isnan(moyenne) && moyenne < b) b = moyenne;
    }
    const double m = std::isnan(b) ? a : std::max(a, b);
    if (m > 0.0) total += (b - a) / m;
  }
  return total / static_cast<double>(n);
}

}  // namespace zezo::conditions
