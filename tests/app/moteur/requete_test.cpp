// Request texts: every kind of field written as JSON, reals that read back to
// the same bits, and numbers that are not finite refused before any call.
#include "moteur/requete.h"

#include "moteur/moteur_natif.h"
#include "factice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace tessamuro {
namespace {

// Chains the writers into one request and compares the whole text, so field order, commas and
// brackets are pinned along with the values.
TEST(Requete, GoldenTextOfEveryField) {
  // The last literal is 2^53 + 1, which no double holds: it rounds to 9007199254740992, the number
  // expected in the text. Negative zero must keep its sign.
  const Nombres nombres = {2.0, std::nullopt, 0.1, -0.0, 1e21, 5e-324, 1e-7, -3.0, 9007199254740993.0};
  const ListeCodes codes = {0, std::nullopt, 12};
  // An empty list and a list holding one missing value must stay distinct, as [] and [null].
  const std::vector<Nombres> listes = {{1.5}, {}, {std::nullopt}};
  const std::vector<ListeCodes> listesCodes = {{1, std::nullopt}, {}};
  const std::vector<std::vector<int>> index = {{0, 3}, {}, {2}};
  const std::vector<double> poids = {1.0, 0.5};
  const std::string texte =
      Requete("tri_a_plat")
          .texte("nom", QStringLiteral("Zone \"A\" \\ é\n\t\x01 😀"))
          .entier("modalites", 3)
          .reel("niveau", 0.95)
          .nombres("valeurs", nombres)
          .codes("codes", codes)
          .listesNombres("variables", listes)
          .listesCodes("questions", listesCodes)
          .listesIndex("reponses", index)
          .reels("poids", poids)
          .textes("noms", {QStringLiteral("Zone : Sud"), QString()})
          .finir();
  EXPECT_EQ(texte,
            "{\"analyse\":\"tri_a_plat\",\"nom\":\"Zone \\\"A\\\" \\\\ \xc3\xa9\\n\\t\\u0001 \xf0\x9f\x98\x80\","
            "\"modalites\":3,\"niveau\":0.95,"
            "\"valeurs\":[2,null,0.1,-0,1e+21,5e-324,1e-07,-3,9007199254740992],"
            "\"codes\":[0,null,12],\"variables\":[[1.5],[],[null]],\"questions\":[[1,null],[]],"
            "\"reponses\":[[0,3],[],[2]],\"poids\":[1,0.5],\"noms\":[\"Zone : Sud\",\"\"]}");
  // The text is JSON, and says what was written.
  const Json lu = Json::parse(texte);
  EXPECT_EQ(lu["nom"].get<std::string>(), "Zone \"A\" \\ \xc3\xa9\n\t\x01 \xf0\x9f\x98\x80");
}

// The shortest form of any finite double reads back as the same double, in a
// list long enough to be written in blocks side by side, its nulls in place.
TEST(Requete, RealsReadBackToTheSameBits) {
  // The fixed seed repeats the same draws on each run, so a failing index can be reproduced.
  std::mt19937_64 alea(7);
  // From 2^53 upwards neighbouring doubles are 2 apart, hence the steps of 2 around that bound.
  Nombres valeurs = {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                     std::numeric_limits<double>::denorm_min(), 0x1p53, 0x1p53 + 2, -0x1p53 - 2, 123456789.125,
                     1.0 / 3.0, std::nullopt};
  std::uniform_int_distribution<std::uint64_t> bits;
  // The current size picks the kind of the next value: at 3000 a null, since that test comes
  // first, at 9 a whole number from 0 to 999, at 10 the raw bits. A NaN or an infinity appends
  // nothing, so the same position is drawn again.
  while (valeurs.size() < 300001) {
    const std::uint64_t b = bits(alea);
    double x;
    std::memcpy(&x, &b, sizeof x);
    if (valeurs.size() % 1000 == 0) valeurs.push_back(std::nullopt);
    else if (valeurs.size() % 3 == 0) valeurs.push_back(double(b % 1000));
    else if (std::isfinite(x)) valeurs.push_back(x);
  }
  const std::string texte = Requete("resume").nombres("valeurs", valeurs).finir();
  const Json lu = Json::parse(texte)["valeurs"];
  ASSERT_EQ(lu.size(), valeurs.size());
  for (std::size_t i = 0; i < valeurs.size(); ++i) {
    ASSERT_EQ(lu[i].is_null(), !valeurs[i]) << i;
    if (!valeurs[i]) continue;
    const double relu = lu[i].get<double>();
    // Compares bytes because == would accept 0.0 for -0.0.
    ASSERT_EQ(std::memcmp(&relu, &*valeurs[i], sizeof relu), 0) << *valeurs[i] << " read back as " << relu;
  }
}

TEST(Requete, NonFiniteNumbersRefusedBeforeAnyCall) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // In the list cases the bad value follows valid ones, so checking the first element alone would
  // not pass.
  const std::pair<const char*, std::function<void(Requete&)>> cas[] = {
      {"reel NaN", [&](Requete& r) { r.reel("seuil", nan); }},
      {"reel +inf", [&](Requete& r) { r.reel("plafond", inf); }},
      {"reels -inf", [&](Requete& r) { r.reels("poids", std::vector<double>{1.0, -inf}); }},
      {"nombres NaN", [&](Requete& r) { r.nombres("valeurs", Nombres{1.0, std::nullopt, nan}); }},
      {"listesNombres inf", [&](Requete& r) { r.listesNombres("variables", std::vector<Nombres>{{1.0}, {inf}}); }},
  };
  essais::Factice f;
  // The counters are static in the library and may already hold calls from earlier tests, so only
  // the difference counts.
  const int appels = f.appels();
  for (const auto& [nom, ecrire] : cas) {
    // Writing, finishing and sending share one try: the refusal may come from any of them,
    // provided the engine's call count stays put.
    try {
      Requete r("resume");
      ecrire(r);
      f.moteur().analyser(r.finir());
      ADD_FAILURE() << nom << ": no ErreurMoteur";
    } catch (const ErreurMoteur& e) {
      EXPECT_EQ(e.code(), QStringLiteral("requete_invalide")) << nom;
    }
  }
  EXPECT_EQ(f.appels(), appels);
}

}  // namespace
}  // namespace tessamuro
