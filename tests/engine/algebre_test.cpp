/*
 * Tests eigendecomposition, inversion and least squares in three ways: small cases with known
 * answers, identities that must hold for random input, and comparison with a second computation.
 * For eigenvectors that second computation is a plain Jacobi loop whose results must be equal
 * without tolerance. For least squares it is a short design solved beside many copies of itself,
 * under several thread limits. Random input comes from generators with fixed seeds, and a
 * generator shared by several cases makes their order part of the data. Refusals go through one
 * helper that compares the error with an expected text.
 */
#include "algebre.h"
#include "parallele.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace zezo::algebre {
namespace {

// The unit eigenvectors of {{2, 1}, {1, 2}} are (1, 1) and (-1, 1) divided by √2, so this is the
// size of their components.
const double racine_demi = 1.0 / std::sqrt(2.0);

// A failed ASSERT returns from this helper only, which keeps error() from being read on a success
// while the calling test goes on to its next check.
void attendre_refus(const auto& resultat, std::string_view texte) {
  ASSERT_FALSE(resultat.has_value());
  EXPECT_EQ(resultat.error(), ErreurCalcul::parametreInvalide(texte));
}

// Eigenvectors are stored in columns: vecteurs[k][j] is component k of the vector that belongs to
// valeurs[j].
struct CasPropre {
  const char* nom;
  Matrice a;
  Vecteur valeurs;
  Matrice vecteurs;
};

TEST(DecomposerSymetrique, PetitsCasConnus) {
  const CasPropre cas[] = {
      // The tie in absolute value is decided by the last component.
      {"2x2", {{2, 1}, {1, 2}}, {3, 1}, {{racine_demi, -racine_demi}, {racine_demi, racine_demi}}},
      {"diagonale", {{1, 0}, {0, 3}}, {3, 1}, {{0, 1}, {1, 0}}},
      {"positif", {{5}}, {5}, {{1}}},
      {"negatif", {{-5}}, {-5}, {{1}}},
      // Equal eigenvalues keep the order of the diagonal.
      {"egales", {{2, 0, 0}, {0, 7, 0}, {0, 0, 2}}, {7, 2, 2}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    auto d = decomposer_symetrique(c.a);
    ASSERT_TRUE(d.has_value());
    ASSERT_EQ(d->valeurs.size(), c.valeurs.size());
    for (std::size_t j = 0; j < c.valeurs.size(); ++j) {
      EXPECT_NEAR(d->valeurs[j], c.valeurs[j], 1e-14);
      for (std::size_t k = 0; k < c.valeurs.size(); ++k)
        EXPECT_NEAR(d->vecteurs[k][j], c.vecteurs[k][j], 1e-14) << k << "," << j;
    }
  }
}

TEST(DecomposerSymetrique, ProprietesSurMatricesAleatoires) {
  std::mt19937_64 graine(20261217);
  std::uniform_real_distribution<double> loi(-10.0, 10.0);
  for (std::size_t n : {2u, 3u, 5u, 8u, 13u, 20u}) {
    SCOPED_TRACE(n);
    Matrice a(n, Vecteur(n));
    // Only the lower triangle is drawn and then mirrored, so the matrix is symmetric to the last
    // bit.
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j <= i; ++j) a[i][j] = a[j][i] = loi(graine);
    const Matrice copie = a;
    auto d = decomposer_symetrique(a);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(a, copie);  // the argument is left as it was
    const auto& l = d->valeurs;
    const auto& v = d->vecteurs;
    // Values must come in descending order; equal neighbours are allowed.
    for (std::size_t j = 1; j < n; ++j) EXPECT_GE(l[j - 1], l[j]);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        // One loop over k computes a cell of two products. The first rebuilds A from its
        // eigenvalues and vectors; the second is the scalar product of columns i and j, which is 1
        // on the diagonal and 0 elsewhere when they are orthonormal.
        double reconstruit = 0.0, gram = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
          reconstruit += v[i][k] * l[k] * v[j][k];
          gram += v[k][i] * v[k][j];
        }
        EXPECT_NEAR(reconstruit, a[i][j], 1e-11) << "V diag(λ) Vᵀ at " << i << "," << j;
        EXPECT_NEAR(gram, i == j ? 1.0 : 0.0, 1e-13) << "VᵀV at " << i << "," << j;
      }
    // An eigenvector is defined only up to its sign, so the convention is checked: the component
    // of greatest magnitude is positive. The >= keeps the last of equal magnitudes.
    for (std::size_t j = 0; j < n; ++j) {
      std::size_t plus_grand = 0;
      for (std::size_t k = 0; k < n; ++k)
        if (std::abs(v[k][j]) >= std::abs(v[plus_grand][j])) plus_grand = k;
      EXPECT_GT(v[plus_grand][j], 0.0) << "sign of eigenvector " << j;
    }
  }
}

