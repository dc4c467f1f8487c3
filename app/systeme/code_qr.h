// QR codes of printed pages: the symbol of a text, drawn with vector squares so
// that it stays sharp at any print resolution, and the reading of the codes in
// a picture of a page. A foundation of every layer: the paper forms print it,
// the design kit shows it on screen.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

namespace tessamuro::code_qr {

// The modules of a QR symbol, row by row, without quiet zone.
struct Symbole {
  int cote = 0;               // modules per side
  std::vector<bool> modules;  // cote * cote, true for a dark module

  bool noir(int x, int y) const { return modules[size_t(y) * size_t(cote) + size_t(x)]; }
};

// The error correction levels: about 7, 15, 25 and 30 % of the symbol can be lost.
enum class Correction { L, M, Q, H };

// The symbol of `texte` (UTF-8, byte mode) with error correction level L, or
// the level given. Throws std::invalid_argument when the text is too long for
// any QR version at that level.
Symbole symbole(const QString& texte, Correction niveau = Correction::L);

// The dark modules of the symbol as one path filling `carre` (the symbol
// stretched to the square, no quiet zone: the page around it is one).
QPainterPath chemin(const Symbole& symbole, const QRectF& carre);

// A code read in a picture: its text and the centre of its symbol (pixels).
struct Lu {
  QString texte;
  QPointF centre;
};

// Every QR code found in the picture, in the reader's order (thorough search).
std::vector<Lu> lireAvecPlaces(const QImage& image);
// The texts of every QR code found in the picture, in the reader's order.
QStringList lire(const QImage& image);

}  // namespace tessamuro::code_qr
