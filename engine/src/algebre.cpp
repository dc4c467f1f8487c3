#include "algebre.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

namespace zezo::algebre {

namespace {

constexpr double seuil_diagonale_r = 1e-10;
constexpr int balayages_max = 100;
constexpr double hors_diagonale_negligeable = 1e-22;
constexpr double rotation_inutile = 1e-300;

bool carree(const Matrice& a) {
  if (a.empty()) return false;
  return std::ranges::all_of(a, [&](const auto& ligne) { return ligne.size() == a.size(); });
}

// Dense n × p block stored row by row in one piece: the reflections walk the
// rows in order and update the p entries of each, which keeps the sums in the
// order of the rows while touching memory contiguously.
struct Bloc {
  std::size_t n = 0;
  std::size_t p = 0;
  std::vector<double> cases;
  double* ligne(std::size_t i) { return cases.data() + i * p; }
  double& operator()(std::size_t i, std::size_t j) { return cases[i * p + j]; }
};

// The column of the next reflection, gathered while the rows are updated
// (the same sum, in the same order, as its own pass would make): its sum of
// squares from its diagonal row down, and its entries from there.
struct Suivante {
  bool prete = false;
  double h = 0.0;
  std::vector<double> v;
};

// Householder reflection of column j applied to columns j … p − 1 of A and to z.
// Vectorised across columns only: no sum is reordered, and the target has no
// fused multiply-add, so the bits are those of the plain loops. The block is
// walked twice per column, the next column being gathered on the way.
[[gnu::optimize("tree-vectorize")]] void refleter(Bloc& a, std::vector<double>& z, std::size_t j, std::vector<double>& v,
                                                  std::vector<double>& e, Suivante& suivante) {
  const std::size_t n = a.n, p = a.p;
  const std::size_t longueur = n - j;
  double h = 0.0;
  if (suivante.prete) {
    h = suivante.h;
    v.swap(suivante.v);
  } else {
    for (std::size_t i = j; i < n; ++i) h += a(i, j) * a(i, j);
    v.resize(longueur);
    for (std::size_t k = 0; k < longueur; ++k) v[k] = a(j + k, j);
  }
  suivante.prete = false;
  if (h == 0.0) return;
  const double ajj = v[0];
  v[0] = ajj > 0.0 ? ajj + std::sqrt(h) : ajj - std::sqrt(h);
  double b = 0.0;
  for (double vk : v) b += vk * vk;
  if (b == 0.0) return;

  // E_m = Σ_k v_k A_(j+k)m for every column m, accumulated row after row:
  // each column keeps its own sum in row order, so the columns may be
  // processed side by side without changing a bit of the result.
  e.assign(p, 0.0);
  double* __restrict somme = e.data();
  for (std::size_t k = 0; k < longueur; ++k) {
    const double vk = v[k];
    const double* __restrict ligne = a.ligne(j + k);
    for (std::size_t m = j; m < p; ++m) somme[m] += vk * ligne[m];
  }
  for (std::size_t m = j; m < p; ++m) somme[m] = 2.0 * somme[m] / b;
  const bool rassembler = j + 1 < p;
  if (rassembler) {
    suivante.h = 0.0;
    suivante.v.resize(longueur - 1);
  }
  for (std::size_t k = 0; k < longueur; ++k) {
    const double vk = v[k];
    double* __restrict ligne = a.ligne(j + k);
    for (std::size_t m = j; m < p; ++m) ligne[m] -= somme[m] * vk;
    if (rassembler && k > 0) {
      const double x = ligne[j + 1];
      suivante.h += x * x;
      suivante.v[k - 1] = x;
    }
  }
  suivante.prete = rassembler;

  if (z.empty()) return;  // no response: R alone
  double g = 0.0;
  for (std::size_t k = 0; k < longueur; ++k) g += v[k] * z[j + k];
  const double facteur = 2.0 * g / b;
  for (std::size_t k = 0; k < longueur; ++k) z[j + k] -= facteur * v[k];
}

// Steps 2 to 6 of the least squares on X (unscaled) and the response z
// (empty when there is none): the column norms, the scaled reflections, the
// collinearity test and T = R⁻¹.
struct Factorisation {
  Bloc a;  // R in its upper p × p part
  std::vector<double> echelles;
  Matrice t;
};

Resultat<Factorisation> factoriser(Bloc a, std::vector<double>& z) {
  const std::size_t n = a.n, p = a.p;
  std::vector<double> echelles(p, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < p; ++j) echelles[j] += a(i, j) * a(i, j);
  for (double& s : echelles) s = std::sqrt(s);
  if (std::ranges::any_of(echelles, [](double s) { return s == 0.0; }))
    return std::unexpected(ErreurCalcul::parametreInvalide(texte_variable_toujours_nulle));

  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < p; ++j) a(i, j) = a(i, j) / echelles[j];

