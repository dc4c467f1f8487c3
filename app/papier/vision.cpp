// Straightening: Otsu's threshold, 4-connected components with an explicit
// stack, the corner marks or the sheet's edges, an exact four-point
// homography and bilinear sampling. Detection works on reduced copies (1600
// pixels for the marks, 400 for the sheet, 600 for sharpness); the full
// picture is sampled once, for the output.
#include "papier/vision.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tessamuro::vision {

namespace {

std::array<std::int64_t, 256> histogramme(const ImageGris& image) {
  std::array<std::int64_t, 256> h{};
  const std::uint8_t* p = image.donnees();
  const qsizetype n = image.pixels().size();
  for (qsizetype i = 0; i < n; ++i) ++h[p[i]];
  return h;
}

// A point of a copy reduced by ImageGris::reduite(cote) in the pixels of
// the full picture: each reduced pixel averages a block of f × f source
// pixels (f the reduction factor), so its centre lies at (i + 0.5) f - 0.5.
// Scaling by the ratio of the widths instead would drift by up to a pixel
// across the page, the widths being rounded down.
QPointF versPleineTaille(const QPointF& p, const ImageGris& image, int cote) {
  const double f = double(std::max(image.largeur(), image.hauteur())) / cote;
  if (f <= 1) return p;
  return QPointF((p.x() + 0.5) * f - 0.5, (p.y() + 0.5) * f - 0.5);
}

}  // namespace

int seuilOtsu(const ImageGris& image) {
  const auto h = histogramme(image);
  const std::int64_t n = image.pixels().size();
  double somme = 0;
  for (int t = 0; t < 256; ++t) somme += double(t) * double(h[size_t(t)]);
  double meilleur = 0, sB = 0;
  std::int64_t wB = 0;
  int resultat = 127;
  for (int t = 0; t < 256; ++t) {
    wB += h[size_t(t)];
    if (wB == 0) continue;
    if (wB == n) break;
    sB += double(t) * double(h[size_t(t)]);
    const double mB = sB / double(wB);
    const double mF = (somme - sB) / double(n - wB);
    const double v = double(wB) * double(n - wB) * (mB - mF) * (mB - mF);
    // The level returned is the first of the bright class: levels up to t
    // are dark. (Returning t itself would make the darkest level of a pure
    // black-and-white scan bright, and such a scan look uniform.)
    if (v > meilleur) {
      meilleur = v;
      resultat = t + 1;
    }
  }
  return resultat;
}

bool contrastee(const ImageGris& image) {
  const auto h = histogramme(image);
  const int t = seuilOtsu(image);
  double sommeSombre = 0, sommeClaire = 0;
  std::int64_t sombres = 0, claires = 0;
  for (int v = 0; v < 256; ++v) {
    if (v < t) {
      sombres += h[size_t(v)];
      sommeSombre += double(v) * double(h[size_t(v)]);
    } else {
      claires += h[size_t(v)];
      sommeClaire += double(v) * double(h[size_t(v)]);
    }
  }
  if (sombres == 0 || claires == 0) return false;
  return sommeClaire / double(claires) - sommeSombre / double(sombres) >= 50;
}

std::vector<Composante> composantes(const ImageGris& image, int seuil, bool sombres) {
  const int l = image.largeur(), h = image.hauteur();
  const size_t n = size_t(l) * size_t(h);
  const std::uint8_t* p = image.donnees();
  const auto cherche = [&](size_t i) { return sombres ? p[i] < seuil : p[i] >= seuil; };
  std::vector<std::uint8_t> vu(n, 0);
  std::vector<std::uint32_t> pile(n);
  std::vector<Composante> resultat;
  for (size_t depart = 0; depart < n; ++depart) {
    if (vu[depart] || !cherche(depart)) continue;
    Composante c{.minX = l, .minY = h, .maxX = -1, .maxY = -1};
    size_t haut = 0;
    vu[depart] = 1;
    pile[haut++] = std::uint32_t(depart);
    while (haut > 0) {
      const std::uint32_t i = pile[--haut];
      const int x = int(i % std::uint32_t(l)), y = int(i / std::uint32_t(l));
      c.minX = std::min(c.minX, x);
      c.maxX = std::max(c.maxX, x);
      c.minY = std::min(c.minY, y);
      c.maxY = std::max(c.maxY, y);
      ++c.nombre;
      c.sommeX += x;
      c.sommeY += y;
      c.sommeXX += std::int64_t(x) * x;
      c.sommeYY += std::int64_t(y) * y;
      c.sommeXY += std::int64_t(x) * y;
      const auto pousser = [&](size_t v) {
        if (!vu[v] && cherche(v)) {
          vu[v] = 1;
          pile[haut++] = std::uint32_t(v);
        }
      };
      if (x > 0) pousser(i - 1);
      if (x + 1 < l) pousser(i + 1);
      if (y > 0) pousser(i - size_t(l));
      if (y + 1 < h) pousser(i + size_t(l));
    }
    resultat.push_back(c);
  }
  return resultat;
}

