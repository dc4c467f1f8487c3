#include "algebre.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>

#include "algebre_blocs.h"
#include "parallele.h"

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
  Cases cases;
  double* ligne(std::size_t i) { return cases.data() + i * p; }
  double& operator()(std::size_t i, std::size_t j) { return cases[i * p + j]; }
};

// The working copy of the scaled X for the reflections, its columns dealt
// in turn to panels (column c to panel c mod P, at place c / P), each panel
// stored row by row. A thread updates its own panel alone, so no two threads
// write one cache line, and columns dealt in turn keep the threads equally
// busy as the reflections leave the first columns behind. With one panel it
// is the plain row-major block.
struct Panneaux {
  std::size_t n = 0, p = 0;
  std::vector<Bloc> blocs;
  std::size_t nombre() const { return blocs.size(); }
  Bloc& de(std::size_t c) { return blocs[c % blocs.size()]; }
  std::size_t place(std::size_t c) const { return c / blocs.size(); }
  double& operator()(std::size_t i, std::size_t c) { return de(c)(i, place(c)); }
};

// One Householder reflection, its vector v taken from column j (rows j …
// n − 1) with v_0 turned as the reflection needs, and B = Σ v_k². Inactive
// when the column is already zero below its diagonal (h = 0) or B = 0.
struct Reflexion {
  bool active = false;
  double h = 0.0;
  double b = 0.0;
  std::vector<double> v;
};

// h and v of column j straight from the panels.
void rassembler(Panneaux& a, std::size_t j, Reflexion& r) {
  Bloc& bloc = a.de(j);
  const std::size_t c = a.place(j);
  r.h = 0.0;
  for (std::size_t i = j; i < a.n; ++i) r.h += bloc(i, c) * bloc(i, c);
  r.v.resize(a.n - j);
  for (std::size_t k = 0; k < r.v.size(); ++k) r.v[k] = bloc(j + k, c);
}

// Step 4's choice of v_0 and B, once h and v are known.
void preparer(Reflexion& r) {
  r.active = false;
  if (r.h == 0.0) return;
  const double ajj = r.v[0];
  r.v[0] = ajj > 0.0 ? ajj + std::sqrt(r.h) : ajj - std::sqrt(r.h);
  r.b = 0.0;
  for (double vk : r.v) r.b += vk * vk;
  r.active = r.b != 0.0;
}

// Σ_k v_k x_km for the L columns of x (rows of `pas` entries), each sum in
// row order, held in registers: the few columns of a narrow panel would
// otherwise wait at every row for their sums to come back from memory.
template <std::size_t L>
void sommes_colonnes(const double* __restrict x, std::size_t pas, const double* __restrict v, std::size_t lignes,
                     double* __restrict sommes) {
  double s[L] = {};
  for (std::size_t k = 0; k < lignes; ++k, x += pas)
    for (std::size_t l = 0; l < L; ++l) s[l] += v[k] * x[l];
  for (std::size_t l = 0; l < L; ++l) sommes[l] = s[l];
}

using SommesColonnes = void (*)(const double*, std::size_t, const double*, std::size_t, double*);
constexpr std::array<SommesColonnes, 8> sommes_etroites = {
    &sommes_colonnes<1>, &sommes_colonnes<2>, &sommes_colonnes<3>, &sommes_colonnes<4>,
    &sommes_colonnes<5>, &sommes_colonnes<6>, &sommes_colonnes<7>, &sommes_colonnes<8>};

// x_km ← x_km − e_l v_k for the L columns, e held in registers; when h is
// given, column g's new values from the second row on are gathered into
// suite and their squares summed into h, in row order.
template <std::size_t L>
void mettre_a_jour(double* __restrict x, std::size_t pas, const double* __restrict v, std::size_t lignes,
                   const double* __restrict e, std::size_t g, double* __restrict h, double* __restrict suite) {
  double el[L];
  for (std::size_t l = 0; l < L; ++l) el[l] = e[l];
  if (h == nullptr) {
    for (std::size_t k = 0; k < lignes; ++k, x += pas)
      for (std::size_t l = 0; l < L; ++l) x[l] -= el[l] * v[k];
    return;
  }
  double somme = 0.0;
  for (std::size_t k = 0; k < lignes; ++k, x += pas) {
    for (std::size_t l = 0; l < L; ++l) x[l] -= el[l] * v[k];
    if (k > 0) {
      const double y = x[g];
      somme += y * y;
      suite[k - 1] = y;
    }
  }
  *h = somme;
}

