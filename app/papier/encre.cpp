// The ink of a box on a straightened page: the box is read where its printed
// outline lies, a pixel is ink when it is darker than the paper around the
// box by a share of the contrast of that outline (measured on the outline's
// own shape, square or round), and, beside the blank page of the template,
// the hand's ink around the box is told from the print: a line running
// through (a crease, a stain's rim) is left out, a tick that runs outside its
// box is seen there.
#include "papier/cases.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tessamuro::vision {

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
// A pixel is ink when darker than the paper by this share of the contrast
// between the paper and the printed outline: pencil at grey 200 on white
// paper, against an outline printed black, is about a quarter.
constexpr double partContraste = 0.15;
// A box is filled in when its inside is inked this dark from edge to edge: a
// pen's tick blurred by the camera fills it faintly, not so darkly.
constexpr double partPlein = 0.3;
// Below this contrast (outline against paper) the light gives nothing to
// compare with: the contrast is taken as this.
constexpr double contrasteMinimal = 40;
// The surroundings searched for the hand's ink, beside the blank page: one
// and a half sides beyond each edge of the box (a line across them runs on
// well beyond any tick), and the band just outside the outline where a tick
// that missed its box lies (from 2 pixels, clear of the outline, to 0.4 of a
// side, short of the label printed 4 points after the box).
constexpr double alentours = 1.5;
constexpr int margeContour = 2;
constexpr double bordure = 0.4;

// Where the outline lies on the page, in pixels.
struct Place {
  int x, y, l, h;
};

// The shift at which the outline's four sides are darkest against the paper
// just outside them (an outline, not any dark patch: a filled box or a heavy
// stroke inside does not pull the outline onto itself); the template's place
// wins unless a shift does clearly better, then the nearest shift.
Place trouverContour(const ImageGris& image, const Cadre& cadre) {
  const int x0 = int(std::lround(2 * cadre.x)), y0 = int(std::lround(2 * cadre.y));
  const int l = std::max(4, int(std::lround(2 * cadre.l))), h = std::max(4, int(std::lround(2 * cadre.h)));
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
  return {x0 + bx, y0 + by, l, h};
}

// The light around a box: the paper's level on each side (as the light falls
// across it) and the contrast of its printed outline against that paper.
struct Lumiere {
  Place place;
  double haut = 255, bas = 255, gauche = 255, droite = 255;
  double contraste = contrasteMinimal;
  bool ronde = false;

  // The paper under a pixel: between the four sides' levels inside the box,
  // the nearest side's beyond.
  double papier(int x, int y) const {
    const double u = std::clamp((x - place.x + 0.5) / place.l, 0.0, 1.0);
    const double v = std::clamp((y - place.y + 0.5) / place.h, 0.0, 1.0);
    return 0.5 * (gauche + (droite - gauche) * u) + 0.5 * (haut + (bas - haut) * v);
  }
  // How much darker than the paper a value is, in shares of the contrast.
  double noirceur(int x, int y, int v) const { return (papier(x, y) - v) / contraste; }
};