Coins ordonner(const std::vector<QPointF>& points) {
  Coins c{points.front(), points.front(), points.front(), points.front()};
  for (const QPointF& p : points) {
    if (p.x() + p.y() < c[0].x() + c[0].y()) c[0] = p;
    if (p.x() - p.y() >= c[1].x() - c[1].y()) c[1] = p;
    if (p.x() + p.y() >= c[2].x() + c[2].y()) c[2] = p;
    if (p.x() - p.y() < c[3].x() - c[3].y()) c[3] = p;
  }
  return c;
}

bool coinsPlausibles(const Coins& p, int largeur, int hauteur) {
  int positifs = 0, negatifs = 0;
  for (int i = 0; i < 4; ++i) {
    const QPointF& a = p[size_t(i)];
    const QPointF& b = p[size_t((i + 1) % 4)];
    const QPointF& c = p[size_t((i + 2) % 4)];
    const double v = (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
    if (v > 0) ++positifs;
    if (v < 0) ++negatifs;
  }
  if (positifs != 4 && negatifs != 4) return false;
  const double m = 0.25 * std::min(largeur, hauteur);
  const auto distance = [](const QPointF& a, const QPointF& b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); };
  if (distance(p[0], p[1]) <= m || distance(p[0], p[3]) <= m) return false;
  // A printed page seen by a camera: a rectangle of the page's proportions
  // under a moderate perspective. Any other quadrilateral (a square taken for
  // a mark, two pages side by side, the picture's own frame) would warp the
  // page into nonsense; a parallelogram test would refuse a page seen at an
  // angle. The rectangle in space (Z. Zhang and L.-W. He, Whiteboard scanning
  // and image enhancement, Digital Signal Processing 17, 2007, section 4.1):
  // with m the corners seen from the camera's centre (picture coordinates
  // about the principal point over the focal length, and 1), its corners are
  // M = λ m, and M0 + M2 = M1 + M3 (a parallelogram's opposite corners) gives
  // the depths λ1 and λ3 with λ0 = 1, then its sides.
  using Vecteur = std::array<double, 3>;
  const double f = proportions::focale * std::max(largeur, hauteur);
  const auto vue = [&](const QPointF& q) {
    return Vecteur{(q.x() - largeur / 2.0) / f, (q.y() - hauteur / 2.0) / f, 1};
  };
  const auto vectoriel = [](const Vecteur& a, const Vecteur& b) {
    return Vecteur{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  const auto scalaire = [](const Vecteur& a, const Vecteur& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  const Vecteur m0 = vue(p[0]), m1 = vue(p[1]), m2 = vue(p[2]), m3 = vue(p[3]);
  const Vecteur diagonale = vectoriel(m0, m2);
  const double l1 = scalaire(diagonale, m3) / scalaire(vectoriel(m1, m2), m3);
  const double l3 = scalaire(diagonale, m1) / scalaire(vectoriel(m3, m2), m1);
  // A corner behind the camera: no rectangle is seen so. The depths do not
  // depend on the focal length.
  const double l2 = l1 + l3 - 1;
  if (!(l1 > 0) || !(l3 > 0) || !(l2 > 0)) return false;
  const double proche = std::min({1.0, l1, l2, l3}), loin = std::max({1.0, l1, l2, l3});
  if (loin > proportions::profondeurs * proche) return false;
  const Vecteur cote1{l1 * m1[0] - m0[0], l1 * m1[1] - m0[1], l1 - 1};
  const Vecteur cote3{l3 * m3[0] - m0[0], l3 * m3[1] - m0[1], l3 - 1};
  const double n1 = std::sqrt(scalaire(cote1, cote1)), n3 = std::sqrt(scalaire(cote3, cote3));
  if (std::abs(scalaire(cote1, cote3)) > proportions::cosinusMaximal * n1 * n3) return false;
  // Corners turning the other way (a mirrored list) swap width and height.
  const double rapport = positifs == 4 ? n1 / n3 : n3 / n1;
  return rapport >= proportions::rapportMinimal && rapport <= proportions::rapportMaximal;
}

std::optional<Coins> trouverReperes(const ImageGris& image) {
  if (!contrastee(image)) return std::nullopt;
  const int t = std::min(seuilOtsu(image), 110);
  const double m = std::max(image.largeur(), image.hauteur());
  std::vector<QPointF> candidats;
  for (const Composante& c : composantes(image, t)) {
    // A filled square at any angle: its pixels spread alike in every
    // direction, and as much as a square of its area (variance side² / 12
    // along each axis); its side within the size of a mark.
    const double n = c.nombre;
    const double cote = std::sqrt(n);
    if (cote < std::max(6.0, 0.004 * m) || c.largeur() > 0.05 * m || c.hauteur() > 0.05 * m) continue;
    const double mx = double(c.sommeX) / n, my = double(c.sommeY) / n;
    const double vxx = double(c.sommeXX) / n - mx * mx, vyy = double(c.sommeYY) / n - my * my;
    const double vxy = double(c.sommeXY) / n - mx * my;
    const double demiTrace = 0.5 * (vxx + vyy);
    const double ecart = std::sqrt(0.25 * (vxx - vyy) * (vxx - vyy) + vxy * vxy);
    const double grand = demiTrace + ecart, petit = demiTrace - ecart;
    // A mark near the far edge of a page seen at an angle is squashed, by
    // up to a fifth at 30°.
    if (petit <= 0 || grand / petit > 1.8) continue;
    const double plein = n / (12 * std::sqrt(grand * petit));
    if (plein < 0.8 || plein > 1.2) continue;
    candidats.emplace_back(mx, my);
  }
  if (candidats.size() < 4) return std::nullopt;
  const Coins coins = ordonner(candidats);
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = i + 1; j < 4; ++j)
      if (coins[i] == coins[j]) return std::nullopt;
  if (!coinsPlausibles(coins, image.largeur(), image.hauteur())) return std::nullopt;
  return coins;
}

std::optional<Coins> trouverFeuille(const ImageGris& image) {
  const ImageGris petite = image.reduite(400);
  const int t = seuilOtsu(petite);
  const std::vector<Composante> claires = composantes(petite, t, false);
  if (claires.empty()) return std::nullopt;
  const Composante* feuille = &claires.front();
  for (const Composante& c : claires)
    if (c.nombre >= feuille->nombre) feuille = &c;
  if (feuille->nombre < 0.15 * double(petite.largeur()) * petite.hauteur()) return std::nullopt;
  if (!contrastee(petite)) return std::nullopt;
  // Every bright pixel of the box counts, whether or not it belongs to the
  // component; the first found wins a tie.
  std::optional<Coins> coins;
  for (int y = feuille->minY; y <= feuille->maxY; ++y)
    for (int x = feuille->minX; x <= feuille->maxX; ++x) {
      if (petite.pixel(x, y) < t) continue;
      const QPointF p(x, y);
      if (!coins) {
        coins = Coins{p, p, p, p};
        continue;
      }
      Coins& c = *coins;
      if (x + y < c[0].x() + c[0].y()) c[0] = p;
      if (x - y > c[1].x() - c[1].y()) c[1] = p;
      if (x + y > c[2].x() + c[2].y()) c[2] = p;
      if (x - y < c[3].x() - c[3].y()) c[3] = p;
    }
  if (!coins) return std::nullopt;
  // A corner on the picture's edge is no corner of a sheet lying in the
  // frame: the sheet runs out of the picture, or the bright region is the
  // picture itself (a light desk).
  for (const QPointF& p : *coins)
    if (p.x() <= 0 || p.y() <= 0 || p.x() >= petite.largeur() - 1 || p.y() >= petite.hauteur() - 1)
      return std::nullopt;
  for (QPointF& p : *coins) p = versPleineTaille(p, image, 400);
  if (!coinsPlausibles(*coins, image.largeur(), image.hauteur())) return std::nullopt;
  return coins;
}

std::array<double, 9> homographie(const Coins& destination, const Coins& source) {
  double a[8][9];
  for (int i = 0; i < 4; ++i) {
    const double x = destination[size_t(i)].x(), y = destination[size_t(i)].y();
    const double X = source[size_t(i)].x(), Y = source[size_t(i)].y();
    const double l1[9] = {x, y, 1, 0, 0, 0, -X * x, -X * y, X};
    const double l2[9] = {0, 0, 0, x, y, 1, -Y * x, -Y * y, Y};
    std::copy(l1, l1 + 9, a[2 * i]);
    std::copy(l2, l2 + 9, a[2 * i + 1]);
  }
  for (int c = 0; c < 8; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 8; ++r)
      if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
    if (std::abs(a[pivot][c]) < 1e-12) throw std::invalid_argument("points alignés : homographie impossible");
    std::swap(a[pivot], a[c]);
    for (int r = 0; r < 8; ++r) {
      if (r == c) continue;
      const double f = a[r][c] / a[c][c];
      for (int k = c; k < 9; ++k) a[r][k] -= f * a[c][k];
    }
  }
  std::array<double, 9> h{};
  for (int j = 0; j < 8; ++j) h[size_t(j)] = a[j][8] / a[j][j];
  h[8] = 1;
  return h;
}

Coins coinsDeLaGrille(bool avecReperes) {
  const int l = grille::largeur, h = grille::hauteur;
  const double m = avecReperes ? grille::reperePixels : 0;
  return {QPointF(m, m), QPointF(l - m, m), QPointF(l - m, h - m), QPointF(m, h - m)};
}

QPointF surLaGrille(const Coins& coins, bool avecReperes, const QPointF& point) {
  const std::array<double, 9> h = homographie(coins, coinsDeLaGrille(avecReperes));
  const double w = h[6] * point.x() + h[7] * point.y() + h[8];
  return QPointF((h[0] * point.x() + h[1] * point.y() + h[2]) / w, (h[3] * point.x() + h[4] * point.y() + h[5]) / w);
}

ImageGris redresser(const ImageGris& image, const Coins& coins, bool avecReperes) {
  const int l = grille::largeur, ht = grille::hauteur;
  const std::array<double, 9> h = homographie(coinsDeLaGrille(avecReperes), coins);
  ImageGris page(l, ht);
  std::uint8_t* d = page.donneesModifiables();
  for (int y = 0; y < ht; ++y)
    for (int x = 0; x < l; ++x) {
      const double w = h[6] * x + h[7] * y + h[8];
      const double X = (h[0] * x + h[1] * y + h[2]) / w;
      const double Y = (h[3] * x + h[4] * y + h[5]) / w;
      const double v = std::round(image.bilineaire(X, Y));
      d[size_t(y) * size_t(l) + size_t(x)] = std::uint8_t(std::clamp(v, 0.0, 255.0));
    }
  return page;
}

double nettete(const ImageGris& image) {
  const int l = image.largeur(), h = image.hauteur();
  if (l < 3 || h < 3) return 0;
  std::int64_t somme = 0, carres = 0;
  for (int y = 1; y < h - 1; ++y) {
    const std::uint8_t* p = image.donnees() + size_t(y) * size_t(l);
    for (int x = 1; x < l - 1; ++x) {
      const int lap = 4 * p[x] - p[x - 1] - p[x + 1] - p[x - l] - p[x + l];
      somme += lap;
      carres += std::int64_t(lap) * lap;
    }
  }
  const double n = double(l - 2) * double(h - 2);
  const double moyenne = double(somme) / n;
  return double(carres) / n - moyenne * moyenne;
}

bool jugeeFloue(double valeur) { return valeur < 60; }

std::optional<PageTraitee> traiterPhoto(const ImageGris& image, Coins* coinsTrouves) {
  if (image.largeur() == 0 || image.hauteur() == 0) return std::nullopt;
  const ImageGris travail = image.reduite(1600);
  std::optional<Coins> coins = trouverReperes(travail);
  const bool avecReperes = coins.has_value();
  if (!coins) coins = trouverFeuille(travail);
  if (!coins) return std::nullopt;
  for (QPointF& p : *coins) p = versPleineTaille(p, image, 1600);
  if (coinsTrouves) *coinsTrouves = *coins;
  PageTraitee resultat{.image = redresser(image, *coins, avecReperes), .avecReperes = avecReperes};
  resultat.floue = jugeeFloue(nettete(resultat.image.reduite(600)));
  return resultat;
}

ImageGris decouper(const ImageGris& image, const Cadre& cadre) {
  const auto px = [](double v) { return int(std::lround(2 * v)); };
  const int x0 = std::clamp(px(cadre.x), 0, std::max(0, image.largeur() - 1));
  const int y0 = std::clamp(px(cadre.y), 0, std::max(0, image.hauteur() - 1));
  const int l = std::clamp(px(cadre.l), 1, std::max(1, image.largeur() - x0));
  const int h = std::clamp(px(cadre.h), 1, std::max(1, image.hauteur() - y0));
  ImageGris part(l, h);
  if (image.largeur() == 0 || image.hauteur() == 0) return part;
  std::uint8_t* d = part.donneesModifiables();
  for (int y = 0; y < h; ++y)
    std::copy_n(image.donnees() + size_t(y0 + y) * size_t(image.largeur()) + size_t(x0), l, d + size_t(y) * size_t(l));
  return part;
}

}  // namespace tessamuro::vision
