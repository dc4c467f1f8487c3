// The streaming XML reader: the same tokens whatever the pieces the document
// arrives in, the document forms it must refuse, and the bounds that keep a
// hostile document from costing memory.
#include "systeme/lecteur_xml.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <string>

namespace tessamuro {
namespace {

// A source that hands out `document` in pieces of `taille` bytes.
LecteurXml::Source enMorceaux(const std::string& document, std::size_t taille) {
  // The lambda holds a reference to `document`, so the string must outlive the source, and its own
  // `pos`, which moves on with each call. Five bytes in pieces of two come as 2, 2, 1, and from
  // then on as empty views. `taille` must be above zero, or no call would advance.
  return [&document, taille, pos = std::size_t{0}]() mutable {
    const std::size_t n = std::min(taille, document.size() - pos);
    const QByteArrayView morceau(document.data() + pos, static_cast<qsizetype>(n));
    pos += n;
    return morceau;
  };
}

// The tokens as one line each ("+c r=A1 t=s", "=texte", "-c"), consecutive
// texts joined, for the attributes asked for.
std::string trace(const std::string& document, std::size_t taille,
                  const std::vector<std::string>& attributs = {}) {
  LecteurXml xml(enMorceaux(document, taille));
  std::string r;
  bool dansTexte = false;
  for (auto j = xml.suivant(); j != LecteurXml::Jeton::finDocument; j = xml.suivant()) {
    // The reader may cut one text into several tokens, depending on the pieces it gets. Only the
    // first writes "=", and the newline waits for the next tag, so "ab" read as "a" then "b" still
    // traces as "=ab".
    if (j == LecteurXml::Jeton::texte) {
      if (!dansTexte) r += "=";
      r += xml.octetsTexte();
      dansTexte = true;
      continue;
    }
    if (dansTexte) r += "\n";
    dansTexte = false;
    if (j == LecteurXml::Jeton::debut) {
      r += "+" + std::string(xml.nom()) + "@" + std::to_string(xml.profondeur());
      // Attributes come out in the order asked for, not the document's, and one the tag lacks adds
      // nothing.
      for (const auto& a : attributs)
        if (const auto v = xml.valeur(a, a.find(':') == std::string::npos && a != "r")) r += " " + a + "=" + std::string(*v);
    } else {
      r += "-" + std::string(xml.nom());
    }
    r += "\n";
  }
  return r;
}

// An empty result means the document was read to its end; otherwise it is the error's message.
std::string refus(const std::string& document, std::size_t taille = 4096) {
  try {
    trace(document, taille);
  } catch (const ErreurXml& e) {
    return e.what();
  }
  return {};
}

TEST(LecteurXml, LesMemesJetonsQuelsQueSoientLesMorceaux) {
  // `&#233;` and `&#xE9;` are both é. CR LF and a lone CR each become one LF in text, while in an
  // attribute literal tabs and line ends become spaces and `&#9;` and `&#10;` survive. Inside
  // CDATA `&amp;` stays as written, and the text after the section joins it.
  const std::string document =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<!-- un commentaire avec < et > -->"
      "<x:sst xmlns:x=\"urn:s\" count='2'>"
      "<si><t xml:space=\"preserve\"> a &amp; b &lt;c&gt; &#233;t&#xE9; &quot;q&quot; &apos;</t></si>"
      "<si><r><t>ligne 1\r\nligne 2\rligne 3</t></r><?pi donnée?></si>"
      "<c r=\"A1\" t=\"s\" v=\"&#9;x&#10;\" w=\"a\tb\r\nc\"/>"
      "<d><![CDATA[<pas> &amp; une balise]]>après</d>"
      "<é:ü ñ='ö'>\xF0\x9F\x98\x80</é:ü>"
      "</x:sst>\n<!-- fin -->\n";
  // Names lose their prefix, comments and processing instructions leave no line, and the
  // self-closing `c` gives both an opening and a closing line. The number after "@" is the depth,
  // 1 for the root.
  const std::string attendu =
      "+sst@1 count=2\n"
      "+si@2\n"
      "+t@3\n"
      "= a & b <c> été \"q\" '\n"
      "-t\n"
      "-si\n"
      "+si@2\n"
      "+r@3\n"
      "+t@4\n"
      "=ligne 1\nligne 2\nligne 3\n"
      "-t\n"
      "-r\n"
      "-si\n"
      "+c@2 r=A1 t=s v=\tx\n w=a b c\n"
      "-c\n"
      "+d@2\n"
      "=<pas> &amp; une baliseaprès\n"
      "-d\n"
      "+ü@2 ñ=ö\n"
      "=\xF0\x9F\x98\x80\n"
      "-ü\n"
      "-sst\n";
  const std::vector<std::string> attributs = {"count", "r", "t", "v", "w", "ñ"};
  // The small sizes cut inside multi-byte characters, references, CR LF pairs and the CDATA end
  // mark; the last gives the document whole.
  for (const std::size_t taille : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                                   std::size_t{7}, std::size_t{64}, document.size()})
    EXPECT_EQ(trace(document, taille, attributs), attendu) << "morceaux de " << taille;
}

TEST(LecteurXml, LesDocumentsMalFormesSontRefuses) {
  const std::string profond = [] {
    std::string d;
    for (int i = 0; i < 257; ++i) d += "<a>";
    for (int i = 0; i < 257; ++i) d += "</a>";
    return d;
  }();
  // x0 to x19, then x7 again, so the repeat does not stand next to its first use.
  const std::string attributsRepetes = [] {
    std::string d = "<a";
    for (int i = 0; i < 20; ++i) d += " x" + std::to_string(i) + "=\"\"";
    return d + " x7=\"\"/>";
  }();
  const struct {
    const char* cas;
    std::string document;
  } cas[] = {
      {"vide", ""},
      {"prologue seul", "<?xml version=\"1.0\"?>"},
      {"balise non fermée", "<a><b></b>"},
      {"balises croisées", "<a><b></a></b>"},
      {"fermante seule", "</a>"},
      {"deux racines", "<a/><b/>"},
      {"texte hors racine", "<a/>x"},
      {"type de document", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"},
      {"entité inconnue", "<a>&e;</a>"},
      {"esperluette seule", "<a>a & b</a>"},
      {"référence au caractère nul", "<a>&#0;</a>"},
      {"référence hors d'Unicode", "<a>&#x110000;</a>"},
      {"attribut répété", "<a x=\"1\" x=\"2\"/>"},
      {"attribut répété parmi vingt", attributsRepetes},
      {"attribut sans guillemets", "<a x=1/>"},
      {"attributs collés", "<a x=\"1\"y=\"2\"/>"},
      {"chevron dans une valeur", "<a x=\"<\"/>"},
      {"nom vide", "< a/>"},
      {"UTF-8 trop long", "<a>\xC0\xAF</a>"},
      {"surrogat en UTF-8", "<a>\xED\xA0\x80</a>"},
      {"UTF-8 tronqué", "<a>\xE2\x82</a>"},
      {"U+FFFF", "<a>\xEF\xBF\xBF</a>"},
      {"caractère de contrôle", "<a>\x01</a>"},
      {"commentaire inachevé", "<a><!-- </a>"},
      {"CDATA inachevée", "<a><![CDATA[ </a>"},
      {"CDATA hors racine", "<![CDATA[x]]><a/>"},
      {"257 niveaux", profond},
  };
  for (const auto& c : cas) {
    // A refusal must not depend on where the cuts fall, hence one byte at a time and then all in
    // one piece.
    for (const std::size_t taille : {std::size_t{1}, std::size_t{4096}})
      EXPECT_NE(refus(c.document, taille), "") << c.cas << ", morceaux de " << taille;
  }
  // 256 levels are read.
  std::string limite;
  for (int i = 0; i < 256; ++i) limite += "<a>";
  for (int i = 0; i < 256; ++i) limite += "</a>";
  EXPECT_EQ(refus(limite), "");
}

// What the reader holds stays bounded by the piece size, however long a
// text, a comment or a CDATA section; only a tag must be whole, up to 1 MiB.
TEST(LecteurXml, UnLongContenuArriveEnMorceauxBornes) {
  constexpr std::size_t longueur = 8 << 20;
  constexpr std::size_t morceau = 64 << 10;
  // Each turn adds 9 bytes: 2 for é, 5 for `&amp;`, 2 for CR LF. They are read as 4, since é keeps
  // its 2 and the others give 1 each. Only whole turns are added, so size / 9 * 4 is exact.
  const std::string accents = [] {
    std::string t;
    while (t.size() < longueur) t += "é&amp;\r\n";
    return t;
  }();
  const struct {
    const char* cas;
    std::string document;
    std::size_t attendu;  // characters of text
  } cas[] = {
      {"texte", "<a>" + std::string(longueur, 'x') + "</a>", longueur},
      {"texte avec références et fins de ligne", "<a>" + accents + "</a>", accents.size() / 9 * 4},
      {"CDATA", "<a><![CDATA[" + std::string(longueur, ']') + "]]></a>", longueur},
      {"commentaire", "<a><!--" + std::string(longueur, '-') + "--></a>", 0},
  };
  for (const auto& c : cas) {
    LecteurXml xml(enMorceaux(c.document, morceau));
    std::size_t total = 0, plusLong = 0;
    for (auto j = xml.suivant(); j != LecteurXml::Jeton::finDocument; j = xml.suivant())
      if (j == LecteurXml::Jeton::texte) {
        total += xml.octetsTexte().size();
        plusLong = std::max(plusLong, xml.octetsTexte().size());
      }
    EXPECT_EQ(total, c.attendu) << c.cas;
    EXPECT_LE(plusLong, 2 * morceau) << c.cas;
  }

  const auto balise = [](std::size_t valeur) { return "<a v=\"" + std::string(valeur, 'x') + "\"/>"; };
  // The tag is 9 bytes longer than its value, so this one ends 7 bytes under 1 MiB and the next is
  // well past it.
  EXPECT_EQ(refus(balise((1 << 20) - 16), morceau), "");
  EXPECT_NE(refus(balise(2 << 20), morceau), "");
}

// Attributes are checked for repeats by sorting: a tag of a hundred thousand
// attributes is read, and one repeat among them is found.
TEST(LecteurXml, BeaucoupDAttributs) {
  std::string d = "<a";
  for (int i = 0; i < 100000; ++i) d += " a" + std::to_string(i) + "=''";
  // `d` is left open so that both endings can be tried. Closed, it is 988,894 bytes, under the 1
  // MiB a tag may take, so the refusal below comes from the repeat and not from the size.
  EXPECT_EQ(refus(d + "/>"), "");
  EXPECT_NE(refus(d + " a99999=''/>"), "");
}

}  // namespace
}  // namespace tessamuro
