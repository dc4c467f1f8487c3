#include "lecture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using zezo::Document;
using zezo::ErreurZezo;
using zezo::Requete;

constexpr std::optional<double> manque{};

std::string erreur_champ(const char* nom) { return std::string("champ « ") + nom + " » absent ou mal formé"; }

// Parses a request kept alive by the fixture for the readers' views.
class Lecture : public testing::Test {
 protected:
  Requete lire(std::string_view texte) {
    documents_.emplace_back(std::make_unique<Document>());
    EXPECT_TRUE(documents_.back()->lire(texte)) << texte;
    return documents_.back()->racine();
  }
  std::vector<std::unique_ptr<Document>> documents_;
};

template <typename T>
std::string message(const zezo::ResultatZezo<T>& r) {
  return r ? std::string("(accepté)") : r.error().message();
}

TEST_F(Lecture, NombresSimples) {
  struct Cas {
    const char* requete;
    std::optional<double> requis;     // nullopt: refused
    std::optional<double> optionnel;  // value when accepted and present
    bool optionnel_refuse;
  };
  const Cas cas[] = {
      {R"({"seuil": 4})", 4.0, 4.0, false},
      {R"({"seuil": -3})", -3.0, -3.0, false},
      {R"({"seuil": 2.5})", 2.5, 2.5, false},
      {R"({"seuil": 1e2})", 100.0, 100.0, false},
      {R"({"seuil": 18446744073709551615})", 18446744073709551615.0, 18446744073709551615.0, false},
      {R"({"seuil": 123456789012345678901234567890})", 1.2345678901234568e29, 1.2345678901234568e29, false},
      {R"({"seuil": -99999999999999999999})", -1e20, -1e20, false},
      {R"({"seuil": "4"})", std::nullopt, std::nullopt, true},
      {R"({"seuil": true})", std::nullopt, std::nullopt, true},
      {R"({"seuil": [4]})", std::nullopt, std::nullopt, true},
      {R"({"seuil": {}})", std::nullopt, std::nullopt, true},
      {R"({"seuil": null})", std::nullopt, std::nullopt, false},
      {R"({"Seuil": 4})", std::nullopt, std::nullopt, false},
      {R"({})", std::nullopt, std::nullopt, false},
      {R"([{"seuil": 4}])", std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cas) {
    const Requete r = lire(c.requete);
    const auto requis = zezo::nombre_requis(r, "seuil");
    if (c.requis) {
      ASSERT_TRUE(requis.has_value()) << c.requete;
      EXPECT_EQ(*requis, *c.requis) << c.requete;
    } else {
      EXPECT_EQ(message(requis), erreur_champ("seuil")) << c.requete;
    }
    const auto optionnel = zezo::nombre_optionnel(r, "seuil");
    const auto defaut = zezo::nombre_ou_defaut(r, "seuil", 0.95);
    if (c.optionnel_refuse) {
      EXPECT_EQ(message(optionnel), erreur_champ("seuil")) << c.requete;
      EXPECT_EQ(message(defaut), erreur_champ("seuil")) << c.requete;
    } else {
      ASSERT_TRUE(optionnel.has_value()) << c.requete;
      EXPECT_EQ(*optionnel, c.optionnel) << c.requete;
      EXPECT_EQ(*defaut, c.optionnel.value_or(0.95)) << c.requete;
    }
  }
}

TEST_F(Lecture, EntierNaturel) {
  struct Cas {
    const char* requete;
    std::optional<std::uint64_t> valeur;
  };
  const Cas cas[] = {
      {R"({"modalites": 3})", 3},
      {R"({"modalites": 0})", 0},
      {R"({"modalites": 18446744073709551615})", 18446744073709551615u},
      {R"({"modalites": 18446744073709551616})", std::nullopt},
      {R"({"modalites": 3.0})", std::nullopt},
      {R"({"modalites": 1e3})", std::nullopt},
      {R"({"modalites": -1})", std::nullopt},
      {R"({"modalites": -0})", std::nullopt},
      {R"({"modalites":-0})", std::nullopt},
      {R"({"modalites": "3"})", std::nullopt},
      {R"({"modalites": null})", std::nullopt},
      {R"({"modalites": [3]})", std::nullopt},
      {R"({})", std::nullopt},
      {R"(3)", std::nullopt},
  };
  for (const auto& c : cas) {
    const auto n = zezo::entier_naturel(lire(c.requete), "modalites");
    if (c.valeur) {
      ASSERT_TRUE(n.has_value()) << c.requete;
      EXPECT_EQ(*n, *c.valeur) << c.requete;
    } else {
      EXPECT_EQ(message(n), erreur_champ("modalites")) << c.requete;
    }
  }
}

TEST_F(Lecture, MoinsZeroEstUnReelPourLesNombres) {
  const auto x = zezo::nombre_requis(lire(R"({"a": -0, "s": "x-0"})"), "a");
  ASSERT_TRUE(x.has_value());
  EXPECT_EQ(*x, 0.0);
  // "-0" inside a string is text, never read as a number.
  EXPECT_EQ(lire(R"({"s": "-0 et 99999999999999999999", "n": -0})").membre("s").texte(),
            "-0 et 99999999999999999999");
  const auto codes = zezo::champ_codes(lire(R"({"codes": [0, -0]})"), "codes");
  EXPECT_EQ(message(codes), erreur_champ("codes"));
  // An escaped quote does not end the string.
  const Requete r = lire(R"({"s": "a\"-0 \\", "v": [[-0, 18446744073709551616, -0.5, -0e1]]})");
  EXPECT_EQ(r.membre("s").texte(), "a\"-0 \\");
  const auto v = zezo::champ_listes_nombres(r, "v");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ((*v)[0], (std::vector<std::optional<double>>{-0.0, 18446744073709551616.0, -0.5, -0.0}));
  EXPECT_EQ(message(zezo::champ_listes_codes(r, "v")), erreur_champ("v"));
}

