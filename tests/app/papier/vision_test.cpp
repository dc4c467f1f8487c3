// Grey pictures and straightening on small drawn pictures: the grey formula,
// reduction, Otsu's level and contrast, the corner marks and their fallback
// on the sheet, the plausibility of corners, the homography, sampling,
// sharpness and cropping.
#include "qt/exemple_papier.h"
#include "papier/vision.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tessamuro {
namespace {

// A picture filled with `fond` and rectangles of other greys.
struct Rect {
  int x, y, l, h;
  std::uint8_t gris;
};
ImageGris dessin(int largeur, int hauteur, std::uint8_t fond, std::initializer_list<Rect> rects = {}) {
  ImageGris image(largeur, hauteur, QByteArray(qsizetype(largeur) * hauteur, char(fond)));
  std::uint8_t* p = image.donneesModifiables();
  for (const Rect& r : rects)
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.l; ++x) p[size_t(y) * size_t(largeur) + size_t(x)] = r.gris;
  return image;
}

// A white sheet on a dark table, with black squares centred at `centres`.
ImageGris feuille(const std::vector<QPoint>& centres, int cote = 20) {
  ImageGris image = dessin(800, 1100, 40, {{100, 100, 600, 900, 255}});
  std::uint8_t* p = image.donneesModifiables();
  for (const QPoint& c : centres)
    for (int y = c.y() - cote / 2; y < c.y() + cote / 2; ++y)
      for (int x = c.x() - cote / 2; x < c.x() + cote / 2; ++x) p[size_t(y) * 800 + size_t(x)] = 20;
  return image;
}

const std::vector<QPoint> quatreReperes = {{130, 130}, {670, 130}, {670, 970}, {130, 970}};

TEST(ImageGris, GrisRgbaEtReduction) {
  struct Cas {
    std::uint8_t r, g, b, a;
    int gris;
  };
  for (const Cas c : {Cas{255, 0, 0, 255, 76}, Cas{0, 255, 0, 0, 149}, Cas{0, 0, 255, 255, 29},
                      Cas{255, 255, 255, 7, 255}, Cas{10, 20, 30, 255, 18}}) {
    const QByteArray rgba{reinterpret_cast<const char*>(&c), 4};
    EXPECT_EQ(ImageGris::depuisRgba(rgba, 1, 1).pixel(0, 0), c.gris);
  }
  EXPECT_EQ(ImageGris(1, 1, QByteArray(1, char(77))).versRgba(), QByteArray("\x4d\x4d\x4d\xff", 4));
  EXPECT_EQ(ImageGris(2, 3).pixels(), QByteArray(6, char(255)));
  EXPECT_THROW(ImageGris(2, 2, QByteArray(3, 0)), std::invalid_argument);

  // At most 1600 on the longer side: the very same pixels, no copy.
  const ImageGris grande = dessin(1600, 900, 9);
  EXPECT_EQ(grande.reduite(1600).pixels().constData(), grande.pixels().constData());
  EXPECT_EQ(grande.reduite(1599).largeur(), 1599);
  EXPECT_EQ(grande.reduite(1599).hauteur(), 899);
  // Blocks of 2 × 2 averaged, truncated.
  const ImageGris petite(4, 2, QByteArray("\x00\x01\x0a\x0a\x02\x02\x0a\x0b", 8));
  const ImageGris r = petite.reduite(2);
  ASSERT_EQ(r.largeur(), 2);
  ASSERT_EQ(r.hauteur(), 1);
  EXPECT_EQ(r.pixel(0, 0), 1);   // (0 + 1 + 2 + 2) / 4
  EXPECT_EQ(r.pixel(1, 0), 10);  // (10 + 10 + 10 + 11) / 4
  // f = 1.5: neighbouring blocks share the middle column.
  const ImageGris trois(3, 2, QByteArray("\x00\x1e\x3c\x00\x1e\x3c", 6));
  const ImageGris deux = trois.reduite(2);
  ASSERT_EQ(deux.largeur(), 2);
  EXPECT_EQ(deux.pixel(0, 0), 15);  // columns 0 and 1
  EXPECT_EQ(deux.pixel(1, 0), 45);  // columns 1 and 2
}

