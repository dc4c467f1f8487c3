#include "algebre.h"

#include <algorithm>
#include <array>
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

// One Jacobi rotation of the pair (l, m), l being the pivot of the current
// row of the sweep: c = cos θ, s = sin θ.
struct Rotation {
  std::size_t m;
  double c;
  double s;
};

// The column step of rotations of pivot l, in their order, on one row g:
// A_gl ← c·A_gl − s·A_gm and A_gm ← c·A_gm + s·A_gl, both from the values
// before the step. A row only ever reads its own two entries, so the steps
// of a whole row of the sweep may reach it late, walking it in memory order,
// as long as they come in their order and before the row is read.
void tourner_colonnes(double* ligne, std::size_t l, std::span<const Rotation> rotations) {
  double x = ligne[l];
  for (const Rotation& r : rotations) {
    const double y = ligne[r.m];
    ligne[r.m] = r.c * y + r.s * x;
    x = r.c * x - r.s * y;
  }
  ligne[l] = x;
}

// Two rows side by side: each lane does the scalar operations of its row.
using Deux = double __attribute__((vector_size(16)));

// The same on eight rows at once, as four independent chains of pairs of
// rows, which keeps the multipliers busy while each chain waits for its
// previous step.
void tourner_colonnes(const std::array<double*, 8>& r8, std::size_t l, std::span<const Rotation> rotations) {
  Deux x0{r8[0][l], r8[1][l]}, x1{r8[2][l], r8[3][l]}, x2{r8[4][l], r8[5][l]}, x3{r8[6][l], r8[7][l]};
  for (const Rotation& r : rotations) {
    const std::size_t m = r.m;
    const Deux c{r.c, r.c}, s{r.s, r.s};
    const Deux y0{r8[0][m], r8[1][m]}, y1{r8[2][m], r8[3][m]}, y2{r8[4][m], r8[5][m]}, y3{r8[6][m], r8[7][m]};
    const Deux z0 = c * y0 + s * x0, z1 = c * y1 + s * x1, z2 = c * y2 + s * x2, z3 = c * y3 + s * x3;
    x0 = c * x0 - s * y0;
    x1 = c * x1 - s * y1;
    x2 = c * x2 - s * y2;
    x3 = c * x3 - s * y3;
    r8[0][m] = z0[0], r8[1][m] = z0[1], r8[2][m] = z1[0], r8[3][m] = z1[1];
    r8[4][m] = z2[0], r8[5][m] = z2[1], r8[6][m] = z3[0], r8[7][m] = z3[1];
  }
  r8[0][l] = x0[0], r8[1][l] = x0[1], r8[2][l] = x1[0], r8[3][l] = x1[1];
  r8[4][l] = x2[0], r8[5][l] = x2[1], r8[6][l] = x3[0], r8[7][l] = x3[1];
}

// The row step on rows l and m of A: A_lu ← c·A_lu − s·A_mu, A_mu ← c·A_mu + s·A_lu.
// Every entry is computed alone, so the columns may go side by side.
[[gnu::optimize("tree-vectorize")]] void tourner_lignes(double* __restrict l, double* __restrict m, std::size_t n,
                                                        const Rotation& r) {
  for (std::size_t u = 0; u < n; ++u) {
    const double alu = l[u], amu = m[u];
    l[u] = r.c * alu - r.s * amu;
    m[u] = r.c * amu + r.s * alu;
  }
}

// Rows of A (other than l) brought up to date with the column steps of
// pivot l recorded so far (faites[g] of them are done), eight rows at a time
// once each of the eight has caught up with the most advanced.
void rattraper(Bloc& a, std::size_t l, std::span<const Rotation> rotations, std::span<std::size_t> faites,
               std::size_t debut, std::size_t fin) {
  std::array<double*, 8> groupe;
  std::array<std::size_t, 8> numeros;
  std::size_t taille = 0;
  const auto vider = [&] {
    std::size_t commun = 0;
    for (std::size_t k = 0; k < taille; ++k) commun = std::max(commun, faites[numeros[k]]);
    for (std::size_t k = 0; k < taille; ++k)
      tourner_colonnes(groupe[k], l, rotations.subspan(faites[numeros[k]], commun - faites[numeros[k]]));
    if (taille == groupe.size()) {
      tourner_colonnes(groupe, l, rotations.subspan(commun));
    } else {
      for (std::size_t k = 0; k < taille; ++k) tourner_colonnes(groupe[k], l, rotations.subspan(commun));
    }
    for (std::size_t k = 0; k < taille; ++k) faites[numeros[k]] = rotations.size();
    taille = 0;
  };
  for (std::size_t g = debut; g < fin; ++g) {
    if (g == l || faites[g] == rotations.size()) continue;
    numeros[taille] = g;
    groupe[taille++] = a.ligne(g);
    if (taille == groupe.size()) vider();
  }
  vider();
}

// The column steps of consecutive pivots, kept for rows that nobody reads
// until the end of the sweep (the rows of A above the pivot) or of the
// decomposition (every row of V). A row, eight at a time, then takes the
// steps of many pivots while it stays in the cache, instead of being fetched
// again for each pivot.
class Retard {
 public:
  void ajouter(std::size_t l, std::span<const Rotation> rotations) {
    pivots_.push_back({l, rotations_.size(), rotations_.size() + rotations.size()});
    rotations_.insert(rotations_.end(), rotations.begin(), rotations.end());
  }
  bool plein() const { return rotations_.size() >= rotations_max; }

