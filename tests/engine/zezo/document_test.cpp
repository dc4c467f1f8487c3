#include "document.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <charconv>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>

namespace {

using zezo::Document;
using zezo::Parcours;
using zezo::Requete;
using Sorte = Requete::Sorte;

bool lisible(std::string_view texte) {
  Document document;
  return document.lire(texte);
}

TEST(Document, Lisibilite) {
  struct Cas {
    std::string texte;
    bool lisible;
  };
  const std::string profond = std::string(1024, '[') + std::string(1024, ']');
  const std::string trop_profond = std::string(1025, '[') + std::string(1025, ']');
  const Cas cas[] = {
      {R"({"a":1})", true},
      {" \t\r\n{\"a\" : [ 1 , 2 ] } \n", true},
      {"[]", true},
      {"{}", true},
      {"null", true},
      {"true", true},
      {"-0.5e-3", true},
      {R"("texte")", true},
      {profond, true},
      {R"({"a":)" + std::string(1023, '[') + std::string(1023, ']') + "}", true},
      {trop_profond, false},
      {"", false},
      {"   ", false},
      {"{", false},
      {"{} x", false},
      {"{} {}", false},
      {"\f{}", false},
      {"\xEF\xBB\xBF{}", false},  // no byte-order mark
      {R"({"a":1,})", false},
      {R"([1,])", false},
      {R"([,1])", false},
      {R"({"a" 1})", false},
      {R"({'a':1})", false},
      {R"({a:1})", false},
      {R"({"a":tru})", false},
      {R"({"a":nul})", false},
      {R"({"a":True})", false},
      {R"([01])", false},
      {R"([1 2])", false},
      {R"([NaN])", false},
      {R"([Infinity])", false},
      {R"([1e400])", false},
      {R"(["a)", false},
      {"[\"a\x01\"]", false},
      {"[\"a\x7F\"]", true},
      {R"(["\a"])", false},
      {R"(["\/\b\f\n\r\t\"\\"])", true},
      {R"(["\u00e9\u0000"])", true},
      {R"(["\u00G0"])", false},
      {R"(["\u12"])", false},
      {R"(["\ud83d\ude00"])", true},
      {R"(["\ud800"])", false},
      {R"(["\ud800x"])", false},
      {R"(["\udc00"])", false},
      {R"(["\ud800\u0041"])", false},
      {R"(["\ud800\ue000"])", false},
      {"[\xFF]", false},  // outside a text, no byte above 0x7F
  };
  for (const auto& c : cas) EXPECT_EQ(lisible(c.texte), c.lisible) << c.texte.substr(0, 60);
}

