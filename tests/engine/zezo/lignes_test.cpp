#include "lignes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using zezo::Json;
using zezo::ecrire;
namespace avancees = zezo::avancees;

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(Enregistrements, AxesCumules) {
  const double valeurs[] = {2.0, 1.25, 0.5};
  const double parts[] = {40.0, 25.0, 10.0};
  EXPECT_EQ(ecrire(avancees::axes_json(valeurs, parts)),
            R"([{"cumul":40.0,"part":40.0,"valeur_propre":2.0},{"cumul":65.0,"part":25.0,"valeur_propre":1.25},)"
            R"({"cumul":75.0,"part":10.0,"valeur_propre":0.5}])");
  // Seven axes: five records.
  const std::vector<double> sept(7, 1.0);
  EXPECT_EQ(avancees::axes_json(sept, sept).elements()->size(), 5u);
}

TEST(Enregistrements, IndividusJusquALaPlusCourte) {
  const std::size_t lignes[] = {0, 3, 4};
  const std::pair<double, double> coordonnees[] = {{1.5, -2.0}, {0.0, NAN}};
  EXPECT_EQ(ecrire(avancees::individus_json(lignes, coordonnees)),
            R"([{"coordonnees":[1.5,-2.0],"rang":0},{"coordonnees":[0.0,null],"rang":3}])");
}

// The individuals' text, written straight, is the text of their records
// at the edges of the doubles and of the ranks.
TEST(Enregistrements, IndividusEcritsCommeLeursEnregistrements) {
  const double bords[] = {0.0,
                          -0.0,
                          std::numeric_limits<double>::denorm_min(),
                          -std::numeric_limits<double>::denorm_min(),
                          2.2250738585072009e-308,
                          std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::max(),
                          -std::numeric_limits<double>::max(),
                          1e-5,
                          9.999999999999999e-6,
                          1e16,
                          9999999999999998.0,
                          9007199254740993.0,
                          18446744073709551616.0,
                          0.1,
                          -1.0 / 3.0,
                          1e300,
                          NAN,
                          inf,
                          -inf};
  std::vector<std::size_t> lignes;
  std::vector<std::pair<double, double>> coordonnees;
  Json::Liste attendus;
  const std::size_t rangs[] = {0, 9, 10, 4294967296, std::numeric_limits<std::size_t>::max()};
  for (std::size_t i = 0; i < std::size(bords); ++i)
    for (std::size_t j = 0; j < std::size(bords); ++j) {
      lignes.push_back(rangs[(i + j) % std::size(rangs)]);
      coordonnees.emplace_back(bords[i], bords[j]);
      attendus.push_back(avancees::individu_json(lignes.back(), coordonnees.back()));
    }
  EXPECT_EQ(ecrire(avancees::individus_json(lignes, coordonnees)), ecrire(Json(std::move(attendus))));
}

TEST(Enregistrements, Modalites) {
  const double coordonnees[] = {0.5, -0.25, 1.0};
  EXPECT_EQ(ecrire(avancees::modalite_json(2, coordonnees, 2)), R"({"coordonnees":[0.5,-0.25],"modalite":2})");
  EXPECT_EQ(ecrire(avancees::modalite_json(0, coordonnees, 5)), R"({"coordonnees":[0.5,-0.25,1.0],"modalite":0})");
  struct Cas {
    const char* libelle;
    const char* modalite;
  };
  const Cas cas[] = {{"3", "3"},    {"+3", "3"},   {"-1", "null"}, {"a", "null"},   {"", "null"},
                     {"+", "null"}, {"3 ", "null"}, {"007", "7"},  {"18446744073709551615", "18446744073709551615"},
                     {"18446744073709551616", "null"}, {"++3", "null"}};
  for (const auto& c : cas) {
    EXPECT_EQ(ecrire(avancees::modalite_acm_json(c.libelle, 1, coordonnees, 1)),
              std::string(R"({"coordonnees":[0.5],"modalite":)") + c.modalite + R"(,"question":1})")
        << c.libelle;
  }
}

TEST(Enregistrements, RapportsDeCotes) {
  const avancees::RapportCotes rapports[] = {{2.5, 1.25, inf}, {NAN, 0.5, 1.0}};
  Json liste;
  avancees::rapports_cotes_json(rapports, liste);
  EXPECT_EQ(ecrire(liste),
            R"([{"intervalle":[1.25,null],"valeur":2.5},{"intervalle":[0.5,1.0],"valeur":null}])");
}

