// The report as a Word document (.docx): headings in the word processors'
// heading styles, so that their outline and table of contents work; real
// tables whose header row repeats on every page; each figure as the PNG
// picture the caller rendered, at the drawing's size in points.
//
// Rules kept here:
// - the whole package is built in memory and returned as bytes;
// - pictures are numbered 1, 2, … among the figures that have bytes; a
//   figure without bytes is written as its caption alone;
// - a picture is never taller than the page's text height: one that would be
//   is scaled down, its width with it.
#pragma once

#include "systeme/document.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>

namespace tessamuro::rapport_word {

// The PNG bytes of figures, by the index of their block in `Document::blocs`.
using Images = std::map<std::size_t, QByteArray>;

// The greatest height of a picture in points: the A4 text height between
// 2.5 cm margins (700.2 points) less the picture paragraph's 10 points after,
// rounded down.
inline constexpr double hauteurImageMax = 690;

// The bytes of the .docx archive.
QByteArray documentEnWord(const Document& document, const Images& images, const QString& realiseAvec);

// English Metric Units of a length in points: 12 700 per point, rounded to
// the nearest whole number, halves away from zero.
std::int64_t unites(double points);

}  // namespace tessamuro::rapport_word