// The cyclic Jacobi method written as plainly as it is stated: every rotation
// turns both columns of A for every row, then both rows, then both columns
// of V. The library takes the same steps in another order of memory; its
// values and vectors must have the same bits.
DecompositionSymetrique jacobi_simple(Matrice a) {
  // The matrix was taken by value, so the rotations can overwrite it and leave the caller's copy
  // intact.
  const std::size_t n = a.size();
  Matrice v(n, Vecteur(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) v[i][i] = 1.0;
  for (int balayage = 0; balayage < 100; ++balayage) {
    double hors = 0.0;
    for (std::size_t k = 0; k < n; ++k)
      for (std::size_t l = 0; l < n; ++l)
        if (k != l) hors += a[k][l] * a[k][l];
    // The sum covers both triangles. Once it is this small the diagonal holds the eigenvalues;
    // otherwise the loop ends after 100 sweeps.
    if (hors < 1e-22) break;
    for (std::size_t l = 0; l < n; ++l)
      for (std::size_t m = l + 1; m < n; ++m) {
        // A zero here would divide by zero in theta, and a tiny value could overflow it. Zeros
        // between separate blocks are passed over in this way.
        if (std::abs(a[l][m]) < 1e-300) continue;
        const double theta = (a[m][m] - a[l][l]) / (2.0 * a[l][m]);
        double t = 1.0;
        // This is the smaller root of t² + 2θt - 1 = 0, which keeps |t| at most 1 and the turn at
        // most 45 degrees. For {{2, 1}, {1, 2}}, theta is 0 and t stays 1, so c = s = √½ and the
        // diagonal becomes 1, 3; the sort below then puts 3 first.
        if (theta != 0.0) t = (theta > 0.0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        // Both old values are read before either is written, since each new value needs the two of
        // them. The results are compared exactly, so regrouping these expressions could make the
        // test fail through rounding alone.
        for (std::size_t g = 0; g < n; ++g) {
          const double agl = a[g][l], agm = a[g][m];
          a[g][l] = c * agl - s * agm;
          a[g][m] = c * agm + s * agl;
        }
        // The rows are turned after the columns and read the cells just changed; the two passes
        // together give JᵀAJ, which has the same eigenvalues as A.
        for (std::size_t u = 0; u < n; ++u) {
          const double alu = a[l][u], amu = a[m][u];
          a[l][u] = c * alu - s * amu;
          a[m][u] = c * amu + s * alu;
        }
        // V takes the column turn only, so it accumulates the product of the rotations, whose
        // columns end up as the eigenvectors.
        for (std::size_t u = 0; u < n; ++u) {
          const double vul = v[u][l], vum = v[u][m];
          v[u][l] = c * vul - s * vum;
          v[u][m] = s * vul + c * vum;
        }
      }
  }
  std::vector<std::size_t> ordre(n);
  for (std::size_t i = 0; i < n; ++i) ordre[i] = i;
  // The sort moves indices rather than columns. Being stable with a strict comparison, it leaves
  // equal eigenvalues in diagonal order.
  std::stable_sort(ordre.begin(), ordre.end(), [&](std::size_t i, std::size_t j) { return a[i][i] > a[j][j]; });
  DecompositionSymetrique d{Vecteur(n), Matrice(n, Vecteur(n))};
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t i = ordre[j];
    d.valeurs[j] = a[i][i];
    std::size_t plus_grand = 0;
    for (std::size_t k = 0; k < n; ++k)
      if (std::abs(v[k][i]) >= std::abs(v[plus_grand][i])) plus_grand = k;
    // Flipping the whole column keeps it an eigenvector and makes its deciding component positive.
    const double signe = v[plus_grand][i] < 0.0 ? -1.0 : 1.0;
    for (std::size_t k = 0; k < n; ++k) d.vecteurs[k][j] = signe * v[k][i];
  }
  return d;
}

// Correlation matrix of p variables over n persons of small whole values:
// rank below p when n ≤ p, as in a factorial analysis of few persons.
Matrice correlations_de(std::size_t p, std::size_t n, std::mt19937_64& graine) {
  Matrice z(p, Vecteur(n));
  for (auto& x : z) {
    // A variable with one repeated value is drawn again: its sum of squares would be 0 and the
    // scaling below would divide by it.
    do
      for (double& e : x) e = static_cast<double>(graine() % 7);
    while (std::ranges::all_of(x, [&](double e) { return e == x.front(); }));
    double s = 0.0, c = 0.0;
    for (double e : x) s += e;
    // The comma centres e before squaring it, so c gathers squared deviations from the mean; s is
    // already complete and does not change here.
    for (double& e : x) e -= s / static_cast<double>(n), c += e * e;
    for (double& e : x) e /= std::sqrt(c / static_cast<double>(n - 1));
  }
  Matrice r(p, Vecteur(p));
  // Since the rows of z are centred, the rank is at most n - 1: 70 variables over 5 persons give
  // at most 4.
  for (std::size_t i = 0; i < p; ++i)
    for (std::size_t j = i; j < p; ++j) {
      double s = 0.0;
      for (std::size_t t = 0; t < n; ++t) s += z[i][t] * z[j][t];
      r[i][j] = r[j][i] = s / static_cast<double>(n - 1);
    }
  return r;
}

// Sizes on both sides of 8, and larger ones, are compared without tolerance, along with matrices
// of low rank, in blocks and already diagonal.
TEST(DecomposerSymetrique, LesBitsDeLaMethodeSimple) {
  std::mt19937_64 graine(42);
  std::uniform_real_distribution<double> loi(-1.0, 1.0);
  // The cases share one generator and a braced list is evaluated from left to right, so adding a
  // random case in the middle changes the matrices of those after it.
  const auto aleatoire = [&](std::size_t n) {
    Matrice a(n, Vecteur(n));
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j <= i; ++j) a[i][j] = a[j][i] = loi(graine);
    return a;
  };
  // Blocks that never meet: most rotations are skipped.
  const auto blocs = [&](std::size_t n) {
    // Indices meet only when they are equal modulo 3, such as 0, 3 and 6. Rotations within one
    // such group leave the zeros towards the others at zero.
    Matrice a = aleatoire(n);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j)
        if (i % 3 != j % 3) a[i][j] = 0.0;
    return a;
  };
  struct Cas {
    const char* nom;
    Matrice a;
  };
  const Cas cas[] = {
      {"1", aleatoire(1)},
      {"2", aleatoire(2)},
      {"7", aleatoire(7)},
      {"8", aleatoire(8)},
      {"9", aleatoire(9)},
      {"17", aleatoire(17)},
      {"64", aleatoire(64)},
      {"blocs 30", blocs(30)},
      {"correlations 40 sur 200", correlations_de(40, 200, graine)},
      {"correlations 70 sur 5 (rang 4)", correlations_de(70, 5, graine)},
      {"diagonale", {{1, 0, 0}, {0, 3, 0}, {0, 0, 2}}},
      {"minuscules", {{1, 1e-301, 0}, {1e-301, 2, 1e-301}, {0, 1e-301, 3}}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const auto d = decomposer_symetrique(c.a);
    ASSERT_TRUE(d.has_value());
    const auto attendue = jacobi_simple(c.a);
    // Vector equality compares the doubles with ==, so a difference in the last bit of a nonzero
    // value fails.
    EXPECT_EQ(d->valeurs, attendue.valeurs);
    EXPECT_EQ(d->vecteurs, attendue.vecteurs);
  }
}

