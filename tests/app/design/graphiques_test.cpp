// Painting of drawings: palettes, shapes, the anchors of text read back from
// the rendered pixels, the PNG picture, and the chart view, tile and swatch.
#include "design/composants_graphiques.h"
#include "exemples_graphiques.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace tessamuro {
namespace {

using composants_graphiques::enImage;
using composants_graphiques::palettePapier;

QRgb pixel(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

// The columns and rows holding a pixel that is not the background.
QRect encre(const QImage& image) {
  const QRgb fond = pixel(image, 0, 0);
  int gauche = image.width(), droite = -1, haut = image.height(), bas = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (pixel(image, x, y) != fond) {
        gauche = std::min(gauche, x);
        droite = std::max(droite, x);
        haut = std::min(haut, y);
        bas = std::max(bas, y);
      }
  return droite < 0 ? QRect() : QRect(QPoint(gauche, haut), QPoint(droite, bas));
}

Dessin une(Forme forme, double largeur = 200, double hauteur = 100) { return Dessin{largeur, hauteur, {forme}, {}}; }

TEST(Palettes, PapierEtEcranSuiventLeTheme) {
  const Palette& papier = palettePapier();
  EXPECT_EQ(&papier, &palettePapier());  // made once and shared
  EXPECT_EQ(papier.texte, 0xFF1A1724u);
  EXPECT_EQ(papier.doux, 0xFF5A546Bu);
  EXPECT_EQ(papier.grille, 0xFFE4E1EBu);
  EXPECT_EQ(papier.fond, 0xFFFFFFFFu);
  EXPECT_EQ(papier.couleur({0, Encre::serie, 1}), 0xFF540CB2u);

  const Palette sombre = composants_graphiques::paletteDuTheme(TmTheme::sombre());
  EXPECT_EQ(sombre.couleur({0, Encre::serie, 1}), 0xFFAD84E6u);
  EXPECT_EQ(sombre.fond, composants_graphiques::argb(TmTheme::sombre().schema().surface));
  EXPECT_EQ(sombre.texte, composants_graphiques::argb(TmTheme::sombre().schema().onSurface));
  // The chart series are the status series of the theme.
  for (const TmTheme& t : {TmTheme::clair(), TmTheme::sombre(), TmTheme::contraste(), TmTheme::contrasteSombre()}) {
    const Palette p = composants_graphiques::paletteDuTheme(t);
    ASSERT_EQ(p.series.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(composants_graphiques::couleurDe(p.series[i]), t.etats().series[i]);
  }
  // A widget under a dark theme gets the dark palette.
  QWidget w;
  TmTheme::appliquer(&w, TmTheme::sombre());
  EXPECT_EQ(composants_graphiques::paletteGraphique(&w), sombre);
}

TEST(Peindre, CoinsCarresOuArrondis) {
  for (double rayon : {0.0, -2.0}) {
    const QImage carre = enImage(une(Rect{teinteTexte, 10, 10, 40, 30, rayon}), palettePapier(), 1);
    EXPECT_EQ(pixel(carre, 10, 10), 0xFF1A1724u) << rayon;
    EXPECT_EQ(pixel(carre, 49, 39), 0xFF1A1724u) << rayon;
  }
  const QImage arrondi = enImage(une(Rect{teinteTexte, 10, 10, 40, 30, 4}), palettePapier(), 1);
  EXPECT_EQ(pixel(arrondi, 10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(arrondi, 30, 25), 0xFF1A1724u);
  EXPECT_EQ(pixel(arrondi, 14, 10), 0xFF1A1724u);  // the edge past the radius is straight
}

TEST(Peindre, TracesVidesFermeesEtRemplies) {
  EXPECT_TRUE(encre(enImage(une(Trace{teinteTexte, {}, 3, true, true}), palettePapier(), 1)).isNull());

  const std::vector<QPointF> triangle{{10, 10}, {90, 10}, {10, 90}};
  // Not closed: no stroke from (10, 90) back to (10, 10).
  const QImage ouverte = enImage(une(Trace{teinteTexte, triangle, 4, false, false}), palettePapier(), 1);
  EXPECT_EQ(pixel(ouverte, 10, 50), 0xFFFFFFFFu);
  const QImage fermee = enImage(une(Trace{teinteTexte, triangle, 4, false, true}), palettePapier(), 1);
  EXPECT_EQ(pixel(fermee, 10, 50), 0xFF1A1724u);
  EXPECT_EQ(pixel(fermee, 30, 30), 0xFFFFFFFFu);  // stroked, not filled
  // Filled is always closed, whatever its flag.
  const QImage remplie = enImage(une(Trace{teinteTexte, triangle, 4, true, false}), palettePapier(), 1);
  EXPECT_EQ(pixel(remplie, 30, 30), 0xFF1A1724u);
  // A line has flat ends: nothing beyond its end points.
  const QImage trait = enImage(une(Trait{teinteTexte, 20, 50, 80, 50, 6}), palettePapier(), 1);
  EXPECT_EQ(encre(trait), QRect(QPoint(20, 47), QPoint(79, 52)));
  const QImage disque = enImage(une(Disque{{1, Encre::serie, 1}, 50, 50, 10}), palettePapier(), 1);
  EXPECT_EQ(pixel(disque, 50, 50), 0xFF049680u);
  EXPECT_EQ(encre(disque).width(), 20);
}

// Where the ink of a text lands, at 3 pixels per unit, for each anchor.
TEST(Peindre, AncresDuTexteSurLImage) {
  const auto ecrit = [](Ancre ancre) {
    return encre(enImage(une(Ecrit{teinteTexte, 100, 60, 20, QStringLiteral("Mesure"), false, ancre}), palettePapier(), 3));
  };
  const QRect fin = ecrit(Ancre::fin), milieu = ecrit(Ancre::milieu), debut = ecrit(Ancre::debut);
  ASSERT_FALSE(fin.isNull());
  // Side bearings leave a pixel or two between the advance and the ink.
  EXPECT_NEAR(fin.right() + 1, 300, 6);
  EXPECT_NEAR(debut.left(), 300, 6);
  EXPECT_NEAR((milieu.left() + milieu.right() + 1) / 2.0, 300, 3);
  EXPECT_NEAR(fin.width(), debut.width(), 1);
  // The baseline is at y: no descender in "Mesure", so the ink ends on it.
  EXPECT_NEAR(fin.bottom() + 1, 180, 2);
  // Bold is wider than regular.
  const QRect gras =
      encre(enImage(une(Ecrit{teinteTexte, 10, 60, 20, QStringLiteral("Mesure"), true, Ancre::debut}), palettePapier(), 3));
  EXPECT_GT(gras.width(), debut.width());
}

TEST(Peindre, TailleDuTexteIndependanteDeLApplication) {
  const Dessin d = une(Ecrit{teinteTexte, 10, 60, 20, QStringLiteral("Mesure"), false, Ancre::debut});
  const QRect avant = encre(enImage(d, palettePapier(), 3));
  QFont police = QApplication::font();
  const QFont ancienne = police;
  police.setPixelSize(40);
  QApplication::setFont(police);
  const QRect apres = encre(enImage(d, palettePapier(), 3));
  QApplication::setFont(ancienne);
  EXPECT_EQ(avant, apres);
}

TEST(EnPng, TailleEtFond) {
  const Dessin d{450, 300.4, {}, {}};
  QImage image;
  ASSERT_TRUE(image.loadFromData(composants_graphiques::enPng(d, palettePapier()), "PNG"));
  EXPECT_EQ(image.size(), QSize(1350, 902));
  EXPECT_TRUE(encre(image).isNull());  // a plain rectangle of the background
  EXPECT_EQ(pixel(image, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(image, 1349, 901), 0xFFFFFFFFu);

  const Palette sombre = composants_graphiques::paletteDuTheme(TmTheme::sombre());
  ASSERT_TRUE(image.loadFromData(composants_graphiques::enPng(exemples::graphiqueBarres(600), sombre), "PNG"));
  EXPECT_EQ(pixel(image, 0, 0), sombre.fond);

  const Dessin enorme{1e9, 10, {}, {}};
  EXPECT_THROW(composants_graphiques::enPng(enorme, palettePapier()), std::runtime_error);
  const Dessin vide{0, 0, {}, {}};
  EXPECT_THROW(composants_graphiques::enPng(vide, palettePapier()), std::runtime_error);
}

TEST(EnPng, GraphiqueSurPapierDansLeDossierDeSortie) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/design");
  QDir().mkpath(dossier);
  QFile fichier(dossier + QStringLiteral("/graphique-papier.png"));
  ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
  fichier.write(composants_graphiques::enPng(exemples::graphiqueBarres(600), palettePapier()));
}

TEST(TmGraphique, PrendLaTailleDuDessinEtSonTitre) {
  QWidget page;
  auto* colonne = new QVBoxLayout(&page);
  colonne->setContentsMargins(0, 0, 0, 0);
  double demandee = 0;
  auto* g = new TmGraphique([&](double largeur) {
    demandee = largeur;
    return exemples::graphiqueBarres(largeur);
  });
  colonne->addWidget(g);
  colonne->addStretch();
  TmTheme::appliquer(&page, TmTheme::sombre());
  page.resize(640, 600);
  page.show();
  QApplication::processEvents();
  EXPECT_EQ(demandee, 640 - TmGraphique::debord);
  EXPECT_EQ(g->height(), int(std::ceil(exemples::graphiqueBarres(640 - TmGraphique::debord).hauteur)));
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(g);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::Graphic);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Satisfaction par site"));
  // Painted in the theme's colours: the first bar in the dark series 0.
  const QImage image = g->grab().toImage();
  const auto& barre = std::get<Rect>(g->dessin().formes[12]);
  EXPECT_EQ(pixel(image, int(barre.x + barre.largeur / 2) + TmGraphique::debord, int(barre.y + barre.hauteur / 2)),
            0xFFAD84E6u);
  // The value axis' labels, placed by estimated widths, stay whole: the
  // column left of the drawing holds no ink of a label cut at the edge.
  const QColor fond = image.pixelColor(0, 0);
  for (int y = 0; y < image.height(); ++y) ASSERT_EQ(image.pixelColor(0, y), fond) << y;
}

TEST(TmTuile, EtatsCouleursEtAction) {
  int appuis = 0;
  TmTuile choisie(QStringLiteral("bar_chart_rounded"), QStringLiteral("Barres"), true, [&] { ++appuis; });
  TmTuile libre(QStringLiteral("pie_chart_rounded"), QStringLiteral("Secteurs"), false, [&] { ++appuis; });
  TmTuile inerte(QStringLiteral("scatter_plot_rounded"), QStringLiteral("Nuage"), false);
  EXPECT_EQ(choisie.couleurFond(), TmCouleur::primaryContainer);
  EXPECT_EQ(choisie.couleurContenu(), TmCouleur::onPrimaryContainer);
  EXPECT_EQ(choisie.couleurBordure(), TmCouleur::primary);
  EXPECT_EQ(choisie.epaisseurBordure(), 2);
  EXPECT_EQ(libre.couleurContenu(), TmCouleur::onSurface);
  EXPECT_EQ(libre.epaisseurBordure(), 1);
  EXPECT_EQ(inerte.couleurContenu(), TmCouleur::outline);
  EXPECT_GE(inerte.heightForWidth(100), 76);

  TmTheme::appliquer(&inerte, TmTheme::clair());
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&inerte);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::Button);
  EXPECT_TRUE(a->state().disabled);
  QAccessibleInterface* b = QAccessible::queryAccessibleInterface(&choisie);
  EXPECT_TRUE(b->state().selected);
  EXPECT_EQ(b->text(QAccessible::Name), QStringLiteral("Barres"));

  libre.resize(104, 80);
  QTest::mouseClick(&libre, Qt::LeftButton, {}, QPoint(50, 40));
  QTest::mouseClick(&inerte, Qt::LeftButton, {}, QPoint(50, 40));
  EXPECT_EQ(appuis, 1);
}

TEST(TmPastille, AnneauQuandChoisieEtAction) {
  int appuis = 0;
  TmPastille pastille(QColor::fromRgba(0xFF049680), QStringLiteral("Vert"), true, [&] { ++appuis; });
  TmTheme::appliquer(&pastille, TmTheme::clair());
  pastille.resize(48, 48);
  EXPECT_EQ(pastille.toolTip(), QStringLiteral("Vert"));
  const QImage image = pastille.grab().toImage();
  EXPECT_EQ(pixel(image, 24, 24 - 14), 0xFF049680u);                          // the swatch
  EXPECT_EQ(QColor(pixel(image, 24, 24 - 19)), TmTheme::clair().schema().surface);  // gap 2 wide
  EXPECT_EQ(QColor(pixel(image, 24, 24 - 21)), TmTheme::clair().schema().onSurface);  // ring
  QTest::mouseClick(&pastille, Qt::LeftButton, {}, QPoint(24, 24));
  EXPECT_EQ(appuis, 1);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&pastille);
  EXPECT_TRUE(a->state().selected);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Vert"));
}

}  // namespace
}  // namespace tessamuro
