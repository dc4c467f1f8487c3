#include "systeme/code_qr.h"

// Texts come out of the reader as UTF-8.
#define ZX_USE_UTF8

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <stdexcept>

namespace tessamuro::code_qr {

Symbole symbole(const QString& texte, Correction niveau) {
  ZXing::BitMatrix matrice;
  try {
    // Levels run 0 to 8 and are halved into L, M, Q, H: 1 is L, 3 is M, 5 is Q, 7 is H.
    ZXing::MultiFormatWriter ecrivain(ZXing::BarcodeFormat::QRCode);
    // Page payloads are ASCII and go without a character-set designator;
    // any other text is declared UTF-8.
    const bool ascii = std::all_of(texte.begin(), texte.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) ecrivain.setEncoding(ZXing::CharacterSet::UTF8);
    matrice = ecrivain
                  .setEccLevel(2 * static_cast<int>(niveau) + 1)
                  .setMargin(0)
                  .encode(texte.toStdWString(), 0, 0);
  } catch (const std::exception& e) {
    throw std::invalid_argument(std::string("QR code impossible : ") + e.what());
  }
  Symbole s{.cote = matrice.width(), .modules = {}};
  s.modules.resize(size_t(s.cote) * size_t(s.cote));
  for (int y = 0; y < s.cote; ++y)
    for (int x = 0; x < s.cote; ++x) s.modules[size_t(y) * size_t(s.cote) + size_t(x)] = matrice.get(x, y);
  return s;
}

QPainterPath chemin(const Symbole& symbole, const QRectF& carre) {
  QPainterPath path;
  if (symbole.cote == 0) return path;
  const double m = carre.width() / symbole.cote;
  for (int y = 0; y < symbole.cote; ++y) {
    // One rectangle per run of dark modules: fewer shapes, no seams between them.
    for (int x = 0; x < symbole.cote;) {
      if (!symbole.noir(x, y)) {
        ++x;
        continue;
      }
      int fin = x;
      while (fin < symbole.cote && symbole.noir(fin, y)) ++fin;
      path.addRect(QRectF(carre.left() + x * m, carre.top() + y * m, (fin - x) * m, m));
      x = fin;
    }
  }
  path.setFillRule(Qt::WindingFill);
  return path;
}

std::vector<Lu> lireAvecPlaces(const QImage& image) {
  const QImage gris = image.convertToFormat(QImage::Format_Grayscale8);
  const ZXing::ImageView vue(gris.constBits(), gris.width(), gris.height(), ZXing::ImageFormat::Lum,
                             int(gris.bytesPerLine()));
  ZXing::DecodeHints indices;
  indices.setFormats(ZXing::BarcodeFormat::QRCode);
  indices.setTryHarder(true);
  std::vector<Lu> lus;
  for (const ZXing::Result& r : ZXing::ReadBarcodes(vue, indices)) {
    if (!r.isValid()) continue;
    QPointF centre;
    for (const ZXing::PointI& p : r.position()) centre += QPointF(p.x, p.y) / 4;
    lus.push_back({QString::fromStdString(r.text()), centre});
  }
  return lus;
}

QStringList lire(const QImage& image) {
  QStringList textes;
  for (const Lu& l : lireAvecPlaces(image)) textes.append(l.texte);
  return textes;
}

}  // namespace tessamuro::code_qr
