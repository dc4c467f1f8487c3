// Lenient JSON readers: every wrong shape gives the default, never an exception.
#include "systeme/json_souple.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace tessamuro {
namespace {

namespace js = json_souple;

const Json objet = Json::parse(R"({
  "t": "été", "n": 3, "r": 2.5, "gros": 18446744073709551615, "reel_entier": 4.0,
  "b": true, "faux": false, "nul": null, "tab": [1, "a", null], "obj": {"k": 1}})");

TEST(JsonSouple, TypesAttendusSinonDefaut) {
  EXPECT_EQ(js::texte(objet, "t"), "été");
  EXPECT_EQ(js::texte(objet, "n", "x"), "x");
  EXPECT_EQ(js::texte(objet, "absent", "x"), "x");
  EXPECT_EQ(js::texte(Json::array(), "t", "x"), "x");

  EXPECT_TRUE(js::vrai(objet, "b"));
  EXPECT_FALSE(js::vrai(objet, "faux"));
  EXPECT_FALSE(js::vrai(objet, "n"));
  EXPECT_TRUE(js::booleen(objet, "t", true));
  EXPECT_FALSE(js::booleen(objet, "faux", true));

  EXPECT_EQ(js::entier(objet, "n", -1), 3);
  EXPECT_EQ(js::entier(objet, "reel_entier", -1), 4);
  EXPECT_EQ(js::entier(objet, "r", -1), -1);
  EXPECT_EQ(js::entier(objet, "gros", -1), -1);
  EXPECT_EQ(js::entier(objet, "t", -1), -1);

  EXPECT_EQ(js::reel(objet, "r", 0), 2.5);
  EXPECT_EQ(js::reel(objet, "n", 0), 3.0);
  EXPECT_EQ(js::reel(objet, "b", 7), 7.0);
  Json infini = Json::object();
  infini["x"] = std::numeric_limits<double>::infinity();
  EXPECT_EQ(js::reel(infini, "x", 7), 7.0);

  EXPECT_EQ(js::tableau(objet, "tab").size(), 3u);
  EXPECT_TRUE(js::tableau(objet, "obj").is_array());
  EXPECT_TRUE(js::objet(objet, "tab").is_object());
  EXPECT_EQ(js::objet(objet, "obj")["k"], 1);
  EXPECT_EQ(js::textes(objet, "tab"), (QStringList{"1", "a", "null"}));
  EXPECT_TRUE(js::textes(objet, "t").isEmpty());
}

TEST(JsonSouple, ToutEnTexte) {
  EXPECT_EQ(js::enTexte(Json(3)), "3");
  EXPECT_EQ(js::enTexte(Json(2.5)), "2.5");
  EXPECT_EQ(js::enTexte(Json(nullptr)), "null");
  EXPECT_EQ(js::enTexte(Json(true)), "true");
  EXPECT_EQ(js::enTexte(Json("« a »")), "« a »");
  EXPECT_EQ(js::enTexte(Json::parse(R"({"a": [1, 2]})")), R"({"a":[1,2]})");
  EXPECT_EQ(js::enTexte(objet, "absent", "null"), "null");
}

TEST(JsonSouple, NombresEcrits) {
  EXPECT_EQ(js::nombre(5).dump(), "5");
  EXPECT_EQ(js::nombre(-2.5).dump(), "-2.5");
  EXPECT_EQ(js::nombre(1e300).dump(), "1e+300");
  EXPECT_TRUE(js::nombre(9007199254740992.0).is_number_integer());
}

TEST(JsonSouple, EcritureCompacteSansExceptionSurUtf8Invalide) {
  Json j = Json::object();
  j["a"] = std::string("\xff\xfe", 2);
  EXPECT_NO_THROW(js::versTexte(j));
  EXPECT_EQ(js::versTexte(Json::parse(R"({"b": [1, {"c": "d"}]})")), R"({"b":[1,{"c":"d"}]})");
  EXPECT_EQ(js::versTexteIndente(Json::parse(R"({"b": 1})"), 2), "{\n  \"b\": 1\n}");
}

