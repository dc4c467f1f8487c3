// Clustering against R (hclust ward.D2, cutree, kmeans Lloyd) and the tie
// rules that make it deterministic.
#include "classification.h"

#include "references_factorielle_r.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace zezo::classification {
namespace {

namespace R = references_factorielle_r;

// The reference data come one list per variable and are turned into one row per individual. The
// result is dereferenced at once, which requires data that standardiser accepts: at least two
// rows, finite values and no constant column.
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
  // The column 1, 3 has mean 2 and, dividing by n - 1, standard deviation √2, so its first value
  // becomes -1/√2. In the column 5, 9 the second becomes 2/√8, which is √2/2.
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
  // Equality holds the group numbers themselves, not just the partition, to the reference; the
  // copies only give both sides the same element type.
  EXPECT_EQ(std::vector<std::uint64_t>(R::Cah_usarrests::groupes2.begin(), R::Cah_usarrests::groupes2.end()), *g2);
  EXPECT_EQ(std::vector<std::uint64_t>(R::Cah_usarrests::groupes4.begin(), R::Cah_usarrests::groupes4.end()), *g4);
}

TEST(Classification, CahPetitsCas) {
  const auto trois = cah({{0}, {1}, {3}});
  ASSERT_TRUE(trois);
  // Squared distances drive the merges. After 0 and 1 join at 1, the pair lies from the third at
  // ((1+1)·9 + (1+1)·4 - 1·1) / 3 = 25/3, whose root is the height. A merge is named by the lowest
  // index in each part.
  EXPECT_EQ(trois->fusions, (std::vector<Fusion>{{0, 1, 1.0}, {0, 2, std::sqrt(25.0 / 3)}}));
  EXPECT_EQ(*couper_arbre(*trois, 2), (std::vector<std::uint64_t>{0, 0, 1}));
  // 1 is as near to 0 as to 2: the chain merges (0, 1) first.
  const auto egal = cah({{0}, {1}, {2}});
  // Here the second merge is at (2·4 + 2·1 - 1) / 3 = 3, hence the √3.
  EXPECT_EQ(egal->fusions, (std::vector<Fusion>{{0, 1, 1.0}, {0, 2, std::sqrt(3.0)}}));
  EXPECT_EQ(*couper_arbre(*egal, 3), (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(*couper_arbre(*egal, 1), (std::vector<std::uint64_t>{0, 0, 0}));
  // With three individuals a cut can give one to three groups; both neighbours of that range are
  // refused.
  EXPECT_EQ(couper_arbre(*egal, 0).error(), ErreurCalcul::parametreInvalide(texte_groupes_arbre));
  EXPECT_EQ(couper_arbre(*egal, 4).error(), ErreurCalcul::parametreInvalide(texte_groupes_arbre));
  // A tree that does not belong to these individuals is refused, not read.
  EXPECT_FALSE(couper_arbre(ArbreCah{{{0, 7, 1.0}}, 2}, 1));
}

TEST(Classification, CahLimite) {
  // The rows are equal and have one variable to keep the input small; their number alone must
  // cause the refusal.
  Matrice trop(individus_max_cah + 1, std::vector<double>{1.0});
  EXPECT_EQ(cah(trop).error(), ErreurCalcul::parametreInvalide(texte_cah_limitee));
}

// Ward's hierarchy by the nearest-neighbour chain written as plainly as it
// is stated, on the full square of distances: the library's triangle in
// another order of memory must make the same merges at the same heights.
std::vector<Fusion> cah_simple(const Matrice& x) {
  const std::size_t n = x.size();
  Matrice d(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      double s = 0.0;
      for (std::size_t c = 0; c < x[i].size(); ++c) s += (x[i][c] - x[j][c]) * (x[i][c] - x[j][c]);
      // Distances stay squared in the table, as the update formula needs; the root is taken only
      // when a merge is recorded.
      d[i][j] = s;
    }
  std::vector<bool> actif(n, true);
  std::vector<double> taille(n, 1.0);
  std::vector<Fusion> fusions;
  std::vector<std::size_t> chaine;
  // n individuals make n - 1 merges. The 1 is added on the left because n - 1 would wrap around
  // for an empty input.
  while (fusions.size() + 1 < n) {
    // A chain starts, or starts again once used up, from the lowest index still active.
    if (chaine.empty())
      chaine.push_back(static_cast<std::size_t>(std::find(actif.begin(), actif.end(), true) - actif.begin()));
    const std::size_t o = chaine.back();
    const bool deux = chaine.size() >= 2;
    // The search begins from the previous link and gives it up only for a strictly smaller
    // distance. On a tie the chain therefore turns back and merges, where otherwise it could go
    // round among equal distances. A lone link starts from infinity, so any finite distance wins.
    std::size_t meilleur = deux ? chaine[chaine.size() - 2] : n;
    double dist = deux ? d[o][meilleur] : INFINITY;
    for (std::size_t k = 0; k < n; ++k)
      if (actif[k] && k != o && d[o][k] < dist) meilleur = k, dist = d[o][k];
    if (!deux || meilleur != chaine[chaine.size() - 2]) {
      chaine.push_back(meilleur);
      continue;
    }
    // The two last links are each other's nearest and leave the chain. What precedes them stays
    // usable, since a Ward merge never brings the new group closer to another than the nearer of
    // its two parts was.
    chaine.resize(chaine.size() - 2);
    const std::size_t bas = std::min(o, meilleur), haut = std::max(o, meilleur);
    // Rounding in the updates could leave a tiny negative square, which the max keeps out of the
    // root.
    fusions.push_back({bas, haut, std::sqrt(std::max(dist, 0.0))});
    // The formula needs the sizes from before the merge, so they change only after this loop. The
    // merged group takes over the lower index and the higher one is retired.
    for (std::size_t k = 0; k < n; ++k)
      if (actif[k] && k != bas && k != haut)
        d[bas][k] = d[k][bas] = ((taille[bas] + taille[k]) * d[bas][k] + (taille[haut] + taille[k]) * d[haut][k] -
                                 taille[k] * dist) /
                                (taille[bas] + taille[haut] + taille[k]);
    actif[haut] = false;
    taille[bas] += taille[haut];
  }
  // The chain finds merges out of height order. Sorting puts the tree in order, and stability
  // leaves equal heights in the order they were found.
  std::stable_sort(fusions.begin(), fusions.end(),
                   [](const Fusion& a, const Fusion& b) { return a.hauteur < b.hauteur; });
  return fusions;
}

TEST(Classification, CahLesFusionsDeLaChaineSimple) {
  std::mt19937_64 graine(7);
  std::normal_distribution<double> normale;
  // Whole values in a small range tie often, which exercises the tie rules.
  const auto individus = [&](std::size_t n, std::size_t m, bool entiers) {
    Matrice x(n, std::vector<double>(m));
    for (auto& ligne : x)
      for (double& v : ligne) v = entiers ? static_cast<double>(graine() % 4) : normale(graine);
    return x;
  };
  struct Cas {
    const char* nom;
    Matrice x;
  };
  // Cases draw from the same generator in list order, so a new one belongs at the end if the
  // others are to keep their data.
  const Cas cas[] = {
      {"2", individus(2, 2, false)},
      {"5", individus(5, 3, false)},
      {"9 entiers", individus(9, 2, true)},
      {"31", individus(31, 5, false)},
      {"200 entiers", individus(200, 2, true)},
      {"301 a une variable, ex aequo", individus(301, 1, true)},
      {"1001", individus(1001, 3, false)},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const auto arbre = cah(c.x);
    ASSERT_TRUE(arbre);
    // Indices, heights and order must all be equal, with no tolerance on the heights.
    EXPECT_EQ(arbre->fusions, cah_simple(c.x));
  }
}

TEST(Classification, KMoyennesCommeR) {
  const auto z = usarrests_standardises();
  Matrice centres;
  // The reference gives its starting centres as row numbers, so both computations begin from the
  // same individuals.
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
  // The starts are judged by the within-group sum of squares added over the groups; the small
  // margin below covers rounding only.
  double w = 0, w0 = 0;
  for (double x : meilleur->intra) w += x;
  for (double x : r->intra) w0 += x;
  EXPECT_LE(w, w0 + 1e-12);
}

TEST(Classification, KMoyennesCasLimites) {
  const Matrice quatre = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
  const auto chacun = k_moyennes(quatre, 4);
  ASSERT_TRUE(chacun);
  // Four distinct individuals in four groups: the first pass assigns them, and the second finds
  // nothing to change and ends the run.
  EXPECT_EQ(chacun->passes, 2u);
  for (double x : chacun->intra) EXPECT_EQ(x, 0.0);
  EXPECT_EQ(chacun->inter, chacun->totale);
  // Fewer distinct individuals than groups: every start empties a group.
  EXPECT_EQ(k_moyennes({{1}, {1}, {2}}, 3).error(), ErreurCalcul::parametreInvalide(texte_groupe_vide));
  // The number of groups runs from 2 to the number of individuals; 1 and 5 lie just outside for
  // these four.
  EXPECT_EQ(k_moyennes(quatre, 1).error(), ErreurCalcul::parametreInvalide(texte_groupes_k_moyennes));
  EXPECT_EQ(k_moyennes(quatre, 5).error(), ErreurCalcul::parametreInvalide(texte_groupes_k_moyennes));
  // Beyond the largest number of groups, refused before any start.
  Matrice ligne(groupes_max_k_moyennes + 1);
  // Distinct values ensure that a refusal comes from the number of groups and not from one left
  // empty.
  for (std::size_t i = 0; i < ligne.size(); ++i) ligne[i] = {static_cast<double>(i)};
  EXPECT_EQ(k_moyennes(ligne, groupes_max_k_moyennes + 1).error(),
            ErreurCalcul::parametreInvalide(texte_k_moyennes_limitees));
  const auto au_plafond = k_moyennes(ligne, groupes_max_k_moyennes);
  ASSERT_TRUE(au_plafond);
  EXPECT_EQ(au_plafond->effectifs.size(), groupes_max_k_moyennes);
  EXPECT_EQ(k_moyennes_depuis(quatre, {{0, 0}, {1}}, 100).error(),
            ErreurCalcul::parametreInvalide(texte_centre_initial));
  EXPECT_EQ(k_moyennes_depuis(quatre, {{0, 0}, {1, INFINITY}}, 100).error(),
            ErreurCalcul::parametreInvalide(texte_centre_initial));
  // One pass allowed: the first always changes.
  EXPECT_EQ(k_moyennes_depuis(quatre, {{0, 0}, {10, 10}}, 1).error(), ErreurCalcul::parametreInvalide(texte_instable));
  // Ties go to the lowest centre.
  const auto egal = k_moyennes_depuis({{0}, {1}, {2}}, {{0}, {2}}, 100);
  // The individual at 1 is at distance 1 from both centres and joins the first. That centre then
  // moves to 0.5, which confirms the choice.
  EXPECT_EQ(egal->groupes, (std::vector<std::uint64_t>{0, 0, 1}));
}

}  // namespace
}  // namespace zezo::classification
