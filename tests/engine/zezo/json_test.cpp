#include "json.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

using zezo::Json;

std::string reel(double x) {
  std::string texte;
  zezo::ecrire_reel(x, texte);
  return texte;
}

TEST(Json, FormesDesReels) {
  struct Cas {
    double x;
    const char* texte;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Cas cas[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {12.0, "12.0"},
      {0.5, "0.5"},
      {-2.5, "-2.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1.4142135623730951, "1.4142135623730951"},
      {100.0, "100.0"},
      {123456789.0, "123456789.0"},
      {1e-5, "0.00001"},
      {1.5e-5, "0.000015"},
      {9.99e-6, "9.99e-6"},
      {1.5e-7, "1.5e-7"},
      {-1.5e-7, "-1.5e-7"},
      {1e16, "1e16"},
      {1.5e16, "1.5e16"},
      {9999999999999998.0, "9999999999999998.0"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {inf, "null"},
      {-inf, "null"},
  };
  for (const auto& c : cas) EXPECT_EQ(reel(c.x), c.texte) << c.x;
}

// Every written real reads back as the same double.
TEST(Json, ReelsRelusALIdentique) {
  std::mt19937_64 alea(7);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t bits = alea();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    if (!std::isfinite(x)) continue;
    const std::string texte = reel(x);
    double relu = 0;
    ASSERT_EQ(std::from_chars(texte.data(), texte.data() + texte.size(), relu).ec, std::errc{}) << texte;
    EXPECT_EQ(relu, x) << texte;
    EXPECT_EQ(texte.find('+'), std::string::npos) << texte;
  }
}

TEST(Json, EntiersEtReelsDistincts) {
  Json o = Json::objet();
  o.inserer("compte", std::uint64_t{12});
  o.inserer("moyenne", 12.0);
  o.inserer("ecart", std::int64_t{-3});
  o.inserer("max", std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(zezo::ecrire(o), R"({"compte":12,"ecart":-3,"max":18446744073709551615,"moyenne":12.0})");
}

TEST(Json, ClesEnOrdreDesOctets) {
  // Added in any order; upper case before lower case, accented after ASCII.
  Json o = Json::objet({{"zeta", 1}, {"é", 2}, {"a_b", 3}, {"Z", 4}, {"a", 5}, {"ab", 6}});
  o.inserer("a", 7);  // a repeated key keeps the last value
  EXPECT_EQ(zezo::ecrire(o), R"({"Z":4,"a":7,"a_b":3,"ab":6,"zeta":1,"é":2})");
  Json imbrique = Json::objet({{"ok", true}, {"resultat", Json::objet({{"b", nullptr}, {"a", Json::liste()}})}});
  EXPECT_EQ(zezo::ecrire(imbrique), R"({"ok":true,"resultat":{"a":[],"b":null}})");
}

TEST(Json, Textes) {
  struct Cas {
    std::string texte;
    const char* ecrit;
  };
  const Cas cas[] = {
      {"simple", R"("simple")"},
      {"guillemet \" et \\", R"("guillemet \" et \\")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\""},
      {"« é » / ✓", "\"« é » / ✓\""},
  };
  for (const auto& c : cas) EXPECT_EQ(zezo::ecrire(Json(c.texte)), c.ecrit);
}

TEST(Json, ListesEtBornes) {
  const double valeurs[] = {1.0, std::nan(""), -0.0};
  EXPECT_EQ(zezo::ecrire(Json::reels(valeurs)), "[1.0,null,-0.0]");
  const std::uint64_t n[] = {0, 3};
  EXPECT_EQ(zezo::ecrire(Json::entiers(n)), "[0,3]");
  Json liste;
  liste.ajouter(false).ajouter("x").ajouter(Json::objet());
  EXPECT_EQ(zezo::ecrire(liste), R"([false,"x",{}])");
}

}  // namespace

namespace {

// A list written in runs side by side is the text of the same list written
// whole: every size, from none to enough elements for all the threads.
TEST(Json, ListeEcriteCommeLaListe) {
  const auto element = [](std::size_t i) {
    return Json::objet({{"rang", i},
                        {"coordonnees", zezo::bornes(static_cast<double>(i) / 3.0,
                                                     i % 5 == 0 ? std::nan("") : -static_cast<double>(i))}});
  };
  const auto ecrire_element = [&](std::size_t i, std::string& texte) { zezo::ecrire(element(i), texte); };
  for (const std::size_t n : {0u, 1u, 2u, 7u, 100'000u}) {
    Json::Liste liste;
    for (std::size_t i = 0; i < n; ++i) liste.push_back(element(i));
    const Json dans_un_objet = Json::objet({{"a", Json::liste_ecrite(n, ecrire_element)}, {"b", 1}});
    EXPECT_EQ(zezo::ecrire(Json::liste_ecrite(n, ecrire_element)), zezo::ecrire(Json(std::move(liste)))) << n;
    EXPECT_TRUE(zezo::ecrire(dans_un_objet).ends_with("],\"b\":1}")) << n;
  }
}

}  // namespace
