// Tick boxes on a straightened page (2 pixels per point): the empty boxes of
// a blank page, found as hollow square outlines after a local threshold, in
// reading order; and the ink inside a box, relative to the paper around it.
#pragma once

#include "papier/image_gris.h"

#include <vector>

namespace tessamuro::vision {

// Summed-area table: (largeur + 1) × (hauteur + 1), row j column i holding
// the sum of the pixels above row j and left of column i.
std::vector<double> _integrale(const ImageGris& image);
// Ink (0) where a pixel is below 0.85 × the mean of its 31 × 31 window
// (clipped at the borders), paper (255) elsewhere: a shadow wider than the
// window turns to paper.
ImageGris noirEtBlanc(const ImageGris& image);
// The empty tick boxes of a blank straightened page, in reading order.
std::vector<Cadre> detecterCases(const ImageGris& page);
// A sorted copy: rows by centre ordinate (a box joins a row when its centre
// lies less than half its height from the row's first box), each row left
// to right.
std::vector<Cadre> ordreDeLecture(const std::vector<Cadre>& cadres);
// Share of pixels below 128 in the central half of the box (0 outside the
// image; a box half outside counts the part inside).
double tauxEncre(const ImageGris& image, const Cadre& cadre);
// What a box on a filled page shows, measured where its printed outline
// actually lies (searched up to 3 points around the template's place, so that
// a sheet that is not flat or a straightening error does not move the
// outline into the box), and relative to the paper around it: a pixel is ink
// when it is darker than the local paper by at least 15 % of the contrast
// between that paper and the box's own printed outline, measured on the
// outline's shape (square or round). So a pencil mark counts under a dim
// light as it does on a bright scan, in a square box as in a round one, and a
// dim page is no sea of ink.
// With `vierge`, the straightened blank page of the template, the hand's ink
// is told from the print around the box too: a line running right across the
// box's surroundings (a crease, a stain's rim) is found and left out of every
// measure, and the ink of a tick that runs outside its box is measured.
struct LectureCase {
  double encre = 0;  // share of ink in the central half of the box
  double plein = 0;  // share of ink over the disc inside the outline (round or square box)
  // Beside the blank page: a line was left out; the hand's ink just outside
  // the outline and in and around the box, over the central half's area; and
  // how far the centre of the latter lies from the box's, in sides.
  bool ligne = false;
  double debord = 0;
  double trace = 0;
  double ecart = 0;
};
LectureCase lireCase(const ImageGris& image, const Cadre& cadre, const ImageGris* vierge = nullptr);
// lireCase(...).encre: the ink measure stored for each box of a blank page and
// read on each filled page.
double encreCase(const ImageGris& image, const Cadre& cadre);

// The box-size rule of detecterCases, in pixels: sides of 8 to 11.5 points,
// width over height from 0.75 to 1.33, fill at most 0.6.
bool formeDeCase(double largeur, double hauteur, int nombre);

}  // namespace tessamuro::vision