using MiseAJour = void (*)(double*, std::size_t, const double*, std::size_t, const double*, std::size_t, double*,
                           double*);
constexpr std::array<MiseAJour, 8> mises_a_jour_etroites = {
    &mettre_a_jour<1>, &mettre_a_jour<2>, &mettre_a_jour<3>, &mettre_a_jour<4>,
    &mettre_a_jour<5>, &mettre_a_jour<6>, &mettre_a_jour<7>, &mettre_a_jour<8>};

// Reflection j applied to the columns at places debut … fin − 1 of one
// panel. Vectorised across columns only: no sum is reordered, and the
// target has no fused multiply-add, so the bits are those of the plain
// loops, whichever columns go together. When `suivante` is given, the
// column at place_suivante (among them) has its h and v for the next
// reflection gathered on the way (the same sum, in the same order, as its
// own pass).
void refleter(Bloc& a, std::size_t debut, std::size_t fin, std::size_t j, const Reflexion& r,
              std::vector<double>& e, std::size_t place_suivante, Reflexion* suivante) {
  const std::size_t w = a.p, longueur = a.n - j;
  if (debut >= fin) return;
  // E_m = Σ_k v_k A_(j+k)m for every column m, accumulated row after row:
  // each column keeps its own sum in row order, so the columns may be
  // processed side by side without changing a bit of the result.
  e.assign(w, 0.0);
  double* __restrict somme = e.data();
  if (fin - debut <= sommes_etroites.size()) {
    sommes_etroites[fin - debut - 1](a.ligne(j) + debut, w, r.v.data(), longueur, somme + debut);
  } else {
    for (std::size_t k = 0; k < longueur; ++k) {
      const double vk = r.v[k];
      const double* __restrict ligne = a.ligne(j + k);
      for (std::size_t m = debut; m < fin; ++m) somme[m] += vk * ligne[m];
    }
  }
  for (std::size_t m = debut; m < fin; ++m) somme[m] = 2.0 * somme[m] / r.b;
  if (suivante != nullptr) {
    suivante->h = 0.0;
    suivante->v.resize(longueur - 1);
  }
  if (fin - debut <= mises_a_jour_etroites.size()) {
    const bool rassembler = suivante != nullptr;
    mises_a_jour_etroites[fin - debut - 1](a.ligne(j) + debut, w, r.v.data(), longueur, somme + debut,
                                           rassembler ? place_suivante - debut : 0,
                                           rassembler ? &suivante->h : nullptr,
                                           rassembler ? suivante->v.data() : nullptr);
    return;
  }
  for (std::size_t k = 0; k < longueur; ++k) {
    const double vk = r.v[k];
    double* __restrict ligne = a.ligne(j + k);
    for (std::size_t m = debut; m < fin; ++m) ligne[m] -= somme[m] * vk;
    if (suivante != nullptr && k > 0) {
      const double x = ligne[place_suivante];
      suivante->h += x * x;
      suivante->v[k - 1] = x;
    }
  }
}

// The reflection applied to the response.
void refleter_reponse(std::vector<double>& z, std::size_t j, const Reflexion& r) {
  const std::size_t longueur = z.size() - j;
  double g = 0.0;
  for (std::size_t k = 0; k < longueur; ++k) g += r.v[k] * z[j + k];
  const double facteur = 2.0 * g / r.b;
  for (std::size_t k = 0; k < longueur; ++k) z[j + k] -= facteur * r.v[k];
}

