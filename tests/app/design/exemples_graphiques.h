// Small drawings, planes, maps and documents that the painted components are
// tested and rendered with. The chart is laid out by hand here, the way the
// chart layout would, so that every kind of shape and ink shows.
#pragma once

#include "design/composants_carte.h"
#include "design/composants_factoriel.h"
#include "systeme/document.h"

#include <QLocale>
#include <QPolygonF>

#include <cmath>
#include <numbers>
#include <random>

namespace tessamuro::exemples {

// A bar chart with grid, values, legend and a ring chart, laid out for `largeur`.
inline Dessin graphiqueBarres(double largeur, const QString& titre = QStringLiteral("Satisfaction par site")) {
  Dessin d;
  d.largeur = largeur;
  d.titre = titre;
  auto& f = d.formes;
  f.push_back(Ecrit{teinteTexte, 0, 18, 15, titre, true, Ancre::debut});
  f.push_back(Ecrit{teinteDoux, 0, 36, 11, QStringLiteral("Part des répondants satisfaits, en %"), false, Ancre::debut});
  const double gauche = 36, haut = 56, bas = 236;
  const double droite = largeur * 0.62;
  for (int g = 0; g <= 4; ++g) {
    const double y = bas - g * (bas - haut) / 4;
    f.push_back(Trait{teinteGrille, gauche, y, droite, y, 1});
    f.push_back(Ecrit{teinteDoux, gauche - 6, y + 4, 10, QString::number(g * 25), false, Ancre::fin});
  }
  const QStringList sites{QStringLiteral("Nord"), QStringLiteral("Centre"), QStringLiteral("Sud"),
                          QStringLiteral("Est")};
  const double valeurs[2][4] = {{72, 58, 81, 44}, {65, 70, 77, 52}};
  const double pas = (droite - gauche) / sites.size();
  const double barre = pas * 0.3;
  for (int i = 0; i < sites.size(); ++i) {
    for (int s = 0; s < 2; ++s) {
      const double h = valeurs[s][i] / 100 * (bas - haut);
      const double x = gauche + i * pas + pas * 0.18 + s * (barre + 3);
      f.push_back(Rect{{s, Encre::serie, 1}, x, bas - h, barre, h, 3});
      f.push_back(Ecrit{teinteTexte, x + barre / 2, bas - h - 5, 10, QString::number(valeurs[s][i]) + QStringLiteral(" %"),
                        false, Ancre::milieu});
    }
    f.push_back(Ecrit{teinteTexte, gauche + (i + 0.5) * pas, bas + 16, 11, sites[i], false, Ancre::milieu});
  }
  f.push_back(Trait{teinteTexte, gauche, bas, droite, bas, 1.5});
  // A trend line with its points.
  std::vector<QPointF> tendance;
  for (int i = 0; i < sites.size(); ++i)
    tendance.emplace_back(gauche + (i + 0.5) * pas, bas - (valeurs[0][i] + valeurs[1][i]) / 200 * (bas - haut));
  f.push_back(Trace{{2, Encre::serie, 1}, tendance, 2, false, false});
  for (const QPointF& p : tendance) f.push_back(Disque{{2, Encre::serie, 1}, p.x(), p.y(), 3.5});
  // Legend.
  const QStringList noms{QStringLiteral("2025"), QStringLiteral("2026"), QStringLiteral("Moyenne")};
  for (int s = 0; s < 3; ++s) {
    const double x = gauche + s * 90;
    f.push_back(Rect{{s, Encre::serie, 1}, x, bas + 30, 10, 10, 2});
    f.push_back(Ecrit{teinteTexte, x + 15, bas + 39, 11, noms[s], false, Ancre::debut});
  }
  // A ring chart on the right, with pale and full strengths.
  const double cx = droite + (largeur - droite) / 2, cy = 150, r = std::min(70.0, (largeur - droite) / 2 - 8);
  const double parts[] = {0.42, 0.27, 0.18, 0.13};
  double debut = 0;
  for (int s = 0; s < 4; ++s) {
    const double angle = parts[s] * 2 * std::numbers::pi;
    f.push_back(Trace{{s + 3, Encre::serie, s == 3 ? 0.45 : 1}, dessin::secteur(cx, cy, r, debut, angle, r * 0.55), 0,
                      true, true});
    f.push_back(Trace{teinteFond, dessin::secteur(cx, cy, r, debut, angle, r * 0.55), 1.5, false, true});
    debut += angle;
  }
  f.push_back(Ecrit{teinteTexte, cx, cy + 6, 16, QStringLiteral("42 %"), true, Ancre::milieu});
  f.push_back(Ecrit{teinteDoux, largeur, bas + 39, 9, QStringLiteral("Source : enquête 2026, n = 412"), false,
                    Ancre::fin});
  d.hauteur = bas + 52;
  return d;
}

// The first plane of a correspondence analysis: rows and columns.
inline std::vector<TmPointFactoriel> pointsAfc() {
  return {
      {QStringLiteral("Ouvriers"), -0.62, 0.21, 0},       {QStringLiteral("Employés"), -0.31, -0.12, 0},
      {QStringLiteral("Cadres"), 0.74, 0.05, 0},          {QStringLiteral("Professions intermédiaires"), 0.28, -0.33, 0},
      {QStringLiteral("Retraités"), -0.05, 0.58, 0},      {QStringLiteral("Très satisfait"), 0.66, 0.12, 1},
      {QStringLiteral("Satisfait"), 0.22, -0.29, 1},      {QStringLiteral("Peu satisfait"), -0.38, -0.08, 1},
      {QStringLiteral("Pas du tout satisfait"), -0.71, 0.30, 1},
  };
}

// A correlation circle of a principal component analysis.
inline std::vector<TmPointFactoriel> pointsCercle() {
  return {{QStringLiteral("Âge"), 0.6, 0.8, 0},          {QStringLiteral("Revenu"), 0.82, -0.31, 0},
          {QStringLiteral("Ancienneté"), 0.71, 0.52, 0},  {QStringLiteral("Distance au travail"), -0.45, 0.38, 0},
          {QStringLiteral("Satisfaction"), -0.2, -0.74, 0}};
}

// A made-up country cut into regions: cells around seed points, clipped to an
// irregular outline, with an island made of two rings.
inline std::vector<TmRegionCarte> paysImaginaire() {
  const QPolygonF pays{{0.0, 4.2},  {1.1, 6.0},  {2.6, 6.6},  {4.1, 7.4},  {5.6, 7.1},  {7.0, 7.6},
                       {8.3, 6.4},  {8.9, 4.9},  {8.4, 3.2},  {8.8, 1.8},  {7.6, 0.6},  {5.9, 0.9},
                       {4.6, 0.0},  {3.0, 0.7},  {1.6, 0.4},  {0.7, 1.9},  {0.0, 4.2}};
  const std::vector<QPointF> graines{{1.2, 4.8}, {2.0, 2.2}, {3.3, 5.6}, {3.6, 3.4}, {3.4, 1.3}, {5.0, 6.2},
                                     {5.3, 4.3}, {5.1, 1.9}, {6.9, 6.1}, {7.0, 4.3}, {7.3, 2.2}, {6.3, 0.9}};
  const QStringList noms{
      QStringLiteral("Aubrelande"), QStringLiteral("Bassemont"), QStringLiteral("Cordeval"), QStringLiteral("Duranne"),
      QStringLiteral("Estival"),    QStringLiteral("Fromentin"), QStringLiteral("Girande"),  QStringLiteral("Hautefeuille"),
      QStringLiteral("Isarde"),     QStringLiteral("Jonquière"), QStringLiteral("Kervellec"), QStringLiteral("Lunebourg")};
  std::vector<TmRegionCarte> regions;
  for (size_t i = 0; i < graines.size(); ++i) {
    // The cell of a seed: the half-planes nearer to it than to any other seed.
    QPolygonF cellule{{-1, -1}, {10, -1}, {10, 9}, {-1, 9}};
    for (size_t j = 0; j < graines.size(); ++j) {
      if (i == j) continue;
      const QPointF m = (graines[i] + graines[j]) / 2, n = graines[j] - graines[i];
      QPolygonF coupee;
      for (qsizetype k = 0; k < cellule.size(); ++k) {
        const QPointF a = cellule[k], b = cellule[(k + 1) % cellule.size()];
        const double da = QPointF::dotProduct(a - m, n), db = QPointF::dotProduct(b - m, n);
        if (da <= 0) coupee.append(a);
        if ((da < 0) != (db < 0)) coupee.append(a + (b - a) * (da / (da - db)));
      }
      cellule = coupee;
    }
    const QPolygonF region = cellule.intersected(pays);
    std::vector<QPointF> anneau(region.begin(), region.end());
    const qint64 population = 120000 + qint64(i * 7919 % 13) * 61000;
    regions.push_back({noms[qsizetype(i)], QLocale(QLocale::French).toString(population) + QStringLiteral(" habitants"),
                       population, {anneau}});
  }
  regions.push_back({QStringLiteral("Îles du Ponant"), QStringLiteral("38 000 habitants"), 38000,
                     {{{9.3, 6.8}, {9.8, 7.0}, {9.9, 6.5}, {9.4, 6.3}}, {{9.5, 5.6}, {9.9, 5.7}, {9.8, 5.3}}}});
  return regions;
}

// One report part: title, paragraph, table with a total, figure and a note.
inline std::vector<Bloc> partieDeRapport() {
  return {
      BlocTitre{QStringLiteral("2. Résultats"), 1, QStringLiteral("resultats")},
      BlocTexte{QStringLiteral("Trois répondants sur quatre se disent satisfaits de l'accueil, un peu plus au sud "
                               "qu'au nord. L'écart entre les sites reste faible."),
                false},
      BlocTitre{QStringLiteral("2.1. Satisfaction par site"), 2, QStringLiteral("sites")},
      BlocTableau{QStringLiteral("Tableau 1. Satisfaction selon le site"),
                  {QStringLiteral("Site"), QStringLiteral("Effectif"), QStringLiteral("%"), QStringLiteral("IC 95 %")},
                  {{QStringLiteral("Nord"), QStringLiteral("118"), QStringLiteral("28,6"), QStringLiteral("24,3 – 33,3")},
                   {QStringLiteral("Centre et communes rattachées au district de la vallée"), QStringLiteral("97"),
                    QStringLiteral("23,5"), QStringLiteral("19,7 – 27,9")},
                   {QStringLiteral("Sud"), QStringLiteral("1 104"), QStringLiteral("41,1"), QStringLiteral("36,4 – 45,9")},
                   {QStringLiteral("Total"), QStringLiteral("1 319"), QStringLiteral("100,0"), QString()}},
                  QStringLiteral("Source : enquête de satisfaction 2026."),
                  true},
      BlocFigure{QStringLiteral("Figure 1. Satisfaction par site"), graphiqueBarres(450, QString())},
      BlocTexte{QStringLiteral("Les intervalles de confiance sont calculés par la méthode de Wilson."), true},
  };
}

}  // namespace tessamuro::exemples