TEST(Enregistrements, Comparaisons) {
  const std::uint64_t codes[] = {1, 4, 7};
  EXPECT_EQ(ecrire(zezo::analyses::comparaison_en_json(codes, 0, 2, 1.5, 0.03, std::pair{0.25, 2.75})),
            R"({"difference":1.5,"groupes":[1,7],"intervalle":[0.25,2.75],"p":0.03})");
  EXPECT_EQ(ecrire(zezo::analyses::comparaison_en_json(codes, 1, 2, -0.5, 1.0, std::nullopt)),
            R"({"difference":-0.5,"groupes":[4,7],"intervalle":null,"p":1.0})");
}

TEST(Enregistrements, PoidsDesStrates) {
  const double tailles[] = {120.0, 80.0, 50.0};
  const std::uint64_t alloues[] = {30, 0};
  EXPECT_EQ(ecrire(zezo::metier::poids_strates(tailles, alloues)), "[4.0,null]");
}

TEST(Lignes, LignesEtColonnes) {
  const std::vector<std::vector<double>> colonnes = {{1.0, 0.0, 2.0}, {1.0, 1.0, 0.5}};
  EXPECT_EQ(avancees::ligne_reelle(colonnes, 2), (std::vector<double>{2.0, 0.5}));
  EXPECT_EQ(avancees::ligne_binaire(colonnes, 0), (std::vector<bool>{true, true}));
  EXPECT_EQ(avancees::ligne_binaire(colonnes, 2), (std::vector<bool>{false, false}));
  EXPECT_EQ(zezo::colonne(colonnes, 1), (std::vector<double>{0.0, 1.0}));
  EXPECT_TRUE(zezo::colonne({}, 3).empty());

  const std::vector<zezo::Colonne> variables = {{1.0, std::nullopt, 3.0}, {4.0, 5.0, std::nullopt}};
  const auto ligne = avancees::valeurs_ligne(variables, 1);
  EXPECT_TRUE(std::isnan(ligne[0]));
  EXPECT_EQ(ligne[1], 5.0);
  const std::size_t gardees[] = {2, 0};
  const auto valeurs = avancees::valeurs_aux_lignes(gardees, variables[1]);
  EXPECT_TRUE(std::isnan(valeurs[0]));
  EXPECT_EQ(valeurs[1], 4.0);

  const auto toutes = avancees::colonnes_avec_reponse(variables[0], {variables[1]});
  ASSERT_EQ(toutes.size(), 2u);
  EXPECT_EQ(*toutes[0], variables[0]);

  const std::vector<std::vector<std::uint64_t>> codes = {{0, 1, 2}, {5, 6, 7}};
  EXPECT_EQ(avancees::codes_aux_lignes(codes, 1, gardees), (std::vector<std::uint64_t>{7, 5}));
  const std::size_t choisies[] = {2, 0};
  EXPECT_EQ(zezo::extraire_cellules(codes, 1, choisies), (std::vector<std::uint64_t>{7, 5}));
  EXPECT_TRUE(zezo::extraire_cellules(codes, 1, {}).empty());
}

TEST(Lignes, ListesCoupees) {
  const std::vector<double> hauteurs = {0.5, 1.0, 2.0, 4.0};
  EXPECT_EQ(avancees::derniers_inverses(hauteurs, 10), (std::vector<double>{4.0, 2.0, 1.0, 0.5}));
  EXPECT_EQ(avancees::derniers_inverses(hauteurs, 2), (std::vector<double>{4.0, 2.0}));
  EXPECT_TRUE(avancees::derniers_inverses(hauteurs, 0).empty());
  EXPECT_EQ(avancees::premieres_valeurs(hauteurs, 3), (std::vector<double>{0.5, 1.0, 2.0}));
  // An empty group keeps its sums (divided by 1).
  const std::uint64_t effectifs[] = {4, 0};
  EXPECT_EQ(avancees::moyennes_de_groupe({{8.0, 2.0}, {3.0, 1.0}}, effectifs),
            (std::vector<std::vector<double>>{{2.0, 0.5}, {3.0, 1.0}}));
  const std::size_t positions[] = {1, 1};
  EXPECT_EQ(zezo::analyses::copier_groupes({{1.0}, {2.0, 3.0}}, positions),
            (std::vector<std::vector<double>>{{2.0, 3.0}, {2.0, 3.0}}));
}

TEST(Lignes, PoidsParPersonne) {
  const std::optional<std::uint64_t> groupes[] = {1, std::nullopt, 0};
  const double poids[] = {0.5, 2.0};
  EXPECT_EQ(zezo::metier::poids_par_personne(groupes, poids), (std::vector<double>{2.0, 1.0, 0.5}));
}

}  // namespace
