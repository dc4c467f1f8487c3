// The Markdown dialect: which line makes which block, inline runs, table
// cells, the cleaning of machine-written prose, the plain text and the split
// of a report part.
#include "systeme/markdown.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using namespace markdown;

Morceau plain(const char* t) { return Morceau{QString::fromUtf8(t)}; }
Morceau gras(const char* t) { return Morceau{QString::fromUtf8(t), true, false, false}; }
Morceau ital(const char* t) { return Morceau{QString::fromUtf8(t), false, true, false}; }
Morceau code(const char* t) { return Morceau{QString::fromUtf8(t), false, false, true}; }

QString u(const char* t) { return QString::fromUtf8(t); }

TEST(Markdown, Titres) {
  struct Cas {
    const char* ligne;
    int niveau;  // 0: paragraph
    const char* texte;
  } cas[] = {
      {"# Titre #", 1, "Titre"},   {"## Deux", 2, "Deux"},       {"#### Quatre", 4, "Quatre"},
      {"##### Cinq", 4, "Cinq"},   {"###### Six", 4, "Six"},      {"#Collé", 0, "#Collé"},
      {"####### Sept", 0, "####### Sept"}, {"  # Retrait", 0, "# Retrait"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.ligne);
    const auto blocs = lireMarkdown(u(c.ligne));
    ASSERT_EQ(blocs.size(), 1u);
    if (c.niveau == 0) {
      const auto* p = std::get_if<ParagrapheMd>(&blocs[0]);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(texteDe(p->morceaux), u(c.texte));
    } else {
      const auto* t = std::get_if<TitreMd>(&blocs[0]);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->niveau, c.niveau);
      EXPECT_EQ(texteDe(t->morceaux), u(c.texte));
    }
  }
}

TEST(Markdown, TableauxEtSeparations) {
  // A row with fewer cells is filled, one with more is cut; marks leave cells.
  const auto blocs = lireMarkdown(u("| A | B |\n|---|:--:|\n| **x** |\n| 1 | 2 | 3 |\nfin"));
  ASSERT_EQ(blocs.size(), 2u);
  const auto& t = std::get<TableauMd>(blocs[0]);
  EXPECT_EQ(t.entetes, (QStringList{"A", "B"}));
  ASSERT_EQ(t.lignes.size(), 2u);
  EXPECT_EQ(t.lignes[0], (QStringList{"x", ""}));
  EXPECT_EQ(t.lignes[1], (QStringList{"1", "2"}));
  EXPECT_TRUE(std::holds_alternative<ParagrapheMd>(blocs[1]));

  // Single dashes are no separator; three dashes alone are one.
  EXPECT_TRUE(std::holds_alternative<ParagrapheMd>(lireMarkdown(u("a | b\n|-|-|"))[0]));
  EXPECT_TRUE(std::holds_alternative<TableauMd>(lireMarkdown(u("a | b\n---"))[0]));
  // A pipe line without a separator after it is paragraph text.
  EXPECT_TRUE(std::holds_alternative<ParagrapheMd>(lireMarkdown(u("a | b\nc"))[0]));
}

TEST(Markdown, CitationsListesCodeEtFilets) {
  auto blocs = lireMarkdown(u("> un\n  > deux"));
  ASSERT_EQ(blocs.size(), 1u);
  EXPECT_TRUE(std::get<ParagrapheMd>(blocs[0]).citation);
  EXPECT_EQ(texteDe(std::get<ParagrapheMd>(blocs[0]).morceaux), u("un deux"));
  blocs = lireMarkdown(u("> un\ndeux"));
  EXPECT_FALSE(std::get<ParagrapheMd>(blocs[0]).citation);
  EXPECT_EQ(texteDe(std::get<ParagrapheMd>(blocs[0]).morceaux), u("> un deux"));

  // Numbers written 3. and 4. are not kept; an indented bullet continues a numbered item.
  blocs = lireMarkdown(u("3. trois\n4) quatre\n  - suite\n- puce\n  - puce deux\nfin"));
  ASSERT_EQ(blocs.size(), 3u);
  const auto& numerotee = std::get<ListeMd>(blocs[0]);
  EXPECT_TRUE(numerotee.numerotee);
  ASSERT_EQ(numerotee.elements.size(), 2u);
  EXPECT_EQ(texteDe(numerotee.elements[1]), u("quatre - suite"));
  const auto& puces = std::get<ListeMd>(blocs[1]);
  EXPECT_FALSE(puces.numerotee);
  EXPECT_EQ(puces.elements.size(), 2u);
  EXPECT_EQ(texteDe(std::get<ParagrapheMd>(blocs[2]).morceaux), u("fin"));

  // An open fence runs to the end; nothing inside is read as Markdown.
  blocs = lireMarkdown(u("avant\n```cpp\n# pas un titre\n  **x**"));
  ASSERT_EQ(blocs.size(), 2u);
  EXPECT_EQ(std::get<CodeMd>(blocs[1]).texte, u("# pas un titre\n  **x**"));

  blocs = lireMarkdown(u("un\n***\ndeux\n___\n"));
  ASSERT_EQ(blocs.size(), 2u);
  EXPECT_TRUE(lireMarkdown(QString()).empty());
  EXPECT_TRUE(lireMarkdown(u("\n \n\r\n")).empty());
}