Lumiere mesurerLumiere(const ImageGris& image, const Place& place) {
  const int gx = place.x, gy = place.y, l = place.l, h = place.h;
  // The outline's own level, on its shape: the square ring lies on a square
  // outline but on paper at the corners of a round one, the ring of the
  // inscribed ellipse the other way round; the darker is the outline's.
  std::vector<std::uint8_t> carre, rond;
  for (int t = 0; t < trait; ++t) {
    for (int x = gx; x < gx + l; ++x) {
      carre.push_back(std::uint8_t(valeur(image, x, gy + t)));
      carre.push_back(std::uint8_t(valeur(image, x, gy + h - 1 - t)));
    }
    for (int y = gy + trait; y < gy + h - trait; ++y) {
      carre.push_back(std::uint8_t(valeur(image, gx + t, y)));
      carre.push_back(std::uint8_t(valeur(image, gx + l - 1 - t, y)));
    }
  }
  const double a = l / 2.0, b = h / 2.0, cx = gx + a, cy = gy + b;
  for (int y = gy; y < gy + h; ++y)
    for (int x = gx; x < gx + l; ++x) {
      const double ex = (x + 0.5 - cx) / a, ey = (y + 0.5 - cy) / b;
      const double rho = std::sqrt(ex * ex + ey * ey);
      if (rho <= 1 && rho >= 1 - trait / std::min(a, b)) rond.push_back(std::uint8_t(valeur(image, x, y)));
    }
  const int niveauCarre = quantile(carre, 0.25), niveauRond = quantile(rond, 0.25);
  const double encreImprimee = std::min(niveauCarre, niveauRond);
  std::vector<std::uint8_t> bande;
  const auto papier = [&](int xa, int ya, int xb, int yb) {
    bande.clear();
    for (int y = ya; y < yb; ++y)
      for (int x = xa; x < xb; ++x) bande.push_back(std::uint8_t(valeur(image, x, y)));
    // Text printed beside a box takes less than a fifth of a strip.
    return double(quantile(bande, 0.8));
  };
  Lumiere lumiere{.place = place, .ronde = niveauRond + 10 < niveauCarre};
  lumiere.haut = papier(gx, gy - ecartPapier - bandePapier, gx + l, gy - ecartPapier);
  lumiere.bas = papier(gx, gy + h + ecartPapier, gx + l, gy + h + ecartPapier + bandePapier);
  lumiere.gauche = papier(gx - ecartPapier - bandePapier, gy, gx - ecartPapier, gy + h);
  lumiere.droite = papier(gx + l + ecartPapier, gy, gx + l + ecartPapier + bandePapier, gy + h);
  const double moyenPapier = (lumiere.haut + lumiere.bas + lumiere.gauche + lumiere.droite) / 4;
  lumiere.contraste = std::max(contrasteMinimal, moyenPapier - encreImprimee);
  return lumiere;
}

// The surroundings of a box on the filled page, pixel by pixel: ink of the
// hand (dark where the blank page shows nothing within a pixel), print (what
// the blank page shows), and the pixels of lines taken out.
struct Alentours {
  int x0 = 0, y0 = 0, l = 0, h = 0;
  std::vector<std::uint8_t> main, imprime, ligne;

  bool dedans(int x, int y) const { return x >= 0 && y >= 0 && x < l && y < h; }
  std::size_t at(int x, int y) const { return std::size_t(y) * std::size_t(l) + std::size_t(x); }
};

// The darkness of every pixel of a window, in shares of the outline's
// contrast, against the paper near it: the level of each 8 × 8 cell (above a
// fifth of its pixels, so that print does not darken it), between the cells'
// centres. A shadow's edge or a light falling off across the surroundings
// stays paper.
std::vector<double> noirceurs(const ImageGris& image, int x0, int y0, int l, int h, double contraste) {
  constexpr int cellule = 8;
  const int nx = (l + cellule - 1) / cellule, ny = (h + cellule - 1) / cellule;
  std::vector<double> niveau(std::size_t(nx) * std::size_t(ny));
  std::vector<std::uint8_t> valeurs;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      valeurs.clear();
      for (int y = j * cellule; y < std::min(h, (j + 1) * cellule); ++y)
        for (int x = i * cellule; x < std::min(l, (i + 1) * cellule); ++x)
          valeurs.push_back(std::uint8_t(valeur(image, x0 + x, y0 + y)));
      niveau[std::size_t(j) * std::size_t(nx) + std::size_t(i)] = quantile(valeurs, 0.8);
    }
  const std::vector<double>& papier = niveau;
  std::vector<double> noir(std::size_t(l) * std::size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < l; ++x) {
      const double u = std::clamp((x + 0.5) / cellule - 0.5, 0.0, nx - 1.0);
      const double v = std::clamp((y + 0.5) / cellule - 0.5, 0.0, ny - 1.0);
      const int i = std::min(int(u), nx - 2 < 0 ? 0 : nx - 2), j = std::min(int(v), ny - 2 < 0 ? 0 : ny - 2);
      const int i1 = std::min(i + 1, nx - 1), j1 = std::min(j + 1, ny - 1);
      const double fu = u - i, fv = v - j;
      const auto P = [&](int a, int b) { return papier[std::size_t(b) * std::size_t(nx) + std::size_t(a)]; };
      const double fond = (P(i, j) * (1 - fu) + P(i1, j) * fu) * (1 - fv) + (P(i, j1) * (1 - fu) + P(i1, j1) * fu) * fv;
      noir[std::size_t(y) * std::size_t(l) + std::size_t(x)] = (fond - valeur(image, x0 + x, y0 + y)) / contraste;
    }
  return noir;
}