TEST_F(Lecture, ListesDeNombres) {
  const auto ok = zezo::champ_nombres(lire(R"({"valeurs": [1, 2.5, null, -3]})"), "valeurs");
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, (std::vector<std::optional<double>>{1.0, 2.5, manque, -3.0}));
  for (const char* mauvais : {R"({"valeurs": [1, true]})", R"({"valeurs": [1, "2"]})", R"({"valeurs": [[1]]})",
                              R"({"valeurs": "1,2"})", R"({"valeurs": 4})", R"({"valeurs": null})", R"({})"}) {
    EXPECT_EQ(message(zezo::champ_nombres(lire(mauvais), "valeurs")), erreur_champ("valeurs")) << mauvais;
  }
  const auto vide = zezo::champ_nombres(lire(R"({"valeurs": []})"), "valeurs");
  ASSERT_TRUE(vide.has_value());
  EXPECT_TRUE(vide->empty());
}

TEST_F(Lecture, ListesDeCodes) {
  const auto ok = zezo::champ_codes(lire(R"({"codes": [0, 2, null]})"), "codes");
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, (std::vector<std::optional<std::uint64_t>>{0, 2, std::nullopt}));
  for (const char* mauvais : {R"({"codes": [0, 2.0]})", R"({"codes": [0, -1]})", R"({"codes": [0, "1"]})",
                              R"({"codes": [0, 1.5]})", R"({"codes": [false]})", R"({"codes": [{}]})",
                              R"({"codes": 4})"}) {
    EXPECT_EQ(message(zezo::champ_codes(lire(mauvais), "codes")), erreur_champ("codes")) << mauvais;
  }
}

TEST_F(Lecture, ListesDeListes) {
  const auto ok = zezo::champ_listes_codes(lire(R"({"reponses": [[0, 0, 1], [1, null], [null], []]})"), "reponses");
  ASSERT_TRUE(ok.has_value());
  ASSERT_EQ(ok->size(), 4u);
  EXPECT_EQ((*ok)[1], (std::vector<std::optional<std::uint64_t>>{1, std::nullopt}));
  for (const char* mauvais : {R"({"reponses": [[0], 1]})", R"({"reponses": [[0], [1.5]]})",
                              R"({"reponses": [[0], null]})", R"({"reponses": {"a": [0]}})"}) {
    EXPECT_EQ(message(zezo::champ_listes_codes(lire(mauvais), "reponses")), erreur_champ("reponses")) << mauvais;
  }
  const auto reels = zezo::champ_listes_nombres(lire(R"({"items": [[1, null], [2.5]]})"), "items");
  ASSERT_TRUE(reels.has_value());
  EXPECT_EQ((*reels)[0], (std::vector<std::optional<double>>{1.0, manque}));
}

