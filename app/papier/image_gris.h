// The values of the paper-form reader: an 8-bit grey picture, a rectangle in
// points of the A4 page, a connected component and a straightened page. All
// are plain values, copied freely between the interface thread and workers:
// the pixels are implicitly shared and copied only when written.
#pragma once

#include "systeme/json_souple.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace tessamuro {

// The straightened grid of an A4 page (595.28 × 841.89 points): 2 pixels per
// point, rounded.
namespace grille {
inline constexpr int largeur = 1191;
inline constexpr int hauteur = 1684;
// Centres of the printed corner marks, 21 points inside each page corner.
inline constexpr int reperePixels = 42;
}  // namespace grille

// 8-bit grey picture, row by row from the top; 0 is black, 255 white.
class ImageGris {
 public:
  ImageGris() = default;
  // All white without pixels; `pixels` must hold largeur × hauteur bytes.
  ImageGris(int largeur, int hauteur, QByteArray pixels = {});

  // Grey = (299 R + 587 G + 114 B) / 1000, truncated; alpha ignored.
  static ImageGris depuisRgba(const QByteArray& rgba, int largeur, int hauteur);
  // 4 bytes per pixel, R = G = B = grey, opaque.
  QByteArray versRgba() const;
  // A box-averaged copy whose longer side is at most `cote`; the image itself
  // (sharing its pixels) when it already fits.
  ImageGris reduite(int cote) const;
  // The grey value at a real position: bilinear inside, the nearest pixel on
  // the last row or column, white outside.
  double bilineaire(double x, double y) const;

  int largeur() const { return largeur_; }
  int hauteur() const { return hauteur_; }
  const QByteArray& pixels() const { return pixels_; }
  const std::uint8_t* donnees() const { return reinterpret_cast<const std::uint8_t*>(pixels_.constData()); }
  std::uint8_t* donneesModifiables() { return reinterpret_cast<std::uint8_t*>(pixels_.data()); }
  std::uint8_t pixel(int x, int y) const { return donnees()[std::size_t(y) * std::size_t(largeur_) + std::size_t(x)]; }

 private:
  int largeur_ = 0;
  int hauteur_ = 0;
  QByteArray pixels_;
};

// A rectangle in points of the A4 page (top-left corner, width, height).
struct Cadre {
  double x = 0;
  double y = 0;
  double l = 0;
  double h = 0;

  // {"x", "y", "l", "h"}, each rounded to 2 decimals.
  Json versJson() const;
  // Absent when the value is not an object or one of the four keys is missing
  // or not a number.
  static std::optional<Cadre> depuisJson(const Json& valeur);

  bool operator==(const Cadre&) const = default;
};

// One connected component, in pixels (inclusive bounding box, pixel count,
// sums of the column and row indices of its pixels).
struct Composante {
  int minX = 0;
  int minY = 0;
  int maxX = 0;
  int maxY = 0;
  int nombre = 0;
  std::int64_t sommeX = 0;
  std::int64_t sommeY = 0;
  // Sums of x², y² and xy: the spread of the pixels, the same for a square
  // at any angle.
  std::int64_t sommeXX = 0;
  std::int64_t sommeYY = 0;
  std::int64_t sommeXY = 0;

  int largeur() const { return maxX - minX + 1; }
  int hauteur() const { return maxY - minY + 1; }
  double centreX() const { return double(sommeX) / nombre; }
  double centreY() const { return double(sommeY) / nombre; }
};

// A page straightened onto the grid: from the corner marks (`avecReperes`) or
// from the sheet's edges, and whether it is judged blurred.
struct PageTraitee {
  ImageGris image;
  bool avecReperes = false;
  bool floue = false;
};

}  // namespace tessamuro