Alentours mesurerAlentours(const ImageGris& image, const Lumiere& lumiere, const ImageGris& vierge,
                           const Cadre& cadre) {
  const Place& p = lumiere.place;
  const Lumiere blanche = mesurerLumiere(vierge, trouverContour(vierge, cadre));
  // The blank page's box lies at its own place; the filled page's where its
  // outline was found.
  const int dx = blanche.place.x - p.x, dy = blanche.place.y - p.y;
  Alentours a;
  const int ex = int(std::lround(alentours * p.l)), ey = int(std::lround(alentours * p.h));
  a.x0 = p.x - ex;
  a.y0 = p.y - ey;
  a.l = p.l + 2 * ex;
  a.h = p.h + 2 * ey;
  const std::size_t n = std::size_t(a.l) * std::size_t(a.h);
  a.main.assign(n, 0);
  a.imprime.assign(n, 0);
  a.ligne.assign(n, 0);
  const std::vector<double> noir = noirceurs(image, a.x0, a.y0, a.l, a.h, lumiere.contraste);
  const std::vector<double> noirVierge = noirceurs(vierge, a.x0 + dx, a.y0 + dy, a.l, a.h, blanche.contraste);
  // The print, widened by two pixels against what the straightening leaves
  // of a page's waves.
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.l; ++x) {
      double imprime = 0;
      for (int j = std::max(0, y - 2); j <= std::min(a.h - 1, y + 2); ++j)
        for (int i = std::max(0, x - 2); i <= std::min(a.l - 1, x + 2); ++i)
          imprime = std::max(imprime, noirVierge[a.at(i, j)]);
      const double v = noir[a.at(x, y)];
      a.imprime[a.at(x, y)] = imprime >= partContraste;
      a.main[a.at(x, y)] = v >= partContraste && v - imprime >= partContraste;
    }
  return a;
}

// A piece of the hand's ink (8-connected) and its centre.
struct Morceau {
  std::vector<std::pair<int, int>> pixels;
  double x = 0, y = 0;
};

// A thin gentle curve v = c0 + c1 u + c2 u² in the frame of a line from (ax,
// ay) in the direction (ux, uy) (u along, v across), and how far the ink it
// was fitted to lies from it (root mean square).
struct Courbe {
  double ax = 0, ay = 0, ux = 1, uy = 0;
  std::array<double, 3> c{0, 0, 0};
  double dispersion = 0;

  double ecart(double x, double y) const {
    const double u = (x - ax) * ux + (y - ay) * uy, v = -(x - ax) * uy + (y - ay) * ux;
    return v - (c[0] + c[1] * u + c[2] * u * u);
  }
};