// The place in panel q of its first column m ≥ j.
std::size_t premiere_place(std::size_t j, std::size_t q, std::size_t panneaux) {
  return j > q ? (j - q + panneaux - 1) / panneaux : 0;
}

// Every reflection on one panel, the next one gathered on the way.
void refleter_seul(Panneaux& a, std::vector<double>& z) {
  std::array<Reflexion, 2> reflexions;
  rassembler(a, 0, reflexions[0]);
  preparer(reflexions[0]);
  std::vector<double> e;
  Bloc& bloc = a.blocs.front();
  for (std::size_t j = 0; j < a.p; ++j) {
    const Reflexion& r = reflexions[j % 2];
    Reflexion* suivante = j + 1 < a.p ? &reflexions[(j + 1) % 2] : nullptr;
    if (r.active) refleter(bloc, j, a.p, j, r, e, j + 1, suivante);
    if (suivante != nullptr) {
      if (!r.active) rassembler(a, j + 1, *suivante);
      preparer(*suivante);
    }
    if (r.active && !z.empty()) refleter_reponse(z, j, r);
  }
}

// Every reflection, the panels shared among threads (panel q on thread
// q mod T). Reflection j + 1 needs only column j + 1 after reflection j:
// the thread holding that column applies reflection j to it first, hands
// the next reflection to the others, then updates the rest of its panel.
// So a thread waits only for the reflection it is about to apply, never for
// every other thread; reflections live in a ring of a few, a slot written
// again only once every thread is done with the reflection it held.
void refleter_ensemble(Panneaux& a, std::vector<double>& z) {
  constexpr std::size_t anneau = 4;
  const std::size_t n = a.n, p = a.p, panneaux = a.nombre();
  std::array<Reflexion, anneau> reflexions;
  for (auto& r : reflexions) r.v.reserve(n);
  rassembler(a, 0, reflexions[0]);
  preparer(reflexions[0]);
  std::atomic<std::uint32_t> publiees{1};
  std::vector<std::atomic<std::uint32_t>> faites(panneaux);
  std::vector<std::vector<double>> sommes(panneaux);
  for (std::size_t q = 0; q < panneaux; ++q) sommes[q].reserve(a.blocs[q].p);

  const auto attendre = [](const std::atomic<std::uint32_t>& compte, std::uint32_t voulu) {
    for (std::uint32_t vu = compte.load(std::memory_order_acquire); vu < voulu;
         vu = compte.load(std::memory_order_acquire))
      compte.wait(vu, std::memory_order_acquire);
  };
  parallele::ensemble(panneaux, [&](std::size_t t, std::size_t fils, const std::function<void()>&) {
    for (std::size_t j = 0; j < p; ++j) {
      attendre(publiees, static_cast<std::uint32_t>(j + 1));
      const Reflexion& r = reflexions[j % anneau];
      for (std::size_t q = t; q < panneaux; q += fils) {
        Bloc& bloc = a.blocs[q];
        const std::size_t debut = premiere_place(j, q, panneaux);
        if (j + 1 < p && (j + 1) % panneaux == q) {
          Reflexion& suivante = reflexions[(j + 1) % anneau];
          // Its slot last held reflection j + 1 − anneau.
          if (j + 1 >= anneau)
            for (std::size_t u = 0; u < fils; ++u) attendre(faites[u], static_cast<std::uint32_t>(j + 2 - anneau));
          const std::size_t ici = a.place(j + 1);
          if (r.active) refleter(bloc, ici, ici + 1, j, r, sommes[q], ici, &suivante);
          else rassembler(a, j + 1, suivante);
          preparer(suivante);
          publiees.store(static_cast<std::uint32_t>(j + 2), std::memory_order_release);
          publiees.notify_all();
          if (r.active) {
            refleter(bloc, debut, ici, j, r, sommes[q], 0, nullptr);
            refleter(bloc, ici + 1, bloc.p, j, r, sommes[q], 0, nullptr);
          }
        } else if (r.active) {
          refleter(bloc, debut, bloc.p, j, r, sommes[q], 0, nullptr);
        }
      }
      if (t == 0 && r.active && !z.empty()) refleter_reponse(z, j, r);
      faites[t].store(static_cast<std::uint32_t>(j + 1), std::memory_order_release);
      faites[t].notify_all();
    }
  });
}