TEST(Inverser, PivotEtRefus) {
  // The first pivot is 0 although the matrix can be inverted, so elimination needs a row exchange.
  // This matrix is its own inverse.
  auto echange = inverser({{0, 1}, {1, 0}});
  ASSERT_TRUE(echange.has_value());
  EXPECT_EQ(*echange, (Matrice{{0, 1}, {1, 0}}));
  // The second row is twice the first and the determinant is 1·4 - 2·2 = 0. The empty matrix below
  // is refused for its shape, not as singular.
  attendre_refus(inverser({{1, 2}, {2, 4}}), texte_colinearite);
  attendre_refus(inverser({}), texte_matrice_non_carree);
  attendre_refus(inverser({{1, 2, 3}, {4, 5, 6}}), texte_matrice_non_carree);
  attendre_refus(decomposer_symetrique({}), texte_matrice_non_carree);
  attendre_refus(decomposer_symetrique({{1, 2, 3}, {4, 5, 6}}), texte_matrice_non_carree);
}

TEST(Inverser, ProduitDonneIdentite) {
  const Matrice a = {{4, -2, 1, 3}, {3, 6, -4, 2}, {2, 1, 8, -5}, {1, -3, 2, 9}};
  auto inverse = inverser(a);
  ASSERT_TRUE(inverse.has_value());
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 0; j < 4; ++j) {
      double s = 0.0;
      for (std::size_t k = 0; k < 4; ++k) s += a[i][k] * (*inverse)[k][j];
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-14);
    }
}

