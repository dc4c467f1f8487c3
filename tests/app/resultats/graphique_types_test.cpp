// The plot of each chart type on worked figures: bar positions and widths,
// pie and ring radii, radar size, heat-map strengths, histogram scale; and
// that no chart holds a shape of negative size, whatever its values.
#include "resultats/graphique.h"

#include "qt/jeu_graphiques.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tessamuro {
namespace {

using enum TypeGraphique;

using essais::ecritureSimple;
using essais::formesDe;

// No title, subtitle or source is passed, so the plot or its legend starts at the top and the
// heights below can be worked out by hand. Series, Classes, Points and Boites all convert to
// DonneesGraphique.
Dessin dessiner(const DonneesGraphique& donnees, const Reglages& reglages, double largeur = 450) {
  return graphique::dessiner(donnees, reglages, {.ecriture = ecritureSimple, .largeur = largeur});
}

// Finds the first text that matches exactly, unit included, or null. The pointer leads into
// d.formes, so it is valid only as long as the drawing; on a temporary drawing it can be compared
// with null within the same expression but not kept.
const Ecrit* ecrit(const Dessin& d, const QString& texte) {
  for (const Forme& f : d.formes)
    if (const Ecrit* e = std::get_if<Ecrit>(&f); e && e->texte == texte) return e;
  return nullptr;
}

// Shapes that SVG and painters reject or draw inside out.
std::vector<std::string> taillesNegatives(const Dessin& d) {
  std::vector<std::string> fautes;
  for (size_t i = 0; i < d.formes.size(); ++i) {
    const Forme& f = d.formes[i];
    // The conditions are written as "not at least 0" rather than "below 0" because every
    // comparison with NaN is false: a size that came out as NaN is thus reported too. The index
    // tells which shape of the drawing is at fault.
    const auto faute = [&](bool mauvaise) {
      if (mauvaise) fautes.push_back("forme " + std::to_string(i));
    };
    if (const auto* r = std::get_if<Rect>(&f)) faute(!(r->largeur >= 0 && r->hauteur >= 0 && r->rayon >= 0));
    if (const auto* t = std::get_if<Trait>(&f)) faute(!(t->epaisseur >= 0));
    if (const auto* t = std::get_if<Trace>(&f)) faute(!(t->epaisseur >= 0));
    if (const auto* c = std::get_if<Disque>(&f)) faute(!(c->rayon >= 0));
    // A text must have a size above 0, whereas the other shapes may be flat.
    if (const auto* e = std::get_if<Ecrit>(&f)) faute(!(e->taille > 0));
  }
  if (!(d.hauteur >= 0)) fautes.push_back("hauteur");
  return fautes;
}

// The two parts add up to 100, so value and share are the same number, which lets the bars and the
// pie use the same figures.
const Series soixanteQuarante{{QStringLiteral("Oui"), QStringLiteral("Non")},
                              {{QStringLiteral("Part"), {60, 40}}},
                              QStringLiteral(" %"),
                              0,
                              true};

// ---------------------------------------------------------------------------
// Bars

TEST(Verticales, BarresGroupeesDUneSerie) {
  const Dessin d = dessiner(soixanteQuarante, {.type = barresGroupees});
  // The largest value, 60, is itself a graduation, so the scale stops there in steps of 20.
  for (const char* g : {"0 %", "20 %", "40 %", "60 %"}) {
    const Ecrit* e = ecrit(d, QString::fromUtf8(g));
    ASSERT_NE(e, nullptr) << g;
    EXPECT_EQ(e->ancre, Ancre::fin);
    EXPECT_NEAR(e->x, 27.84, 1e-9);  // the widest label
    EXPECT_EQ(e->teinte, teinteDoux);
  }
  const auto batons = formesDe<Rect>(d);
  ASSERT_EQ(batons.size(), 2u);
  // The plot starts 8 points after the labels, 27.84 + 8 = 35.84, and the two categories share the
  // remaining 414.16 points.
  const double x0 = 35.84, d_ = (450 - x0) / 2;
  EXPECT_NEAR(d_, 207.08, 1e-9);
  // The first slot has its middle at 35.84 + 103.54 = 139.38, and half a bar of 40 to the left of
  // it gives 119.38. The second bar stands one slot further, at 119.38 + 207.08.
  EXPECT_NEAR(batons[0].x, 119.38, 1e-9);
  EXPECT_NEAR(batons[1].x, 326.46, 1e-9);
  for (const Rect& b : batons) {
    // 0.76 of the slot would be about 157 points, so the limit of 40 decides the width.
    EXPECT_EQ(b.largeur, 40);
    EXPECT_EQ(b.rayon, 3);
  }
  // 60 reaches the top of the 225-point plot, 40 two thirds of it.
  EXPECT_NEAR(batons[0].hauteur, 225, 1e-9);
  EXPECT_NEAR(batons[1].hauteur, 150, 1e-9);
  // y grows downwards and a Rect is placed by its top, so y plus height is the foot of the bar;
  // both must share it.
  EXPECT_EQ(batons[0].y + batons[0].hauteur, batons[1].y + batons[1].hauteur);
  // Value labels without the unit, bold, above their bar.
  const Ecrit* soixante = ecrit(d, QStringLiteral("60"));
  // The search for "60" cannot hit the graduation, which reads "60 %".
  ASSERT_NE(soixante, nullptr);
  EXPECT_TRUE(soixante->gras);
  EXPECT_NEAR(soixante->x, 119.38 + 20, 1e-9);
  EXPECT_NEAR(soixante->y, batons[0].y - 5, 1e-9);
  // Bold sets the values apart from graduations and category names, so this list also shows that
  // nothing else is bold.
  QStringList valeurs;
  for (const Ecrit& e : formesDe<Ecrit>(d))
    if (e.gras) valeurs.append(e.texte);
  EXPECT_EQ(valeurs, (QStringList{"60", "40"}));
}

TEST(Verticales, LargeursGroupeesEtEmpilees) {
  // Three series give a legend of three squares before the twelve bars, and the bars come category
  // by category, with the series in order inside each.
  const Series trois{{"A", "B", "C", "D"}, {{"X", {10, 20, 30, 40}}, {"Y", {5, 5, 5, 5}}, {"Z", {1, 2, 3, 4}}}};
  for (double largeur : {300.0, 450.0, 1200.0}) {
    const Dessin groupees = dessiner(trois, {.type = barresGroupees}, largeur);
    const auto rects = formesDe<Rect>(groupees);
    ASSERT_EQ(rects.size(), 3u + 12);
    const auto g = std::vector<Rect>(rects.begin() + 3, rects.end());  // after the legend
    const double slot = g[3].x - g[0].x;                               // same series, next category
    // A group takes 0.76 of its slot, less two gaps of 4, shared among three bars of at most 40.
    // At a width of 300 a slot is under 75 points, so a bar stays below (57 - 8) / 3, about 16.3;
    // at 1200 the limit of 40 applies.
    const double f = std::min((0.76 * slot - 8) / 3, 40.0);
    EXPECT_NEAR(g[0].largeur, f, 1e-9) << largeur;
    EXPECT_NEAR(g[1].x - g[0].x, f + 4, 1e-9) << largeur;
    EXPECT_NEAR(g[2].x - g[1].x, f + 4, 1e-9) << largeur;
    // The group stands in the middle of its slot.
    const double milieu = (g[0].x + g[2].x + g[2].largeur) / 2;
    EXPECT_NEAR(milieu, g[0].x - (slot - 3 * f - 8) / 2 + slot / 2, 1e-9) << largeur;

    const Dessin empilees = dessiner(trois, {.type = barresEmpilees}, largeur);
    const auto rectsEmpiles = formesDe<Rect>(empilees);
    ASSERT_EQ(rectsEmpiles.size(), 3u + 12);
    const auto e = std::vector<Rect>(rectsEmpiles.begin() + 3, rectsEmpiles.end());
    // The slot measured on the grouped chart holds for the stacked one because the labels of both
    // axes have two digits: the largest single value is 40 and the largest total 49. A stack takes
    // 0.6 of the slot, up to 56 points.
    EXPECT_NEAR(e[0].largeur, std::min(0.6 * slot, 56.0), 1e-9) << largeur;
    EXPECT_EQ(e[0].x, e[1].x);
    EXPECT_EQ(e[0].rayon, 0);
    // Segments sit on one another.
    EXPECT_NEAR(e[1].y + e[1].hauteur, e[0].y, 1e-9);
    // The foot of each segment is the top of the one before, so the first series lies at the
    // bottom.
    EXPECT_NEAR(e[2].y + e[2].hauteur, e[1].y, 1e-9);
  }
}

TEST(Verticales, EtiquettesDesSegmentsEmpiles) {
  // 1 out of 100 is 2.25 points high: no label; 60 is well above 16 points.
  const Series s{{"A"}, {{"X", {60}}, {"Y", {1}}, {"Z", {39}}}};
  // The values add up to 100 over a plot 225 points high, which makes 2.25 points a unit: 60 is
  // 135 high and 39 is 87.75, both with room for a label.
  const Dessin d = dessiner(s, {.type = barresEmpilees});
  const Ecrit* soixante = ecrit(d, QStringLiteral("60"));
  ASSERT_NE(soixante, nullptr);
  EXPECT_EQ(soixante->teinte, teinteFond);
  EXPECT_TRUE(soixante->gras);
  EXPECT_EQ(ecrit(d, QStringLiteral("1")), nullptr);
  EXPECT_NE(ecrit(d, QStringLiteral("39")), nullptr);
  // A segment narrower than its label has none, however high.
  const Series etroit{{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"},
                      {{"X", std::vector<double>(12, 123456)}, {"Y", std::vector<double>(12, 1)}}};
  // Twelve slots in 300 points are at most 25 wide each, so a segment is at most 15 wide, too
  // narrow for six digits although it fills nearly the whole height.
  EXPECT_EQ(ecrit(dessiner(etroit, {.type = barresEmpilees}, 300), QStringLiteral("123456")), nullptr);
}

TEST(Verticales, DixSeriesSurDixCategoriesSeTouchent) {
  // Percentages up to 100: the axis labels take 42.56 points, the slots 40.74.
  Series s{{}, {}, QStringLiteral(" %")};
  for (int i = 0; i < 10; ++i) s.categories.append(QStringLiteral("Catégorie %1").arg(i + 1));
  for (int j = 0; j < 10; ++j) {
    Serie serie{QStringLiteral("Série %1").arg(j + 1), {}};
    // The values run from 10 to 99 and change with both indexes: i = 9 and j = 2 give 63 + 26 =
    // 89, hence 99, which brings the axis to 100 %.
    for (int i = 0; i < 10; ++i) serie.valeurs.push_back(10 + (i * 7 + j * 13) % 90);
    s.series.push_back(serie);
  }
  const Dessin d = dessiner(s, {.type = barresGroupees});
  EXPECT_TRUE(taillesNegatives(d).empty());
  const auto batons = formesDe<Rect>(d);
  const auto b = std::vector<Rect>(batons.begin() + 10, batons.end());  // after the legend
  ASSERT_EQ(b.size(), 100u);
  const double slot = b[10].x - b[0].x;
  // With gaps of 4 as in smaller groups, nine of them would take 36 points out of the 31 or so
  // that the group has, and the widths would be negative. The gaps are therefore dropped, and each
  // bar gets a tenth of 0.76 of the slot.
  EXPECT_NEAR(b[0].largeur, 0.76 * slot / 10, 1e-9);
  EXPECT_NEAR(slot, (450 - 42.56) / 10, 1e-9);
  EXPECT_NEAR(b[0].largeur, 3.1, 0.01);
  for (int j = 1; j < 10; ++j) EXPECT_NEAR(b[size_t(j)].x, b[size_t(j) - 1].x + b[0].largeur, 1e-9) << j;
  // Centred in the slot, which starts at the grid's left end.
  const double x0 = formesDe<Trait>(d).front().x1;
  EXPECT_NEAR(x0, 42.56, 1e-9);
  // Twice the margin before the first bar, plus the ten bars, must fill the slot, so the margins
  // on both sides are equal.
  EXPECT_NEAR((b[0].x - x0) * 2 + 10 * b[0].largeur, slot, 1e-9);
}

TEST(Horizontales, BandesEtEtiquettesAvecUnite) {
  // A band holds m bars of 20 with gaps of 2 between them, plus 10 points of space: for m = 3 that
  // is 60 + 4 + 10 = 74.
  for (const auto& [m, bande] : {std::pair{1, 30.0}, {2, 52.0}, {3, 74.0}}) {
    Series s{{"A", "B"}, {}, QStringLiteral(" %")};
    for (int j = 0; j < m; ++j) s.series.push_back({QString::number(j), {30, 70}});
    const Dessin d = dessiner(s, {.type = barres});
    const auto rects = formesDe<Rect>(d);
    // Counting back from the end skips the legend, if there is one, without needing its size.
    const auto batons = std::vector<Rect>(rects.end() - 2 * m, rects.end());
    // Bars come category by category, so index m is the first bar of "B", the one of value 70.
    EXPECT_NEAR(batons[size_t(m)].y - batons[0].y, bande, 1e-9) << m;
    EXPECT_EQ(batons[0].hauteur, 20);
    // With a single series, index 1 is already the next category, so there is no gap inside a band
    // to measure.
    if (m > 1) {
      EXPECT_NEAR(batons[1].y - batons[0].y, 22, 1e-9);
    }
    // Unlike vertical bars, these keep the unit in their label. Every series has a 70, and the
    // search returns the label of the first.
    const Ecrit* e = ecrit(d, QStringLiteral("70 %"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ancre, Ancre::debut);
    EXPECT_TRUE(e->gras);
    const Rect& soixanteDix = batons[size_t(m)];
    EXPECT_NEAR(e->x, soixanteDix.x + soixanteDix.largeur + 6, 1e-9);
    // The scale 0 … 80 fills the plot: 70 is seven eighths of 80.
    EXPECT_NEAR(soixanteDix.largeur / batons[0].largeur, 70.0 / 30, 1e-9);
  }
}

// ---------------------------------------------------------------------------
// Lines and areas

TEST(Courbes, ValeursDUneSeuleSerie) {
  const Series une{{"A", "B", "C"}, {{"X", {1, 5, 3}}}};
  const Dessin d = dessiner(une, {.type = courbes});
  const auto disques = formesDe<Disque>(d);
  ASSERT_EQ(disques.size(), 3u);
  // The value is written 8 points above its point and centred on the same x.
  const Ecrit* cinq = ecrit(d, QStringLiteral("5"));
  ASSERT_NE(cinq, nullptr);
  EXPECT_EQ(cinq->x, disques[1].x);
  EXPECT_EQ(cinq->y, disques[1].y - 8);
  EXPECT_EQ(disques[0].rayon, 3.5);

  const Series deux{{"A", "B", "C"}, {{"X", {1, 5, 3}}, {"Y", {2, 4, 7}}}};
  for (TypeGraphique t : {courbes, aires}) {
    const Dessin d2 = dessiner(deux, {.type = t});
    // Once there are two series the values are no longer written. The check relies on 5 and 7 not
    // being graduations here: a value that is also on the axis would be found there.
    EXPECT_EQ(ecrit(d2, QStringLiteral("7")), nullptr);
    EXPECT_EQ(ecrit(d2, QStringLiteral("5")), nullptr);
  }
  // An area closes on the baseline under its first and last points.
  const Dessin a = dessiner(une, {.type = aires, .couleur = 1});
  const auto traces = formesDe<Trace>(a);
  // The fill is drawn first and the line over it, both in the chosen colour; the fill has a
  // quarter of its strength.
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_TRUE(traces[0].rempli);
  EXPECT_EQ(traces[0].teinte, (Teinte{1, Encre::serie, 0.25}));
  // Three values plus the two corners on the baseline make five points. The outline begins and
  // ends on the baseline, so its first point lies straight under the first point of the line.
  ASSERT_EQ(traces[0].points.size(), 5u);
  EXPECT_EQ(traces[0].points.front().y(), traces[0].points.back().y());
  EXPECT_EQ(traces[0].points.front().x(), traces[1].points.front().x());
  EXPECT_FALSE(traces[1].rempli);
  EXPECT_FALSE(traces[1].ferme);
  EXPECT_EQ(traces[1].epaisseur, 2);
}

// ---------------------------------------------------------------------------
// Pie and ring

TEST(Secteurs, RayonsEtEtiquettes) {
  const double pi = std::numbers::pi;
  // The ring's hole has a radius of 0.55 × 136 = 74.8, and its labels stand halfway through the
  // band, at (136 + 74.8) / 2 = 105.4. In a pie they stand at 0.65 of the radius, 88.4.
  for (const auto& [type, interieur, distance] : {std::tuple{secteurs, 0.0, 0.65 * 136}, {anneau, 74.8, 105.4}}) {
    const Dessin d = dessiner(soixanteQuarante, {.type = type});
    const auto traces = formesDe<Trace>(d);
    // Each of the two sectors is drawn twice, as a fill and then as an outline.
    ASSERT_EQ(traces.size(), 4u);
    const double y0 = 18 + 10;  // after the legend of the categories
    const QPointF centre(225, y0 + 136 + 4);
    // The first sector starts straight up and sweeps 0.6 × 2π clockwise.
    const auto& premier = traces[0].points;
    EXPECT_NEAR(premier.front().x(), 225, 1e-9);
    EXPECT_NEAR(premier.front().y(), centre.y() - 136, 1e-9);
    // The last outer point, before the inner arc or the centre.
    const QPointF fin = interieur > 0 ? premier[premier.size() / 2 - 1] : premier[premier.size() - 2];
    // A ring sector lists its outer arc and then as many points for the inner one, so the outer
    // arc ends just before the middle; a pie sector has only the centre after its arc. Angles run
    // clockwise from the top, hence sine for x and minus cosine for y: 0.6 of a turn is 216
    // degrees, which puts the end at about (145.06, 278.03), below and to the left of the centre.
    EXPECT_NEAR(fin.x(), 225 + 136 * std::sin(0.6 * 2 * pi), 1e-9);
    EXPECT_NEAR(fin.y(), centre.y() - 136 * std::cos(0.6 * 2 * pi), 1e-9);
    if (interieur > 0) {
      // The last point of a ring sector is on the inner arc, so the hole is left empty instead of
      // being covered.
      EXPECT_NEAR(std::hypot(premier.back().x() - 225, premier.back().y() - centre.y()), interieur, 1e-9);
    } else {
      EXPECT_EQ(premier.back(), centre);
    }
    EXPECT_TRUE(traces[0].rempli);
    // The outline has the colour of the background and the same points as the fill, which shows as
    // a thin gap between neighbouring sectors.
    EXPECT_EQ(traces[1].teinte, teinteFond);
    EXPECT_TRUE(traces[1].ferme);
    EXPECT_EQ(traces[1].epaisseur, 1.5);
    EXPECT_EQ(traces[1].points, premier);
    const Ecrit* e = ecrit(d, QStringLiteral("60 %"));
    ASSERT_NE(e, nullptr);
    // The label sits on the middle of the sector, half of 0.6 × 2π.
    const double m = 0.6 * pi;
    EXPECT_NEAR(e->x, 225 + distance * std::sin(m), 1e-9);
    // A text is placed by its baseline, so 4 points more bring it down to be centred on the spot.
    EXPECT_NEAR(e->y, centre.y() - distance * std::cos(m) + 4, 1e-9);
    EXPECT_EQ(e->teinte, teinteFond);
    EXPECT_NEAR(d.hauteur, centre.y() + 136 + 8, 1e-9);
  }
  // 2 % sweeps about 0.126 radians: a sector without a label; values at or
  // below 0 get neither.
  const Series petite{{"A", "B", "C", "D"}, {{"X", {98, 2, 0, -5}}}, QString(), 0, true};
  // With 0 and -5 left out of the total, 98 + 2 makes 100 and the shares equal the values.
  const Dessin d = dessiner(petite, {.type = secteurs});
  // Two sectors, each with its fill and its outline.
  EXPECT_EQ(formesDe<Trace>(d).size(), 4u);
  EXPECT_NE(ecrit(d, QStringLiteral("98 %")), nullptr);
  EXPECT_EQ(ecrit(d, QStringLiteral("2 %")), nullptr);
  // Nothing above 0: no sector, the room is kept.
  const Series vide{{"A", "B"}, {{"X", {0, -1}}}, QString(), 0, true};
  const Dessin v = dessiner(vide, {.type = anneau});
  EXPECT_TRUE(formesDe<Trace>(v).empty());
  // The sum is 312, the same height as the charts with sectors above.
  EXPECT_NEAR(v.hauteur, 28 + 4 + 2 * 136 + 8, 1e-9);
}

// ---------------------------------------------------------------------------
// Radar

TEST(Radar, TailleEtAnneaux) {
  const Series s{{"A", "B", "C", "D", "E"}, {{"X", {4, 2, 5, 3, 1}}}};
  const Dessin d = dessiner(s, {.type = radar});
  EXPECT_EQ(d.hauteur, 304);  // no heading, no legend: y0 = 0
  const auto traits = formesDe<Trait>(d);
  // The only straight lines are the five axes, which start at the centre (225, 150); the rings are
  // closed traces.
  ASSERT_EQ(traits.size(), 5u);
  EXPECT_EQ(traits[0].x1, 225);
  EXPECT_EQ(traits[0].y1, 150);
  EXPECT_NEAR(traits[0].y2, 150 - 126, 1e-9);
  // Scale 0 … 6 by 2: three rings, none at 0, labels of size 10.
  const auto traces = formesDe<Trace>(d);
  // The three rings come first, followed by the fill of the series and its outline, which is why
  // the series is at 3 and 4 below.
  ASSERT_EQ(traces.size(), 3u + 2);
  const Ecrit* six = ecrit(d, QStringLiteral("6"));
  ASSERT_NE(six, nullptr);
  EXPECT_EQ(six->taille, 10);
  EXPECT_EQ(six->teinte, teinteDoux);
  EXPECT_NEAR(six->y, 150 - 126 + 4, 1e-9);
  // The value 2 is a third of the way up a scale of 6: 126 × 2 / 6 = 42.
  EXPECT_NEAR(ecrit(d, QStringLiteral("2"))->y, 150 - 42 + 4, 1e-9);
  EXPECT_EQ(ecrit(d, QStringLiteral("0")), nullptr);
  // Labels: the top one centred, right ones start, left ones end.
  EXPECT_EQ(ecrit(d, QStringLiteral("A"))->ancre, Ancre::milieu);
  // Five axes are 72 degrees apart clockwise from the top, so "B" falls on the right and "E" on
  // the left; the anchors make both texts run away from the chart.
  EXPECT_EQ(ecrit(d, QStringLiteral("B"))->ancre, Ancre::debut);
  EXPECT_EQ(ecrit(d, QStringLiteral("E"))->ancre, Ancre::fin);
  EXPECT_EQ(formesDe<Disque>(d).size(), 5u);
  EXPECT_EQ(traces[3].teinte, (Teinte{0, Encre::serie, 0.2}));
  EXPECT_TRUE(traces[3].rempli);
  EXPECT_TRUE(traces[4].ferme);
  EXPECT_FALSE(traces[4].rempli);
}

// ---------------------------------------------------------------------------
// Heat map

TEST(Chaleur, ForcesEtEncres) {
  Series s{{"A", "B", "C"}, {{"X", {0.8, 0.4, -0.2}}, {"Y", {0, 0.1, -0.8}}}, QString(), 1, false, true};
  // The settings name no type: the matrix flag of the series is enough to get a heat map.
  const Dessin d = dessiner(s, {.couleur = 2});
  const auto cellules = formesDe<Rect>(d);
  ASSERT_EQ(cellules.size(), 6u);  // no legend
  // The strength is 0.1 plus 0.9 times the absolute value over the largest one, here 0.8. So 0.8
  // gives 1, 0.4 gives 0.1 + 0.45 = 0.55, -0.2 gives 0.1 + 0.225 = 0.325, and 0 keeps 0.1 and
  // stays visible.
  EXPECT_EQ(cellules[0].teinte, (Teinte{2, Encre::serie, 1}));
  EXPECT_NEAR(cellules[1].teinte.force, 0.55, 1e-12);
  // Negative values take the colour after the chosen one, so the sign shows in the hue and the
  // size in the strength.
  EXPECT_EQ(cellules[2].teinte.serie, 3);
  EXPECT_NEAR(cellules[2].teinte.force, 0.325, 1e-12);
  EXPECT_NEAR(cellules[3].teinte.force, 0.1, 1e-12);
  // The ink turns with the strength of the cell: the background colour at 0.55, the text colour at
  // 0.325.
  EXPECT_EQ(ecrit(d, QStringLiteral("0.4"))->teinte, teinteFond);
  EXPECT_EQ(ecrit(d, QStringLiteral("-0.2"))->teinte, teinteTexte);
  EXPECT_EQ(cellules[0].hauteur, 34);
  EXPECT_EQ(cellules[0].rayon, 4);
  // Rows of 34 with a gap of 2 make steps of 36; with 22 points above the cells and 4 below, the
  // height is 98.
  EXPECT_EQ(cellules[3].y - cellules[0].y, 36);
  EXPECT_EQ(d.hauteur, 22 + 2 * 36 + 4);
  // All zeros: every cell at the lowest strength.
  Series zeros = s;
  // The largest absolute value is then 0, and dividing by it would give NaN, which would fail the
  // comparison with 0.1.
  for (Serie& serie : zeros.series) serie.valeurs.assign(3, 0);
  for (const Rect& r : formesDe<Rect>(dessiner(zeros, {}))) EXPECT_EQ(r.teinte.force, 0.1);
}

// ---------------------------------------------------------------------------
// Histogram, scatter plot, box plots

TEST(Histogramme, GraduationsEntieres) {
  // There is always one bound more than there are counts, since each class lies between two
  // bounds.
  const Classes c{{0, 10, 20, 30}, {1, 2, 0}};
  const Dessin d = dessiner(c, {});
  for (const char* g : {"0", "1", "2", "10", "20", "30"}) EXPECT_NE(ecrit(d, QString::fromLatin1(g)), nullptr) << g;
  // Counts are whole, so the step of the scale must not go below 1 even when the largest count is
  // only 2.
  EXPECT_EQ(ecrit(d, QStringLiteral("0.5")), nullptr);
  EXPECT_EQ(ecrit(d, QStringLiteral("1.5")), nullptr);
  const auto batons = formesDe<Rect>(d);
  ASSERT_EQ(batons.size(), 3u);
  // An empty class keeps a flat bar, so the bars can still be matched with the classes by index.
  EXPECT_EQ(batons[2].hauteur, 0);
  EXPECT_NEAR(batons[1].hauteur, 225, 1e-9);
  EXPECT_NEAR(batons[1].x, batons[0].x + batons[0].largeur + 2, 1e-9);
  // The count labels: "1" and "2" appear twice (graduation and bar), "0" once
  // more only as a graduation and a bound.
  int deux = 0;
  // Bold tells the label of a bar from the graduation with the same text.
  for (const Ecrit& e : formesDe<Ecrit>(d)) deux += e.texte == QStringLiteral("2") && e.gras;
  EXPECT_EQ(deux, 1);
  // The empty class gets no label.
  for (const Ecrit& e : formesDe<Ecrit>(d)) EXPECT_FALSE(e.gras && e.texte == QStringLiteral("0"));
}

TEST(Histogramme, BornesQuiNeSeChevauchentPas) {
  Classes c;
  // 41 bounds from 1000 to 1500 are far too many to write side by side in 300 points.
  for (int i = 0; i <= 40; ++i) c.bornes.push_back(1000 + i * 12.5);
  c.effectifs.assign(40, 3);
  const Dessin d = dessiner(c, {}, 300);
  std::vector<Ecrit> bornes;
  // Centred and not bold picks out the bounds: the labels of the bars are bold, and the
  // graduations are anchored at their end.
  for (const Ecrit& e : formesDe<Ecrit>(d))
    if (e.ancre == Ancre::milieu && !e.gras) bornes.push_back(e);
  // With fewer than two bounds the loop below would compare nothing and pass; fewer than 41 shows
  // that some were left out.
  ASSERT_GE(bornes.size(), 2u);
  EXPECT_LT(bornes.size(), 41u);
  EXPECT_EQ(bornes[0].texte, QStringLiteral("1000.0"));  // classes 12.5 wide
  // Half of each text's width is taken on either side of its middle, and more than 6 points must
  // remain between neighbours.
  for (size_t i = 1; i < bornes.size(); ++i)
    EXPECT_GT(bornes[i].x - dessin::largeurTexte(bornes[i].texte, 12) / 2,
              bornes[i - 1].x + dessin::largeurTexte(bornes[i - 1].texte, 12) / 2 + 6);
}

TEST(Nuage, AxesEtPoints) {
  // The x values come first, then the y values, then the names of the two axes.
  const Points p{{1, 2, 3, 4}, {10, 30, 20, 40}, QStringLiteral("Âge"), QStringLiteral("Revenu")};
  const Dessin d = dessiner(p, {});
  const auto points = formesDe<Disque>(d);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[0].teinte, (Teinte{0, Encre::serie, 0.75}));
  const Ecrit* y = ecrit(d, QStringLiteral("Revenu"));
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->y, 12);
  const Ecrit* x = ecrit(d, QStringLiteral("Âge"));
  ASSERT_NE(x, nullptr);
  // The name of the x axis is the lowest thing drawn, and the chart ends 6 points under its
  // baseline.
  EXPECT_EQ(d.hauteur, x->y + 6);
  // Identical points still draw, on a widened scale.
  const Dessin memes = dessiner(Points{{3, 3}, {5, 5}, "x", "y"}, {});
  // Points at the same place are not merged: both discs are there.
  EXPECT_EQ(formesDe<Disque>(memes).size(), 2u);
  EXPECT_TRUE(taillesNegatives(memes).empty());
}

TEST(Boites, FormesDUneBoite) {
  // After the name come the minimum, first quartile, median, third quartile and maximum.
  const Boites b{{{"A", 10, 20, 25, 30, 40}, {"B", 5, 5, 5, 5, 5}}};
  const Dessin d = dessiner(b, {.couleur = 7});
  const auto rects = formesDe<Rect>(d);
  ASSERT_EQ(rects.size(), 2u);
  // Colour 7 comes back as 1: the colours repeat after six.
  EXPECT_EQ(rects[0].teinte, (Teinte{1, Encre::serie, 0.35}));
  EXPECT_EQ(rects[1].hauteur, 1);  // five equal values: a box of height 1
  const auto traits = formesDe<Trait>(d);
  // The median is recognised by its thickness of 3.
  const auto mediane = std::find_if(traits.begin(), traits.end(), [](const Trait& t) { return t.epaisseur == 3; });
  ASSERT_NE(mediane, traits.end());
  EXPECT_EQ(mediane->teinte, (Teinte{1, Encre::serie, 1}));
  EXPECT_NE(ecrit(d, QStringLiteral("A")), nullptr);
}

// ---------------------------------------------------------------------------
// Values below zero and narrow drawings

TEST(TaillesNegatives, AucuneQuellesQueSoientLesValeurs) {
  const double nan = std::nan("");
  // The NaN stands among ordinary values, so the scale and the shapes must cope with it as well as
  // with negative numbers.
  const Series negatives{{"A", "B", "C"}, {{"X", {-4, 3, -1}}, {"Y", {2, -6, nan}}}};
  const Series uneNegative{{"A", "B", "C"}, {{"X", {-4, 3, -1}}}, QString(), 0, true};
  // At 0 and 40 points there is little or no room beside the labels, so a width found by
  // subtraction would drop below zero unless it is held at 0. Only the types offered for the
  // series are drawn, and uneNegative differs from negatives by its flag as well as its single
  // series.
  for (double largeur : {0.0, 40.0, 120.0, 450.0})
    for (const Series& s : {negatives, uneNegative})
      for (TypeGraphique t : graphique::typesPossibles(s)) {
        const Dessin d = dessiner(s, {.type = t}, largeur);
        EXPECT_TRUE(taillesNegatives(d).empty()) << graphique::nom(t).toStdString() << " " << largeur;
      }
  for (double largeur : {0.0, 40.0, 450.0}) {
    Classes serrees{{0}, {}};
    // The counts run from -1 to 5, -1 falling on every multiple of 7. With 300 classes even 450
    // points leave 1.5 for each, less than the gap of 2 between bars.
    for (int i = 1; i <= 300; ++i) {
      serrees.bornes.push_back(i);
      serrees.effectifs.push_back(i % 7 - 1);
    }
    EXPECT_TRUE(taillesNegatives(dessiner(serrees, {}, largeur)).empty()) << largeur;
    // The copy keeps the negative values and the NaN, and grows to 203 columns.
    Series large = negatives;
    large.matrice = true;
    for (int i = 0; i < 200; ++i) {
      large.categories.append("c");
      large.series[0].valeurs.push_back(i);
    }
    // Both rows must be as long as the list of categories, so the second is filled up with 1.
    large.series[1].valeurs.resize(large.series[0].valeurs.size(), 1);
    EXPECT_TRUE(taillesNegatives(dessiner(large, {}, largeur)).empty()) << largeur;
    // The five numbers are out of order, with the maximum below the minimum, and must still not
    // turn a shape inside out.
    EXPECT_TRUE(taillesNegatives(dessiner(Boites{{{"A", 5, 1, 3, 2, 0}}}, {}, largeur)).empty()) << largeur;
  }
}

TEST(TaillesNegatives, ValeurNegativeTenueALaBase) {
  const Series s{{"A", "B"}, {{"X", {-4, 3}}}};
  // Vertical bars: the bar of -4 is flat on the baseline; its label tells -4.
  const Dessin v = dessiner(s, {.type = barresGroupees});
  const auto batons = formesDe<Rect>(v);
  // The bar of -4 is held at height 0, on the same foot as the bar of 3, but it is still drawn.
  EXPECT_EQ(batons[0].hauteur, 0);
  EXPECT_EQ(batons[0].y, batons[1].y + batons[1].hauteur);
  EXPECT_NE(ecrit(v, QStringLiteral("-4")), nullptr);
  // Horizontal bars: no length.
  EXPECT_EQ(formesDe<Rect>(dessiner(s, {.type = barres}))[0].largeur, 0);
  // Lines and areas: the point sits on the baseline, as a value of 0 does.
  const Series zero{{"A", "B"}, {{"X", {0, 3}}}};
  for (TypeGraphique t : {courbes, aires}) {
    // Points and traces must match exactly those of a series with 0 in place of -4. Texts are left
    // out of the comparison, as the label may still tell the true value.
    EXPECT_EQ(formesDe<Disque>(dessiner(s, {.type = t})), formesDe<Disque>(dessiner(zero, {.type = t})));
    EXPECT_EQ(formesDe<Trace>(dessiner(s, {.type = t})), formesDe<Trace>(dessiner(zero, {.type = t})));
  }
  // Radar: the point is at the centre.
  const Series trois{{"A", "B", "C"}, {{"X", {-4, 3, 2}}}};
  const Dessin r = dessiner(trois, {.type = radar});
  const auto points = formesDe<Disque>(r);
  EXPECT_EQ(points[0].x, 225);
  // Each axis starts at the centre, so y1 of the first one gives its height.
  EXPECT_EQ(points[0].y, formesDe<Trait>(r)[0].y1);
}

}  // namespace
}  // namespace tessamuro