// Least squares of the curve (of degree 2, or 1) over the pieces' pixels:
// Cramer's rule on the normal equations.
std::optional<Courbe> ajuster(const std::vector<const Morceau*>& morceaux, double ax, double ay, double ux, double uy,
                              int degre) {
  Courbe k{ax, ay, ux, uy};
  double s[5] = {0, 0, 0, 0, 0}, t[3] = {0, 0, 0};
  for (const Morceau* m : morceaux)
    for (const auto& [x, y] : m->pixels) {
      const double u = (x - ax) * ux + (y - ay) * uy, v = -(x - ax) * uy + (y - ay) * ux;
      double puissance = 1;
      for (int i = 0; i < 5; ++i, puissance *= u) s[i] += puissance;
      t[0] += v;
      t[1] += v * u;
      t[2] += v * u * u;
    }
  const auto det = [](double a11, double a12, double a13, double a21, double a22, double a23, double a31, double a32,
                      double a33) {
    return a11 * (a22 * a33 - a23 * a32) - a12 * (a21 * a33 - a23 * a31) + a13 * (a21 * a32 - a22 * a31);
  };
  if (degre == 2) {
    const double d = det(s[0], s[1], s[2], s[1], s[2], s[3], s[2], s[3], s[4]);
    if (std::abs(d) < 1e-9) return std::nullopt;
    k.c = {det(t[0], s[1], s[2], t[1], s[2], s[3], t[2], s[3], s[4]) / d,
           det(s[0], t[0], s[2], s[1], t[1], s[3], s[2], t[2], s[4]) / d,
           det(s[0], s[1], t[0], s[1], s[2], t[1], s[2], s[3], t[2]) / d};
  } else {
    const double d = s[0] * s[2] - s[1] * s[1];
    if (std::abs(d) < 1e-9) return std::nullopt;
    k.c = {(t[0] * s[2] - s[1] * t[1]) / d, (s[0] * t[1] - s[1] * t[0]) / d, 0};
  }
  double carres = 0;
  for (const Morceau* m : morceaux)
    for (const auto& [x, y] : m->pixels) carres += k.ecart(x, y) * k.ecart(x, y);
  k.dispersion = std::sqrt(carres / s[0]);
  return k;
}

// The hand's ink lies all along the curve from edge to edge wherever the
// print leaves it visible, and it is visible over a third of the way at least.
bool suivie(const Alentours& a, const Courbe& k) {
  int vus = 0, couverts = 0, tous = 0;
  const int portee = int(std::hypot(a.l, a.h));
  for (int u = -portee; u <= portee; ++u) {
    const double v = k.c[0] + k.c[1] * u + k.c[2] * u * u;
    const int x = int(std::lround(k.ax + u * k.ux - v * k.uy)), y = int(std::lround(k.ay + u * k.uy + v * k.ux));
    if (!a.dedans(x, y)) continue;
    ++tous;
    if (a.imprime[a.at(x, y)]) continue;
    ++vus;
    bool couvert = false;
    for (int j = -2; j <= 2 && !couvert; ++j)
      for (int i = -2; i <= 2 && !couvert; ++i)
        couvert = i * i + j * j <= 5 && a.dedans(x + i, y + j) && a.main[a.at(x + i, y + j)];
    couverts += couvert;
  }
  return vus >= 0.35 * tous && couverts >= 0.85 * vus;
}