TEST(MoindresCarres, Refus) {
  attendre_refus(moindres_carres({{1, 0}, {1, 0}, {1, 0}}, Vecteur{1, 2, 3}), texte_variable_toujours_nulle);
  attendre_refus(moindres_carres({{1, 2, 2}, {1, 3, 3}, {1, 5, 5}, {1, 7, 7}}, Vecteur{1, 2, 3, 4}), texte_colinearite);
  // Two rows cannot fix three coefficients, and this is reported as a matter of dimensions before
  // collinearity. The next cases have a response of the wrong length, no rows at all, and a second
  // row shorter than the first.
  attendre_refus(moindres_carres({{1, 2, 3}, {1, 4, 5}}, Vecteur{1, 2}), texte_dimensions_incompatibles);
  attendre_refus(moindres_carres({{1, 2}, {1, 4}}, Vecteur{1, 2, 3}), texte_dimensions_incompatibles);
  attendre_refus(moindres_carres({}, Vecteur{}), texte_dimensions_incompatibles);
  attendre_refus(moindres_carres({{1, 2}, {1}}, Vecteur{1, 2}), texte_dimensions_incompatibles);
}

TEST(MoindresCarres, SystemeCarreResoluExactement) {
  // 2a + b = 5, a + 3b = 10 → a = 1, b = 3.
  auto s = moindres_carres({{2, 1}, {1, 3}}, Vecteur{5, 10});
  // As many rows as coefficients is still accepted: the fit is exact and leaves no residual.
  ASSERT_TRUE(s.has_value());
  EXPECT_NEAR(s->beta[0], 1.0, 1e-14);
  EXPECT_NEAR(s->beta[1], 3.0, 1e-14);
  // (XᵀX)⁻¹ of [[2,1],[1,3]]: XᵀX = [[5,5],[5,10]], inverse [[0.4,-0.2],[-0.2,0.2]].
  EXPECT_NEAR(s->inverse_normale[0][0], 0.4, 1e-14);
  EXPECT_NEAR(s->inverse_normale[0][1], -0.2, 1e-14);
  EXPECT_NEAR(s->inverse_normale[1][0], -0.2, 1e-14);
  EXPECT_NEAR(s->inverse_normale[1][1], 0.2, 1e-14);
}

