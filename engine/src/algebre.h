// Dense linear algebra of the statistics library: least squares with the
// inverse of the normal matrix, eigen-decomposition of a symmetric matrix and
// inversion of a square matrix. Each operation works on its own copies and is
// written step by step as fixed below (orders of summation included), so that
// the same data always gives the same bits.
#pragma once

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "allocation.h"
#include "erreur_calcul.h"
#include "parallele.h"

namespace zezo {

// A matrix is a list of rows (row-major); a vector a list of reals.
using Vecteur = std::vector<double>;
using Matrice = std::vector<std::vector<double>>;

// Entries of a block that are written before they are read.
using Cases = std::vector<double, SansMiseAZero<double>>;

// A matrix of many short rows (the rows of a design), stored row by row in
// one block rather than one list per row.
struct Lignes {
  Lignes() = default;
  explicit Lignes(std::size_t c, Cases v = {}) : colonnes(c), cases(std::move(v)) {}

  std::size_t colonnes = 0;
  Cases cases;

  std::size_t size() const { return colonnes == 0 ? 0 : cases.size() / colonnes; }
  std::span<const double> operator[](std::size_t i) const { return {cases.data() + i * colonnes, colonnes}; }
};

}  // namespace zezo

namespace zezo::algebre {

// For each column a of a block of n rows of p entries (row-major), the sum
// over the rows, in row order, of terme(x, a) for its entries x: the columns
// are shared among threads by groups of eight (a cache line of each row:
// a thread given fewer would still read every line of the block), and each
// column's sum is the plain loop's.
template <typename Terme>
std::vector<double> sommes_des_colonnes(const double* cases, std::size_t n, std::size_t p, Terme terme) {
  std::vector<double> sommes(p, 0.0);
  constexpr std::size_t groupe = 8;
  parallele::repartir((p + groupe - 1) / groupe, n * p, [&](std::size_t premier, std::size_t dernier) {
    const std::size_t debut = premier * groupe, fin = std::min(p, dernier * groupe);
    std::vector<double> locales(fin - debut, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      const double* ligne = cases + i * p;
      for (std::size_t a = debut; a < fin; ++a) locales[a - debut] += terme(ligne[a], a);
    }
    std::copy(locales.begin(), locales.end(), sommes.begin() + static_cast<std::ptrdiff_t>(debut));
  });
  return sommes;
}


inline constexpr std::string_view texte_dimensions_incompatibles = "dimensions incompatibles pour les moindres carrés";
inline constexpr std::string_view texte_variable_toujours_nulle = "une variable explicative est toujours nulle";
inline constexpr std::string_view texte_colinearite = "les variables explicatives sont liées entre elles (colinéarité)";
inline constexpr std::string_view texte_matrice_non_carree = "la matrice n'est pas carrée";

struct MoindresCarres {
  Vecteur beta;              // p coefficients minimizing ‖y − Xβ‖²
  Matrice inverse_normale;   // (XᵀX)⁻¹, p × p, in the units of X
};

struct DecompositionSymetrique {
  Vecteur valeurs;   // decreasing, stable on ties
  Matrice vecteurs;  // column j is the unit eigenvector of valeurs[j]
};

// Householder QR on columns scaled to unit length; the scaling is undone in
// the results. Refuses a column of zeros and a near-singular R (|R_jj| < 1e-10
// on the scaled problem, so the test does not depend on the columns' units).
// A design of two blocks of rows or more (algebre_blocs.h) is reduced block
// by block: the same reflections, whose sums then run over fewer rows each,
// so its figures differ from one pass's in their last digits.
Resultat<MoindresCarres> moindres_carres(const Matrice& x, std::span<const double> y);
// The same on rows held in one block, read in place.
Resultat<MoindresCarres> moindres_carres_en_bloc(const Lignes& x, std::span<const double> y);

// (XᵀX)⁻¹ by the steps of moindres_carres without a response: the same
// refusals and the same bits. Also gives the norms of X's columns (the
// scaling undone).
struct InverseNormale {
  Matrice inverse;
  Vecteur echelles;
};
Resultat<InverseNormale> inverse_normale(const Lignes& x);

// S(i, j) = Σ_t x_i[t] x_j[t] over the n entries of the given columns, each
// sum in the order of t, exactly as one loop over t makes it; S is
// symmetric (x_i x_j and x_j x_i are the same product). Shared among threads
// by pairs of columns.
Matrice sommes_de_produits(std::span<const double* const> colonnes, std::size_t n);

// Cyclic Jacobi rotations, at most 100 sweeps (running out is not an error).
// Each eigenvector is turned so that its component of largest absolute value
// is positive, the last such component deciding on ties.
Resultat<DecompositionSymetrique> decomposer_symetrique(const Matrice& a);

// Gauss-Jordan elimination with partial pivoting (the later row wins a tie);
// a pivot below 1e-12 times the largest entry means a singular matrix.
Resultat<Matrice> inverser(const Matrice& a);

}  // namespace zezo::algebre
