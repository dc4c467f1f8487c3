#include "conditions.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "algebre.h"
#include "lois.h"
#include "parallele.h"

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
  std::vector<char> finies(p, 1);
  parallele::pour_chaque(p, p * n, [&](std::size_t j) {
    finies[j] = std::ranges::all_of(variables[j], [](double x) { return std::isfinite(x); });
  });
  if (std::ranges::find(finies, 0) != finies.end()) return std::unexpected(ErreurCalcul::valeurNonFinie());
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
  std::vector<std::vector<double>> centrees(p);
  std::vector<double> normes(p);
  parallele::pour_chaque(p, p * variables.front().size(), [&](std::size_t j) {
    const auto& variable = variables[j];
    const double moyenne = somme(variable) / n;
    std::vector<double> c(variable.size());
    double carres = 0.0;
    for (std::size_t i = 0; i < variable.size(); ++i) {
      c[i] = variable[i] - moyenne;
      carres += c[i] * c[i];
    }
    normes[j] = std::sqrt(carres);
    centrees[j] = std::move(c);
  });
  // The first constant variable refuses, as when they are taken in turn.
  if (std::ranges::find(normes, 0.0) != normes.end()) return refus(texte_variable_constante);
  // Σ c_i c_j in row order; c_j c_i is the same product, so r is symmetric.
  std::vector<const double*> c(p);
  for (std::size_t i = 0; i < p; ++i) c[i] = centrees[i].data();
  Matrice r = algebre::sommes_de_produits(c, variables.front().size());
  for (std::size_t i = 0; i < p; ++i)
    for (std::size_t j = 0; j < p; ++j) r[i][j] = r[i][j] / (normes[i] * normes[j]);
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

namespace {

// The factor of one variable from its residual and total sums: 1 / (1 − R²),
// and +∞ once R² reaches 1.
double facteur(double residus, double total) {
  const double r2 = 1.0 - residus / total;
  return r2 >= 1.0 ? std::numeric_limits<double>::infinity() : 1.0 / (1.0 - r2);
}

// Σ (x − mean)² in list order, the mean being the sum divided by n.
double somme_des_ecarts(std::span<const double> valeurs) {
  const double moyenne = somme(valeurs) / static_cast<double>(valeurs.size());
  double total = 0.0;
  for (double x : valeurs) total += (x - moyenne) * (x - moyenne);
  return total;
}

// Each variable regressed on the others and the constant, one least-squares
// fit over all rows per variable, in input order: the first failure ends.
Resultat<std::vector<double>> vif_variable_par_variable(std::span<const std::vector<double>> variables) {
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
    double residus = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      double ajuste = 0.0;
      for (std::size_t c = 0; c < lignes[i].size(); ++c) ajuste += lignes[i][c] * solution->beta[c];
      residus += (cible[i] - ajuste) * (cible[i] - ajuste);
    }
    const double total = somme_des_ecarts(cible);
    if (total == 0.0) return refus(texte_variable_constante);
    facteurs.push_back(facteur(residus, total));
  }
  return facteurs;
}

// Smallest singular value of the scaled design [1, x₁ … x_p] below which the
// factors are left to the fits one by one: every design of the constant and
// p − 1 variables then has singular values at least as large, far above the
// 1e-10 of the collinearity test, and no residual sum can vanish.
constexpr double singularite_plancher = 1e-6;

// All factors from (XᵀX)⁻¹ of [1, x₁ … x_p] and the norms of its columns:
// the residual sum of variable j regressed on the constant and the others is
// 1 / N_jj. Nothing when the variables are too close to dependence for the
// outcomes of the fits one by one to be sure.
std::optional<std::vector<double>> vif_de_la_normale(const Matrice& inverse, std::span<const double> echelles,
                                                    std::span<const double> totaux) {
  const std::size_t p = totaux.size();
  if (inverse.size() != p + 1 || echelles.size() != p + 1) return std::nullopt;
  // ‖R⁻¹‖_F² of the scaled design = Σ N_aa s_a², and 1 / ‖R⁻¹‖_F bounds its
  // smallest singular value from below.
  double carre_inverse = 0.0;
  for (std::size_t a = 0; a <= p; ++a) {
    if (inverse[a].size() != p + 1) return std::nullopt;
    carre_inverse += inverse[a][a] * echelles[a] * echelles[a];
  }
  if (!(carre_inverse <= 1.0 / (singularite_plancher * singularite_plancher))) return std::nullopt;

  std::vector<double> facteurs;
  facteurs.reserve(p);
  for (std::size_t j = 0; j < p; ++j) facteurs.push_back(facteur(1.0 / inverse[j + 1][j + 1], totaux[j]));
  return facteurs;
}