  std::vector<double> v, e;
  Suivante suivante;
  for (std::size_t j = 0; j < p; ++j) refleter(a, z, j, v, e, suivante);

  for (std::size_t j = 0; j < p; ++j)
    if (std::abs(a(j, j)) < seuil_diagonale_r)
      return std::unexpected(ErreurCalcul::parametreInvalide(texte_colinearite));

  // T = R⁻¹ by back substitution, column by column.
  Matrice t(p, Vecteur(p, 0.0));
  for (std::size_t k = 0; k < p; ++k) {
    t[k][k] = 1.0 / a(k, k);
    for (std::size_t i = k; i-- > 0;) {
      double somme = 0.0;
      for (std::size_t m = i + 1; m <= k; ++m) somme += a(i, m) * t[m][k];
      t[i][k] = -somme / a(i, i);
    }
  }
  return Factorisation{std::move(a), std::move(echelles), std::move(t)};
}

// N = (XᵀX)⁻¹ = T Tᵀ brought back to the units of X (step 8).
Matrice inverse_de_la_normale(const Factorisation& f) {
  const std::size_t p = f.echelles.size();
  Matrice inverse(p, Vecteur(p, 0.0));
  for (std::size_t ia = 0; ia < p; ++ia)
    for (std::size_t ib = 0; ib < p; ++ib) {
      double somme = 0.0;
      for (std::size_t k = std::max(ia, ib); k < p; ++k) somme += f.t[ia][k] * f.t[ib][k];
      inverse[ia][ib] = somme / (f.echelles[ia] * f.echelles[ib]);
    }
  return inverse;
}

}  // namespace

Resultat<MoindresCarres> moindres_carres(const Matrice& x, std::span<const double> y) {
  const std::size_t p = x.empty() ? 0 : x.front().size();
  for (const auto& ligne : x)
    if (ligne.size() != p) return std::unexpected(ErreurCalcul::parametreInvalide(texte_dimensions_incompatibles));
  Lignes bloc(p, std::vector<double>(x.size() * p));
  for (std::size_t i = 0; i < x.size(); ++i) std::ranges::copy(x[i], bloc.cases.begin() + static_cast<std::ptrdiff_t>(i * p));
  return moindres_carres_en_bloc(std::move(bloc), y);
}

Resultat<MoindresCarres> moindres_carres_en_bloc(Lignes x, std::span<const double> y) {
  const std::size_t n = x.size();
  const std::size_t p = x.colonnes;
  if (y.size() != n || p < 1 || p > n || x.cases.size() != n * p)
    return std::unexpected(ErreurCalcul::parametreInvalide(texte_dimensions_incompatibles));

  std::vector<double> z(y.begin(), y.end());
  auto f = factoriser(Bloc{n, p, std::move(x.cases)}, z);
  if (!f) return std::unexpected(f.error());

  MoindresCarres resultat;
  resultat.beta.assign(p, 0.0);
  for (std::size_t j = 0; j < p; ++j) {
    double somme = 0.0;
    for (std::size_t k = j; k < p; ++k) somme += f->t[j][k] * z[k];
    resultat.beta[j] = somme / f->echelles[j];
  }
  resultat.inverse_normale = inverse_de_la_normale(*f);
  return resultat;
}

Resultat<InverseNormale> inverse_normale(Lignes x) {
  const std::size_t n = x.size();
  const std::size_t p = x.colonnes;
  if (p < 1 || p > n || x.cases.size() != n * p)
    return std::unexpected(ErreurCalcul::parametreInvalide(texte_dimensions_incompatibles));
  std::vector<double> sans_reponse;
  auto f = factoriser(Bloc{n, p, std::move(x.cases)}, sans_reponse);
  if (!f) return std::unexpected(f.error());
  InverseNormale resultat;
  resultat.inverse = inverse_de_la_normale(*f);
  resultat.echelles = std::move(f->echelles);
  return resultat;
}

