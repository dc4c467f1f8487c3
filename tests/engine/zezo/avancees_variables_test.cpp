#include "avancees_variables.h"

#include <gtest/gtest.h>

#include <cmath>

#include "avancees_regression.h"

namespace zezo::avancees {
namespace {

const std::optional<double> manque;

TEST(LignesCompletes, GardeLesLignesOuToutEstPresent) {
  const std::vector<VariableNumerique> colonnes = {{1, manque, 3, 4, 5, 7}, {1, 2, manque, 4, 5, 6}};
  EXPECT_EQ(lignes_completes(colonnes), (std::vector<std::size_t>{0, 3, 4, 5}));
  EXPECT_TRUE(lignes_completes(std::vector<VariableNumerique>{}).empty());

  const auto valeurs = colonnes_aux_lignes(colonnes, std::vector<std::size_t>{0, 1, 5});
  ASSERT_EQ(valeurs.size(), 2u);
  EXPECT_EQ(valeurs[0][0], 1.0);
  EXPECT_TRUE(std::isnan(valeurs[0][1]));  // a missing value read anyway
  EXPECT_EQ(valeurs[1], (std::vector<double>{1, 2, 6}));
}

// Variables read as reals, NaN for a missing value, keep the rows and give
// the columns that optional values give, in one run or in many.
TEST(LignesCompletes, ReelsCommeOptionnels) {
  for (const std::size_t n : {std::size_t{6}, std::size_t{300'000}}) {
    std::vector<VariableNumerique> optionnels(3, VariableNumerique(n));
    std::vector<std::vector<double>> reels(3, std::vector<double>(n));
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t i = 0; i < n; ++i) {
        const bool absente = (i * (j + 3) + j) % (11 + j) == 0;
        const double x = static_cast<double>(i) * 0.5 - static_cast<double>(j);
        optionnels[j][i] = absente ? manque : std::optional<double>(x);
        reels[j][i] = absente ? std::nan("") : x;
      }
    const auto lignes = lignes_completes(optionnels);
    EXPECT_EQ(lignes_completes(reels), lignes) << n;
    EXPECT_LT(lignes.size(), n);
    EXPECT_EQ(colonnes_aux_lignes(reels, lignes), colonnes_aux_lignes(optionnels, lignes)) << n;
  }
}

TEST(VariablesNumeriques, LectureStricte) {
  struct Cas {
    const char* requete;
    const char* erreur;  // nullptr: accepted
  };
  const Cas cas[] = {
      {R"({"v": [[1, null], [2.5, 3]]})", nullptr},
      {R"({"v": []})", nullptr},
      {R"({})", "champ « v » absent ou mal formé"},
      {R"({"v": [[1], 2]})", "champ « v » absent ou mal formé"},
      {R"({"v": [[1, "2"]]})", "champ « v » absent ou mal formé"},
      {R"({"v": [[1, 2], [3]]})", "les variables n'ont pas le même nombre de personnes"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.requete);
    Document document;
    ASSERT_TRUE(document.lire(c.requete));
    auto variables = variables_numeriques(document.racine(), "v");
    if (c.erreur == nullptr) {
      EXPECT_TRUE(variables.has_value());
    } else {
      ASSERT_FALSE(variables.has_value());
      EXPECT_EQ(variables.error(), ErreurZezo::requeteInvalide(c.erreur));
    }
  }
}

TEST(NomsParDefaut, NumerotesDepuisUn) {
  EXPECT_TRUE(noms_par_defaut(0).empty());
  EXPECT_EQ(noms_par_defaut(3), (std::vector<std::string>{"x1", "x2", "x3"}));
}

TEST(RapportsCotes, BorneInfinieEcriteNulle) {
  const regression::RapportCotes rapports[] = {{2.0, 1.5, HUGE_VAL}};
  EXPECT_EQ(ecrire(liste_rapports_cotes(rapports)), R"([{"intervalle":[1.5,null],"valeur":2.0}])");
}

}  // namespace
}  // namespace zezo::avancees
