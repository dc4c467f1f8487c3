#include "algebre.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace zezo::algebre {
namespace {

const double racine_demi = 1.0 / std::sqrt(2.0);

void attendre_refus(const auto& resultat, std::string_view texte) {
  ASSERT_FALSE(resultat.has_value());
  EXPECT_EQ(resultat.error(), ErreurCalcul::parametreInvalide(texte));
}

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
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j <= i; ++j) a[i][j] = a[j][i] = loi(graine);
    const Matrice copie = a;
    auto d = decomposer_symetrique(a);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(a, copie);  // the argument is left as it was
    const auto& l = d->valeurs;
    const auto& v = d->vecteurs;
    for (std::size_t j = 1; j < n; ++j) EXPECT_GE(l[j - 1], l[j]);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        double reconstruit = 0.0, gram = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
          reconstruit += v[i][k] * l[k] * v[j][k];
          gram += v[k][i] * v[k][j];
        }
        EXPECT_NEAR(reconstruit, a[i][j], 1e-11) << "V diag(λ) Vᵀ at " << i << "," << j;
        EXPECT_NEAR(gram, i == j ? 1.0 : 0.0, 1e-13) << "VᵀV at " << i << "," << j;
      }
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
  const std::size_t n = a.size();
  Matrice v(n, Vecteur(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) v[i][i] = 1.0;
  for (int balayage = 0; balayage < 100; ++balayage) {
    double hors = 0.0;
    for (std::size_t k = 0; k < n; ++k)
      for (std::size_t l = 0; l < n; ++l)
        if (k != l) hors += a[k][l] * a[k][l];
    if (hors < 1e-22) break;
    for (std::size_t l = 0; l < n; ++l)
      for (std::size_t m = l + 1; m < n; ++m) {
        if (std::abs(a[l][m]) < 1e-300) continue;
        const double theta = (a[m][m] - a[l][l]) / (2.0 * a[l][m]);
        double t = 1.0;
        if (theta != 0.0) t = (theta > 0.0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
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
  for (std::size_t i = 0; i < n; ++i) ordre[i] = i;
  std::stable_sort(ordre.begin(), ordre.end(), [&](std::size_t i, std::size_t j) { return a[i][i] > a[j][j]; });
  DecompositionSymetrique d{Vecteur(n), Matrice(n, Vecteur(n))};
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t i = ordre[j];
    d.valeurs[j] = a[i][i];
    std::size_t plus_grand = 0;
    for (std::size_t k = 0; k < n; ++k)
      if (std::abs(v[k][i]) >= std::abs(v[plus_grand][i])) plus_grand = k;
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
    do
      for (double& e : x) e = static_cast<double>(graine() % 7);
    while (std::ranges::all_of(x, [&](double e) { return e == x.front(); }));
    double s = 0.0, c = 0.0;
    for (double e : x) s += e;
    for (double& e : x) e -= s / static_cast<double>(n), c += e * e;
    for (double& e : x) e /= std::sqrt(c / static_cast<double>(n - 1));
  }
  Matrice r(p, Vecteur(p));
  for (std::size_t i = 0; i < p; ++i)
    for (std::size_t j = i; j < p; ++j) {
      double s = 0.0;
      for (std::size_t t = 0; t < n; ++t) s += z[i][t] * z[j][t];
      r[i][j] = r[j][i] = s / static_cast<double>(n - 1);
    }
  return r;
}

TEST(DecomposerSymetrique, LesBitsDeLaMethodeSimple) {
  std::mt19937_64 graine(42);
  std::uniform_real_distribution<double> loi(-1.0, 1.0);
  const auto aleatoire = [&](std::size_t n) {
    Matrice a(n, Vecteur(n));
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j <= i; ++j) a[i][j] = a[j][i] = loi(graine);
    return a;
  };
  // Blocks that never meet: most rotations are skipped.
  const auto blocs = [&](std::size_t n) {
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
    EXPECT_EQ(d->valeurs, attendue.valeurs);
    EXPECT_EQ(d->vecteurs, attendue.vecteurs);
  }
}

TEST(Inverser, PivotEtRefus) {
  auto echange = inverser({{0, 1}, {1, 0}});
  ASSERT_TRUE(echange.has_value());
  EXPECT_EQ(*echange, (Matrice{{0, 1}, {1, 0}}));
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
  attendre_refus(moindres_carres({{1, 2, 3}, {1, 4, 5}}, Vecteur{1, 2}), texte_dimensions_incompatibles);
  attendre_refus(moindres_carres({{1, 2}, {1, 4}}, Vecteur{1, 2, 3}), texte_dimensions_incompatibles);
  attendre_refus(moindres_carres({}, Vecteur{}), texte_dimensions_incompatibles);
  attendre_refus(moindres_carres({{1, 2}, {1}}, Vecteur{1, 2}), texte_dimensions_incompatibles);
}

TEST(MoindresCarres, SystemeCarreResoluExactement) {
  // 2a + b = 5, a + 3b = 10 → a = 1, b = 3.
  auto s = moindres_carres({{2, 1}, {1, 3}}, Vecteur{5, 10});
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
  for (auto& ligne : x_mille) ligne[1] *= 1000.0;
  auto s = moindres_carres(x, y);
  auto s_mille = moindres_carres(x_mille, y);
  ASSERT_TRUE(s.has_value() && s_mille.has_value());
  EXPECT_NEAR(s_mille->beta[1] * 1000.0, s->beta[1], 1e-13);
  EXPECT_NEAR(s_mille->beta[0], s->beta[0], 1e-13);

  // Nearly proportional columns: the verdict does not change with their units.
  const Matrice presque = {{1, 1, 1.0}, {1, 2, 2.0}, {1, 3, 3.0 + 1e-12}, {1, 4, 4.0}};
  Matrice presque_mille = presque;
  for (auto& ligne : presque_mille) ligne[2] *= 1e6;
  attendre_refus(moindres_carres(presque, Vecteur{1, 2, 3, 5}), texte_colinearite);
  attendre_refus(moindres_carres(presque_mille, Vecteur{1, 2, 3, 5}), texte_colinearite);
}

}  // namespace
}  // namespace zezo::algebre
