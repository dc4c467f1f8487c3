// Lenient JSON readers: every wrong shape gives the default, never an exception.
#include "systeme/json_souple.h"

#include <gtest/gtest.h>

#include <limits>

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

}  // namespace
}  // namespace tessamuro
