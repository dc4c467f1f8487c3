// The plot of each chart type, laid out under the heading and the legend.
//
// Scales of bars, lines, areas and radars start at 0, so a value below zero
// (a mean of a variable that takes negative values) is held at the baseline
// rather than drawn as a shape of negative size; its label still tells the
// value. Sizes derived from a width that is too narrow are held at 0 too.
#include "resultats/graphique_planche.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace tessamuro::graphique {

namespace {

constexpr double pi = std::numbers::pi;

// A value or size as drawn: below zero or not finite, it stays at 0.
double positif(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

// The largest value of all series, at least 0.
double plusGrande(const Series& s) {
  // Starting from 0 means that no series, or values that are all negative, give 0.
  double m = 0;
  for (const Serie& serie : s.series)
    for (double v : serie.valeurs)
      if (std::isfinite(v)) m = std::max(m, v);
  return m;
}

double largeur12(const QString& texte) { return dessin::largeurTexte(texte, 12); }

// The smallest and largest finite values; not numbers when there is none, so
// that the scale falls back to 0 … 1.
std::pair<double, double> extremes(const std::vector<double>& valeurs) {
  // Not a number stands for "nothing seen yet": the first finite value replaces both bounds, and
  // later ones widen them.
  double bas = std::numeric_limits<double>::quiet_NaN(), haut = bas;
  for (double v : valeurs) {
    if (!std::isfinite(v)) continue;
    bas = std::isnan(bas) ? v : std::min(bas, v);
    haut = std::isnan(haut) ? v : std::max(haut, v);
  }
  return {bas, haut};
}

}  // namespace

// ---------------------------------------------------------------------------
// Vertical bars, grouped or stacked

void Planche::verticales(const Series& s, bool empilees) {
  // The scale comes first, from the tallest category, then the axis, which tells how much width is
  // left. That width is split into equal slots of `d` points, one per category, with the bars
  // centred in their slot.
  const qsizetype n = s.categories.size();
  const auto m = qsizetype(s.series.size());
  double M = 0;
  for (qsizetype i = 0; i < n; ++i) {
    double sommet = 0;
    for (const Serie& serie : s.series) {
      const double v = positif(serie.valeurs[size_t(i)]);
      // The top of a category is the sum of its values when stacked and the largest of them when
      // grouped: 30 and 20 give 50 or 30.
      sommet = empilees ? sommet + v : std::max(sommet, v);
    }
    M = std::max(M, sommet);
  }
  const Etendue e = _etendue(0, M);
  const AxeY axe = _axeY(0, e.haut, e.pas, s.unite);
  const double d = positif(largeur_ - axe.x0) / n;
  double ecart = 4;
  double f = 0;
  double decalage = 0;
  if (empilees) {
    // A stack takes 60 % of its slot, up to 56 points: a slot of 80 gives 48, a slot of 100 gives
    // 56 with 22 free on either side.
    f = std::min(0.6 * d, 56.0);
    decalage = (d - f) / 2;
  } else {
    // The group takes 76 % of the slot, less the gaps, shared between the series. With a slot of
    // 100 and 3 series, a bar is (76 - 8) / 3 = 22.7 wide and the group starts 12 points into the
    // slot.
    f = std::min((0.76 * d - ecart * (m - 1)) / m, 40.0);
    // Too many series for the slot: the bars of a group touch.
    if (f < 1) {
      ecart = 0;
      // With a slot of 10 and 3 series the gaps alone exceed the 7.6 points available; without
      // them a bar is 2.5 wide.
      f = 0.76 * d / m;
    }
    decalage = (d - m * f - ecart * (m - 1)) / 2;
  }
  for (qsizetype i = 0; i < n; ++i) {
    const double g = axe.x0 + i * d + decalage;
    double total = 0;
    for (qsizetype j = 0; j < m; ++j) {
      // The raw value is kept for the label, while the shape uses `v`, held at 0 or above.
      const double valeur = s.series[size_t(j)].valeurs[size_t(i)];
      const double v = positif(valeur);
      const QString libelle = ecrire(valeur, s.decimales);
      if (!empilees) {
        const double x = g + j * (f + ecart);
        formes_.push_back(Rect{teinteSerie(j), x, axe.py(v), f, axe.base - axe.py(v), 3});
        // The label stands above the bar, so it may be up to 4 points wider than the bar, the
        // usual gap to the next one.
        if (reglages_.valeurs && largeur12(libelle) <= f + 4)
          texte(teinteTexte, x + f / 2, axe.py(v) - 5, libelle, Ancre::milieu, true);
      } else {
        // Positions on the axis shrink as values grow, so the height is the lower edge minus the
        // upper one. Taking both edges from the axis makes a segment start exactly where the one
        // below it ends.
        const double h = axe.py(total) - axe.py(total + v);
        formes_.push_back(Rect{teinteSerie(j), g, axe.py(total + v), f, h, 0});
        // A label inside a segment needs 16 points of height and must fit the width, as it has no
        // room to spill over.
        if (reglages_.valeurs && h >= 16 && largeur12(libelle) <= f)
          texte(teinteFond, g + f / 2, axe.py(total + v) + h / 2 + 4, libelle, Ancre::milieu, true);
        // Adds the value as drawn: a negative one takes no height and does not pull the next
        // segments down.
        total += v;
      }
    }
  }
  _categories(s.categories, axe.x0, axe.base, d);
}

// ---------------------------------------------------------------------------
// Horizontal bars

void Planche::horizontales(const Series& s) {
  // Draws its own scale along the bottom instead of using _axeY. The width is shared between the
  // names on the left, the bars, and a right margin for the value labels; the height grows with
  // the number of categories and series.
  const qsizetype n = s.categories.size();
  const auto m = qsizetype(s.series.size());
  const Etendue e = _etendue(0, plusGrande(s));
  const int k = _decimales(e.pas);
  double L = 0;
  for (const QString& c : s.categories) L = std::max(L, largeur12(c));
  // The names get the width of the longest one, up to 40 % of the chart: 160 points out of 400.
  // Longer names are cut to that width below.
  L = std::min(0.4 * largeur_, L);
  const double g = L + 8;
  double marge = 12;
  if (reglages_.valeurs) {
    double w = 0;
    for (const Serie& serie : s.series)
      for (double v : serie.valeurs) w = std::max(w, largeur12(ecrire(v, s.decimales) + s.unite));
    // Room for the widest label after the longest bar, with 6 % to spare: a label of 50 points
    // reserves 61. Without it the label of a bar reaching the end of the scale would leave the
    // chart.
    marge = 1.06 * w + 8;
  }
  const double P = positif(largeur_ - g - marge);
  const auto longueur = [&](double v) { return positif(v) * P / e.haut; };
  // A category is 20 points per bar, 2 between bars and 10 around the group: 52 points for two
  // series.
  const double b = 20.0 * m + 2.0 * (m - 1) + 10;
  const double T = y_ + 4;
  const double B = T + n * b;
  // The grid is added before the bars, so that the bars lie over its lines.
  for (double v : _graduations(0, e.haut, e.pas)) {
    const double x = g + v * P / e.haut;
    formes_.push_back(Trait{teinteGrille, x, T, x, B, 1});
    texte(teinteDoux, x, B + 16, ecrire(v, k) + s.unite, Ancre::milieu);
  }
  for (qsizetype j = 0; j < n; ++j) {
    const double a = T + j * b + 5;
    // The name is level with the middle of the group, and the 4 extra points lower the baseline so
    // that the letters look centred.
    texte(teinteTexte, g - 8, a + (b - 10) / 2 + 4, dessin::couper(s.categories[j], L), Ancre::fin);
    for (qsizetype i = 0; i < m; ++i) {
      const double valeur = s.series[size_t(i)].valeurs[size_t(j)];
      // The step of 22 is a bar and its gap, and has to agree with the category height computed in
      // `b`.
      const double y = a + 22 * i;
      formes_.push_back(Rect{teinteSerie(i), g, y, longueur(valeur), 20, 3});
      if (reglages_.valeurs)
        texte(teinteTexte, g + longueur(valeur) + 6, y + 14, ecrire(valeur, s.decimales) + s.unite, Ancre::debut, true);
    }
  }
  // Moves the cursor below the scale's labels, whose baseline is at B + 16.
  y_ = B + 22;
}

// ---------------------------------------------------------------------------
// Lines and areas

void Planche::courbes(const Series& s, bool aires) {
  const qsizetype n = s.categories.size();
  const Etendue e = _etendue(0, plusGrande(s));
  const AxeY axe = _axeY(0, e.haut, e.pas, s.unite);
  const double d = positif(largeur_ - axe.x0) / n;
  // A point stands in the middle of its category's slot: with slots of 50, the first is 25 points
  // from the axis and the second 75.
  const auto x = [&](qsizetype j) { return axe.x0 + (j + 0.5) * d; };
  const bool uneSeule = s.series.size() == 1;
  for (qsizetype i = 0; i < qsizetype(s.series.size()); ++i) {
    const std::vector<double>& valeurs = s.series[size_t(i)].valeurs;
    std::vector<QPointF> points;
    for (qsizetype j = 0; j < n; ++j) points.emplace_back(x(j), axe.py(positif(valeurs[size_t(j)])));
    if (aires) {
      // The area is closed along the baseline: it starts under the first point, follows the line
      // and comes back down under the last. It is added before the line, which stays visible on
      // top.
      std::vector<QPointF> aire{{x(0), axe.base}};
      aire.insert(aire.end(), points.begin(), points.end());
      aire.emplace_back(x(n - 1), axe.base);
      formes_.push_back(Trace{teinteSerie(i, 0.25), std::move(aire), 2, true, false});
    }
    // The points are copied here, not moved, because the discs and labels below still read them.
    formes_.push_back(Trace{teinteSerie(i), points, 2, false, false});
    for (qsizetype j = 0; j < n; ++j) {
      const QPointF& p = points[size_t(j)];
      formes_.push_back(Disque{teinteSerie(i), p.x(), p.y(), 3.5});
      // Values are written for a single series, as the labels of several lines would run into each
      // other.
      if (reglages_.valeurs && uneSeule)
        texte(teinteTexte, p.x(), p.y() - 8, ecrire(valeurs[size_t(j)], s.decimales), Ancre::milieu, true);
    }
  }
  _categories(s.categories, axe.x0, axe.base, d);
}

// ---------------------------------------------------------------------------
// Pie and ring

void Planche::secteurs(const Series& s, bool anneau) {
  // A pie shows one set of shares, so it reads the first series and needs at least one to be
  // there.
  const std::vector<double>& valeurs = s.series.front().valeurs;
  double total = 0;
  for (double v : valeurs) total += positif(v);
  // At most 280 points across, whatever the chart's width; with 4 points left around, the radius
  // is then 136 and the hole of a ring 74.8.
  const double D = std::min(largeur_, 280.0);
  const double R = positif(D / 2 - 4);
  const double r = anneau ? 0.55 * R : 0;
  const double cx = largeur_ / 2, cy = y_ + R + 4;
  // With nothing above zero no sector is drawn, yet the cursor still moves past the place of the
  // pie.
  if (total > 0) {
    double a = 0;
    for (qsizetype i = 0; i < qsizetype(valeurs.size()); ++i) {
      const double v = positif(valeurs[size_t(i)]);
      // A skipped value still uses up its index, so the sectors after it keep their own colours.
      if (v <= 0) continue;
      // The share of the full turn in radians: 25 out of 100 sweeps a quarter turn. Angles start
      // at the top and run clockwise, as the sine and cosine of the label position show.
      const double balayage = v * 2 * pi / total;
      const std::vector<QPointF> contour = dessin::secteur(cx, cy, R, a, balayage, r);
      formes_.push_back(Trace{teinteSerie(i), contour, 2, true, false});
      // The outline in the background colour separates the sectors.
      formes_.push_back(Trace{teinteFond, contour, 1.5, false, true});
      // 0.3 radian is a share of about 4.8 %; a thinner sector has no room for its percentage.
      if (reglages_.valeurs && balayage >= 0.3) {
        const double milieu = a + balayage / 2;
        // The label sits halfway across the band of a ring, or at 65 % of the radius in a pie,
        // where a sector is wide enough.
        const double q = anneau ? (R + r) / 2 : 0.65 * R;
        texte(teinteFond, cx + q * std::sin(milieu), cy - q * std::cos(milieu) + 4,
              ecrire(v * 100 / total, 0) + QStringLiteral(" %"), Ancre::milieu, true);
      }
      a += balayage;
    }
  }
  y_ = cy + R + 8;
}

// ---------------------------------------------------------------------------
// Radar

void Planche::radar(const Series& s) {
  const qsizetype n = s.categories.size();
  const Etendue e = _etendue(0, plusGrande(s));
  const int k = _decimales(e.pas);
  const double S = std::min(largeur_, 340.0);
  // The 44 points kept around the radius leave room for the category names: a width of 340 gives a
  // radius of 126.
  const double r = positif(S / 2 - 44);
  const double cx = largeur_ / 2, cy = y_ + r + 24;
  // The first category is at the top and the others follow clockwise at equal angles.
  const auto angle = [&](qsizetype j) { return j * 2 * pi / n; };
  const auto point = [&](qsizetype j, double distance) {
    return QPointF(cx + distance * std::sin(angle(j)), cy - distance * std::cos(angle(j)));
  };
  const auto distance = [&](double v) { return positif(v) * r / e.haut; };
  const std::vector<double> graduations = _graduations(0, e.haut, e.pas);
  // The first graduation is the start of the scale, a ring of no size at the centre, so it is
  // skipped.
  for (size_t g = 1; g < graduations.size(); ++g) {
    const double v = graduations[g];
    std::vector<QPointF> anneau;
    for (qsizetype j = 0; j < n; ++j) anneau.push_back(point(j, distance(v)));
    // A ring is a polygon with its corners on the spokes, so a value equal to a graduation falls
    // exactly on its ring.
    formes_.push_back(Trace{teinteGrille, std::move(anneau), 1, false, true});
    texte(teinteDoux, cx + 4, cy - distance(v) + 4, ecrire(v, k) + s.unite, Ancre::debut, false, 10);
  }
  for (qsizetype j = 0; j < n; ++j) {
    const QPointF bout = point(j, r);
    formes_.push_back(Trait{teinteGrille, cx, cy, bout.x(), bout.y(), 1});
    const double sinus = std::sin(angle(j));
    // Names to the right of the centre start at their point and names to the left end there, so
    // both grow away from the chart. Near the top and bottom, where the sine is within 0.2 of
    // zero, they are centred.
    const Ancre ancre = sinus >= 0.2 ? Ancre::debut : sinus <= -0.2 ? Ancre::fin : Ancre::milieu;
    // The space from the name to the chart's edge: with a width of 340, a radius of 126 and a sine
    // of 1, 170 - 126 - 8 = 36 points.
    const double place = ancre == Ancre::milieu ? largeur_ : largeur_ / 2 - std::abs(sinus) * r - 8;
    texte(teinteTexte, cx + (r + 8) * sinus, cy - (r + 16) * std::cos(angle(j)) + 4,
          dessin::couper(s.categories[j], place), ancre);
  }
  for (qsizetype i = 0; i < qsizetype(s.series.size()); ++i) {
    std::vector<QPointF> points;
    for (qsizetype j = 0; j < n; ++j) points.push_back(point(j, distance(s.series[size_t(i)].valeurs[size_t(j)])));
    // A light fill first, then the outline and the discs, so that the shapes of several series
    // stay readable where they overlap.
    formes_.push_back(Trace{teinteSerie(i, 0.2), points, 2, true, false});
    formes_.push_back(Trace{teinteSerie(i), points, 2, false, true});
    for (const QPointF& p : points) formes_.push_back(Disque{teinteSerie(i), p.x(), p.y(), 3});
  }
  y_ = cy + r + 28;
}

// ---------------------------------------------------------------------------
// Heat map: categories in columns, series in rows

void Planche::chaleur(const Series& s) {
  const qsizetype n = s.categories.size();
  double L = 0;
  for (const Serie& serie : s.series) L = std::max(L, largeur12(serie.nom));
  // Row names take at most 35 % of the width, which leaves the rest to the cells.
  L = std::min(0.35 * largeur_, L);
  const double X = L + 8;
  const double a = positif(largeur_ - X) / n;
  for (qsizetype i = 0; i < n; ++i)
    texte(teinteTexte, X + (i + 0.5) * a, y_ + 14, dessin::couper(s.categories[i], a - 4), Ancre::milieu);
  y_ += 22;
  // Colour strength is relative to the largest finite value in size, whatever its sign, over all
  // the rows.
  double A = 0;
  for (const Serie& serie : s.series)
    for (double v : serie.valeurs)
      if (std::isfinite(v)) A = std::max(A, std::abs(v));
  for (const Serie& serie : s.series) {
    const double Y = y_;
    texte(teinteTexte, L, Y + 22, dessin::couper(serie.nom, L), Ancre::fin);
    for (qsizetype j = 0; j < n; ++j) {
      const double v = serie.valeurs[size_t(j)];
      // With a largest size of 0.8, a value of -0.4 gives 0.1 + 0.9 × 0.5 = 0.55. The minimum of
      // 0.1 keeps a cell visible at zero, and a value that is not finite gets it too.
      const double f = A > 0 ? 0.1 + 0.9 * positif(std::abs(v)) / A : 0.1;
      // The sign picks the colour and the size its strength, so 0.4 and -0.4 are equally strong in
      // two colours.
      const Teinte teinte{indexCouleur(v < 0 ? 1 : 0), Encre::serie, f};
      formes_.push_back(Rect{teinte, X + j * a + 1, Y + 1, positif(a - 2), 34, 4});
      const QString libelle = ecrire(v, s.decimales) + s.unite;
      // On a strong cell, above 0.5, the label takes the background colour to stay readable.
      if (reglages_.valeurs && largeur12(libelle) <= a - 4)
        texte(f > 0.5 ? teinteFond : teinteTexte, X + (j + 0.5) * a, Y + 22, libelle, Ancre::milieu, true);
    }
    y_ += 36;
  }
  y_ += 4;
}

// ---------------------------------------------------------------------------
// Histogram

void Planche::histogramme(const Classes& classes) {
  // There must be one more bound than there are counts, since class i runs from bound i to bound i
  // + 1, and the last bound must be above the first for the scale to have a length.
  const std::vector<double>& bornes = classes.bornes;
  const auto k = qsizetype(classes.effectifs.size());
  qint64 K = 0;
  for (qint64 effectif : classes.effectifs) K = std::max(K, effectif);
  Etendue e = _etendue(0, double(K));
  // Counts are whole: no graduation between two of them.
  if (e.pas < 1) {
    // Both fields change together: a largest count of 3 with a step of 0.5 becomes a step of 1 up
    // to 3, and counts that are all zero give a scale up to 1.
    e.pas = 1;
    e.haut = std::max(double(K), 1.0);
  }
  const AxeY axe = _axeY(0, e.haut, e.pas, QString());
  const double premiere = bornes.front(), derniere = bornes.back();
  const double P = positif(largeur_ - axe.x0 - 8);
  // Positions follow the values of the bounds, so classes of unequal width get bars in proportion:
  // bounds 0, 10 and 30 over 300 points give bars of 100 and 200.
  const auto X = [&](double b) { return axe.x0 + (b - premiere) * P / (derniere - premiere); };
  // The decimals come from the average class width, with at most two so that the labels stay
  // short.
  const int decimales = std::min(_decimales((derniere - premiere) / double(k)), 2);
  bool premier = true;
  double droite = 0;
  for (double b : bornes) {
    const QString libelle = ecrire(b, decimales);
    const double w = largeur12(libelle);
    // The first bound is labelled; a later one is skipped unless it starts more than 6 points
    // after the last label written.
    if (!premier && !(X(b) - w / 2 > droite + 6)) continue;
    texte(teinteTexte, X(b), axe.base + 18, libelle, Ancre::milieu);
    droite = X(b) + w / 2;
    premier = false;
  }
  const Teinte teinte{indexCouleur(0), Encre::serie, 1};
  for (qsizetype i = 0; i < k; ++i) {
    const double effectif = positif(double(classes.effectifs[size_t(i)]));
    const double gauche = X(bornes[size_t(i)]);
    const double z = X(bornes[size_t(i) + 1]) - gauche;
    // One point is left off either side, so that neighbouring bars do not touch.
    formes_.push_back(Rect{teinte, gauche + 1, axe.py(effectif), positif(z - 2), axe.base - axe.py(effectif), 0});
    const QString libelle = ecrire(effectif, 0);
    // An empty class gets no label, and a count wider than its class is left out.
    if (reglages_.valeurs && effectif > 0 && largeur12(libelle) <= z)
      texte(teinteTexte, gauche + z / 2, axe.py(effectif) - 5, libelle, Ancre::milieu, true);
  }
  y_ = axe.base + 24;
}

// ---------------------------------------------------------------------------
// Scatter plot

void Planche::nuage(const Points& points) {
  // The two lists are read in parallel, so `ys` must be at least as long as `xs`. Both scales
  // follow the data and need not start at 0.
  const auto [xMin, xMax] = extremes(points.xs);
  const auto [yMin, yMax] = extremes(points.ys);
  const Etendue ex = _etendue(xMin, xMax);
  const Etendue ey = _etendue(yMin, yMax);
  // The name of the vertical variable is written above the plot, and the cursor moves down before
  // the axis is laid out so that the two keep apart.
  texte(teinteDoux, 0, y_ + 12, dessin::couper(points.nomY, largeur_), Ancre::debut);
  y_ += 6;
  const AxeY axe = _axeY(ey.bas, ey.haut, ey.pas, QString());
  const double P = positif(largeur_ - axe.x0 - 12);
  const auto X = [&](double v) { return axe.x0 + (v - ex.bas) * P / (ex.haut - ex.bas); };
  const int decimales = _decimales(ex.pas);
  for (double v : _graduations(ex.bas, ex.haut, ex.pas)) {
    // The vertical grid line runs the full height of the plot area, up from the axis.
    formes_.push_back(Trait{teinteGrille, X(v), axe.base - _hauteurZone(), X(v), axe.base, 1});
    texte(teinteDoux, X(v), axe.base + 18, ecrire(v, decimales), Ancre::milieu);
  }
  const Teinte teinte{indexCouleur(0), Encre::serie, 0.75};
  // An observation with a coordinate that is not a number has no place.
  for (size_t i = 0; i < points.xs.size(); ++i)
    if (std::isfinite(points.xs[i]) && std::isfinite(points.ys[i]))
      formes_.push_back(Disque{teinte, X(points.xs[i]), axe.py(points.ys[i]), 3.5});
  // Below the graduation labels, centred on the plot and cut to its width.
  texte(teinteDoux, axe.x0 + P / 2, axe.base + 36, dessin::couper(points.nomX, P), Ancre::milieu);
  y_ = axe.base + 42;
}

// ---------------------------------------------------------------------------
// Box plots

void Planche::boites(const Boites& donnees) {
  const std::vector<Boite>& boites = donnees.boites;
  std::vector<double> bouts;
  // The two ends are enough for the scale, as the quartiles and the median lie between them.
  for (const Boite& b : boites) bouts.insert(bouts.end(), {b.minimum, b.maximum});
  const auto [bas, haut] = extremes(bouts);
  const Etendue e = _etendue(bas, haut);
  const AxeY axe = _axeY(e.bas, e.haut, e.pas, QString());
  const double d = positif(largeur_ - axe.x0) / double(boites.size());
  const double g = std::min(0.5 * d, 56.0);
  const int couleur = indexCouleur(0);
  QStringList noms;
  for (size_t i = 0; i < boites.size(); ++i) {
    const Boite& b = boites[i];
    noms.append(b.nom);
    const double t = axe.x0 + (double(i) + 0.5) * d;
    // A larger value has a smaller position, so the maximum is at the top and yQ1 - yQ3 is the
    // height of the box.
    const double yMax = axe.py(b.maximum), yMin = axe.py(b.minimum);
    const double yQ3 = axe.py(b.troisiemeQuartile), yQ1 = axe.py(b.premierQuartile), yMed = axe.py(b.mediane);
    // The whiskers reach the minimum and the maximum themselves; no value is set apart as an
    // outlier.
    formes_.push_back(Trait{teinteTexte, t, yMax, t, yQ3, 1});
    formes_.push_back(Trait{teinteTexte, t, yQ1, t, yMin, 1});
    formes_.push_back(Trait{teinteTexte, t - g / 4, yMax, t + g / 4, yMax, 1});
    formes_.push_back(Trait{teinteTexte, t - g / 4, yMin, t + g / 4, yMin, 1});
    // Equal quartiles would give a box of no height, so it is at least 1 point high.
    formes_.push_back(Rect{{couleur, Encre::serie, 0.35}, t - g / 2, yQ3, g, std::max(yQ1 - yQ3, 1.0), 3});
    // Added after the box, so that the median line shows on top of its tint.
    formes_.push_back(Trait{{couleur, Encre::serie, 1}, t - g / 2, yMed, t + g / 2, yMed, 3});
    // The number above the upper whisker is the median, not the maximum, with one decimal more
    // than the graduations.
    if (reglages_.valeurs)
      texte(teinteTexte, t, yMax - 6, dessin::couper(ecrire(b.mediane, _decimales(e.pas) + 1), d - 4), Ancre::milieu,
            true);
  }
  // Uses the same slot width as the boxes, so that the names line up with them.
  _categories(noms, axe.x0, axe.base, d);
}

}  // namespace tessamuro::graphique