TEST(MoindresCarres, UniteDesColonnes) {
  const Matrice x = {{1, 1.5}, {1, 2.0}, {1, 3.5}, {1, 4.0}, {1, 6.5}};
  const Vecteur y = {2.1, 2.9, 4.2, 5.1, 7.8};
  Matrice x_mille = x;
  // Multiplying a variable by 1000 divides its coefficient by 1000 and leaves the constant's
  // alone, hence the factor put back below.
  for (auto& ligne : x_mille) ligne[1] *= 1000.0;
  auto s = moindres_carres(x, y);
  auto s_mille = moindres_carres(x_mille, y);
  ASSERT_TRUE(s.has_value() && s_mille.has_value());
  EXPECT_NEAR(s_mille->beta[1] * 1000.0, s->beta[1], 1e-13);
  EXPECT_NEAR(s_mille->beta[0], s->beta[0], 1e-13);

  // Nearly proportional columns: the verdict does not change with their units.
  const Matrice presque = {{1, 1, 1.0}, {1, 2, 2.0}, {1, 3, 3.0 + 1e-12}, {1, 4, 4.0}};
  // The third column leaves the second by 1e-12 in one row. Times 1e6 that gap is about 1e-6,
  // which a fixed threshold could accept, so the test for collinearity has to be relative to the
  // size of the column.
  Matrice presque_mille = presque;
  for (auto& ligne : presque_mille) ligne[2] *= 1e6;
  attendre_refus(moindres_carres(presque, Vecteur{1, 2, 3, 5}), texte_colinearite);
  attendre_refus(moindres_carres(presque_mille, Vecteur{1, 2, 3, 5}), texte_colinearite);
}

// A random design of the constant and k variables on n rows, with a noisy
// response, held in one block.
struct Plan {
  Lignes x;
  Vecteur y;
};

Plan plan_aleatoire(std::size_t n, std::size_t k, std::uint64_t graine) {
  std::mt19937_64 alea(graine);
  std::normal_distribution<double> loi(0.0, 1.0);
  Plan plan{Lignes(k + 1, Cases(n * (k + 1))), Vecteur(n)};
  for (std::size_t i = 0; i < n; ++i) {
    // Cells are stored row by row, k + 1 to a row, with the constant first.
    double* ligne = plan.x.cases.data() + i * (k + 1);
    ligne[0] = 1.0;
    plan.y[i] = 3.0 + loi(alea);
    // Half of the previous column enters the next one, so columns must be filled from left to
    // right. The means climb from 40.5 to 60.25 and on towards 80, and neighbours are correlated.
    for (std::size_t j = 1; j <= k; ++j) {
      // Means far from zero make the constant hard to separate from the variables.
      ligne[j] = 40.0 + 5.0 * loi(alea) + 0.5 * ligne[j - 1];
      plan.y[i] += 0.1 * static_cast<double>(j) * ligne[j];
    }
  }
  return plan;
}

// Every row of the plan `fois` times over, in turn.
Plan repete(const Plan& plan, std::size_t fois) {
  Plan grand;
  grand.x.colonnes = plan.x.colonnes;
  for (std::size_t f = 0; f < fois; ++f) {
    // The whole block is appended each time, so row i of copy f lies at row f·n + i and the
    // responses keep step with it.
    grand.x.cases.insert(grand.x.cases.end(), plan.x.cases.begin(), plan.x.cases.end());
    grand.y.insert(grand.y.end(), plan.y.begin(), plan.y.end());
  }
  return grand;
}

