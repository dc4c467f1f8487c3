#include "tris.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zezo::ErreurCalcul;
namespace tris = zezo::tris;
using Codes = std::vector<tris::Code>;
using Effectifs = std::vector<tris::Effectif>;

const auto aucune_modalite = ErreurCalcul::parametreInvalide(tris::texte_aucune_modalite);
const auto code_trop_grand = ErreurCalcul::parametreInvalide(tris::texte_code_trop_grand);

TEST(Tris, TriAPlat) {
  const Codes codes{0, 2, 2};
  const auto t = tris::tri_a_plat(codes, 3).value();
  EXPECT_EQ(t.effectifs, (Effectifs{1, 0, 2}));
  EXPECT_EQ(t.pourcentages, (std::vector<double>{100.0 / 3, 0.0, 200.0 / 3}));
  EXPECT_EQ(t.cumules, (std::vector<double>{100.0 / 3, 100.0 / 3, 100.0}));
  EXPECT_EQ(t.modes, (Codes{2}));
  EXPECT_EQ(t.total, 3u);
  EXPECT_EQ(tris::tri_a_plat(Codes{0, 1}, 2).value().modes, (Codes{0, 1}));
  // The last cumulated share is exactly 100 even where the shares do not add up.
  const Codes sept{0, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(tris::tri_a_plat(sept, 7).value().cumules.back(), 100.0);
}

TEST(Tris, TriAPlatRefus) {
  EXPECT_EQ(tris::tri_a_plat({}, 0).error(), aucune_modalite);
  EXPECT_EQ(tris::tri_a_plat({}, 3).error(), ErreurCalcul::donneesVides());
  EXPECT_EQ(tris::tri_a_plat(Codes{0, 3}, 3).error(), code_trop_grand);
  // Absurd numbers of categories are refused before anything is allocated.
  EXPECT_EQ(tris::tri_a_plat(Codes{0}, ~std::uint64_t{0}).error(),
            ErreurCalcul::parametreInvalide(tris::texte_trop_de_modalites));
  EXPECT_TRUE(tris::tri_a_plat(Codes{0}, tris::cases_max).has_value());
  EXPECT_EQ(tris::tri_a_plat(Codes{0}, tris::cases_max + 1).error(),
            ErreurCalcul::parametreInvalide(tris::texte_trop_de_modalites));
}

TEST(Tris, TableauCroise) {
  const auto t = tris::tableau_croise(Codes{0, 0, 1}, Codes{1, 0, 1}, 2, 2).value();
  using Table = std::vector<std::vector<double>>;
  EXPECT_EQ(t.effectifs, (std::vector<Effectifs>{{1, 1}, {0, 1}}));
  EXPECT_EQ(t.totaux_lignes, (Effectifs{2, 1}));
  EXPECT_EQ(t.totaux_colonnes, (Effectifs{1, 2}));
  EXPECT_EQ(t.en_ligne, (Table{{50, 50}, {0, 100}}));
  EXPECT_EQ(t.en_colonne, (Table{{100, 50}, {0, 50}}));
  EXPECT_EQ(t.sur_total, (Table{{100.0 / 3, 100.0 / 3}, {0, 100.0 / 3}}));
  EXPECT_EQ(t.total, 3u);
  const auto vide = tris::tableau_croise(Codes{0, 1}, Codes{0, 1}, 3, 2).value();
  EXPECT_EQ(vide.en_ligne[2], (std::vector<double>{0, 0}));
  EXPECT_EQ(vide.totaux_lignes[2], 0u);
}

TEST(Tris, TableauCroiseOrdreDesRefus) {
  const auto longueurs = ErreurCalcul::parametreInvalide(tris::texte_longueurs);
  EXPECT_EQ(tris::tableau_croise(Codes{0, 1, 0}, Codes{0, 1}, 2, 2).error(), longueurs);
  // A bad code in either list comes before the lengths.
  EXPECT_EQ(tris::tableau_croise(Codes{0, 2, 0}, Codes{0, 1}, 2, 2).error(), code_trop_grand);
  EXPECT_EQ(tris::tableau_croise(Codes{0, 1, 0}, Codes{0, 5}, 2, 2).error(), code_trop_grand);
  EXPECT_EQ(tris::tableau_croise(Codes{0}, Codes{0}, 0, 2).error(), aucune_modalite);
  EXPECT_EQ(tris::tableau_croise(Codes{0}, Codes{0}, 1, 0).error(), aucune_modalite);
  EXPECT_EQ(tris::tableau_croise({}, {}, 2, 2).error(), ErreurCalcul::donneesVides());
  EXPECT_EQ(tris::tableau_croise(Codes{0}, Codes{0}, tris::cases_max, 2).error(),
            ErreurCalcul::parametreInvalide(tris::texte_trop_de_modalites));
}

TEST(Tris, ChoixMultiple) {
  const std::vector<Codes> personnes{{0, 0, 1}, {1}, {}};
  const auto c = tris::choix_multiple(personnes, 2).value();
  EXPECT_EQ(c.effectifs, (Effectifs{1, 2}));
  EXPECT_EQ(c.repondants, 2u);
  EXPECT_EQ(c.reponses, 3u);
  EXPECT_EQ(c.sur_repondants, (std::vector<double>{50, 100}));
  EXPECT_EQ(c.sur_reponses, (std::vector<double>{100.0 / 3, 200.0 / 3}));
  EXPECT_EQ(tris::choix_multiple(std::vector<Codes>{{}, {}}, 2).error(), ErreurCalcul::donneesVides());
  EXPECT_EQ(tris::choix_multiple({}, 2).error(), ErreurCalcul::donneesVides());
  EXPECT_EQ(tris::choix_multiple(std::vector<Codes>{{0}, {5}}, 2).error(), code_trop_grand);
  EXPECT_EQ(tris::choix_multiple(std::vector<Codes>{{0}}, 0).error(), aucune_modalite);
}

}  // namespace
