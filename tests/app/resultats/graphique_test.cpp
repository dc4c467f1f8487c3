// Chart settings and their JSON, which chart types suit which data, the
// order of categories, the rounded scales, and the frame of every chart:
// heading, legend, value axis and source line.
#include "resultats/graphique.h"
#include "resultats/graphique_planche.h"

#include "qt/jeu_graphiques.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessamuro {
namespace {

using enum TypeGraphique;

Reglages lire(const char* json) { return Reglages::deJson(Json::parse(json)); }

using essais::ecritureSimple;
using essais::formesDe;

graphique::Entrees entrees(double largeur = 450, const QString& titre = {}, const QString& sousTitre = {},
                           const QString& source = {}) {
  return {.ecriture = ecritureSimple, .largeur = largeur, .titre = titre, .sousTitre = sousTitre, .source = source};
}

// ---------------------------------------------------------------------------
// Settings and JSON

TEST(Reglages, ParDefautEcritsDansLOrdre) {
  EXPECT_EQ(lire("{}"), Reglages{});
  EXPECT_EQ(json_souple::versTexte(Reglages{}.enJson()),
            QStringLiteral(R"({"valeurs":true,"source":true,"ordre":"questionnaire","couleur":0})"));
  const Reglages tout{.type = anneau,
                      .titre = QStringLiteral("Titre"),
                      .sousTitre = QStringLiteral(""),
                      .valeurs = false,
                      .source = false,
                      .ordre = Ordre::decroissant,
                      .couleur = 8};
  EXPECT_EQ(json_souple::versTexte(tout.enJson()),
            QStringLiteral(R"({"type":"anneau","titre":"Titre","sous_titre":"","valeurs":false,"source":false,)"
                           R"("ordre":"decroissant","couleur":8})"));
}

struct CasLecture {
  const char* json;
  Reglages attendu;
};

TEST(Reglages, LectureIndulgente) {
  const CasLecture cas[] = {
      {R"({"couleur":13})", {.couleur = 1}},
      {R"({"couleur":-1})", {.couleur = 5}},
      {R"({"couleur":"2"})", {}},
      {R"({"couleur":2.5})", {}},
      {R"({"couleur":18446744073709551615})", {.couleur = 3}},
      {R"({"valeurs":0,"source":"false"})", {}},
      {R"({"valeurs":false,"source":false})", {.valeurs = false, .source = false}},
      {R"({"type":"camembert"})", {}},
      {R"({"type":3})", {}},
      {R"({"type":"radar"})", {.type = radar}},
      {R"({"ordre":2})", {}},
      {R"({"ordre":"croissant"})", {.ordre = Ordre::croissant}},
      {R"({"titre":null,"sous_titre":null})", {}},
      {R"({"titre":"","sous_titre":"Sous-titre"})", {.titre = QString(""), .sousTitre = QStringLiteral("Sous-titre")}},
      // A title that is not a text is read as none rather than failing the whole reading.
      {R"({"titre":5,"sous_titre":["a"],"couleur":4})", {.couleur = 4}},
      {R"([1,2])", {}},
  };
  for (const auto& c : cas) {
    const Reglages r = lire(c.json);
    EXPECT_EQ(r, c.attendu) << c.json;
    EXPECT_EQ(r.titre.has_value(), c.attendu.titre.has_value()) << c.json;
  }
}

TEST(Reglages, AllerRetourEtChangements) {
  const Reglages titre{.type = barres, .titre = QStringLiteral("Âge « en classes »")};
  const Json json = titre.enJson();
  EXPECT_TRUE(json.contains("titre"));
  EXPECT_FALSE(json.contains("sous_titre"));
  EXPECT_EQ(Reglages::deJson(Json::parse(json.dump())), titre);

  EXPECT_EQ(titre.avec({}), titre);
  const Reglages sansTitre = titre.avec({.titre = std::optional<QString>()});
  EXPECT_FALSE(sansTitre.titre.has_value());
  EXPECT_EQ(sansTitre.type, barres);
  const Reglages change = titre.avec({.type = std::optional<TypeGraphique>(),
                                      .sousTitre = std::optional<QString>(QStringLiteral("S")),
                                      .valeurs = false,
                                      .ordre = Ordre::croissant,
                                      .couleur = 8});
  EXPECT_EQ(change, (Reglages{.titre = titre.titre,
                              .sousTitre = QStringLiteral("S"),
                              .valeurs = false,
                              .ordre = Ordre::croissant,
                              .couleur = 8}));

  // A colour of 8 is kept as given and drawn with the third series colour.
  const Series une{{QStringLiteral("A")}, {{QStringLiteral("S"), {3}}}};
  const Dessin d = graphique::dessiner(une, change, entrees());
  const auto rects = formesDe<Rect>(d);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].teinte, (Teinte{2, Encre::serie, 1}));
}

