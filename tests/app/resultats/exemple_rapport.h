// A sample report and the drawings it holds, laid out by hand the way the
// chart layout would, for the tests of the PDF and Word writers and for the
// LibreOffice reference.
#pragma once

#include "systeme/document.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace tessamuro::exemples {

// The colours of charts on paper.
inline const Palette papier{
    .texte = 0xFF1A1724,
    .doux = 0xFF5A546B,
    .grille = 0xFFE4E1EB,
    .fond = 0xFFFFFFFF,
    .series = {0xFF5208AA, 0xFF0F8A6C, 0xFFD9822B, 0xFF2B6CD9, 0xFFC23B5A, 0xFF7A8A0F},
};

// Horizontal bars, one category a row of 28 points under a 30-point head.
inline Dessin barresHorizontales(int categories, double largeur = 450) {
  Dessin d{.largeur = largeur, .hauteur = 30 + 28.0 * categories + 10, .formes = {}, .titre = {}};
  const double gauche = 120, droite = largeur - 40;
  for (int g = 0; g <= 4; ++g) {
    const double x = gauche + g * (droite - gauche) / 4;
    d.formes.push_back(Trait{teinteGrille, x, 24, x, d.hauteur - 10, 1});
    d.formes.push_back(Ecrit{teinteDoux, x, 16, 9, QStringLiteral("%1 %").arg(g * 25), false, Ancre::milieu});
  }
  for (int i = 0; i < categories; ++i) {
    const double y = 30 + 28.0 * i;
    const double valeur = 10 + (i * 37) % 85;
    const double fin = gauche + valeur / 100 * (droite - gauche);
    d.formes.push_back(Ecrit{teinteTexte, gauche - 8, y + 16, 10, QStringLiteral("Catégorie %1").arg(i + 1), false,
                             Ancre::fin});
    d.formes.push_back(Rect{Teinte{i % 6, Encre::serie, 1}, gauche, y + 4, fin - gauche, 18, 3});
    d.formes.push_back(Ecrit{teinteTexte, fin + 4, y + 17, 9, QStringLiteral("%1 %").arg(valeur), true, Ancre::debut});
  }
  return d;
}

// A small column chart of three sites.
inline Dessin colonnes(double largeur = 450, double hauteur = 300) {
  Dessin d{.largeur = largeur, .hauteur = hauteur, .formes = {}, .titre = QStringLiteral("Satisfaction par site")};
  const double bas = hauteur - 30;
  d.formes.push_back(Trait{teinteTexte, 40, bas, largeur - 10, bas, 1});
  const QStringList sites{QStringLiteral("Nord"), QStringLiteral("Centre"), QStringLiteral("Sud")};
  for (int i = 0; i < sites.size(); ++i) {
    const double x = 60 + i * (largeur - 80) / 3;
    const double h = (bas - 20) * (0.4 + 0.2 * i);
    d.formes.push_back(Rect{Teinte{i, Encre::serie, 1}, x, bas - h, 60, h, 4});
    d.formes.push_back(Ecrit{teinteTexte, x + 30, bas + 18, 11, sites[i], false, Ancre::milieu});
  }
  d.formes.push_back(Trace{Teinte{4, Encre::serie, 1}, {{60, 80}, {200, 60}, {340, 100}}, 2, false, false});
  d.formes.push_back(Disque{Teinte{4, Encre::serie, 1}, 200, 60, 4});
  return d;
}

// A PNG picture of `largeur` × `hauteur` pixels in one colour.
inline QByteArray png(int largeur, int hauteur, QRgb couleur = 0xFF5208AA) {
  QImage image(largeur, hauteur, QImage::Format_RGB32);
  image.fill(couleur);
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, "PNG");
  return octets;
}

// A table of `n` communes with their households and share; a total row.
inline BlocTableau communes(int n, const QString& titre) {
  BlocTableau t{.titre = titre,
                .entetes = {QStringLiteral("Commune"), QStringLiteral("Ménages"), QStringLiteral("Part")},
                .lignes = {},
                .note = QStringLiteral("Source : recensement, calculs Tessamuro."),
                .total = true};
  for (int i = 1; i <= n; ++i)
    t.lignes.push_back({QStringLiteral("Commune n° %1").arg(i), QString::number(100 + i * 7),
                        QStringLiteral("%1 %").arg(QString::number(100.0 / n, 'f', 1).replace('.', ','))});
  t.lignes.push_back({QStringLiteral("Total"), QString::number(100 * n + 7 * n * (n + 1) / 2), QStringLiteral("100 %")});
  return t;
}

inline QString paragrapheLong(int i) {
  return QStringLiteral("Paragraphe %1. Les ménages enquêtés vivent pour la plupart en zone rurale ; la taille "
                        "moyenne du ménage y reste plus élevée qu'en ville, et l'accès à l'eau potable comme à "
                        "l'électricité y dépend davantage de la saison. Les écarts entre communes sont marqués & "
                        "restent à confirmer par une seconde vague d'enquête <à venir>.")
      .arg(i);
}

// The sample report: two parts with sub-parts, paragraphs and notes, a
// table of 60 communes that runs over two pages, a column chart and a bar
// chart of 25 categories taller than a page's text height.
inline Document rapport() {
  Document d{.titre = QStringLiteral("Enquête ménages 2024"),
             .sousTitre = QStringLiteral("Rapport d'étude · 12 mars 2025"),
             .blocs = {}};
  auto& b = d.blocs;
  b.push_back(BlocTitre{QStringLiteral("1. Introduction"), 1, QStringLiteral("intro")});
  b.push_back(BlocTexte{paragrapheLong(1), false});
  b.push_back(BlocTableau{communes(60, QStringLiteral("Tableau 1. Ménages par commune"))});
  b.push_back(BlocTitre{QStringLiteral("2. Méthodologie"), 1, QStringLiteral("methode")});
  b.push_back(BlocTexte{paragrapheLong(2), false});
  b.push_back(BlocTitre{QStringLiteral("2.1. Échantillon"), 2, QStringLiteral("echantillon")});
  b.push_back(BlocTexte{paragrapheLong(3), false});
  b.push_back(BlocFigure{QStringLiteral("Figure 1. Satisfaction par site"), colonnes()});
  b.push_back(BlocTexte{QStringLiteral("Ce résultat ne peut plus être calculé : la variable a été supprimée."), true});
  b.push_back(BlocTitre{QStringLiteral("3. Résultats"), 1, QStringLiteral("resultats")});
  for (int i = 4; i <= 7; ++i) b.push_back(BlocTexte{paragrapheLong(i), false});
  b.push_back(BlocFigure{QStringLiteral("Figure 2. Répartition des 25 catégories"), barresHorizontales(25)});
  b.push_back(BlocTableau{communes(4, QStringLiteral("Tableau 2. Communes du nord"))});
  b.push_back(BlocTitre{QStringLiteral("Annexe"), 1, QStringLiteral("annexe")});
  for (int i = 8; i <= 16; ++i) b.push_back(BlocTexte{paragrapheLong(i), false});
  return d;
}

}  // namespace tessamuro::exemples
