// A sample report and the drawings it holds, laid out by hand the way the
// chart layout would, for the tests of the PDF and Word writers and for the
// LibreOffice reference.
#pragma once

#include "design/composants_graphiques.h"
#include "qt/jeu_graphiques.h"
#include "systeme/document.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace tessamuro::exemples {

// The colours of charts on paper.
inline const Palette& papier() { return composants_graphiques::palettePapier(); }

// A frequency table's default chart: horizontal bars of `categories`
// categories, laid out 450 wide without a title (the caption carries it).
inline Dessin barresHorizontales(int categories) {
  Series s{.categories = {}, .series = {{QStringLiteral("Répondants"), {}}}, .unite = QStringLiteral(" %"),
           .decimales = 1, .parts = true, .matrice = false};
  for (int i = 0; i < categories; ++i) {
    s.categories << QStringLiteral("Catégorie %1").arg(i + 1);
    s.series[0].valeurs.push_back(1 + (i * 37) % 23 / 4.0);
  }
  Reglages r;
  r.type = TypeGraphique::barres;
  return graphique::dessiner(s, r, {.ecriture = essais::ecritureFrancaise, .largeur = 450, .titre = {},
                                   .sousTitre = {}, .source = QStringLiteral("Source : enquête ménages 2024")});
}

// The satisfaction by site of the charts' sample set, 450 wide, untitled.
inline Dessin colonnes() {
  essais::ExempleGraphique e = essais::jeuGraphiques().front();
  e.titre.clear();
  e.reglages.titre.reset();
  return essais::dessinerExemple(e);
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
