// Box search and ink reading on straightened pages.
#include "papier/cases.h"

#include "papier/vision.h"

#include <algorithm>
#include <cmath>

namespace tessamuro::vision {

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
    const int r0 = std::max(0, r - 15), r1 = std::min(h, r + 16);
    for (int c = 0; c < l; ++c) {
      const int c0 = std::max(0, c - 15), c1 = std::min(l, c + 16);
      const double moyenne = (T(r1, c1) - T(r0, c1) - T(r1, c0) + T(r0, c0)) / (double(c1 - c0) * (r1 - r0));
      const size_t i = size_t(r) * size_t(l) + size_t(c);
      d[i] = p[i] < 0.85 * moyenne ? 0 : 255;
    }
  }
  return nb;
}

bool formeDeCase(double largeur, double hauteur, int nombre) {
  const double ratio = largeur / hauteur;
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
  if (x0 >= x1 || y0 >= y1) return 0;
  int encre = 0;
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* ligne = image.donnees() + size_t(y) * size_t(image.largeur());
    for (int x = x0; x < x1; ++x) encre += ligne[x] < 128;
  }
  return double(encre) / (double(x1 - x0) * (y1 - y0));
}

namespace {

// The value below which a share `q` of the values lies (0 for none).
int quantile(std::vector<std::uint8_t>& valeurs, double q) {
  if (valeurs.empty()) return 0;
  const std::size_t k = std::min(valeurs.size() - 1, std::size_t(q * double(valeurs.size())));
  std::nth_element(valeurs.begin(), valeurs.begin() + std::ptrdiff_t(k), valeurs.end());
  return valeurs[k];
}

// Paper beyond the page's edge.
int valeur(const ImageGris& image, int x, int y) {
  return x < 0 || y < 0 || x >= image.largeur() || y >= image.hauteur() ? 255 : image.pixel(x, y);
}

// Half a search window for the outline, in pixels (3 points).
constexpr int recherche = 6;
// Width of the outline's band, of the paper strips and their gap, in pixels.
constexpr int trait = 2;
constexpr int ecartPapier = 3;
constexpr int bandePapier = 6;
// A pixel is ink when darker than the paper by this share of the contrast.
constexpr double partContraste = 0.3;
// Below this contrast (outline against paper) the light gives nothing to
// compare with: the contrast is taken as this.
constexpr double contrasteMinimal = 40;

}  // namespace