TEST(ImageGris, Bilineaire) {
  const ImageGris image(3, 2, QByteArray("\x00\x64\xc8\x0a\x6e\xd2", 6));
  struct Cas {
    double x, y, attendu;
  };
  for (const Cas c : {Cas{0, 0, 0}, Cas{0.5, 0, 50}, Cas{0.5, 0.5, 55}, Cas{1.25, 0.5, 130},
                      // The last row and column take the nearest pixel.
                      Cas{2.0, 0.4, 200}, Cas{1.6, 1.0, 210}, Cas{2.4, 1.49, 210},
                      // Outside: white.
                      Cas{-0.6, 0, 255}, Cas{0, 1.6, 255}, Cas{3.5, 0, 255}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_DOUBLE_EQ(image.bilineaire(c.x, c.y), c.attendu);
  }
}

TEST(Cadre, Json) {
  EXPECT_EQ(Cadre({2.125, -2.125, 10, 0.004}).versJson().dump(), R"({"x":2.13,"y":-2.13,"l":10,"h":0})");
  EXPECT_EQ(Cadre::depuisJson(Json::parse(R"({"x":1,"y":2.5,"l":9,"h":9})")), (Cadre{1, 2.5, 9, 9}));
  for (const char* mauvais : {R"([1,2,3,4])", R"({"x":1,"y":2,"l":9})", R"({"x":1,"y":2,"l":9,"h":null})",
                              R"({"x":1,"y":"2","l":9,"h":9})", R"(3)"}) {
    SCOPED_TRACE(mauvais);
    EXPECT_FALSE(Cadre::depuisJson(Json::parse(mauvais)));
  }
}

TEST(Vision, OtsuEtContraste) {
  // A uniform picture: level 127, no contrast, no marks.
  const ImageGris uniforme = dessin(50, 50, 200);
  EXPECT_EQ(vision::seuilOtsu(uniforme), 127);
  EXPECT_FALSE(vision::contrastee(uniforme));
  EXPECT_FALSE(vision::trouverReperes(uniforme));
  // Pure black on white: the black level is dark.
  const ImageGris noirBlanc = dessin(10, 10, 255, {{0, 0, 5, 10, 0}});
  EXPECT_EQ(vision::seuilOtsu(noirBlanc), 1);
  EXPECT_TRUE(vision::contrastee(noirBlanc));
  // Two greys 40 apart are not contrasted; 50 apart are.
  EXPECT_FALSE(vision::contrastee(dessin(10, 10, 140, {{0, 0, 5, 10, 100}})));
  EXPECT_TRUE(vision::contrastee(dessin(10, 10, 150, {{0, 0, 5, 10, 100}})));
  // Three levels: the split falls between the two nearer ones and the far one.
  EXPECT_EQ(vision::seuilOtsu(dessin(9, 1, 10, {{3, 0, 3, 1, 20}, {6, 0, 3, 1, 200}})), 21);
}

TEST(Vision, Composantes) {
  // Two dark blobs touching only by a corner stay apart (4-connectivity).
  const ImageGris image = dessin(6, 4, 255, {{0, 0, 2, 2, 0}, {2, 2, 3, 1, 0}, {4, 3, 1, 1, 0}});
  const auto sombres = vision::composantes(image, 128);
  ASSERT_EQ(sombres.size(), 2u);
  EXPECT_EQ(sombres[0].nombre, 4);
  EXPECT_EQ(sombres[0].sommeX, 2);
  EXPECT_EQ(sombres[1].minX, 2);
  EXPECT_EQ(sombres[1].maxX, 4);
  EXPECT_EQ(sombres[1].maxY, 3);
  EXPECT_EQ(sombres[1].nombre, 4);
  EXPECT_DOUBLE_EQ(sombres[1].centreY(), 2.25);
  const auto claires = vision::composantes(image, 128, false);
  ASSERT_EQ(claires.size(), 2u);  // the bottom-left corner is cut off by the diagonal
  EXPECT_EQ(claires[0].nombre + claires[1].nombre, 24 - 8);
}

TEST(Vision, OrdreEtPlausibilite) {
  // Ties: top-left and bottom-left keep the earlier, the others the later.
  const vision::Coins c = vision::ordonner({{0, 10}, {10, 0}, {20, 30}, {30, 20}, {0, 10}});
  EXPECT_EQ(c[0], QPointF(0, 10));
  EXPECT_EQ(c[1], QPointF(30, 20));
  EXPECT_EQ(c[2], QPointF(30, 20));
  EXPECT_EQ(c[3], QPointF(0, 10));

  struct Cas {
    const char* nom;
    vision::Coins coins;
    bool plausible;
  };
  const Cas cas[] = {
      {"carré", {QPointF(0, 0), QPointF(100, 0), QPointF(100, 140), QPointF(0, 140)}, true},
      {"autre sens", {QPointF(0, 0), QPointF(0, 140), QPointF(100, 140), QPointF(100, 0)}, true},
      {"nœud papillon", {QPointF(0, 0), QPointF(100, 0), QPointF(0, 140), QPointF(100, 140)}, false},
      {"concave", {QPointF(0, 0), QPointF(100, 0), QPointF(20, 20), QPointF(0, 140)}, false},
      {"alignés", {QPointF(0, 0), QPointF(50, 0), QPointF(100, 0), QPointF(150, 0)}, false},
      // A page too small in the picture: its top edge not longer than a
      // quarter of the shorter side (25), or its left edge.
      {"bord haut trop court", {QPointF(0, 0), QPointF(25, 0), QPointF(25, 36), QPointF(0, 36)}, false},
      {"bord haut juste assez", {QPointF(0, 0), QPointF(25.01, 0), QPointF(25.01, 36), QPointF(0, 36)}, true},
      {"bord gauche trop court", {QPointF(0, 0), QPointF(17, 0), QPointF(17, 25), QPointF(0, 25)}, false},
  };
  for (const Cas& k : cas) EXPECT_EQ(vision::coinsPlausibles(k.coins, 100, 140), k.plausible) << k.nom;
}

TEST(Vision, Homographie) {
  const vision::Coins grille{QPointF(0, 0), QPointF(1191, 0), QPointF(1191, 1684), QPointF(0, 1684)};
  const vision::Coins photo{QPointF(120, 80), QPointF(1594, 150), QPointF(1544, 2279), QPointF(70, 2179)};
  const auto h = vision::homographie(grille, photo);
  EXPECT_EQ(h[8], 1);
  for (size_t i = 0; i < 4; ++i) {
    const double x = grille[i].x(), y = grille[i].y(), w = h[6] * x + h[7] * y + h[8];
    EXPECT_NEAR((h[0] * x + h[1] * y + h[2]) / w, photo[i].x(), 1e-6);
    EXPECT_NEAR((h[3] * x + h[4] * y + h[5]) / w, photo[i].y(), 1e-6);
  }
  // Points on one line leave it undetermined.
  const vision::Coins alignes{QPointF(0, 0), QPointF(1, 1), QPointF(2, 2), QPointF(3, 3)};
  try {
    vision::homographie(alignes, photo);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "points alignés : homographie impossible");
  }
}