// Rows repeated leave the coefficients as they are and divide (XᵀX)⁻¹ by the
// number of copies: a design of 3000 rows (one pass of reflections) against
// its 134 copies (402 000 rows, reduced by blocks, their stacked triangles by
// blocks again), on any number of threads.
TEST(MoindresCarres, ParBlocsCommeEnUnePasse) {
  const Plan petit = plan_aleatoire(3000, 20, 20261228);
  constexpr std::size_t fois = 134;
  const Plan grand = repete(petit, fois);
  auto attendu = moindres_carres_en_bloc(petit.x, petit.y);
  ASSERT_TRUE(attendu.has_value());
  std::vector<MoindresCarres> solutions;
  for (const std::size_t fils : {1u, 3u, 8u}) {
    // The named object lives until the end of the iteration; an unnamed temporary would be
    // destroyed before the solve.
    parallele::Limite limite(fils);
    auto s = moindres_carres_en_bloc(grand.x, grand.y);
    ASSERT_TRUE(s.has_value()) << fils;
    solutions.push_back(std::move(*s));
  }
  const auto& s = solutions.front();
  for (std::size_t j = 0; j < s.beta.size(); ++j) {
    EXPECT_NEAR(s.beta[j], attendu->beta[j], 1e-11 * (1.0 + std::abs(attendu->beta[j]))) << j;
    // With 134 copies XᵀX is 134 times larger and its inverse 134 times smaller, so multiplying by
    // the number of copies brings back the short design's matrix. The tolerance follows the
    // diagonal entry of the row.
    for (std::size_t l = 0; l < s.beta.size(); ++l)
      EXPECT_NEAR(s.inverse_normale[j][l] * fois, attendu->inverse_normale[j][l],
                  1e-10 * std::abs(attendu->inverse_normale[j][j])) << j << "," << l;
  }
  // Between thread counts no tolerance is given: neither the cutting into blocks nor the order of
  // combining them may depend on how many threads run.
  for (const auto& autre : solutions) {
    EXPECT_EQ(autre.beta, s.beta);
    EXPECT_EQ(autre.inverse_normale, s.inverse_normale);
  }
  // Without the response, the same triangle.
  auto normale = inverse_normale(grand.x);
  ASSERT_TRUE(normale.has_value());
  // Leaving out the response must not change a single bit of the inverse.
  EXPECT_EQ(normale->inverse, s.inverse_normale);
}

// The refusals of a tall design are those of a short one.
TEST(MoindresCarres, ParBlocsRefus) {
  Plan plan = plan_aleatoire(10'000, 3, 7);
  Plan liee = plan;
  // Four columns to a row: the third variable becomes twice the first minus the second, a
  // dependence that spans the whole height.
  for (std::size_t i = 0; i < 10'000; ++i)
    liee.x.cases[i * 4 + 3] = 2.0 * liee.x.cases[i * 4 + 1] - liee.x.cases[i * 4 + 2];
  attendre_refus(moindres_carres_en_bloc(liee.x, liee.y), texte_colinearite);
  attendre_refus(inverse_normale(liee.x), texte_colinearite);
  Plan nulle = plan;
  for (std::size_t i = 0; i < 10'000; ++i) nulle.x.cases[i * 4 + 2] = 0.0;
  attendre_refus(moindres_carres_en_bloc(nulle.x, nulle.y), texte_variable_toujours_nulle);
  // A variable present in the last rows only: zero through whole blocks.
  Plan tardive = plan;
  // The last 1000 rows still hold the variable, so a column that is zero within one block must not
  // be refused before the others are counted.
  for (std::size_t i = 0; i < 9'000; ++i) tardive.x.cases[i * 4 + 2] = 0.0;
  EXPECT_TRUE(moindres_carres_en_bloc(tardive.x, tardive.y).has_value());
}

}  // namespace
}  // namespace zezo::algebre