  // Each pivot l goes to rows 0 … l − 1 when au_dessus, to every row
  // otherwise; the pivots in their order.
  void appliquer(Bloc& b, bool au_dessus) {
    std::array<double*, 8> groupe;
    for (std::size_t g0 = 0; g0 < b.n; g0 += groupe.size()) {
      const std::size_t taille = std::min(groupe.size(), b.n - g0);
      for (std::size_t k = 0; k < taille; ++k) groupe[k] = b.ligne(g0 + k);
      for (const Pivot& p : pivots_) {
        const std::span<const Rotation> rotations(rotations_.data() + p.debut, p.fin - p.debut);
        const std::size_t fin = au_dessus ? std::min(taille, p.l > g0 ? p.l - g0 : 0) : taille;
        if (fin == groupe.size()) {
          tourner_colonnes(groupe, p.l, rotations);
        } else {
          for (std::size_t k = 0; k < fin; ++k) tourner_colonnes(groupe[k], p.l, rotations);
        }
      }
    }
    pivots_.clear();
    rotations_.clear();
  }

 private:
  static constexpr std::size_t rotations_max = 4096;
  struct Pivot {
    std::size_t l, debut, fin;
  };
  std::vector<Pivot> pivots_;
  std::vector<Rotation> rotations_;
};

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
  Bloc a{n, n, std::vector<double>(n * n)};
  for (std::size_t i = 0; i < n; ++i) std::ranges::copy(entree[i], a.ligne(i));
  Bloc v{n, n, std::vector<double>(n * n, 0.0)};
  for (std::size_t i = 0; i < n; ++i) v(i, i) = 1.0;

  // Within the row of pivot l of a sweep, the rows of A below it are read
  // (by the row steps) and take the column steps when they are reached; the
  // rows above it and V are only written, so their steps wait (Retard). The
  // steps of each entry still come in the order of the rotations.
  std::vector<Rotation> rotations;
  std::vector<std::size_t> faites(n);
  Retard retard_a, retard_v;
  for (int balayage = 0; balayage < balayages_max; ++balayage) {
    double hors = 0.0;
    for (std::size_t k = 0; k < n; ++k)
      for (std::size_t l = 0; l < n; ++l)
        if (k != l) hors += a(k, l) * a(k, l);
    if (hors < hors_diagonale_negligeable) break;

    for (std::size_t l = 0; l < n; ++l) {
      rotations.clear();
      std::ranges::fill(faites, 0);
      // Rows from here on have not been touched by this pivot's steps yet.
      std::size_t intacte = l + 1;
      for (std::size_t m = l + 1; m < n; ++m) {
        if (std::abs(a(l, m)) < rotation_inutile) continue;
        // Row m catches up with the columns turned before it; it comes with
        // the next untouched rows, so that most steps go eight rows at a time
        // and a row only ever has the last few to take alone. Row l never lags.
        if (m >= intacte) {
          intacte = std::min(m + 8, n);
          rattraper(a, l, rotations, faites, m, intacte);
        }
        rattraper(a, l, rotations, faites, m, m + 1);
        const double theta = (a(m, m) - a(l, l)) / (2.0 * a(l, m));
        double t = 1.0;
        if (theta != 0.0) {
          const double signe = theta > 0.0 ? 1.0 : -1.0;
          t = signe / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
        }
        const double c = 1.0 / std::sqrt(t * t + 1.0);
        const Rotation r{m, c, t * c};
        tourner_colonnes(a.ligne(l), l, std::span(&r, 1));
        tourner_colonnes(a.ligne(m), l, std::span(&r, 1));
        tourner_lignes(a.ligne(l), a.ligne(m), n, r);
        rotations.push_back(r);
        faites[m] = rotations.size();
      }
      rattraper(a, l, rotations, faites, l + 1, n);
      // V_um ← s·V_ul + c·V_um is the column step of A, its two products added
      // the other way round, which changes no bit.
      retard_a.ajouter(l, rotations);
      retard_v.ajouter(l, rotations);
      if (retard_a.plein()) retard_a.appliquer(a, true);
      if (retard_v.plein()) retard_v.appliquer(v, false);
    }
    retard_a.appliquer(a, true);
  }
  retard_v.appliquer(v, false);

  std::vector<std::size_t> ordre(n);
  std::iota(ordre.begin(), ordre.end(), std::size_t{0});
  std::ranges::stable_sort(ordre, [&](std::size_t i, std::size_t j) { return a(i, i) > a(j, j); });

  DecompositionSymetrique resultat;
  resultat.valeurs.resize(n);
  resultat.vecteurs.assign(n, Vecteur(n, 0.0));
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t i = ordre[j];
    resultat.valeurs[j] = a(i, i);
    // The component of largest absolute value decides the sign; with >= the
    // last of equal components is the one kept.
    std::size_t plus_grand = 0;
    for (std::size_t k = 0; k < n; ++k)
      if (std::abs(v(k, i)) >= std::abs(v(plus_grand, i))) plus_grand = k;
    const double signe = v(plus_grand, i) < 0.0 ? -1.0 : 1.0;
    for (std::size_t k = 0; k < n; ++k) resultat.vecteurs[k][j] = signe * v(k, i);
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