// Lines that run right across the surroundings (from one edge to the other,
// through or beside the box): two pieces of the hand's ink beyond the band
// around the box, far apart, that lie on one thin gentle curve (a crease is
// straight, a stain's rim an arc), or one straight piece whose other end the
// print hides; kept when the hand's ink lies all along
// the curve wherever the print does not hide it, and taken out of the hand's
// ink into `ligne`. A tick, even one that runs outside its box, stays within
// the band. True when a line was found.
bool retirerLignes(Alentours& a, const Place& boite, int bande) {
  // The pieces of the hand's ink beyond the band.
  const int x0 = boite.x - a.x0 - bande, x1 = boite.x - a.x0 + boite.l + bande;
  const int y0 = boite.y - a.y0 - bande, y1 = boite.y - a.y0 + boite.h + bande;
  const auto loin = [&](int x, int y) { return a.main[a.at(x, y)] && (x < x0 || x >= x1 || y < y0 || y >= y1); };
  std::vector<Morceau> morceaux;
  {
    std::vector<std::uint8_t> vu(a.main.size(), 0);
    for (int y = 0; y < a.h; ++y)
      for (int x = 0; x < a.l; ++x) {
        if (vu[a.at(x, y)] || !loin(x, y)) continue;
        Morceau m;
        vu[a.at(x, y)] = 1;
        std::vector<std::pair<int, int>> pile{{x, y}};
        while (!pile.empty()) {
          const auto [px, py] = pile.back();
          pile.pop_back();
          m.pixels.push_back({px, py});
          for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
              if (a.dedans(px + i, py + j) && !vu[a.at(px + i, py + j)] && loin(px + i, py + j)) {
                vu[a.at(px + i, py + j)] = 1;
                pile.push_back({px + i, py + j});
              }
        }
        if (m.pixels.size() < 2) continue;
        for (const auto& [px, py] : m.pixels) {
          m.x += px;
          m.y += py;
        }
        m.x /= double(m.pixels.size());
        m.y /= double(m.pixels.size());
        morceaux.push_back(std::move(m));
      }
  }
  const double traversee = std::min(a.l, a.h);
  // Thin: a stroke of 4 pixels spreads by 1.2 about its middle; gentle: no
  // more than a stain's rim of 3 cm bulges across the surroundings.
  const auto ligne = [&](const std::optional<Courbe>& k, double longueur) {
    return k && k->dispersion <= 1.6 && std::abs(k->c[2]) * longueur * longueur / 4 <= 16 && suivie(a, *k);
  };
  const auto retirer = [&](const Courbe& k) {
    // Taken out with a pixel and a half more on each side.
    const double demi = std::max(1.5, k.dispersion * std::sqrt(3.0)) + 1.5;
    for (int y = 0; y < a.h; ++y)
      for (int x = 0; x < a.l; ++x)
        if (std::abs(k.ecart(x, y)) <= demi) {
          a.ligne[a.at(x, y)] = 1;
          a.main[a.at(x, y)] = 0;
        }
  };
  bool trouvee = false;
  for (int essai = 0; essai < 2; ++essai) {
    std::optional<Courbe> retenue;
    std::size_t pris[2] = {0, 0};
    for (std::size_t i = 0; i < morceaux.size() && !retenue; ++i)
      for (std::size_t j = i + 1; j < morceaux.size() && !retenue; ++j) {
        const double ax = morceaux[i].x, ay = morceaux[i].y;
        const double longueur = std::hypot(morceaux[j].x - ax, morceaux[j].y - ay);
        // Far apart: across the surroundings, not along one side of them.
        if (longueur < 0.5 * traversee) continue;
        const auto k = ajuster({&morceaux[i], &morceaux[j]}, ax, ay, (morceaux[j].x - ax) / longueur,
                               (morceaux[j].y - ay) / longueur, 2);
        if (ligne(k, longueur)) {
          retenue = k;
          pris[0] = i;
          pris[1] = j;
        }
      }
    for (std::size_t i = 0; i < morceaux.size() && !retenue; ++i) {
      const Morceau& m = morceaux[i];
      // Its length along its own axis (the principal axis of its pixels).
      double xx = 0, yy = 0, xy = 0;
      for (const auto& [x, y] : m.pixels) {
        xx += (x - m.x) * (x - m.x);
        yy += (y - m.y) * (y - m.y);
        xy += (x - m.x) * (y - m.y);
      }
      const double angle = 0.5 * std::atan2(2 * xy, xx - yy), ux = std::cos(angle), uy = std::sin(angle);
      double bas = 0, haut = 0;
      for (const auto& [x, y] : m.pixels) {
        const double u = (x - m.x) * ux + (y - m.y) * uy;
        bas = std::min(bas, u);
        haut = std::max(haut, u);
      }
      if (haut - bas < 0.15 * traversee) continue;
      // Followed on: fitted again to the hand's ink near it across the
      // surroundings, twice.
      std::optional<Courbe> k = ajuster({&m}, m.x, m.y, ux, uy, 1);
      for (int passe = 0; passe < 2 && k; ++passe) {
        Morceau proche;
        for (int y = 0; y < a.h; ++y)
          for (int x = 0; x < a.l; ++x)
            if (a.main[a.at(x, y)] && std::abs(k->ecart(x, y)) <= 3) proche.pixels.push_back({x, y});
        k = ajuster({&proche}, k->ax, k->ay, k->ux, k->uy, 1);
      }
      if (ligne(k, traversee)) {
        retenue = k;
        pris[0] = pris[1] = i;
      }
    }
    if (!retenue) break;
    retirer(*retenue);
    morceaux.erase(morceaux.begin() + std::ptrdiff_t(std::max(pris[0], pris[1])));
    if (pris[0] != pris[1]) morceaux.erase(morceaux.begin() + std::ptrdiff_t(std::min(pris[0], pris[1])));
    trouvee = true;
  }
  return trouvee;
}

}  // namespace

