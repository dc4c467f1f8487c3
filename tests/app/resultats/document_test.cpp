// The blocks of one report part, as the report screen previews them and the
// AI is given them.
#include "systeme/document.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

Document exemple() {
  return {.titre = "Rapport",
          .sousTitre = "Modèle · 1er avril 2025",
          .blocs = {
              BlocTexte{"avant toute partie", false},
              BlocTitre{"1. Introduction", 1, "intro"},
              BlocTexte{"a", false},
              BlocTitre{"2. Méthodologie", 1, "methode"},
              BlocTexte{"b", false},
              BlocTitre{"2.1. Échantillon", 2, "echantillon"},
              BlocTexte{"c", true},
              BlocTitre{"3. Résultats", 1, "resultats"},
              BlocTableau{"Tableau 1. T", {"A", "B"}, {{"x", "1"}}, "note", true},
              BlocFigure{"Figure 1. F", Dessin{.largeur = 450, .hauteur = 300, .formes = {}, .titre = {}}},
              BlocTitre{"Doublon", 1, "intro"},
              BlocTexte{"d", false},
          }};
}

TEST(Document, Section) {
  const Document d = exemple();
  struct Cas {
    const char* id;
    std::size_t debut, fin;  // the blocks [debut, fin) of the document
  };
  const Cas cas[] = {
      {"intro", 1, 3},        // the first heading with this id
      {"methode", 3, 5},      // ends at its sub-part's heading
      {"echantillon", 5, 7},  // the sub-part alone
      {"resultats", 7, 10},   // table and figure included
      {"inconnu", 0, 0},
      {"", 0, 0},
      {"Intro", 0, 0},        // exact comparison
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.id);
    const std::vector<Bloc> attendu(d.blocs.begin() + std::ptrdiff_t(c.debut), d.blocs.begin() + std::ptrdiff_t(c.fin));
    EXPECT_EQ(d.section(QString::fromUtf8(c.id)), attendu);
  }
  // The last part runs to the end.
  Document fin = d;
  fin.blocs.resize(10);
  EXPECT_EQ(fin.section("resultats").size(), 3u);
  // A copy: changing it leaves the document as it was.
  std::vector<Bloc> copie = d.section("intro");
  std::get<BlocTexte>(copie[1]).texte = "changé";
  EXPECT_EQ(std::get<BlocTexte>(d.blocs[2]).texte, "a");
  EXPECT_TRUE(Document{}.section("intro").empty());
}

}  // namespace
}  // namespace tessamuro
