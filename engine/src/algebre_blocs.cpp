#include "algebre_blocs.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>

#include "parallele.h"

namespace zezo::algebre::blocs {

namespace {

// 2048 rows of a design of twenty variables and a response are 360 kB: the
// p reflections of a block then walk memory of the processor's own cache
// instead of the whole design each time.
constexpr std::size_t lignes_par_bloc = 2048;

// By the design's columns only, so that the design with or without its
// response is cut the same way (the factors of the inflation factors are
// those of the fit). Twice the width at least, so that every stack of
// triangles is at most half as tall as the rows it comes from.
std::size_t taille_des_blocs(std::size_t p) { return std::max(lignes_par_bloc, 2 * (p + 1)); }

// Two reals side by side, as one SSE2 register holds them.
using Deux = double __attribute__((vector_size(16)));

Deux charger(const double* x) {
  Deux d;
  std::memcpy(&d, x, sizeof d);
  return d;
}

// Σ x_t y_t in one fixed order whatever the thread: eight running sums
// (t mod 8) added pairwise, then the last terms in order. Eight chains keep
// the adders busy instead of each step waiting for the one before.
double produit_scalaire(const double* x, const double* y, std::size_t n) {
  Deux s0{}, s1{}, s2{}, s3{};
  std::size_t t = 0;
  for (; t + 8 <= n; t += 8) {
    s0 += charger(x + t) * charger(y + t);
    s1 += charger(x + t + 2) * charger(y + t + 2);
    s2 += charger(x + t + 4) * charger(y + t + 4);
    s3 += charger(x + t + 6) * charger(y + t + 6);
  }
  const Deux s = (s0 + s1) + (s2 + s3);
  double somme = s[0] + s[1];
  for (; t < n; ++t) somme += x[t] * y[t];
  return somme;
}

// The Householder reflections of the first p columns of a block of r ≥ p
// rows and w columns held column by column (column c at a + c·r), each
// applied to the columns after it, the response's included: R and Qᵀz are
// left in the first p rows. A column already zero from its diagonal down is
// left as it is; the reflected column itself is written as it comes out,
// ∓√h on the diagonal and zeros below.
void trianguler(double* a, std::size_t r, std::size_t w, std::size_t p) {
  for (std::size_t j = 0; j < p && j < r; ++j) {
    double* v = a + j * r + j;
    const std::size_t longueur = r - j;
    const double ajj = v[0];
    const double reste = produit_scalaire(v + 1, v + 1, longueur - 1);
    const double h = ajj * ajj + reste;
    if (h == 0.0) continue;
    const double racine = std::sqrt(h);
    v[0] = ajj > 0.0 ? ajj + racine : ajj - racine;
    const double b = v[0] * v[0] + reste;
    if (b == 0.0) {
      v[0] = ajj;
      continue;
    }
    for (std::size_t m = j + 1; m < w; ++m) {
      double* __restrict x = a + m * r + j;
      const double f = 2.0 * produit_scalaire(v, x, longueur) / b;
      for (std::size_t k = 0; k < longueur; ++k) x[k] -= f * v[k];
    }
    v[0] = ajj > 0.0 ? -racine : racine;
    std::fill(v + 1, v + longueur, 0.0);
  }
}

// Writes rows debut … fin − 1 column by column into a block of fin − debut rows.
using Remplir = std::function<void(double*, std::size_t, std::size_t)>;

// The first p rows of a block (r rows, w columns, column by column), row by row.
Cases premieres_lignes(const Cases& a, std::size_t r, std::size_t w, std::size_t p) {
  Cases lignes(p * w);
  for (std::size_t i = 0; i < p; ++i)
    for (std::size_t c = 0; c < w; ++c) lignes[i * w + c] = a[c * r + i];
  return lignes;
}

// The triangle of n rows of w entries: one block when they are few, else
// blocks of consecutive rows side by side, their triangles stacked in block
// order and reduced in turn. Threads take the next block as they finish one,
// so that one held up on a busy processor holds up nobody.
Cases reduire(std::size_t n, std::size_t p, std::size_t w, const Remplir& remplir) {
  const std::size_t nombre = n / taille_des_blocs(p);
  if (nombre < 2) {
    Cases a(n * w);
    remplir(a.data(), 0, n);
    trianguler(a.data(), n, w, p);
    return premieres_lignes(a, n, w, p);
  }
  Cases pile(nombre * p * w);
  std::atomic<std::size_t> suivant{0};
  const std::size_t plus_haut = (n + nombre - 1) / nombre;
  parallele::executer(parallele::fils_pour(n * w * w, nombre), [&](std::size_t) {
    Cases a(plus_haut * w);
    for (std::size_t b = suivant++; b < nombre; b = suivant++) {
      const std::size_t debut = n * b / nombre, fin = n * (b + 1) / nombre, r = fin - debut;
      remplir(a.data(), debut, fin);
      trianguler(a.data(), r, w, p);
      for (std::size_t i = 0; i < p; ++i)
        for (std::size_t c = 0; c < w; ++c) pile[(b * p + i) * w + c] = a[c * r + i];
    }
  });
  return reduire(nombre * p, p, w, [&](double* a, std::size_t debut, std::size_t fin) {
    const std::size_t r = fin - debut;
    for (std::size_t i = debut; i < fin; ++i)
      for (std::size_t c = 0; c < w; ++c) a[c * r + i - debut] = pile[i * w + c];
  });
}

}  // namespace

bool par_blocs(std::size_t n, std::size_t p) { return n / taille_des_blocs(p) >= 2; }

Cases triangle(const double* x, std::size_t n, std::size_t p, std::span<const double> echelles,
               std::span<const double> z) {
  const std::size_t w = z.empty() ? p : p + 1;
  return reduire(n, p, w, [&](double* a, std::size_t debut, std::size_t fin) {
    const std::size_t r = fin - debut;
    for (std::size_t i = debut; i < fin; ++i) {
      const double* ligne = x + i * p;
      for (std::size_t c = 0; c < p; ++c) a[c * r + i - debut] = ligne[c] / echelles[c];
    }
    if (!z.empty()) std::copy(z.begin() + static_cast<std::ptrdiff_t>(debut),
                              z.begin() + static_cast<std::ptrdiff_t>(fin), a + p * r);
  });
}

}  // namespace zezo::algebre::blocs
