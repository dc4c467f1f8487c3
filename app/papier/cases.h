// Tick boxes on a straightened page (2 pixels per point): the empty boxes of
// a blank page, found as hollow square outlines after a local threshold, in
// reading order; and the ink inside a box, measured on its central half and
// at nine shifted positions so that a straightening error of up to 1.5
// pixels does not hide a tick.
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
// The largest tauxEncre over the box shifted by -0.75, 0 and +0.75 points
// each way.
double encreCase(const ImageGris& image, const Cadre& cadre);

// The box-size rule of detecterCases, in pixels: sides of 8 to 11.5 points,
// width over height from 0.75 to 1.33, fill at most 0.6.
bool formeDeCase(double largeur, double hauteur, int nombre);

}  // namespace tessamuro::vision
