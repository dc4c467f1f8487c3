// Tick boxes and ink on small drawn pages: the size, ratio, fill and inside
// rules of a box, reading order, the local threshold under a shadow, the
// ink rate, and the ink of a box read where its outline lies.
#include "qt/exemple_papier.h"
#include "papier/cases.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

ImageGris blanche(int largeur = 200, int hauteur = 200) { return ImageGris(largeur, hauteur); }

void remplir(ImageGris& image, int x, int y, int l, int h, std::uint8_t gris) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + l; ++i) image.donneesModifiables()[size_t(j) * size_t(image.largeur()) + size_t(i)] = gris;
}

// A square outline of `l` × `h` pixels, 2 pixels thick.
void contour(ImageGris& image, int x, int y, int l, int h, std::uint8_t gris = 0) {
  remplir(image, x, y, l, 2, gris);
  remplir(image, x, y + h - 2, l, 2, gris);
  remplir(image, x, y, 2, h, gris);
  remplir(image, x + l - 2, y, 2, h, gris);
}

TEST(Cases, TailleDesCotes) {
  struct Cas {
    int cote;
    bool caseTrouvee;
  };
  for (const Cas c : {Cas{15, false}, Cas{16, true}, Cas{20, true}, Cas{23, true}, Cas{24, false}}) {
    SCOPED_TRACE(c.cote);
    ImageGris page = blanche();
    contour(page, 50, 60, c.cote, c.cote);
    const std::vector<Cadre> cases = vision::detecterCases(page);
    ASSERT_EQ(cases.size(), c.caseTrouvee ? 1u : 0u);
    if (c.caseTrouvee) {
      EXPECT_EQ(cases[0], (Cadre{25, 30, c.cote / 2.0, c.cote / 2.0}));
    }
  }
}

TEST(Cases, RapportRemplissageEtEncreInterieure) {
  // No whole-pixel size reaches the ratio limits: the rule itself, in pixels.
  struct Forme {
    double l, h;
    int nombre;
    bool caseValide;
  };
  for (const Forme f : {Forme{17.25, 23, 100, true}, Forme{17.2, 23, 100, false}, Forme{21.28, 16, 100, true},
                        Forme{21.3, 16, 100, false}, Forme{20, 20, 240, true}, Forme{20, 20, 241, false},
                        Forme{16, 16, 10, true}, Forme{15.9, 16, 10, false}, Forme{23, 23, 10, true},
                        Forme{23.1, 23, 10, false}}) {
    EXPECT_EQ(vision::formeDeCase(f.l, f.h, f.nombre), f.caseValide) << f.l << "×" << f.h << " " << f.nombre;
  }
  ImageGris page = blanche();
  contour(page, 20, 20, 18, 18);
  remplir(page, 60, 20, 18, 18, 0);  // a filled blob
  contour(page, 100, 20, 20, 20);    // ticked already: its centre inked
  remplir(page, 106, 26, 8, 8, 0);
  contour(page, 140, 20, 20, 20);  // a dot at its centre, under 8 %
  remplir(page, 149, 29, 2, 2, 0);
  const std::vector<Cadre> cases = vision::detecterCases(page);
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(cases[0].x, 10);
  EXPECT_EQ(cases[1].x, 70);
}

TEST(Cases, OrdreDeLecture) {
  EXPECT_TRUE(vision::ordreDeLecture({}).empty());
  const std::vector<Cadre> cadres = {
      {100, 50, 10, 10},   // centre 55: the row's first box, though on the right
      {20, 52, 10, 10},    // centre 57: same row, on the left
      {60, 54.9, 10, 10},  // centre 59.9: 4.9 below the row's first centre, same row
      {20, 55, 10, 10},    // centre 60: half its height below, a new row
      {10, 120, 10, 10},   // a third row
  };
  EXPECT_EQ(vision::ordreDeLecture(cadres),
            (std::vector<Cadre>{cadres[1], cadres[2], cadres[0], cadres[3], cadres[4]}));
  EXPECT_EQ(cadres[0].x, 100);  // the argument is left as it was
}