// The UTF-8 writer gives what Qt's own conversion gives, lone surrogates included.
TEST(JsonSouple, Utf8CommeQt) {
  const std::u16string cas[] = {u"", u"abc", u"é", u"l’été 2024", u"\u07FF\u0800\uFFFF", u"\U0001F600 x",
                                u"\xD800", u"a\xDC00" u"b", u"\xD83D", u"\xD83D\xD83D\xDE00"};
  for (const auto& c : cas) {
    const QString t = QString::fromUtf16(c.data(), static_cast<qsizetype>(c.size()));
    EXPECT_EQ(js::utf8(t), t.toStdString());
  }
  // Every code unit, one at a time and before an ASCII letter.
  for (char32_t u = 0; u < 0x10000; ++u) {
    const char16_t d[2] = {static_cast<char16_t>(u), u'z'};
    const QString t = QString::fromUtf16(d, 2);
    ASSERT_EQ(js::utf8(t), t.toStdString()) << static_cast<int>(u);
  }
}

// --- Bounded reading ---

std::string imbrique(int niveaux, const char* ouvre, const char* ferme, const char* milieu = "1") {
  std::string t;
  for (int i = 0; i < niveaux; ++i) t += ouvre;
  t += milieu;
  for (int i = 0; i < niveaux; ++i) t += ferme;
  return t;
}

TEST(LectureJson, DonneLaMemeValeurQueJsonParse) {
  const char* textes[] = {
      R"({"b": 1, "a": [true, false, null, -3, 18446744073709551615, 2.5e-3, "été \u00e9\ud83d\ude00"]})",
      R"([[], {}, [{}], {"": {"x": [1, {"y": "z"}]}}])",
      R"("texte seul")",
      " 42 ",
      R"({"q1": {"l1": "a", "l2": 3}, "q1@autre": "x", "notes": {"q1": "n"}})",
  };
  for (const char* t : textes) {
    const js::Lecture lu = js::lireEnDetail(t);
    EXPECT_FALSE(lu.refus) << t;
    EXPECT_EQ(lu.valeur, Json::parse(t)) << t;
    EXPECT_EQ(lu.valeur.dump(), Json::parse(t).dump()) << t;  // same key order
  }
}

TEST(LectureJson, LesClesGardentLeurOrdreEtUneCleRepeteeSaPremierePlace) {
  // Below and beyond the size at which an object gets its index.
  for (const int n : {5, 31, 32, 33, 2000}) {
    std::string t = "{";
    for (int i = n; i > 0; --i) t += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    t += "\"k" + std::to_string(n) + "\":\"dernier\",\"k1\":\"fin\"}";
    const Json lu = js::lire(t);
    ASSERT_TRUE(lu.is_object()) << n;
    ASSERT_EQ(lu.size(), std::size_t(n)) << n;
    EXPECT_EQ(lu.begin().key(), "k" + std::to_string(n));
    EXPECT_EQ(*lu.begin(), "dernier");
    const auto& paires = lu.get_ref<const Json::object_t&>();
    EXPECT_EQ(paires.back().first, "k1");
    EXPECT_EQ(paires.back().second, "fin");
    if (n > 3) EXPECT_EQ(lu.at("k3"), 3);
    EXPECT_EQ(lu.dump(), Json::parse(t).dump()) << n;
  }
}

std::string objetStocke(std::size_t cles) {
  std::string t = "{";
  for (std::size_t i = 0; i < cles; ++i) t += (i ? ",\"c" : "\"c") + std::to_string(i) + "\":1";
  return t + "}";
}

struct CasBorne {
  const char* nom;
  std::string texte;
  js::Bornes bornes;
  std::optional<js::RefusLecture> refus;
};

