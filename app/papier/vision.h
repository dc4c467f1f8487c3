// Straightening a picture of a questionnaire page onto the A4 grid (1191 ×
// 1684 pixels, 2 per point): the four printed corner marks are searched on a
// reduced copy, else the edges of the bright sheet; one homography maps the
// grid onto the picture and every grid pixel samples the full picture. The
// same step measures blur. Pure functions of their arguments; the screens run
// them on a worker (papier/images.h).
#pragma once

#include "papier/image_gris.h"

#include <QPointF>

#include <array>
#include <optional>
#include <vector>

namespace tessamuro::vision {

// Four corners, always top-left, top-right, bottom-right, bottom-left.
using Coins = std::array<QPointF, 4>;

// Otsu's threshold: the level just above the dark class that maximises the
// between-class variance; 127 for a uniform picture. Pixels below it are
// dark, the level itself bright.
int seuilOtsu(const ImageGris& image);
// Both classes present and their means at least 50 apart.
bool contrastee(const ImageGris& image);
// 4-connected components of the pixels below `seuil` (`sombres`) or at least
// `seuil`, in raster order of their first pixel.
std::vector<Composante> composantes(const ImageGris& image, int seuil, bool sombres = true);

// The four corner marks: filled squares of a plausible size at any angle
// (their pixels spread alike in every direction, as much as a square of
// their area), the centroids of the extreme ones; none when fewer than four
// or when they do not make a plausible page.
std::optional<Coins> trouverReperes(const ImageGris& image);
// The corners of the largest bright region, searched at 400 pixels: the
// fallback when the marks are not found; none when a corner lies on the
// picture's edge.
std::optional<Coins> trouverFeuille(const ImageGris& image);
// Of a list of candidates, the top-left (smallest x + y), top-right (largest
// x - y), bottom-right (largest x + y) and bottom-left (smallest x - y).
Coins ordonner(const std::vector<QPointF>& points);
// The tolerances of a page seen by a camera, straight on or held at an angle:
// the corners are the perspective view of a rectangle in space (Zhang and
// He's construction, with the principal point at the picture's centre and a
// phone's focal length of 0.85 of the picture's longer side) whose farthest
// corner is at most 1.6 times as far from the camera as its nearest (the near
// edge of the page up to 60 % wider than the far one), whose width over
// height lies from 0.55 to 0.88 (the page's 0.69 between its marks, 0.71
// between its edges) and whose angles are within 20° of a right angle.
// Viewed straight on, that rectangle is the picture's own quadrilateral.
namespace proportions {
inline constexpr double profondeurs = 1.6;
inline constexpr double rapportMinimal = 0.55;
inline constexpr double rapportMaximal = 0.88;
inline constexpr double cosinusMaximal = 0.342;
inline constexpr double focale = 0.85;
}  // namespace proportions
// A convex quadrilateral turning one way whose top and left edges are longer
// than a quarter of the picture's shorter side, and which is the view of a
// rectangle of the page's proportions (within `proportions`).
bool coinsPlausibles(const Coins& coins, int largeur, int hauteur);
std::array<double, 9> homographie(const Coins& destination, const Coins& source);
// The grid page sampled from `image`: the corners map to the mark centres
// (42 pixels inside each grid corner) when `avecReperes`, else to the grid's
// corners (`coinsDeLaGrille`).
ImageGris redresser(const ImageGris& image, const Coins& coins, bool avecReperes);
Coins coinsDeLaGrille(bool avecReperes);
// Where a point of the picture lands on the page straightened from `coins`.
QPointF surLaGrille(const Coins& coins, bool avecReperes, const QPointF& point);
// Population variance of the Laplacian over the interior pixels (0 without).
double nettete(const ImageGris& image);
// A straightened page is blurred when the sharpness of its 600-pixel copy is
// below 60.
bool jugeeFloue(double nettete);
// The page straightened from a photo, scan or PDF page; none when neither the
// marks nor the sheet are found. Blurred below a sharpness of 60 at 600 pixels.
// With `coins`, the corners it was straightened from, in the picture's pixels.
std::optional<PageTraitee> traiterPhoto(const ImageGris& image, Coins* coins = nullptr);

// The part of a straightened page under a rectangle in points, clamped to the
// page and at least 1 × 1.
ImageGris decouper(const ImageGris& image, const Cadre& cadre);

}  // namespace tessamuro::vision