Resultat<DecompositionSymetrique> decomposer_symetrique(const Matrice& entree) {
  if (!carree(entree)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_matrice_non_carree));
  const std::size_t n = entree.size();
  Matrice a = entree;
  Matrice v(n, Vecteur(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) v[i][i] = 1.0;

  for (int balayage = 0; balayage < balayages_max; ++balayage) {
    double hors = 0.0;
    for (std::size_t k = 0; k < n; ++k)
      for (std::size_t l = 0; l < n; ++l)
        if (k != l) hors += a[k][l] * a[k][l];
    if (hors < hors_diagonale_negligeable) break;

    for (std::size_t l = 0; l < n; ++l)
      for (std::size_t m = l + 1; m < n; ++m) {
        if (std::abs(a[l][m]) < rotation_inutile) continue;
        const double theta = (a[m][m] - a[l][l]) / (2.0 * a[l][m]);
        double t = 1.0;
        if (theta != 0.0) {
          const double signe = theta > 0.0 ? 1.0 : -1.0;
          t = signe / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
        }
        const double c = 1.0 / std::sqrt(t * t + 1.0);
        const double s = t * c;
        for (std::size_t g = 0; g < n; ++g) {
          const double agl = a[g][l], agm = a[g][m];
          a[g][l] = c * agl - s * agm;
          a[g][m] = c * agm + s * agl;
        }
        for (std::size_t u = 0; u < n; ++u) {
          const double alu = a[l][u], amu = a[m][u];
          a[l][u] = c * alu - s * amu;
          a[m][u] = c * amu + s * alu;
        }
        for (std::size_t u = 0; u < n; ++u) {
          const double vul = v[u][l], vum = v[u][m];
          v[u][l] = c * vul - s * vum;
          v[u][m] = s * vul + c * vum;
        }
      }
  }

  std::vector<std::size_t> ordre(n);
  std::iota(ordre.begin(), ordre.end(), std::size_t{0});
  std::ranges::stable_sort(ordre, [&](std::size_t i, std::size_t j) { return a[i][i] > a[j][j]; });

  DecompositionSymetrique resultat;
  resultat.valeurs.resize(n);
  resultat.vecteurs.assign(n, Vecteur(n, 0.0));
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t i = ordre[j];
    resultat.valeurs[j] = a[i][i];
    // The component of largest absolute value decides the sign; with >= the
    // last of equal components is the one kept.
    std::size_t plus_grand = 0;
    for (std::size_t k = 0; k < n; ++k)
      if (std::abs(v[k][i]) >= std::abs(v[plus_grand][i])) plus_grand = k;
    const double signe = v[plus_grand][i] < 0.0 ? -1.0 : 1.0;
    for (std::size_t k = 0; k < n; ++k) resultat.vecteurs[k][j] = signe * v[k][i];
  }
  return resultat;
}

Resultat<Matrice> inverser(const Matrice& entree) {
  if (!carree(entree)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_matrice_non_carree));
  const std::size_t n = entree.size();
  double plus_grand = 0.0;
  for (const auto& ligne : entree)
    for (double x : ligne)
      if (std::abs(x) > plus_grand) plus_grand = std::abs(x);  // NaN never compares greater
  const double tolerance = std::max(plus_grand, 1e-300) * 1e-12;

  Matrice lignes(n, Vecteur(2 * n, 0.0));
  for (std::size_t i = 0; i < n; ++i) {
    std::ranges::copy(entree[i], lignes[i].begin());
    lignes[i][n + i] = 1.0;
  }

  for (std::size_t k = 0; k < n; ++k) {
    std::size_t pivot = k;
    for (std::size_t r = k + 1; r < n; ++r)
      if (std::abs(lignes[r][k]) >= std::abs(lignes[pivot][k])) pivot = r;
    if (std::abs(lignes[pivot][k]) < tolerance)
      return std::unexpected(ErreurCalcul::parametreInvalide(texte_colinearite));
    std::swap(lignes[k], lignes[pivot]);
    const double valeur = lignes[k][k];
    for (double& x : lignes[k]) x /= valeur;
    for (std::size_t r = 0; r < n; ++r) {
      if (r == k) continue;
      const double f = lignes[r][k];
      if (f == 0.0) continue;
      for (std::size_t c = 0; c < 2 * n; ++c) lignes[r][c] -= f * lignes[k][c];
    }
  }

  Matrice inverse(n);
  for (std::size_t i = 0; i < n; ++i)
    inverse[i].assign(lignes[i].begin() + static_cast<std::ptrdiff_t>(n), lignes[i].end());
  return inverse;
}

}  // namespace zezo::algebre