// A data column long enough to be checked and read in runs side by side:
// each defect of a short list, placed at a run's edge and in the middle of
// the long one, gives the same verdict; a sound one reads every element.
TEST(Document, LongueColonneCommeCourte) {
  std::string colonne;
  for (int i = 0; i < 120'000; ++i) colonne += (i % 7 == 0 ? "null," : (i % 5 == 0 ? "-12.5e-3," : "123.25,"));
  const std::string defauts[] = {"1,,2", "1 2", "tru", "nul", "True", "01", "-", "1.", "+1", "NaN", "Infinity",
                                 "1e400", "\x01", "\xC3\xA9", "\f1", "1,]", ",1", "0x10"};
  for (const std::string& defaut : defauts) {
    for (const std::size_t ou : {std::size_t{0}, colonne.size() / 8, colonne.size() / 2, colonne.size() - 7}) {
      std::string texte = "{\"v\":[" + colonne;
      // The defect replaces one element, at the start of an element.
      const std::size_t debut = texte.rfind(',', 6 + ou) + 1;
      texte.insert(debut, defaut + ",");
      texte += "1]}";
      EXPECT_EQ(lisible(texte), lisible("{\"v\":[2," + defaut + ",1]}")) << defaut << " at " << ou;
    }
  }
  const std::string sain = "[" + colonne + "1,true,false]";
  Document document;
  ASSERT_TRUE(document.lire(sain));
  const auto elements = document.racine().elements();
  ASSERT_TRUE(elements);
  EXPECT_EQ(elements->size(), 120'003u);
  std::size_t nuls = 0;
  double somme = 0.0;
  Parcours p(*elements);
  for (int i = 0; i < 120'001; ++i) {
    if (p.sorte() == Sorte::nul) {
      ++nuls;
      p.passer();
    } else {
      somme += p.reel();
    }
  }
  EXPECT_EQ(nuls, 17'143u);
  EXPECT_EQ(p.sorte(), Sorte::booleen);
  EXPECT_GT(somme, 0.0);
  EXPECT_FALSE(lisible("[" + colonne + "1,]"));
  EXPECT_FALSE(lisible("[," + colonne + "1]"));
  EXPECT_FALSE(lisible("[" + colonne + "1"));
  EXPECT_FALSE(lisible("[" + colonne + "1]]"));
  EXPECT_TRUE(lisible("[[" + colonne + "1],[" + colonne + "2]]"));
  EXPECT_TRUE(lisible("[" + colonne + "1,[2],{\"a\":\"b\"}]"));
}

// A list of long data columns (the variables of an analysis) is checked at
// once: each defect, in a column or between two, gives the verdict it gives
// in a short list; a sound one has the lists, sizes and members it has when
// checked element by element.
TEST(Document, ListeDeLonguesColonnesCommeCourte) {
  std::string colonne;
  for (int i = 0; i < 60'000; ++i) colonne += (i % 7 == 0 ? "null," : (i % 5 == 0 ? "-12.5e-3," : "123.25,"));
  colonne += "1";
  struct Cas {
    std::string longue;  // the defect among long columns
    std::string courte;  // the same among short ones
  };
  const std::string c = colonne;
  const Cas cas[] = {
      {"[[" + c + "],[" + c + "]]", "[[1],[2]]"},
      {"[ [" + c + "] ,\n\t[ " + c + " ] ]", "[ [1] ,\n\t[ 2 ] ]"},
      {"[[" + c + "],[],[ ],[" + c + "]]", "[[1],[],[ ],[2]]"},
      {"[[" + c + "],,[" + c + "]]", "[[1],,[2]]"},
      {"[[" + c + "] [" + c + "]]", "[[1] [2]]"},
      {"[[" + c + "],[" + c + "],]", "[[1],[2],]"},
      {"[,[" + c + "],[" + c + "]]", "[,[1],[2]]"},
      {"[[" + c + "],1,[" + c + "]]", "[[1],1,[2]]"},
      {"[[" + c + "],[" + c + "]1]", "[[1],[2]1]"},
      {"[[" + c + "],[" + c + "]", "[[1],[2]"},
      {"[[" + c + "],[" + c + "]]]", "[[1],[2]]]"},
      {"[[" + c + "],[" + c + ",]]", "[[1],[2,]]"},
      {"[[" + c + "],[" + c + " 2]]", "[[1],[2 2]]"},
      {"[[" + c + "],[" + c + ",tru]]", "[[1],[2,tru]]"},
      {"[[" + c + "],[" + c + ",01]]", "[[1],[2,01]]"},
      {"[[" + c + "],[" + c + ",1e400]]", "[[1],[2,1e400]]"},
      {"[[" + c + "],[" + c + ",\x01]]", "[[1],[2,\x01]]"},
      {"[[" + c + "],[" + c + ",[3]]]", "[[1],[2,[3]]]"},
      {"[[" + c + "],[" + c + ",{}]]", "[[1],[2,{}]]"},
      {"[[" + c + "],[" + c + ",\"a\"]]", "[[1],[2,\"a\"]]"},
      {"[[" + c + "],{},[" + c + "]]", "[[1],{},[2]]"},
      {"[[" + c + "],\"a\",[" + c + "]]", "[[1],\"a\",[2]]"},
      {"[[" + c + "],[[" + c + "]]]", "[[1],[[2]]]"},
      {"[[" + c + "],[" + c + "]}", "[[1],[2]}"},
  };
  for (const auto& k : cas)
    for (const char* autour : {"%", "{\"v\":%,\"b\":2}", "{\"v\":% }"}) {
      const std::string modele = autour;
      const auto place = modele.find('%');
      const auto dans = [&](const std::string& t) { return modele.substr(0, place) + t + modele.substr(place + 1); };
      EXPECT_EQ(lisible(dans(k.longue)), lisible(dans(k.courte))) << dans(k.courte);
    }

  // The document reads the text in place: it lives as long.
  const std::string texte = "{\"v\":[[" + c + "],[],[" + c + ",7],[" + c + "]],\"b\":[2,{\"c\":3}]}";
  Document document;
  ASSERT_TRUE(document.lire(texte));
  const auto colonnes = document.racine().membre("v").elements();
  ASSERT_TRUE(colonnes);
  ASSERT_EQ(colonnes->size(), 4u);
  const std::size_t tailles[] = {60'001, 0, 60'002, 60'001};
  std::size_t k = 0;
  for (Parcours p(*colonnes); !p.fini(); ++k) {
    const auto elements = p.valeur().elements();
    ASSERT_TRUE(elements) << k;
    EXPECT_EQ(elements->size(), tailles[k]) << k;
    if (k != 2) continue;
    Parcours q(*elements);
    double derniere = 0.0;
    while (!q.fini()) {
      if (q.sorte() == Sorte::nul) q.passer();
      else derniere = q.reel();
    }
    EXPECT_EQ(derniere, 7.0);
  }
  EXPECT_EQ(k, 4u);
  const auto b = document.racine().membre("b").elements();
  ASSERT_TRUE(b);
  Parcours p(*b);
  EXPECT_EQ(p.valeur().reel(), 2.0);
  EXPECT_EQ(p.valeur().membre("c").reel(), 3.0);
}

TEST(Document, Utf8InvalideRemplaceDansLesTextes) {
  Document document;
  ASSERT_TRUE(document.lire("{\"a\":\"x\xFFy\xC3\",\"b\":\"\xE2\x82\xAC\"}"));
  EXPECT_EQ(document.racine().membre("a").texte(), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
  EXPECT_EQ(document.racine().membre("b").texte(), "\xE2\x82\xAC");
  // A bad byte outside the texts is no JSON, replaced or not.
  EXPECT_FALSE(lisible("{\"a\":1\xFF}"));
}

TEST(Document, Membres) {
  Document document;
  ASSERT_TRUE(document.lire(R"({"a":1,"b":{"c":[1,{"d":"x"}]},"a":2,"\u00e9":3,"e\"":4,"":5})"));
  const Requete r = document.racine();
  EXPECT_EQ(r.membre("a").reel(), 1.0);  // the first of repeated keys
  EXPECT_EQ(r.membre("é").reel(), 3.0);
  EXPECT_EQ(r.membre("e\"").reel(), 4.0);
  EXPECT_EQ(r.membre("").reel(), 5.0);
  EXPECT_EQ(r.membre("A").sorte(), Sorte::absente);
  EXPECT_EQ(r.membre("c").sorte(), Sorte::absente);  // not a member of the request itself
  const Requete b = r.membre("b");
  EXPECT_EQ(b.sorte(), Sorte::objet);
  EXPECT_EQ(b.membre("c").elements()->size(), 2u);
  EXPECT_EQ(b.membre("c").membre("d").sorte(), Sorte::absente);  // a list has no members
  EXPECT_EQ(r.membre("a").membre("a").sorte(), Sorte::absente);
  EXPECT_FALSE(r.membre("a").texte().has_value());
  EXPECT_FALSE(r.membre("b").reel().has_value());
  EXPECT_FALSE(r.membre("b").elements().has_value());
}

TEST(Document, Textes) {
  Document document;
  ASSERT_TRUE(document.lire(R"(["plain", "a\"b\\c\/\n\t", "\u00e9t\u00E9", "\ud83d\ude00", "x\u0000y", ""])"));
  std::vector<std::string> textes;
  for (Parcours p(*document.racine().elements()); !p.fini();) textes.emplace_back(*p.valeur().texte());
  EXPECT_EQ(textes, (std::vector<std::string>{"plain", "a\"b\\c/\n\t", "été", "\xF0\x9F\x98\x80",
                                              std::string("x\0y", 3), ""}));
}

TEST(Document, ParcoursDesElements) {
  Document document;
  ASSERT_TRUE(document.lire(R"([ 1 , [2, [3]], null, {"a": [4]}, "t", true, false, -0, 18446744073709551616, [] ])"));
  Parcours p(*document.racine().elements());
  std::vector<Sorte> sortes;
  while (!p.fini()) {
    sortes.push_back(p.sorte());
    const Requete v = p.valeur();
    if (v.sorte() == Sorte::liste && v.elements()->size() == 2) {
      Parcours interne(*v.elements());
      EXPECT_EQ(interne.reel(), 2.0);
      EXPECT_EQ(interne.valeur().elements()->size(), 1u);
      EXPECT_TRUE(interne.fini());
    }
    if (v.sorte() == Sorte::objet) {
      EXPECT_EQ(v.membre("a").elements()->size(), 1u);
    }
  }
  EXPECT_EQ(sortes, (std::vector<Sorte>{Sorte::nombre, Sorte::liste, Sorte::nul, Sorte::objet, Sorte::texte,
                                        Sorte::booleen, Sorte::booleen, Sorte::nombre, Sorte::nombre, Sorte::liste}));
  // Numbers read in place; a natural integer is only one written as such.
  Parcours nombres(*document.racine().elements());
  std::uint64_t n = 0;
  EXPECT_TRUE(nombres.naturel(n));
  EXPECT_EQ(n, 1u);
}

// simdjson, an independent parser, as the judge: the same documents are
// readable, and the same values come out, in a canonical writing of both.
std::string canonique(Requete r);

// simdjson reads "-0" as the integer 0, where it is the real −0 here: zeros
// are written without sign.
std::string canonique_reel(double x) {
  if (x == 0.0) return "0";
  char tampon[64];
  return std::string(tampon, std::to_chars(tampon, tampon + sizeof tampon, x).ptr);
}

std::string canonique(Requete r) {
  switch (r.sorte()) {
    case Sorte::nul: return "null";
    case Sorte::booleen: return "bool";
    case Sorte::nombre: return canonique_reel(*r.reel());
    case Sorte::texte: return "\"" + std::string(*r.texte()) + "\"";
    case Sorte::liste: {
      std::string t = "[";
      for (Parcours p(*r.elements()); !p.fini();) t += canonique(p.valeur()) + ",";
      return t + "]";
    }
    case Sorte::objet: return "{…}";
    case Sorte::absente: return "?";
  }
  return "";
}

std::string canonique(simdjson::dom::element e) {
  switch (e.type()) {
    case simdjson::dom::element_type::NULL_VALUE: return "null";
    case simdjson::dom::element_type::BOOL: return "bool";
    case simdjson::dom::element_type::INT64: return canonique_reel(static_cast<double>(e.get_int64().value()));
    case simdjson::dom::element_type::UINT64: return canonique_reel(static_cast<double>(e.get_uint64().value()));
    case simdjson::dom::element_type::DOUBLE: return canonique_reel(e.get_double().value());
    case simdjson::dom::element_type::STRING: return "\"" + std::string(e.get_string().value()) + "\"";
    case simdjson::dom::element_type::ARRAY: {
      std::string t = "[";
      for (auto x : e.get_array()) t += canonique(x) + ",";
      return t + "]";
    }
    case simdjson::dom::element_type::OBJECT: return "{…}";
  }
  return "";
}

// Objects are compared member by member through lookups of every key.
void comparer(Requete a, simdjson::dom::element b, const std::string& texte) {
  if (b.is_object()) {
    ASSERT_EQ(a.sorte(), Sorte::objet) << texte;
    for (auto [cle, valeur] : b.get_object()) {
      simdjson::dom::element premiere;
      ASSERT_EQ(b.at_key(cle).get(premiere), simdjson::SUCCESS);
      comparer(a.membre(cle), premiere, texte);
    }
    return;
  }
  if (b.is_array()) {
    ASSERT_EQ(a.sorte(), Sorte::liste) << texte;
    auto liste = b.get_array().value();
    ASSERT_EQ(a.elements()->size(), liste.size()) << texte;
    Parcours p(*a.elements());
    for (auto x : liste) comparer(p.valeur(), x, texte);
    return;
  }
  EXPECT_EQ(canonique(a), canonique(b)) << texte;
}

class Generateur {
 public:
  explicit Generateur(std::uint64_t graine) : alea_(graine) {}

  std::string document() { return blancs() + valeur(0) + blancs(); }

 private:
  std::string blancs() {
    static constexpr const char* choix[] = {"", "", "", " ", "\n", " \t ", "\r\n"};
    return choix[alea_() % 7];
  }
  std::string nombre() {
    std::string t = alea_() % 3 == 0 ? "-" : "";
    const int n = 1 + static_cast<int>(alea_() % 18);
    t += alea_() % 5 == 0 ? '0' : static_cast<char>('1' + alea_() % 9);
    if (t.back() != '0') {
      for (int k = 1; k < n; ++k) t += static_cast<char>('0' + alea_() % 10);
    }
    if (alea_() % 2) {
      t += '.';
      for (int k = 0, m = 1 + static_cast<int>(alea_() % 18); k < m; ++k) t += static_cast<char>('0' + alea_() % 10);
    }
    if (alea_() % 4 == 0) t += (alea_() % 2 ? "e" : "E") + std::string(alea_() % 2 ? "-" : "") + std::to_string(alea_() % 330);
    return t;
  }
  std::string texte() {
    static constexpr const char* morceaux[] = {"a", "z", "é", "€", "\\n", "\\\"", "\\\\", "\\/", "\\u00e9",
                                               "\\ud83d\\ude00", " ", "\\t", "𝄞", "\\u0041"};
    std::string t = "\"";
    for (int k = 0, n = static_cast<int>(alea_() % 6); k < n; ++k) t += morceaux[alea_() % 14];
    return t + "\"";
  }
  std::string valeur(int profondeur) {
    const auto choix = alea_() % (profondeur < 4 ? 9 : 6);
    switch (choix) {
      case 0: return "null";
      case 1: return alea_() % 2 ? "true" : "false";
      case 2: return texte();
      case 3:
      case 4:
      case 5: return nombre();
      case 6:
      case 7: {
        std::string t = "[" + blancs();
        for (int k = 0, n = static_cast<int>(alea_() % 5); k < n; ++k)
          t += (k ? "," + blancs() : "") + valeur(profondeur + 1) + blancs();
        return t + "]";
      }
      default: {
        std::string t = "{" + blancs();
        for (int k = 0, n = static_cast<int>(alea_() % 4); k < n; ++k)
          t += (k ? "," + blancs() : "") + texte() + blancs() + ":" + blancs() + valeur(profondeur + 1) + blancs();
        return t + "}";
      }
    }
  }
  std::mt19937_64 alea_;
};

// Whether simdjson's rules and ours differ by design on this text: integers
// beyond 64 bits are reals here and refused there; bad UTF-8 is replaced
// here and refused there.
bool hors_du_juge(std::string_view texte) {
  if (!simdjson::validate_utf8(texte.data(), texte.size())) return true;
  int chiffres = 0;
  for (char c : texte) {
    chiffres = c >= '0' && c <= '9' ? chiffres + 1 : 0;
    if (chiffres > 18) return true;
  }
  return false;
}

TEST(Document, CommeSimdjson) {
  Generateur generateur(7);
  std::mt19937_64 alea(11);
  simdjson::dom::parser juge;
  int lisibles = 0, illisibles = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string texte = generateur.document();
    // One text in two damaged: a byte dropped, doubled or replaced.
    if (i % 2 && !texte.empty()) {
      const std::size_t ou = alea() % texte.size();
      static constexpr char remplacants[] = "[]{},:\"\\-+.e0 ntf\x01";
      switch (alea() % 3) {
        case 0: texte.erase(ou, 1); break;
        case 1: texte.insert(ou, 1, texte[ou]); break;
        default: texte[ou] = remplacants[alea() % (sizeof remplacants - 1)];
      }
    }
    if (hors_du_juge(texte)) continue;
    simdjson::dom::element attendu;
    const bool lisible_juge = juge.parse(texte).get(attendu) == simdjson::SUCCESS;
    Document document;
    ASSERT_EQ(document.lire(texte), lisible_juge) << texte;
    if (!lisible_juge) {
      ++illisibles;
      continue;
    }
    ++lisibles;
    comparer(document.racine(), attendu, texte);
  }
  EXPECT_GT(lisibles, 8000);
  EXPECT_GT(illisibles, 3000);
}

TEST(Utf8, Reparation) {
  struct Cas {
    std::string entree;
    std::string sortie;
  };
  const std::string r = "\xEF\xBF\xBD";
  const Cas cas[] = {
      {"ab\xff" "cd", "ab" + r + "cd"},
      {"\xc3", r},                                 // truncated at the end
      {"\xc3(", r + "("},                          // bad continuation: one replacement, next byte kept
      {"\xe0\x80\xaf", r + r + r},                 // overlong: each byte replaced
      {"\xed\xa0\x80", r + r + r},                 // surrogate
      {"\xf0\x9f\x98", r},                         // truncated 4-byte sequence: one replacement
      {"\xf4\x90\x80\x80", r + r + r + r},         // above U+10FFFF
      {"\xe2\x82\xac\xe2\x82", "\xe2\x82\xac" + r},
  };
  for (const auto& c : cas) {
    const auto repare = zezo::reparer_utf8(c.entree);
    ASSERT_TRUE(repare.has_value());
    EXPECT_EQ(*repare, c.sortie);
  }
  EXPECT_FALSE(zezo::reparer_utf8("déjà « vu » ✓").has_value());
}

}  // namespace
