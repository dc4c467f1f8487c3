// Grey pictures: conversion from and to RGBA, box-averaged reduction and
// bilinear sampling; the JSON form of a page rectangle.
#include "papier/image_gris.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace tessamuro {

// Keeps a grey picture as one byte per pixel in a single array, converts it from and to RGBA,
// shrinks it by averaging blocks and samples it between pixels. The constructor enforces the rule
// the rest relies on: the array holds exactly width times height bytes, so row y starts at y *
// largeur_. depuisRgba and reduite build their results through it. Cadre's two JSON methods share
// the same four keys, and reading gives nothing rather than a partial rectangle.
ImageGris::ImageGris(int largeur, int hauteur, QByteArray pixels)
    : largeur_(largeur), hauteur_(hauteur), pixels_(std::move(pixels)) {
  if (largeur < 0 || hauteur < 0) throw std::invalid_argument("taille d'image négative");
  const qsizetype taille = qsizetype(largeur) * qsizetype(hauteur);
  // A null array asks for a white picture; an empty but non-null one is not filled and passes the
  // size check only when the area is 0.
  if (pixels_.isNull()) pixels_ = QByteArray(taille, char(255));
  if (pixels_.size() != taille) throw std::invalid_argument("pixels en nombre inattendu");
}

ImageGris ImageGris::depuisRgba(const QByteArray& rgba, int largeur, int hauteur) {
  const qsizetype n = qsizetype(largeur) * qsizetype(hauteur);
  if (rgba.size() < 4 * n) throw std::invalid_argument("pixels RGBA en nombre inattendu");
  QByteArray gris(n, Qt::Uninitialized);
  const auto* s = reinterpret_cast<const std::uint8_t*>(rgba.constData());
  auto* d = reinterpret_cast<std::uint8_t*>(gris.data());
  // The weights add up to 1000, so white stays exactly 255. Pure red gives 299 * 255 / 1000 = 76.
  for (qsizetype i = 0; i < n; ++i, s += 4) d[i] = std::uint8_t((299 * s[0] + 587 * s[1] + 114 * s[2]) / 1000);
  return ImageGris(largeur, hauteur, std::move(gris));
}

QByteArray ImageGris::versRgba() const {
  const qsizetype n = pixels_.size();
  QByteArray rgba(4 * n, Qt::Uninitialized);
  const std::uint8_t* s = donnees();
  auto* d = reinterpret_cast<std::uint8_t*>(rgba.data());
  for (qsizetype i = 0; i < n; ++i, d += 4) {
    d[0] = d[1] = d[2] = s[i];
    d[3] = 255;
  }
  return rgba;
}

ImageGris ImageGris::reduite(int cote) const {
  const double f = double(std::max(largeur_, hauteur_)) / cote;
  if (f <= 1) return *this;
  const int l = int(std::floor(largeur_ / f));
  const int h = int(std::floor(hauteur_ / f));
  ImageGris r(l, h);
  std::uint8_t* d = r.donneesModifiables();
  const std::uint8_t* s = donnees();
  // The block of each output column, once: neighbouring blocks share a source
  // column when f is not whole.
  std::vector<int> x0(static_cast<size_t>(l)), x1(static_cast<size_t>(l));
  for (int i = 0; i < l; ++i) {
    // A 5-pixel row reduced to 2 has f = 2.5: column 0 averages source columns 0 to 2 and column 1
    // averages 2 to 4.
    x0[size_t(i)] = int(std::floor(i * f));
    x1[size_t(i)] = std::min(largeur_, int(std::ceil((i + 1) * f)));
  }
  for (int j = 0; j < h; ++j) {
    const int y0 = int(std::floor(j * f));
    const int y1 = std::min(hauteur_, int(std::ceil((j + 1) * f)));
    for (int i = 0; i < l; ++i) {
      std::int64_t somme = 0;
      for (int y = y0; y < y1; ++y) {
        const std::uint8_t* ligne = s + size_t(y) * size_t(largeur_);
        for (int x = x0[size_t(i)]; x < x1[size_t(i)]; ++x) somme += ligne[x];
      }
      const std::int64_t nombre = std::int64_t(y1 - y0) * (x1[size_t(i)] - x0[size_t(i)]);
      d[size_t(j) * size_t(l) + size_t(i)] = std::uint8_t(somme / nombre);
    }
  }
  return r;
}

double ImageGris::bilineaire(double x, double y) const {
  const double fx0 = std::floor(x), fy0 = std::floor(y);
  // The strict upper bounds leave a right and a lower neighbour to read. The tests are made on
  // doubles before the cast to int, so a NaN or far-off position is never converted and ends as
  // white.
  if (fx0 >= 0 && fx0 < largeur_ - 1 && fy0 >= 0 && fy0 < hauteur_ - 1) {
    const int x0 = int(fx0), y0 = int(fy0);
    const double fx = x - fx0, fy = y - fy0;
    const std::uint8_t* p = donnees() + size_t(y0) * size_t(largeur_) + size_t(x0);
    const std::uint8_t* q = p + largeur_;
    // With 0 and 100 above, 200 and 40 below, fx = 0.25 and fy = 0.5, the rows give 25 and 160,
    // and the result is 92.5.
    return (p[0] * (1 - fx) + p[1] * fx) * (1 - fy) + (q[0] * (1 - fx) + q[1] * fx) * fy;
  }
  const double xr = std::round(x), yr = std::round(y);
  if (xr >= 0 && xr < largeur_ && yr >= 0 && yr < hauteur_) return pixel(int(xr), int(yr));
  return 255;
}

namespace {

double deuxDecimales(double v) { return std::round(v * 100) / 100; }

}  // namespace

Json Cadre::versJson() const {
  Json j = Json::object();
  j["x"] = json_souple::nombre(deuxDecimales(x));
  j["y"] = json_souple::nombre(deuxDecimales(y));
  j["l"] = json_souple::nombre(deuxDecimales(l));
  j["h"] = json_souple::nombre(deuxDecimales(h));
  return j;
}

std::optional<Cadre> Cadre::depuisJson(const Json& valeur) {
  if (!valeur.is_object()) return std::nullopt;
  double v[4];
  int i = 0;
  // The keys follow the order of Cadre's fields, which the initialiser below fills by position.
  for (const char* cle : {"x", "y", "l", "h"}) {
    const Json* n = json_souple::valeur(valeur, cle);
    if (!n || !n->is_number()) return std::nullopt;
    v[i++] = n->get<double>();
  }
  return Cadre{v[0], v[1], v[2], v[3]};
}

}  // namespace tessamuro