LectureCase lireCase(const ImageGris& image, const Cadre& cadre) {
  const int x0 = int(std::lround(2 * cadre.x)), y0 = int(std::lround(2 * cadre.y));
  const int l = std::max(4, int(std::lround(2 * cadre.l))), h = std::max(4, int(std::lround(2 * cadre.h)));
  // Where the outline is: the shift at which its four sides are darkest
  // against the paper just outside them (an outline, not any dark patch:
  // a filled box or a heavy stroke inside does not pull the outline onto
  // itself); the template's place wins unless a shift does clearly better,
  // then the nearest shift.
  const auto anneau = [&](int xa, int ya, int l2, int h2) {
    std::int64_t s = 0, n = 0;
    for (int t = 0; t < trait; ++t) {
      for (int x = xa; x < xa + l2; ++x) {
        s += 510 - valeur(image, x, ya + t) - valeur(image, x, ya + h2 - 1 - t);
        n += 2;
      }
      for (int y = ya + trait; y < ya + h2 - trait; ++y) {
        s += 510 - valeur(image, xa + t, y) - valeur(image, xa + l2 - 1 - t, y);
        n += 2;
      }
    }
    return n == 0 ? 0.0 : double(s) / double(n);
  };
  const int d = trait + 1;
  const auto noirceur = [&](int dx, int dy) {
    const int xa = x0 + dx, ya = y0 + dy;
    return anneau(xa, ya, l, h) - anneau(xa - d, ya - d, l + 2 * d, h + 2 * d);
  };
  int bx = 0, by = 0;
  // A shift must do clearly better than the template's place: ink inside
  // the box (a heavy tick, a filled box) changes the score a little
  // everywhere, and must not move the box.
  const double enPlace = noirceur(0, 0);
  double meilleur = enPlace * 1.15 + 2;
  for (int r = 1; r <= recherche; ++r)
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
        if (const double s = noirceur(dx, dy); s > meilleur + 1e-9) {
          meilleur = s;
          bx = dx;
          by = dy;
        }
      }
  const int gx = x0 + bx, gy = y0 + by;

  // The printed outline's own level, and the paper's on each side.
  std::vector<std::uint8_t> contour;
  for (int t = 0; t < trait; ++t) {
    for (int x = gx; x < gx + l; ++x) {
      contour.push_back(std::uint8_t(valeur(image, x, gy + t)));
      contour.push_back(std::uint8_t(valeur(image, x, gy + h - 1 - t)));
    }
    for (int y = gy + trait; y < gy + h - trait; ++y) {
      contour.push_back(std::uint8_t(valeur(image, gx + t, y)));
      contour.push_back(std::uint8_t(valeur(image, gx + l - 1 - t, y)));
    }
  }
  const double encreImprimee = quantile(contour, 0.25);
  std::vector<std::uint8_t> bande;
  const auto papier = [&](int xa, int ya, int xb, int yb) {
    bande.clear();
    for (int y = ya; y < yb; ++y)
      for (int x = xa; x < xb; ++x) bande.push_back(std::uint8_t(valeur(image, x, y)));
    // Text printed beside a box takes less than a fifth of a strip.
    return double(quantile(bande, 0.8));
  };
  const double haut = papier(gx, gy - ecartPapier - bandePapier, gx + l, gy - ecartPapier);
  const double bas = papier(gx, gy + h + ecartPapier, gx + l, gy + h + ecartPapier + bandePapier);
  const double gauche = papier(gx - ecartPapier - bandePapier, gy, gx - ecartPapier, gy + h);
  const double droite = papier(gx + l + ecartPapier, gy, gx + l + ecartPapier + bandePapier, gy + h);
  const double moyenPapier = (haut + bas + gauche + droite) / 4;
  const double contraste = std::max(contrasteMinimal, moyenPapier - encreImprimee);

  // The paper under each pixel, as the light falls across the box.
  const auto seuil = [&](int x, int y) {
    const double u = (x - gx + 0.5) / l, v = (y - gy + 0.5) / h;
    const double p = 0.5 * (gauche + (droite - gauche) * u) + 0.5 * (haut + (bas - haut) * v);
    return p - partContraste * contraste;
  };
  const auto part = [&](int xa, int ya, int xb, int yb) {
    int encre = 0, n = 0;
    for (int y = ya; y < yb; ++y)
      for (int x = xa; x < xb; ++x) {
        ++n;
        encre += valeur(image, x, y) < seuil(x, y);
      }
    return n == 0 ? 0.0 : double(encre) / n;
  };
  LectureCase lu;
  lu.encre = part(gx + int(std::lround(0.25 * l)), gy + int(std::lround(0.25 * h)), gx + int(std::lround(0.75 * l)),
                  gy + int(std::lround(0.75 * h)));
  // Fullness over the disc inside the outline: the same for round and
  // square boxes.
  {
    const double cx = gx + l / 2.0, cy = gy + h / 2.0, rayon = std::min(l, h) / 2.0 - trait - 1;
    int encre = 0, n = 0;
    for (int y = int(std::floor(cy - rayon)); y <= int(std::ceil(cy + rayon)); ++y)
      for (int x = int(std::floor(cx - rayon)); x <= int(std::ceil(cx + rayon)); ++x) {
        const double ex = x + 0.5 - cx, ey = y + 0.5 - cy;
        if (ex * ex + ey * ey > rayon * rayon) continue;
        ++n;
        encre += valeur(image, x, y) < seuil(x, y);
      }
    lu.plein = n == 0 ? 0.0 : double(encre) / n;
  }
  return lu;
}

double encreCase(const ImageGris& image, const Cadre& cadre) { return lireCase(image, cadre).encre; }

}  // namespace tessamuro::vision