// Long lists are read in runs side by side: the same values, in order, as
// the element by element walk, and a bad element anywhere, in any list of a
// list of lists, refuses the field as it does in a short list.
TEST_F(Lecture, LonguesListesLuesParMorceaux) {
  constexpr std::size_t n = 150'000;
  std::string valeurs, codes;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string sep = i == 0 ? "" : ",";
    valeurs += sep + (i % 11 == 0 ? std::string("null") : std::to_string(i) + ".25");
    codes += sep + (i % 13 == 0 ? std::string("null") : std::to_string(i % 9));
  }
  const auto reels = zezo::champ_reels(lire(R"({"v":[)" + valeurs + "]}"), "v");
  ASSERT_TRUE(reels.has_value());
  ASSERT_EQ(reels->size(), n);
  for (std::size_t i = 0; i < n; i += 997)
    if (i % 11 == 0) EXPECT_TRUE(std::isnan((*reels)[i])) << i;
    else EXPECT_EQ((*reels)[i], static_cast<double>(i) + 0.25) << i;
  const auto presents = zezo::champ_codes_presents(lire(R"({"c":[)" + codes + "]}"), "c");
  ASSERT_TRUE(presents.has_value());
  EXPECT_EQ(presents->manquants, (n + 12) / 13);
  ASSERT_EQ(presents->valeurs.size(), n - presents->manquants);
  EXPECT_EQ(presents->valeurs[0], 1u);
  EXPECT_EQ(presents->valeurs.back(), (n - 1) % 9);
  const auto listes = zezo::champ_listes_nombres(lire(R"({"l":[[)" + valeurs + "],[1,null],[" + valeurs + "]]}"), "l");
  ASSERT_TRUE(listes.has_value());
  ASSERT_EQ(listes->size(), 3u);
  EXPECT_EQ((*listes)[1], (std::vector<std::optional<double>>{1.0, manque}));
  EXPECT_EQ((*listes)[2].size(), n);
  EXPECT_EQ((*listes)[2][n - 1], static_cast<double>(n - 1) + 0.25);

  for (const std::string mauvais : {"true", "\"2\"", "[1]", "{}", "-1", "1.5"}) {
    for (const std::size_t ou : {std::size_t{1}, n / 3, n - 1}) {
      const auto avec = [&](const std::string& liste) {
        const std::size_t debut = liste.rfind(',', liste.size() * ou / n) + 1;
        std::string l = liste;
        return l.insert(debut, mauvais + ",");
      };
      const bool code = mauvais == "-1" || mauvais == "1.5";
      if (code) {
        EXPECT_EQ(message(zezo::champ_codes_presents(lire(R"({"c":[)" + avec(codes) + "]}"), "c")), erreur_champ("c"))
            << mauvais << " at " << ou;
      } else {
        EXPECT_EQ(message(zezo::champ_reels(lire(R"({"v":[)" + avec(valeurs) + "]}"), "v")), erreur_champ("v"))
            << mauvais << " at " << ou;
        EXPECT_EQ(message(zezo::champ_listes_nombres(
                      lire(R"({"l":[[)" + valeurs + "],[" + avec(valeurs) + "]]}"), "l")),
                  erreur_champ("l"))
            << mauvais << " at " << ou;
      }
    }
  }
}

TEST_F(Lecture, Noms) {
  auto elements = zezo::tableau(lire(R"({"noms": ["âge", "revenu"]})"), "noms");
  ASSERT_TRUE(elements.has_value());
  EXPECT_EQ(*zezo::liste_textes(*elements), (std::vector<std::string>{"âge", "revenu"}));
  for (const char* mauvais : {R"({"noms": ["âge", null]})", R"({"noms": [1]})"}) {
    auto e = zezo::tableau(lire(mauvais), "noms");
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(message(zezo::liste_textes(*e)), erreur_champ("noms")) << mauvais;
  }
}

TEST_F(Lecture, SansManquant) {
  EXPECT_EQ(message(zezo::sans_manquant({100.0, manque, 50.0}, "tailles")), erreur_champ("tailles"));
  EXPECT_EQ(*zezo::sans_manquant({100.0, 50.0}, "tailles"), (std::vector<double>{100.0, 50.0}));
  EXPECT_TRUE(zezo::sans_manquant({}, "tailles")->empty());
}

TEST_F(Lecture, AidesDeListes) {
  EXPECT_EQ(zezo::valeurs_presentes(std::vector<std::optional<double>>{1.0, manque, 3.0}),
            (std::vector<double>{1.0, 3.0}));
  const double valeurs[] = {1.0, 2.0, 3.0};
  const std::uint64_t effectifs[] = {4, 0, 1};
  EXPECT_EQ(zezo::valeurs_retenues(valeurs, effectifs), (std::vector<double>{1.0, 3.0}));
  EXPECT_TRUE(zezo::meme_longueur(3, 3).has_value());
  EXPECT_EQ(message(zezo::meme_longueur(3, 2)), "les variables n'ont pas le même nombre de personnes");
  EXPECT_EQ(zezo::ecrire(zezo::bornes(0.25, INFINITY)), "[0.25,null]");
}

}  // namespace