void refleter_tout(Panneaux& a, std::vector<double>& z) {
  if (a.nombre() == 1) refleter_seul(a, z);
  else refleter_ensemble(a, z);
}

// Steps 2 to 6 of the least squares on X (unscaled, n rows of p entries
// read in place) and the response z (empty when there is none): the column
// norms, the scaled reflections, the collinearity test and T = R⁻¹. The
// reflections work on a scaled copy of X, made straight into the panels or
// the blocks: the caller's rows are not copied first. A tall design's Qᵀz
// is left in the first p entries of z only.
struct Factorisation {
  Bloc r;  // R, p × p
  std::vector<double> echelles;
  Matrice t;
};

// Steps 3 and 4 as one pass of reflections over the whole design: R left in r.
void reflechir_en_une_passe(const double* x, std::size_t n, std::size_t p, std::span<const double> echelles,
                            std::vector<double>& z, Bloc& r) {
  // The reflections go step by step, each panel's thread waiting for the
  // others: as many panels as there are idle processors at most. Each panel
  // gets its columns scaled: the panels are made on the threads that will
  // update them, so that their pages are first touched there.
  Panneaux panneaux{n, p, {}};
  const std::size_t nombre = std::min(parallele::fils_pour(n * p * p, p), parallele::processeurs_libres());
  panneaux.blocs.resize(nombre);
  parallele::executer(nombre, [&](std::size_t t) {
    Bloc& bloc = panneaux.blocs[t];
    bloc.n = n;
    bloc.p = (p - t + nombre - 1) / nombre;
    bloc.cases.resize(n * bloc.p);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t c = 0; c < bloc.p; ++c) bloc(i, c) = x[i * p + t + c * nombre] / echelles[t + c * nombre];
  });
  refleter_tout(panneaux, z);
  for (std::size_t i = 0; i < p; ++i)
    for (std::size_t j = 0; j < p; ++j) r(i, j) = panneaux(i, j);
}

Resultat<Factorisation> factoriser(const double* x, std::size_t n, std::size_t p, std::vector<double>& z) {
  std::vector<double> echelles = sommes_des_colonnes(x, n, p, [](double v, std::size_t) { return v * v; });
  for (double& s : echelles) s = std::sqrt(s);
  if (std::ranges::any_of(echelles, [](double s) { return s == 0.0; }))
    return std::unexpected(ErreurCalcul::parametreInvalide(texte_variable_toujours_nulle));

  Bloc r{p, p, Cases(p * p)};
  if (blocs::par_blocs(n, p)) {
    // A tall design by blocks of rows, each in one processor's cache.
    const Cases triangle = blocs::triangle(x, n, p, echelles, z);
    const std::size_t w = z.empty() ? p : p + 1;
    for (std::size_t i = 0; i < p; ++i) {
      for (std::size_t j = 0; j < p; ++j) r(i, j) = triangle[i * w + j];
      if (!z.empty()) z[i] = triangle[i * w + p];
    }
  } else {
    reflechir_en_une_passe(x, n, p, echelles, z, r);
  }

  for (std::size_t j = 0; j < p; ++j)
    if (std::abs(r(j, j)) < seuil_diagonale_r)
      return std::unexpected(ErreurCalcul::parametreInvalide(texte_colinearite));

  // T = R⁻¹ by back substitution, column by column.
  Matrice t(p, Vecteur(p, 0.0));
  for (std::size_t k = 0; k < p; ++k) {
    t[k][k] = 1.0 / r(k, k);
    for (std::size_t i = k; i-- > 0;) {
      double somme = 0.0;
      for (std::size_t m = i + 1; m <= k; ++m) somme += r(i, m) * t[m][k];
      t[i][k] = -somme / r(i, i);
    }
  }
  return Factorisation{std::move(r), std::move(echelles), std::move(t)};
}