TEST(Vision, ReperesOuFeuille) {
  // Four marks: straightened on them, their centres at 42 pixels.
  const auto avec = vision::traiterPhoto(feuille(quatreReperes));
  ASSERT_TRUE(avec);
  EXPECT_TRUE(avec->avecReperes);
  for (const QPoint p : {QPoint(42, 42), QPoint(1148, 42), QPoint(1148, 1641), QPoint(42, 1641)})
    EXPECT_LT(avec->image.pixel(p.x(), p.y()), 60) << p.x() << "," << p.y();
  EXPECT_GT(avec->image.pixel(10, 10), 200);

  // Three marks: the sheet's edges serve and map to the grid's corners.
  const auto trois = vision::traiterPhoto(feuille({quatreReperes.begin(), quatreReperes.begin() + 3}));
  ASSERT_TRUE(trois);
  EXPECT_FALSE(trois->avecReperes);
  // The marks 30 pixels inside a 600 × 900 sheet: about 60 and 56 grid pixels.
  EXPECT_LT(trois->image.pixel(60, 56), 60);
  EXPECT_GT(trois->image.pixel(2, 2), 200);
  // The sheet is found at 400 pixels: its corners within a few grid pixels.
  EXPECT_GT(trois->image.pixel(1180, 1672), 200);

  // The same point chosen for two corners: no marks.
  EXPECT_FALSE(vision::trouverReperes(feuille({{130, 500}, {670, 130}, {670, 970}, {400, 600}})));
  // Squares too small, or too large, for marks (the side at 0.004 and 0.05 of 1100).
  EXPECT_FALSE(vision::trouverReperes(feuille(quatreReperes, 4)));
  EXPECT_TRUE(vision::trouverReperes(feuille(quatreReperes, 54)));
  EXPECT_FALSE(vision::trouverReperes(feuille(quatreReperes, 56)));
  // Nothing bright enough for a sheet.
  EXPECT_FALSE(vision::traiterPhoto(dessin(300, 300, 40, {{10, 10, 20, 20, 255}})));
  EXPECT_FALSE(vision::traiterPhoto(ImageGris()));
}

