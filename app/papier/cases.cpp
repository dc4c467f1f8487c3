// Box search on straightened pages (the ink read in a box is in encre.cpp).
#include "papier/cases.h"

#include "papier/vision.h"

#include <algorithm>
#include <cmath>

namespace tessamuro::vision {

// Each pixel joins its row's running sum, which is added to the entry just above, so the table
// fills in one pass. Row 0 and column 0 stay zero, so windows touching the top or left edge need
// no special case.
std::vector<double> _integrale(const ImageGris& image) {
  const size_t l = size_t(image.largeur()), h = size_t(image.hauteur());
  std::vector<double> t((l + 1) * (h + 1), 0.0);
  const std::uint8_t* p = image.donnees();
  for (size_t j = 0; j < h; ++j) {
    double ligne = 0;
    for (size_t i = 0; i < l; ++i) {
      ligne += p[j * l + i];
      t[(j + 1) * (l + 1) + i + 1] = t[j * (l + 1) + i + 1] + ligne;
    }
  }
  return t;
}

ImageGris noirEtBlanc(const ImageGris& image) {
  const int l = image.largeur(), h = image.hauteur();
  const std::vector<double> t = _integrale(image);
  const auto T = [&](int j, int i) { return t[size_t(j) * size_t(l + 1) + size_t(i)]; };
  ImageGris nb(l, h);
  std::uint8_t* d = nb.donneesModifiables();
  const std::uint8_t* p = image.donnees();
  for (int r = 0; r < h; ++r) {
    // Bounds are half-open: 15 pixels before, the pixel itself and 15 after. At the top-left
    // corner the window shrinks to 16 × 16, and the mean divides by that clipped area.
    const int r0 = std::max(0, r - 15), r1 = std::min(h, r + 16);
    for (int c = 0; c < l; ++c) {
      const int c0 = std::max(0, c - 15), c1 = std::min(l, c + 16);
      const double moyenne = (T(r1, c1) - T(r0, c1) - T(r1, c0) + T(r0, c0)) / (double(c1 - c0) * (r1 - r0));
      const size_t i = size_t(r) * size_t(l) + size_t(c);
      // On even paper at 200 the threshold is 170. The comparison is strict, so a window of pure
      // black (0 < 0) turns to paper.
      d[i] = p[i] < 0.85 * moyenne ? 0 : 255;
    }
  }
  return nb;
}

bool formeDeCase(double largeur, double hauteur, int nombre) {
  const double ratio = largeur / hauteur;
  // Sides arrive in pixels and are halved to points. A 20 × 20 outline 2 pixels thick has 144
  // pixels of 400, a fill of 0.36, and passes; a solid square has 1.0 and fails. A 16 × 23 shape
  // fails on its ratio alone.
  return largeur / 2 >= 8 && largeur / 2 <= 11.5 && hauteur / 2 >= 8 && hauteur / 2 <= 11.5 && ratio >= 0.75 &&
         ratio <= 1.33 && nombre / (largeur * hauteur) <= 0.6;
}

std::vector<Cadre> detecterCases(const ImageGris& page) {
  const ImageGris nb = noirEtBlanc(page);
  std::vector<Cadre> cases;
  for (const Composante& c : composantes(nb, 128)) {
    const double l = c.largeur(), h = c.hauteur();
    if (!formeDeCase(l, h, c.nombre)) continue;
    const Cadre cadre{c.minX / 2.0, c.minY / 2.0, l / 2, h / 2};
    // Ink is measured on the thresholded picture, so a shadow over the box does not count.
    if (tauxEncre(nb, cadre) <= 0.08) cases.push_back(cadre);
  }
  return ordreDeLecture(cases);
}

std::vector<Cadre> ordreDeLecture(const std::vector<Cadre>& cadres) {
  std::vector<Cadre> tries = cadres;
  const auto centreY = [](const Cadre& c) { return c.y + c.h / 2; };
  std::stable_sort(tries.begin(), tries.end(), [&](const Cadre& a, const Cadre& b) { return centreY(a) < centreY(b); });
  std::vector<std::vector<Cadre>> lignes;
  for (const Cadre& c : tries) {
    // Boxes come sorted by centre, so only the last row can take one. Comparing with its first box
    // stops a drift from chaining rows: with heights of 10 and centres 100, 104 and 106, the third
    // opens a new row.
    if (!lignes.empty() && std::abs(centreY(c) - centreY(lignes.back().front())) < c.h / 2)
      lignes.back().push_back(c);
    else
      lignes.push_back({c});
  }
  std::vector<Cadre> resultat;
  resultat.reserve(cadres.size());
  for (std::vector<Cadre>& ligne : lignes) {
    std::stable_sort(ligne.begin(), ligne.end(),
                     [](const Cadre& a, const Cadre& b) { return a.x + a.l / 2 < b.x + b.l / 2; });
    resultat.insert(resultat.end(), ligne.begin(), ligne.end());
  }
  return resultat;
}

double tauxEncre(const ImageGris& image, const Cadre& cadre) {
  const auto px = [](double v) { return int(std::lround(2 * v)); };
  const int x0 = std::max(0, px(cadre.x + 0.25 * cadre.l)), x1 = std::min(image.largeur(), px(cadre.x + 0.75 * cadre.l));
  const int y0 = std::max(0, px(cadre.y + 0.25 * cadre.h)), y1 = std::min(image.hauteur(), px(cadre.y + 0.75 * cadre.h));
  // A centre wholly outside the image leaves no pixels, and this return avoids dividing by zero.
  if (x0 >= x1 || y0 >= y1) return 0;
  int encre = 0;
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* ligne = image.donnees() + size_t(y) * size_t(image.largeur());
    for (int x = x0; x < x1; ++x) encre += ligne[x] < 128;
  }
  return double(encre) / (double(x1 - x0) * (y1 - y0));
}

}  // namespace tessamuro::vision