TEST(LectureJson, RefuseAuDelaDesBornesEtCeQuiNEstPasDuJson) {
  using R = js::RefusLecture;
  const CasBorne cas[] = {
      {"100 tableaux", imbrique(100, "[", "]"), {}, std::nullopt},
      {"101 tableaux", imbrique(101, "[", "]"), {}, R::tropProfond},
      {"100 objets", imbrique(100, R"({"a":)", "}"), {}, std::nullopt},
      {"101 objets", imbrique(101, R"({"a":)", "}"), {}, R::tropProfond},
      {"mêlés", imbrique(60, R"([{"a":)", "}]"), {}, R::tropProfond},
      {"100 000 niveaux", imbrique(100000, "[", "]"), {}, R::tropProfond},
      {"un million sous une réponse",
       R"({"reponses":{"q1":)" + imbrique(1000000, "[", "]") + "}}", {}, R::tropProfond},
      {"non fermé au-delà", std::string(200000, '['), {}, R::tropProfond},
      {"borne donnée", imbrique(3, "[", "]"), {.profondeur = 2}, R::tropProfond},
      {"scalaire sans conteneur", "3", {.profondeur = 0}, std::nullopt},
      {"trois clés sur trois", R"({"a":1,"b":2,"c":3})", {.clesParObjet = 3}, std::nullopt},
      {"une répétée ne compte pas", R"({"a":1,"b":2,"c":3,"a":4})", {.clesParObjet = 3}, std::nullopt},
      {"quatre sur trois", R"({"a":1,"b":2,"c":3,"d":4})", {.clesParObjet = 3}, R::tropDeCles},
      {"quatre dans un objet intérieur", R"([{"a":1},{"a":1,"b":2,"c":3,"d":4}])", {.clesParObjet = 3},
       R::tropDeCles},
      {"syntaxe", R"({"a":1,})", {}, R::syntaxe},
      {"reste après la valeur", "[1] x", {}, R::syntaxe},
      {"vide", "", {}, R::syntaxe},
      {"nombre démesuré", "[1e400]", {}, R::nombreDemesure},
  };
  for (const CasBorne& c : cas) {
    const js::Lecture lu = js::lireEnDetail(c.texte, c.bornes);
    EXPECT_EQ(lu.refus, c.refus) << c.nom << " " << lu.message;
    EXPECT_EQ(lu.valeur.is_discarded(), c.refus.has_value()) << c.nom;
    if (c.refus) EXPECT_FALSE(lu.message.empty()) << c.nom;
  }
  EXPECT_TRUE(js::lire(QByteArray(imbrique(101, "[", "]").c_str())).is_discarded());
  EXPECT_EQ(js::lire(QByteArray("[1]")), Json::array({1}));
}

// Stored text is read from its bytes: UTF-8 as it is, other bytes as a
// QString holds them, and within the stored documents' bounds by default.
TEST(LectureJson, UnTexteStockeSeLitDeSesOctetsCommeParUnQString) {
  using R = js::RefusLecture;
  struct Cas {
    const char* nom;
    std::string octets;
    std::optional<R> refus;
  };
  const Cas cas[] = {
      {"UTF-8", "{\"a\":\"\xc3\xa9\xf0\x9f\x98\x80\"}", std::nullopt},
      {"octet seul", "{\"a\":\"x\xffy\"}", std::nullopt},
      {"substitut codé", "[\"\xed\xa0\x80\"]", std::nullopt},
      {"hors d'un texte", "[1]\xff", R::syntaxe},
      {"syntaxe", "{\"a\":1,}", R::syntaxe},
      {"nombre démesuré", "[1e400]", R::nombreDemesure},
      {"une clé de trop", objetStocke(js::bornesStockees.clesParObjet + 1), R::tropDeCles},
  };
  for (const Cas& c : cas) {
    const js::Lecture lu = js::lireTexteStocke(c.octets);
    const js::Lecture parQt =
        js::lireEnDetail(js::utf8(QString::fromUtf8(c.octets.data(), qsizetype(c.octets.size()))), js::bornesStockees);
    EXPECT_EQ(lu.refus, c.refus) << c.nom << " " << lu.message;
    EXPECT_EQ(lu.refus, parQt.refus) << c.nom;
    if (!c.refus) EXPECT_EQ(lu.valeur, parQt.valeur) << c.nom;
  }
  EXPECT_EQ(js::lireTexteStocke("{\"a\":1,\"b\":2}", {.clesParObjet = 1}).refus, R::tropDeCles);
}

TEST(LectureJson, UneCleNouvelleSAjouteAuBout) {
  Json o = Json::object();
  o["z"] = 1;
  js::ajouterCleNouvelle(o, "a", "deux");
  EXPECT_EQ(o.dump(), R"({"z":1,"a":"deux"})");
  EXPECT_EQ(o.at("a"), "deux");
}

}  // namespace
}  // namespace tessamuro