TEST(Vision, NetteteEtFlou) {
  EXPECT_DOUBLE_EQ(vision::nettete(ImageGris(4, 3, QByteArray("\0\0\0\0\0\x0a\0\0\0\0\0\0", 12))), 625);
  EXPECT_DOUBLE_EQ(vision::nettete(ImageGris(2, 5)), 0);
  EXPECT_DOUBLE_EQ(vision::nettete(dessin(30, 30, 90)), 0);
  EXPECT_FALSE(vision::jugeeFloue(60));
  EXPECT_TRUE(vision::jugeeFloue(59.99));
  // A page of fine lines is sharp; the same page photographed small (and
  // enlarged by the straightening) is blurred.
  ImageGris lignes = feuille(quatreReperes);
  for (int y = 200; y < 900; y += 6)
    for (int x = 200; x < 600; ++x) lignes.donneesModifiables()[size_t(y) * 800 + size_t(x)] = 0;
  const auto nette = vision::traiterPhoto(lignes);
  ASSERT_TRUE(nette);
  EXPECT_FALSE(nette->floue);
  const auto floue = vision::traiterPhoto(lignes.reduite(200));
  ASSERT_TRUE(floue);
  EXPECT_TRUE(floue->floue);
}

TEST(Vision, RedresserHorsDeLaPhotoEtDecouper) {
  // Corners inside a small photo: the grid beyond them samples outside: white.
  const ImageGris noire = dessin(100, 100, 0);
  const ImageGris page = vision::redresser(
      noire, {QPointF(0, 0), QPointF(99, 0), QPointF(99, 99), QPointF(0, 99)}, true);
  ASSERT_EQ(page.largeur(), 1191);
  ASSERT_EQ(page.hauteur(), 1684);
  EXPECT_EQ(page.pixel(0, 0), 255);
  EXPECT_EQ(page.pixel(600, 800), 0);
  EXPECT_EQ(page.pixel(1190, 1683), 255);

  const ImageGris grille = dessin(1191, 1684, 255, {{20, 30, 4, 2, 0}});
  struct Cas {
    Cadre cadre;
    int largeur, hauteur;
  };
  for (const Cas c : {Cas{{10, 15, 2, 1}, 4, 2}, Cas{{-10, -10, 5, 5}, 10, 10}, Cas{{700, 900, 20, 20}, 1, 1},
                      Cas{{590, 10, 20, 0.1}, 11, 1}}) {
    const ImageGris part = vision::decouper(grille, c.cadre);
    EXPECT_EQ(part.largeur(), c.largeur) << c.cadre.x;
    EXPECT_EQ(part.hauteur(), c.hauteur) << c.cadre.x;
  }
  EXPECT_EQ(vision::decouper(grille, {10, 15, 2, 1}).pixels(), QByteArray(8, 0));
}

}  // namespace
}  // namespace tessamuro
