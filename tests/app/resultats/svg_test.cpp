// The SVG writer: the exact document of a drawing, the form of numbers and
// colours, the escaping of texts, and that every chart of the reference set
// gives a file xmllint accepts.
#include "systeme/dessin.h"

#include "qt/jeu_graphiques.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <limits>

namespace tessamuro {
namespace {

// The colours of paper, written out so that these checks stand alone.
const Palette papier{0xFF1A1724,
                     0xFF5A546B,
                     0xFFE4E1EB,
                     0xFFFFFFFF,
                     {0xFF540CB2, 0xFF049680, 0xFFC26400, 0xFF2563C9, 0xFFC2417A, 0xFF7A748B}};

// Splitting on line feeds leaves an empty piece after the final one. That piece proves the
// document ends with a line feed, and it is removed so that the indexes used by the tests count
// real lines only.
QStringList lignes(const QString& svg) {
  QStringList l = svg.split(QLatin1Char('\n'));
  EXPECT_EQ(l.last(), QString()) << "the document ends with a line feed";
  l.removeLast();
  return l;
}

// The element lines of a drawing of one shape.
QString element(Forme forme) {
  // A drawing with one shape and no title gives five lines: the XML declaration, the opening svg
  // tag, the background rectangle, the shape and the closing tag. The shape is therefore at index
  // 3.
  const QStringList l = lignes(dessin::enSvg(Dessin{100, 50, {std::move(forme)}, {}}, papier));
  EXPECT_EQ(l.size(), 5);
  // The size check above does not stop the test, so value() is used: on a shorter document it
  // gives an empty string instead of reading out of range.
  return l.value(3);
}

TEST(Svg, DessinVideEnQuatreLignes) {
  const QStringList l = lignes(dessin::enSvg(Dessin{450, 300, {}, {}}, papier));
  // The second and third literals have no comma between them and join into one string, so the list
  // holds four lines, not five.
  const QStringList attendues{
      R"(<?xml version="1.0" encoding="UTF-8"?>)",
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 450 300" width="450" height="300" )"
      R"(font-family="Inter, Arial, sans-serif" role="img">)",
      R"(<rect width="450" height="300" fill="#ffffff"/>)",
      R"(</svg>)",
  };
  EXPECT_EQ(l, attendues);
}

TEST(Svg, TitreEchappe) {
  const QStringList l = lignes(dessin::enSvg(Dessin{80.5, 20.25, {}, QStringLiteral("R&D <2024>")}, papier));
  // The title is a line of its own between the svg tag and the background, which makes five lines
  // without any shape. The check must stop the test, since l[1] and l[2] are read next.
  ASSERT_EQ(l.size(), 5);
  EXPECT_TRUE(l[1].contains(R"(viewBox="0 0 80.5 20.25" width="80.5" height="20.25")")) << l[1].toStdString();
  EXPECT_EQ(l[2], QStringLiteral("<title>R&amp;D &lt;2024&gt;</title>"));
}

TEST(Svg, UnElementParForme) {
  struct Cas {
    const char* nom;
    Forme forme;
    const char* attendu;
  };
  // Opacity is written as a colour already mixed with white, not as an attribute. For the disc,
  // 0x54 is 84, and 84 * 0.75 + 255 * 0.25 = 126.75, rounded to 127 or 7f. A corner radius of 0
  // leaves rx out, a filled path ignores its line width of 2, and only an open path becomes a
  // polyline.
  const Cas cas[] = {
      {"rect carre", Rect{teinteTexte, 1, 2, 30, 40, 0},
       R"(<rect x="1" y="2" width="30" height="40" fill="#1a1724"/>)"},
      {"rect arrondi", Rect{{0, Encre::serie, 1}, 1.005, 2.5, 30.125, 40, 3},
       R"(<rect x="1" y="2.5" width="30.13" height="40" rx="3" fill="#540cb2"/>)"},
      {"trait", Trait{teinteGrille, 0, 10.5, 450, 10.5, 1},
       R"(<line x1="0" y1="10.5" x2="450" y2="10.5" stroke="#e4e1eb" stroke-width="1"/>)"},
      {"trace remplie", Trace{{1, Encre::serie, 1}, {{0, 0}, {10, 0}, {5, 8.66}}, 2, true, false},
       R"(<polygon points="0,0 10,0 5,8.66" fill="#049680"/>)"},
      {"trace fermee", Trace{teinteFond, {{0, 0}, {10, 0}, {5, 8.66}}, 1.5, false, true},
       R"(<polygon points="0,0 10,0 5,8.66" fill="none" stroke="#ffffff" stroke-width="1.5" stroke-linejoin="round"/>)"},
      {"trace ouverte", Trace{{2, Encre::serie, 1}, {{0, 1}, {2, 3}}, 2, false, false},
       R"(<polyline points="0,1 2,3" fill="none" stroke="#c26400" stroke-width="2" stroke-linejoin="round"/>)"},
      {"trace sans points", Trace{teinteTexte, {}, 1, false, false},
       R"(<polyline points="" fill="none" stroke="#1a1724" stroke-width="1" stroke-linejoin="round"/>)"},
      {"disque", Disque{{0, Encre::serie, 0.75}, 3, 4, 3.5}, R"(<circle cx="3" cy="4" r="3.5" fill="#7f49c5"/>)"},
      {"ecrit gras fin", Ecrit{teinteTexte, 10, 20, 16, "Total", true, Ancre::fin},
       R"(<text x="10" y="20" font-size="16" text-anchor="end" font-weight="600" fill="#1a1724">Total</text>)"},
      {"ecrit milieu", Ecrit{teinteDoux, 10, 20, 12, "\"A\" & 'B'", false, Ancre::milieu},
       R"(<text x="10" y="20" font-size="12" text-anchor="middle" fill="#5a546b">&quot;A&quot; &amp; 'B'</text>)"},
      // A control character imported with a label is dropped, so parsers accept the file.
      {"ecrit controle", Ecrit{teinteDoux, 0, 0, 12, QStringLiteral("Nord\u000BEst\u0001"), false, Ancre::debut},
       R"(<text x="0" y="0" font-size="12" text-anchor="start" fill="#5a546b">NordEst</text>)"},
  };
  for (const auto& c : cas) EXPECT_EQ(element(c.forme), QString::fromUtf8(c.attendu)) << c.nom;
}

TEST(Svg, Nombres) {
  const double inf = std::numeric_limits<double>::infinity();
  // Numbers keep at most two decimals, without trailing zeros. Ties such as 0.125, exact in
  // binary, round away from zero, while 2.675 is stored slightly below its written value and gives
  // 2.67. A small negative gives 0 without a sign, and infinity or NaN gives 0 so that the
  // attribute stays a number.
  const std::pair<double, const char*> cas[] = {
      {12.5, "12.5"},  {100, "100"},      {3.14159, "3.14"},   {2.999, "3"},       {0.004, "0"},  {0.125, "0.13"},
      {0.375, "0.38"}, {-0.125, "-0.13"}, {2.675, "2.67"},     {1.005, "1"},       {-0.004, "0"}, {-12.5, "-12.5"},
      {0, "0"},        {1e6, "1000000"},  {119.375, "119.38"}, {0.1 + 0.2, "0.3"}, {inf, "0"},    {std::nan(""), "0"},
  };
  for (const auto& [v, attendu] : cas) EXPECT_EQ(dessin::_n(v), QString::fromLatin1(attendu)) << v;
  // 1e300 is written out in full, with its 301 digits and no exponent.
  EXPECT_EQ(dessin::_n(1e300).size(), 301);
}

TEST(Svg, Couleurs) {
  // The top byte, the alpha, is left out, and the other three are padded to six lower-case digits:
  // 0x00000001 gives #000001.
  EXPECT_EQ(dessin::_hex(0xFF540CB2), QStringLiteral("#540cb2"));
  EXPECT_EQ(dessin::_hex(0x00000001), QStringLiteral("#000001"));
  EXPECT_EQ(dessin::_hex(0x80FFFFFF), QStringLiteral("#ffffff"));
}

// Every chart of the reference set, one of them with a label holding a
// vertical tab, is a document that libxml2 parses without complaint.
TEST(Svg, JeuDeGraphiquesValideSelonXmllint) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/resultats/svg");
  QDir().mkpath(dossier);
  bool controle = false;
  for (const auto& exemple : essais::jeuGraphiques()) {
    const Dessin d = essais::dessinerExemple(exemple);
    // The flag gathers over the whole set; without a label holding a vertical tab, the xmllint
    // runs would say nothing about dropped control characters.
    for (const Forme& f : d.formes)
      if (const auto* e = std::get_if<Ecrit>(&f)) controle |= e->texte.contains(QChar(0x0B));
    const QString chemin = dossier + QLatin1Char('/') + QLatin1String(exemple.nom) + QStringLiteral(".svg");
    QFile fichier(chemin);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write(dessin::enSvg(d, papier).toUtf8());
    // xmllint is another process that opens the file by its path, so the data must be flushed by
    // closing before it starts.
    fichier.close();
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), chemin});
    // This is also false when xmllint cannot be started, so a machine without it fails the test
    // instead of passing it unchecked.
    ASSERT_TRUE(xmllint.waitForFinished(30000));
    EXPECT_EQ(xmllint.exitCode(), 0) << exemple.nom << ": " << xmllint.readAllStandardError().toStdString();
  }
  EXPECT_TRUE(controle) << "one label holds a control character";
}

}  // namespace
}  // namespace tessamuro