// The design [1, x₁ … x_p] decomposed here.
std::optional<std::vector<double>> vif_en_une_decomposition(std::span<const std::vector<double>> variables) {
  const std::size_t p = variables.size();
  const std::size_t n = variables.front().size();
  Cases cases(n * (p + 1));
  for (std::size_t i = 0; i < n; ++i) {
    double* ligne = cases.data() + i * (p + 1);
    ligne[0] = 1.0;
    for (std::size_t j = 0; j < p; ++j) ligne[j + 1] = variables[j][i];
  }
  auto normale = algebre::inverse_normale(Lignes(p + 1, std::move(cases)));
  if (!normale) return std::nullopt;
  std::vector<double> totaux;
  for (const auto& variable : variables) totaux.push_back(somme_des_ecarts(variable));
  return vif_de_la_normale(normale->inverse, normale->echelles, totaux);
}

}  // namespace

Resultat<std::vector<double>> vif(std::span<const std::vector<double>> variables) {
  if (auto verification = verifier_variables(variables); !verification)
    return std::unexpected(verification.error());
  if (auto facteurs = vif_en_une_decomposition(variables)) return *facteurs;
  return vif_variable_par_variable(variables);
}

Resultat<std::vector<double>> vif(const Lignes& plan, const Matrice& inverse_normale) {
  const std::size_t p = plan.colonnes == 0 ? 0 : plan.colonnes - 1;
  const std::size_t n = plan.size();
  // The checks of the variables, in their order (their lengths are one).
  if (p < 2) return refus(texte_deux_variables);

  // The norms of the design's columns and the variables' sums of squared
  // deviations, every column summed in row order as its own loop would. The
  // sums, the squares and whether every value is finite are taken in one
  // pass over the rows.
  const double* cases = plan.cases.data();
  std::vector<double> sommes(p + 1, 0.0), carres(p + 1, 0.0);
  std::vector<char> finies(p + 1, 1);
  constexpr std::size_t groupe = 8;
  parallele::repartir((p + groupe) / groupe, n * (p + 1), [&](std::size_t premier, std::size_t dernier) {
    const std::size_t debut = premier * groupe, fin = std::min(p + 1, dernier * groupe);
    std::vector<double> s(fin - debut, 0.0), c(fin - debut, 0.0);
    bool finie = true;
    for (std::size_t i = 0; i < n; ++i) {
      const double* ligne = cases + i * (p + 1);
      for (std::size_t a = debut; a < fin; ++a) {
        const double x = ligne[a];
        s[a - debut] += x;
        c[a - debut] += x * x;
        finie &= a == 0 || std::isfinite(x);  // the variables' values; the constant is not checked
      }
    }
    std::ranges::copy(s, sommes.begin() + static_cast<std::ptrdiff_t>(debut));
    std::ranges::copy(c, carres.begin() + static_cast<std::ptrdiff_t>(debut));
    finies[premier] = finie;
  });
  if (std::ranges::find(finies, 0) != finies.end()) return std::unexpected(ErreurCalcul::valeurNonFinie());
  if (n < p + 2) return std::unexpected(ErreurCalcul::effectifInsuffisant(p + 2, n));
  std::vector<double> echelles(p + 1), moyennes(p + 1, 0.0);
  for (std::size_t a = 0; a <= p; ++a) echelles[a] = std::sqrt(carres[a]);
  for (std::size_t j = 0; j < p; ++j) moyennes[j + 1] = sommes[j + 1] / static_cast<double>(n);
  auto ecarts = algebre::sommes_des_colonnes(
      cases, n, p + 1, [&](double x, std::size_t a) { return (x - moyennes[a]) * (x - moyennes[a]); });
  const std::vector<double> totaux(ecarts.begin() + 1, ecarts.end());
  if (auto facteurs = vif_de_la_normale(inverse_normale, echelles, totaux)) return *facteurs;
  std::vector<std::vector<double>> variables(p, std::vector<double>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < p; ++j) variables[j][i] = plan[i][j + 1];
  return vif_variable_par_variable(variables);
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