// ---------------------------------------------------------------------------
// Types that suit the data

Series table(int series, int categories, bool parts = false) {
  Series s;
  for (int i = 0; i < categories; ++i) s.categories.append(QString::number(i));
  for (int j = 0; j < series; ++j) s.series.push_back({QString::number(j), std::vector<double>(size_t(categories), 1)});
  s.parts = parts;
  return s;
}

struct CasTypes {
  const char* nom;
  DonneesGraphique donnees;
  std::vector<TypeGraphique> attendus;
};

TEST(TypesPossibles, SelonLesDonnees) {
  Series matrice = table(3, 3);
  matrice.matrice = true;
  const CasTypes cas[] = {
      {"frequences sur 2", table(1, 2, true), {barres, barresGroupees, secteurs, anneau, courbes, aires}},
      {"frequences sur 3", table(1, 3, true), {barres, barresGroupees, secteurs, anneau, courbes, aires, radar}},
      {"moyennes sur 5", table(1, 5), {barres, barresGroupees, courbes, aires, radar}},
      {"trois series sur 2", table(3, 2), {barresGroupees, barresEmpilees, barres, courbes, aires, chaleur}},
      {"deux series sur 4", table(2, 4), {barresGroupees, barresEmpilees, barres, courbes, aires, radar, chaleur}},
      {"aucune serie", table(0, 2), {barresGroupees, barresEmpilees, barres, courbes, aires, chaleur}},
      {"matrice", matrice, {chaleur}},
      {"points", Points{}, {nuage}},
      {"classes", Classes{}, {histogramme}},
      {"boites", Boites{}, {boites}},
  };
  for (const auto& c : cas) EXPECT_EQ(graphique::typesPossibles(c.donnees), c.attendus) << c.nom;
}

TEST(TypesPossibles, UnTypeQuiNeConvientPasDonneLePremier) {
  // A heat map does not suit one series: horizontal bars are drawn.
  const Series une{{QStringLiteral("A"), QStringLiteral("B")}, {{QStringLiteral("S"), {3, 4}}}};
  const Dessin demande = graphique::dessiner(une, {.type = chaleur}, entrees());
  EXPECT_EQ(demande, graphique::dessiner(une, {.type = barres}, entrees()));
  EXPECT_EQ(demande, graphique::dessiner(une, {}, entrees()));
}

// ---------------------------------------------------------------------------
// Order of the categories

