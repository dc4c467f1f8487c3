// Clustering against R (hclust ward.D2, cutree, kmeans Lloyd) and the tie
// rules that make it deterministic.
#include "classification.h"

#include "references_factorielle_r.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zezo::classification {
namespace {

namespace R = references_factorielle_r;

Matrice usarrests_standardises() {
  const auto& colonnes = R::Acp_usarrests::donnees;
  Matrice individus(colonnes.front().size(), std::vector<double>(colonnes.size()));
  for (std::size_t j = 0; j < colonnes.size(); ++j)
    for (std::size_t i = 0; i < colonnes[j].size(); ++i) individus[i][j] = colonnes[j][i];
  return *standardiser(individus);
}

TEST(Classification, Standardiser) {
  EXPECT_EQ(standardiser({{1.0}}).error(), ErreurCalcul::effectifInsuffisant(2, 1));
  const auto z = standardiser({{1, 5}, {3, 9}});
  ASSERT_TRUE(z);
  EXPECT_NEAR((*z)[0][0], -std::sqrt(2.0) / 2, 1e-15);
  EXPECT_NEAR((*z)[1][1], std::sqrt(2.0) / 2, 1e-15);
  EXPECT_EQ(standardiser({{1, 5}, {3, 5}}).error(), ErreurCalcul::parametreInvalide(texte_constante));
  EXPECT_EQ(standardiser({{1, 5}, {3}}).error(), ErreurCalcul::parametreInvalide(texte_nombre_de_variables));
  EXPECT_EQ(standardiser({{}, {}}).error(), ErreurCalcul::parametreInvalide(texte_nombre_de_variables));
  EXPECT_EQ(standardiser({{1, NAN}, {3, 1}}).error(), ErreurCalcul::valeurNonFinie());
}

TEST(Classification, CahCommeR) {
  const auto z = usarrests_standardises();
  const auto arbre = cah(z);
  ASSERT_TRUE(arbre);
  const auto h = hauteurs(*arbre);
  ASSERT_EQ(h.size(), R::Cah_usarrests::hauteurs.size());
  for (std::size_t i = 0; i < h.size(); ++i) EXPECT_NEAR(h[i], R::Cah_usarrests::hauteurs[i], 1e-12) << i;
  const auto g2 = couper_arbre(*arbre, 2), g4 = couper_arbre(*arbre, 4);
  EXPECT_EQ(std::vector<std::uint64_t>(R::Cah_usarrests::groupes2.begin(), R::Cah_usarrests::groupes2.end()), *g2);
  EXPECT_EQ(std::vector<std::uint64_t>(R::Cah_usarrests::groupes4.begin(), R::Cah_usarrests::groupes4.end()), *g4);
}

TEST(Classification, CahPetitsCas) {
  const auto trois = cah({{0}, {1}, {3}});
  ASSERT_TRUE(trois);
  EXPECT_EQ(trois->fusions, (std::vector<Fusion>{{0, 1, 1.0}, {0, 2, std::sqrt(25.0 / 3)}}));
  EXPECT_EQ(*couper_arbre(*trois, 2), (std::vector<std::uint64_t>{0, 0, 1}));
  // 1 is as near to 0 as to 2: the chain merges (0, 1) first.
  const auto egal = cah({{0}, {1}, {2}});
  EXPECT_EQ(egal->fusions, (std::vector<Fusion>{{0, 1, 1.0}, {0, 2, std::sqrt(3.0)}}));
  EXPECT_EQ(*couper_arbre(*egal, 3), (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(*couper_arbre(*egal, 1), (std::vector<std::uint64_t>{0, 0, 0}));
  EXPECT_EQ(couper_arbre(*egal, 0).error(), ErreurCalcul::parametreInvalide(texte_groupes_arbre));
  EXPECT_EQ(couper_arbre(*egal, 4).error(), ErreurCalcul::parametreInvalide(texte_groupes_arbre));
  // A tree that does not belong to these individuals is refused, not read.
  EXPECT_FALSE(couper_arbre(ArbreCah{{{0, 7, 1.0}}, 2}, 1));
}

TEST(Classification, CahLimite) {
  Matrice trop(individus_max_cah + 1, std::vector<double>{1.0});
  EXPECT_EQ(cah(trop).error(), ErreurCalcul::parametreInvalide(texte_cah_limitee));
}

TEST(Classification, KMoyennesCommeR) {
  const auto z = usarrests_standardises();
  Matrice centres;
  for (unsigned i : R::KMoyennes_usarrests::departs) centres.push_back(z[i]);
  const auto r = k_moyennes_depuis(z, centres, 100);
  ASSERT_TRUE(r) << message(r.error());
  EXPECT_EQ(r->groupes, std::vector<std::uint64_t>(R::KMoyennes_usarrests::groupes.begin(),
                                                   R::KMoyennes_usarrests::groupes.end()));
  for (std::size_t g = 0; g < 3; ++g) EXPECT_NEAR(r->intra[g], R::KMoyennes_usarrests::intra[g], 1e-10);
  EXPECT_NEAR(r->totale, R::KMoyennes_usarrests::totale, 1e-10);
  // The best of the ten starts is no worse than this one.
  const auto meilleur = k_moyennes(z, 3);
  ASSERT_TRUE(meilleur);
  double w = 0, w0 = 0;
  for (double x : meilleur->intra) w += x;
  for (double x : r->intra) w0 += x;
  EXPECT_LE(w, w0 + 1e-12);
}

TEST(Classification, KMoyennesCasLimites) {
  const Matrice quatre = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
  const auto chacun = k_moyennes(quatre, 4);
  ASSERT_TRUE(chacun);
  EXPECT_EQ(chacun->passes, 2u);
  for (double x : chacun->intra) EXPECT_EQ(x, 0.0);
  EXPECT_EQ(chacun->inter, chacun->totale);
  // Fewer distinct individuals than groups: every start empties a group.
  EXPECT_EQ(k_moyennes({{1}, {1}, {2}}, 3).error(), ErreurCalcul::parametreInvalide(texte_groupe_vide));
  EXPECT_EQ(k_moyennes(quatre, 1).error(), ErreurCalcul::parametreInvalide(texte_groupes_k_moyennes));
  EXPECT_EQ(k_moyennes(quatre, 5).error(), ErreurCalcul::parametreInvalide(texte_groupes_k_moyennes));
  EXPECT_EQ(k_moyennes_depuis(quatre, {{0, 0}, {1}}, 100).error(),
            ErreurCalcul::parametreInvalide(texte_centre_initial));
  EXPECT_EQ(k_moyennes_depuis(quatre, {{0, 0}, {1, INFINITY}}, 100).error(),
            ErreurCalcul::parametreInvalide(texte_centre_initial));
  // One pass allowed: the first always changes.
  EXPECT_EQ(k_moyennes_depuis(quatre, {{0, 0}, {10, 10}}, 1).error(), ErreurCalcul::parametreInvalide(texte_instable));
  // Ties go to the lowest centre.
  const auto egal = k_moyennes_depuis({{0}, {1}, {2}}, {{0}, {2}}, 100);
  EXPECT_EQ(egal->groupes, (std::vector<std::uint64_t>{0, 0, 1}));
}

}  // namespace
}  // namespace zezo::classification