LectureCase lireCase(const ImageGris& image, const Cadre& cadre, const ImageGris* vierge) {
  const Place place = trouverContour(image, cadre);
  const Lumiere lumiere = mesurerLumiere(image, place);
  const int gx = place.x, gy = place.y, l = place.l, h = place.h;
  std::optional<Alentours> autour;
  LectureCase lu;
  if (vierge && vierge->largeur() > 0) {
    autour = mesurerAlentours(image, lumiere, *vierge, cadre);
    lu.ligne = retirerLignes(*autour, place, int(std::lround(bordure * std::min(l, h))) + 1);
  }
  // A pixel of a line taken out is no ink of the box.
  const auto encre = [&](int x, int y) {
    if (autour) {
      const int ax = x - autour->x0, ay = y - autour->y0;
      if (autour->dedans(ax, ay) && autour->ligne[autour->at(ax, ay)]) return false;
    }
    return lumiere.noirceur(x, y, valeur(image, x, y)) >= partContraste;
  };
  // The central half of the box; in a round box, without its corners, which
  // come within two pixels of the outline and catch its blur.
  const double cx = gx + l / 2.0, cy = gy + h / 2.0;
  const double rayonCentral = 0.32 * std::min(l, h);
  int n = 0, k = 0;
  for (int y = gy + int(std::lround(0.25 * h)); y < gy + int(std::lround(0.75 * h)); ++y)
    for (int x = gx + int(std::lround(0.25 * l)); x < gx + int(std::lround(0.75 * l)); ++x) {
      if (lumiere.ronde && std::hypot(x + 0.5 - cx, y + 0.5 - cy) > rayonCentral) continue;
      ++n;
      k += encre(x, y);
    }
  lu.encre = n == 0 ? 0.0 : double(k) / n;
  const double centre = std::max(1, n);
  // Fullness over the disc inside the outline: the same for round and
  // square boxes.
  {
    const double rayon = std::min(l, h) / 2.0 - trait - 1;
    n = k = 0;
    for (int y = int(std::floor(cy - rayon)); y <= int(std::ceil(cy + rayon)); ++y)
      for (int x = int(std::floor(cx - rayon)); x <= int(std::ceil(cx + rayon)); ++x) {
        const double ex = x + 0.5 - cx, ey = y + 0.5 - cy;
        if (ex * ex + ey * ey > rayon * rayon) continue;
        ++n;
        // A line across a box filled in leaves it filled in.
        k += lumiere.noirceur(x, y, valeur(image, x, y)) >= partPlein;
      }
    lu.plein = n == 0 ? 0.0 : double(k) / n;
  }
  if (!autour) return lu;
  // The hand's ink inside the outline and in the band just outside it, and
  // where it lies.
  const int bx = int(std::lround(bordure * l)), by = int(std::lround(bordure * h));
  double dehors = 0, tout = 0, sx = 0, sy = 0;
  for (int y = gy - by; y < gy + h + by; ++y)
    for (int x = gx - bx; x < gx + l + bx; ++x) {
      const int ax = x - autour->x0, ay = y - autour->y0;
      if (!autour->dedans(ax, ay) || !autour->main[autour->at(ax, ay)]) continue;
      const bool interieur = x >= gx + trait && x < gx + l - trait && y >= gy + trait && y < gy + h - trait;
      const bool horsContour = x < gx - margeContour || x >= gx + l + margeContour || y < gy - margeContour ||
                               y >= gy + h + margeContour;
      if (!interieur && !horsContour) continue;
      tout += 1;
      dehors += horsContour;
      sx += x + 0.5;
      sy += y + 0.5;
    }
  lu.debord = dehors / centre;
  lu.trace = tout / centre;
  if (tout > 0)
    lu.ecart = std::hypot(sx / tout - (gx + l / 2.0), sy / tout - (gy + h / 2.0)) / std::min(l, h);
  return lu;
}

double encreCase(const ImageGris& image, const Cadre& cadre) { return lireCase(image, cadre).encre; }

}  // namespace tessamuro::vision