TEST(Ordonner, TriStableSurLesTotaux) {
  const Series s{{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                 {{QStringLiteral("X"), {10, 20, 25}}, {QStringLiteral("Y"), {20, 30, 5}}},
                 QStringLiteral(" %"),
                 1,
                 true};
  // Totals 30, 50, 30.
  const Series dec = graphique::_ordonner(s, Ordre::decroissant);
  EXPECT_EQ(dec.categories, (QStringList{"B", "A", "C"}));
  EXPECT_EQ(dec.series[0].valeurs, (std::vector<double>{20, 10, 25}));
  EXPECT_EQ(dec.series[1].valeurs, (std::vector<double>{30, 20, 5}));
  EXPECT_EQ(dec.series[1].nom, QStringLiteral("Y"));
  EXPECT_EQ(dec.unite, s.unite);
  EXPECT_EQ(dec.decimales, 1);
  EXPECT_TRUE(dec.parts);
  const Series cro = graphique::_ordonner(s, Ordre::croissant);
  EXPECT_EQ(cro.categories, (QStringList{"A", "C", "B"}));
  EXPECT_EQ(cro.series[0].valeurs, (std::vector<double>{10, 25, 20}));
  EXPECT_EQ(graphique::_ordonner(s, Ordre::questionnaire), s);

  Series matrice = s;
  matrice.matrice = true;
  EXPECT_EQ(graphique::_ordonner(matrice, Ordre::decroissant), matrice);

  // A total that is not a number goes last, whichever the order.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Series trou{{"A", "B", "C"}, {{"X", {2, nan, 1}}}};
  EXPECT_EQ(graphique::_ordonner(trou, Ordre::croissant).categories, (QStringList{"C", "A", "B"}));
  EXPECT_EQ(graphique::_ordonner(trou, Ordre::decroissant).categories, (QStringList{"A", "C", "B"}));
}

// ---------------------------------------------------------------------------
// Scales

struct CasEtendue {
  double minimum, maximum;
  graphique::Etendue attendue;
  int decimales;
};

TEST(Echelles, Etendue) {
  const double inf = std::numeric_limits<double>::infinity();
  const CasEtendue cas[] = {
      {0, 87, {0, 100, 25}, 0},
      {0, 1234, {0, 1500, 500}, 0},
      {0, 0.37, {0, 0.4, 0.1}, 1},
      {0, 10, {0, 10, 2.5}, 1},
      {0, 1, {0, 1, 0.25}, 2},
      {0, 0, {-1, 1, 0.5}, 1},
      {5, 5, {4.5, 5.5, 0.25}, 2},
      {-3, 7, {-5, 7.5, 2.5}, 1},
      {0, inf, {0, 1, 0.25}, 2},
      {-inf, 3, {0, 1, 0.25}, 2},
      {0, std::nan(""), {0, 1, 0.25}, 2},
  };
  for (const auto& c : cas) {
    const graphique::Etendue e = graphique::_etendue(c.minimum, c.maximum);
    EXPECT_NEAR(e.bas, c.attendue.bas, 1e-12) << c.minimum << " " << c.maximum;
    EXPECT_NEAR(e.haut, c.attendue.haut, 1e-12) << c.minimum << " " << c.maximum;
    EXPECT_NEAR(e.pas, c.attendue.pas, 1e-12) << c.minimum << " " << c.maximum;
    EXPECT_EQ(graphique::_decimales(e.pas), c.decimales) << c.minimum << " " << c.maximum;
  }
  std::vector<double> attendues{0, 25, 50, 75, 100};
  EXPECT_EQ(graphique::_graduations(0, 100, 25), attendues);
}

TEST(Echelles, PasEtDecimales) {
  const std::pair<double, double> pas[] = {
      {87, 25},
      {1234, 500},
      {4, 1},
      {8, 2},
      {10, 2.5},
      {20, 5},
      {30, 10},
      {0.37, 0.1},
      {0, 1},
      {-5, 1},
      {std::numeric_limits<double>::infinity(), 1},
      {std::nan(""), 1},
      // A range whose quarter is no longer a number of its own still gets a step.
      {std::numeric_limits<double>::denorm_min(), 1},
  };
  for (const auto& [etendue, attendu] : pas) EXPECT_NEAR(graphique::_pas(etendue), attendu, 1e-12) << etendue;

  const std::pair<double, int> decimales[] = {{25, 0}, {2.5, 1}, {0.25, 2}, {0.001, 3}, {0.00025, 4}, {0.00001, 4}};
  for (const auto& [p, attendu] : decimales) EXPECT_EQ(graphique::_decimales(p), attendu) << p;
}

TEST(Echelles, GraduationsToujoursFinies) {
  // The widest range doubles hold, by a step far too small for it: the list
  // stops instead of running for ever.
  const double max = std::numeric_limits<double>::max();
  EXPECT_LE(graphique::_graduations(-max, max, 1).size(), 1000u);
  EXPECT_TRUE(graphique::_graduations(0, 1, 0).empty());
  EXPECT_TRUE(graphique::_graduations(0, 1, std::nan("")).empty());
  // Scales of extreme data still lay out.
  const Series extreme{{"A", "B"}, {{"X", {max, 1}}}};
  for (TypeGraphique t : {barres, barresGroupees, courbes, radar}) {
    const Dessin d = graphique::dessiner(extreme, {.type = t}, entrees());
    EXPECT_GT(d.hauteur, 0) << graphique::nom(t).toStdString();
  }
}

// ---------------------------------------------------------------------------
// Frame: heading, legend, source line

TEST(Planche, HauteurDeZone) {
  const std::pair<double, double> cas[] = {{100, 180}, {300, 180}, {450, 225}, {500, 250}, {800, 300}, {1200, 300}};
  for (const auto& [largeur, hauteur] : cas)
    EXPECT_EQ(graphique::Planche(largeur, {}, ecritureSimple)._hauteurZone(), hauteur) << largeur;
}

TEST(Planche, EnteteEtPied) {
  struct Cas {
    const char* nom;
    QString titre, sousTitre, source;
    Reglages reglages;
    double hauteur;
    size_t ecrits;
  };
  const QString source = QStringLiteral("Source : enquête");
  const Cas cas[] = {
      {"rien", {}, {}, {}, {}, 0, 0},
      {"titre et sous-titre", QStringLiteral("Titre"), QStringLiteral("Sous-titre"), {}, {}, 48, 2},
      {"titre seul", QStringLiteral("Titre"), {}, {}, {}, 30, 1},
      {"avec source", QStringLiteral("Titre"), QStringLiteral("Sous-titre"), source, {}, 48 + 4 + 16, 3},
      {"source coupee", QStringLiteral("Titre"), QStringLiteral("Sous-titre"), source, {.source = false}, 48, 2},
      {"source seule", {}, {}, source, {}, 20, 1},
      // Settings that hold a title replace the default; an empty one removes it.
      {"titre des reglages", QStringLiteral("Titre"), {}, {}, {.titre = QString()}, 0, 0},
  };
  for (const auto& c : cas) {
    const Dessin d = graphique::dessiner(Series{}, c.reglages, entrees(450, c.titre, c.sousTitre, c.source));
    EXPECT_EQ(d.hauteur, c.hauteur) << c.nom;
    EXPECT_EQ(d.formes.size(), c.ecrits) << c.nom;
    EXPECT_EQ(d.titre, c.reglages.titre.value_or(c.titre)) << c.nom;
  }
  const Dessin d = graphique::dessiner(Series{}, {}, entrees(450, "Titre", "Sous-titre", source));
  const auto ecrits = formesDe<Ecrit>(d);
  ASSERT_EQ(ecrits.size(), 3u);
  EXPECT_EQ(ecrits[0], (Ecrit{teinteTexte, 0, 16, 16, "Titre", true, Ancre::debut}));
  EXPECT_EQ(ecrits[1], (Ecrit{teinteDoux, 0, 35, 12, "Sous-titre", false, Ancre::debut}));
  EXPECT_EQ(ecrits[2], (Ecrit{teinteDoux, 0, 64, 12, source, false, Ancre::debut}));

  // A title wider than the drawing takes two lines of 22 points.
  const Dessin long_ =
      graphique::dessiner(Series{}, {}, entrees(200, QStringLiteral("Combien de personnes vivent dans le ménage ?")));
  EXPECT_EQ(long_.hauteur, 22 + 22 + 8);
}

TEST(Planche, DonneesIncompletesDonnentEnteteEtPiedSeulement) {
  const Series court{{"A", "B", "C"}, {{"X", {1, 2, 3}}, {"Y", {4, 5}}}};
  const Series sansCategorie{{}, {{"X", {}}}};
  for (const DonneesGraphique& donnees : std::vector<DonneesGraphique>{
           court, sansCategorie, Series{}, Boites{}, Classes{{0, 10}, {}}, Classes{{0, 10}, {3, 4}},
           Classes{{10, 10}, {3}}, Points{{1, 2}, {1}, "x", "y"}, Points{}})
    for (Ordre ordre : {Ordre::questionnaire, Ordre::decroissant}) {
      const Dessin d = graphique::dessiner(donnees, {.ordre = ordre}, entrees(450, "Titre", "Sous-titre", "Source"));
      EXPECT_EQ(d.hauteur, 48 + 20);
      EXPECT_EQ(formesDe<Ecrit>(d).size(), d.formes.size());
      EXPECT_EQ(d.formes.size(), 3u);
    }
}

TEST(Planche, LegendeSurPlusieursRangs) {
  Series s = table(9, 2);
  for (size_t j = 0; j < s.series.size(); ++j) s.series[j].nom = QStringLiteral("Série numéro %1").arg(j + 1);
  s.series[4].nom = QString(60, QLatin1Char('W'));
  graphique::Planche p(300, {.couleur = 4}, ecritureSimple);
  QStringList noms;
  for (const Serie& serie : s.series) noms.append(serie.nom);
  p.legende(noms);
  const auto carres = formesDe<Rect>(Dessin{0, 0, p.formes(), {}});
  const auto ecrits = formesDe<Ecrit>(Dessin{0, 0, p.formes(), {}});
  ASSERT_EQ(carres.size(), 9u);
  double rangs = 1;
  for (size_t i = 0; i < carres.size(); ++i) {
    EXPECT_EQ(carres[i].largeur, 12);
    EXPECT_EQ(carres[i].rayon, 3);
    EXPECT_EQ(carres[i].teinte, (Teinte{int((4 + i) % 6), Encre::serie, i < 6 ? 1 : 0.55})) << i;
    EXPECT_EQ(ecrits[i].x, carres[i].x + 18);
    EXPECT_EQ(ecrits[i].y, carres[i].y + 10);
    EXPECT_LE(ecrits[i].x + dessin::largeurTexte(ecrits[i].texte, 12), 300 + 1e-9) << i;
    if (i > 0 && carres[i].y != carres[i - 1].y) {
      EXPECT_EQ(carres[i].x, 0) << "the first name of a row starts at 0";
      EXPECT_EQ(carres[i].y, carres[i - 1].y + 18);
      ++rangs;
    }
  }
  EXPECT_GE(rangs, 4);
  EXPECT_EQ(ecrits[4].texte, dessin::couper(s.series[4].nom, 300 - 18));
  EXPECT_TRUE(ecrits[4].texte.endsWith(QChar(0x2026)));
  EXPECT_EQ(p.y(), 18 * rangs + 10);
}

}  // namespace
}  // namespace tessamuro