TEST(Cases, OmbreLargeEtNoirEtBlanc) {
  // A shadow wider than the window: its inside is paper, the box drawn on it
  // (darker than the shadow) is still found.
  ImageGris page = blanche(300, 300);
  remplir(page, 40, 40, 200, 200, 110);
  contour(page, 130, 130, 20, 20, 30);
  const ImageGris nb = vision::noirEtBlanc(page);
  EXPECT_EQ(nb.pixel(90, 90), 255);
  EXPECT_EQ(nb.pixel(130, 130), 0);
  EXPECT_EQ(nb.pixel(41, 41), 0);  // the shadow's edge against white paper
  const std::vector<Cadre> cases = vision::detecterCases(page);
  ASSERT_EQ(cases.size(), 1u);
  EXPECT_EQ(cases[0], (Cadre{65, 65, 10, 10}));

  // The summed-area table.
  const ImageGris petite(2, 2, QByteArray("\x01\x02\x03\x04", 4));
  EXPECT_EQ(vision::_integrale(petite), (std::vector<double>{0, 0, 0, 0, 1, 3, 0, 4, 10}));
}

TEST(Cases, EncreEtDecalages) {
  ImageGris page = blanche(100, 100);
  remplir(page, 0, 0, 50, 100, 0);
  struct Cas {
    const char* nom;
    Cadre cadre;
    double taux;
  };
  for (const Cas& c : {Cas{"blanc", {30, 10, 10, 10}, 0}, Cas{"noir", {5, 10, 10, 10}, 1},
                       Cas{"à cheval", {20, 10, 10, 10}, 0.5}, Cas{"hors de l'image", {60, 60, 10, 10}, 0},
                       Cas{"à moitié dehors", {-5, 10, 10, 10}, 1}, Cas{"à moitié dehors, à droite", {45, 45, 10, 10}, 0}}) {
    EXPECT_DOUBLE_EQ(vision::tauxEncre(page, c.cadre), c.taux) << c.nom;
  }
  // Half outside: the share is taken over the part inside.
  ImageGris moitie = blanche(20, 20);
  remplir(moitie, 0, 0, 2, 20, 0);
  EXPECT_DOUBLE_EQ(vision::tauxEncre(moitie, Cadre{-4, 0, 8, 8}), 0.5);

  // The ink of a box is read where its outline lies: an empty outline is no
  // ink; one printed 5 pixels off its place (a sheet that is not flat) is
  // found there, its outline still no ink and a stroke in its middle read.
  ImageGris boite = blanche(80, 80);
  contour(boite, 30, 30, 20, 20);
  EXPECT_DOUBLE_EQ(vision::encreCase(boite, Cadre{15, 15, 10, 10}), 0);
  ImageGris decalee = blanche(80, 80);
  contour(decalee, 35, 34, 20, 20);
  EXPECT_DOUBLE_EQ(vision::encreCase(decalee, Cadre{15, 15, 10, 10}), 0);
  EXPECT_GT(vision::tauxEncre(decalee, Cadre{15, 15, 10, 10}), 0);  // in place, the outline falls inside
  remplir(decalee, 43, 34, 4, 20, 0);  // a stroke down the middle: central columns 40 to 49
  EXPECT_NEAR(vision::encreCase(decalee, Cadre{15, 15, 10, 10}), 0.4, 1e-9);
  // Ink is relative to the paper and the printed outline around the box: the
  // same box under half the light reads the same.
  ImageGris sombre = decalee;
  for (int i = 0; i < sombre.pixels().size(); ++i)
    sombre.donneesModifiables()[i] = std::uint8_t(sombre.pixels()[i] == char(0) ? 0 : 122);
  EXPECT_NEAR(vision::encreCase(sombre, Cadre{15, 15, 10, 10}), 0.4, 1e-9);
  EXPECT_NEAR(vision::lireCase(sombre, Cadre{15, 15, 10, 10}).plein, vision::lireCase(decalee, Cadre{15, 15, 10, 10}).plein, 1e-9);
}

}  // namespace
}  // namespace tessamuro