// Four sums S(i, j) … S(i, j + 3) side by side: four independent chains
// keep the adder busy while each waits for its previous step; each chain
// is the plain loop of its pair.
void quatre_sommes(const double* x, const double* const* y, std::size_t n, double* sommes) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  const double *y0 = y[0], *y1 = y[1], *y2 = y[2], *y3 = y[3];
  for (std::size_t t = 0; t < n; ++t) {
    const double xt = x[t];
    s0 += xt * y0[t];
    s1 += xt * y1[t];
    s2 += xt * y2[t];
    s3 += xt * y3[t];
  }
  sommes[0] = s0, sommes[1] = s1, sommes[2] = s2, sommes[3] = s3;
}

double une_somme(const double* x, const double* y, std::size_t n) {
  double s = 0.0;
  for (std::size_t t = 0; t < n; ++t) s += x[t] * y[t];
  return s;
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
void tourner_lignes(double* __restrict l, double* __restrict m, std::size_t n,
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
  Lignes bloc(p, Cases(x.size() * p));
  for (std::size_t i = 0; i < x.size(); ++i) std::ranges::copy(x[i], bloc.cases.begin() + static_cast<std::ptrdiff_t>(i * p));
  return moindres_carres_en_bloc(bloc, y);
}

Resultat<MoindresCarres> moindres_carres_en_bloc(const Lignes& x, std::span<const double> y) {
  const std::size_t n = x.size();
  const std::size_t p = x.colonnes;
  if (y.size() != n || p < 1 || p > n || x.cases.size() != n * p)
    return std::unexpected(ErreurCalcul::parametreInvalide(texte_dimensions_incompatibles));

  std::vector<double> z(y.begin(), y.end());
  auto f = factoriser(x.cases.data(), n, p, z);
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

Resultat<InverseNormale> inverse_normale(const Lignes& x) {
  const std::size_t n = x.size();
  const std::size_t p = x.colonnes;
  if (p < 1 || p > n || x.cases.size() != n * p)
    return std::unexpected(ErreurCalcul::parametreInvalide(texte_dimensions_incompatibles));
  std::vector<double> sans_reponse;
  auto f = factoriser(x.cases.data(), n, p, sans_reponse);
  if (!f) return std::unexpected(f.error());
  InverseNormale resultat;
  resultat.inverse = inverse_de_la_normale(*f);
  resultat.echelles = std::move(f->echelles);
  return resultat;
}

Matrice sommes_de_produits(std::span<const double* const> colonnes, std::size_t n) {
  const std::size_t p = colonnes.size();
  Matrice s(p, Vecteur(p, 0.0));
  // Tasks: row i of the upper triangle, in runs of four columns j ≥ i.
  std::vector<std::pair<std::size_t, std::size_t>> taches;
  for (std::size_t i = 0; i < p; ++i)
    for (std::size_t j = i; j < p; j += 4) taches.emplace_back(i, j);
  parallele::pour_chaque(taches.size(), n * p * (p + 1) / 2, [&](std::size_t k) {
    const auto [i, j] = taches[k];
    if (j + 4 <= p) {
      double sommes[4];
      quatre_sommes(colonnes[i], colonnes.data() + j, n, sommes);
      for (std::size_t d = 0; d < 4; ++d) s[i][j + d] = sommes[d];
    } else {
      for (std::size_t d = j; d < p; ++d) s[i][d] = une_somme(colonnes[i], colonnes[d], n);
    }
  });
  for (std::size_t i = 0; i < p; ++i)
    for (std::size_t j = 0; j < i; ++j) s[i][j] = s[j][i];
  return s;
}

Resultat<DecompositionSymetrique> decomposer_symetrique(const Matrice& entree) {
  if (!carree(entree)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_matrice_non_carree));
  const std::size_t n = entree.size();
  Bloc a{n, n, Cases(n * n)};
  for (std::size_t i = 0; i < n; ++i) std::ranges::copy(entree[i], a.ligne(i));
  Bloc v{n, n, Cases(n * n, 0.0)};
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