TEST(Markdown, Morceaux) {
  struct Cas {
    const char* ligne;
    Morceaux attendu;
  } cas[] = {
      {"a * b * c", {plain("a * b * c")}},
      {"un **mot** ici", {plain("un "), gras("mot"), plain(" ici")}},
      {"*mot*s", {plain("*mot*s")}},
      {"*mot* et `x*y`", {ital("mot"), plain(" et "), code("x*y")}},
      {"**a** *b*", {gras("a"), plain(" "), ital("b")}},
      {"**pas fermé", {plain("**pas fermé")}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.ligne);
    EXPECT_EQ(morceaux(u(c.ligne)), c.attendu);
  }
}

TEST(Markdown, SansTicsIa) {
  struct Cas {
    const char* avant;
    const char* apres;
  } cas[] = {
      {"de 10 \u2013 20 ans", "de 10-20 ans"},
      {"de 10\u201320", "de 10-20"},
      {"chat \u2014 chien", "chat, chien"},
      {"\u2014 premier point", "- premier point"},
      {"| a | \u2014 |", "| a | - |"},
      {"bien , oui", "bien, oui"},
      {"un,, deux", "un, deux"},
      {"fin,.", "fin."},
      {"Bravo \u2705 ! \u2600\ufe0f soleil", "Bravo ! soleil"},
      {"  trop   d'espaces  ", "trop d'espaces"},
      {"reste ; là : ok", "reste ; là : ok"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.avant);
    EXPECT_EQ(sansTicsIa(u(c.avant)), u(c.apres));
  }
}

TEST(Markdown, TexteRedige) {
  const QString texte = u("# Titre\n\nDu **gras**.\n\n3. a\n4. b\n\n| X | Y |\n|---|---|\n| 1 | 2 |");
  EXPECT_EQ(texteRedige(texte), u("Titre\n\nDu gras.\n\n1. a\n2. b\n\n| X | Y |\n| --- | --- |\n| 1 | 2 |"));
  EXPECT_EQ(texteRedige(texte, false), u("Titre\n\nDu gras.\n\n1. a\n2. b\n\nX\tY\n1\t2"));
  EXPECT_EQ(texteRedige(u("- un\n* deux")), u("\u2022 un\n\u2022 deux"));
  EXPECT_EQ(texteRedige(u("\n\n  \n")), QString());
  // Cleaning leaves one space before a continuation line: it becomes a paragraph.
  EXPECT_EQ(texteRedige(u("- un\n  suite")), u("\u2022 un\n\nsuite"));
}

TEST(Markdown, ParagraphesEtTableaux) {
  auto items = paragraphesEtTableaux(u("un\ndeux\n\n # trois **x**"));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(std::get<QString>(items[2]), u("# trois **x**"));

  items = paragraphesEtTableaux(u("avant\n| A | B |\n|---|---|\n| 1 | 2 |\napres"));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(std::get<TableauMd>(items[1]).lignes.size(), 1u);

  // A candidate table whose first line is a heading stays lines of text.
  items = paragraphesEtTableaux(u("# T | U\n|---|---|\n| 1 | 2 |"));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(std::get<QString>(items[1]), u("|---|---|"));
}

}  // namespace
}  // namespace tessamuro
