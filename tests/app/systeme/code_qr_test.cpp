// QR symbols of printed pages: level L, drawn as squares filling the given
// square, read back from a picture.
#define ZX_USE_UTF8
#include "systeme/code_qr.h"

#include <ZXing/ReadBarcode.h>

#include <gtest/gtest.h>

#include <QPainter>

namespace tessamuro {
namespace {

QImage dessiner(const QString& texte, int cote, int marge) {
  QImage image(cote + 2 * marge, cote + 2 * marge, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawPath(code_qr::chemin(code_qr::symbole(texte), QRectF(marge, marge, cote, cote)));
  return image;
}

TEST(CodeQr, AllerRetour) {
  for (const QString& texte : {QStringLiteral("TESSAMURO|1|3f2a9c1e-77b0-4d2e-9a51-0c6d2e8f1b33|4|3"),
                               QStringLiteral("TESSAMURO|2|3f2a9c1e-77b0-4d2e-9a51-0c6d2e8f1b33|2147483647|999|2000"),
                               QStringLiteral("Énoncé accentué")}) {
    EXPECT_EQ(code_qr::lire(dessiner(texte, 132, 24)), QStringList{texte});
  }
}

TEST(CodeQr, NiveauLEtCarre) {
  const QString texte = QStringLiteral("TESSAMURO|2|3f2a9c1e-77b0-4d2e-9a51-0c6d2e8f1b33|4|1|12");
  const auto s = code_qr::symbole(texte);
  // 55 bytes: version 4 (33 modules) at level L.
  EXPECT_EQ(s.cote, 33);
  EXPECT_EQ(s.modules.size(), size_t(33 * 33));
  EXPECT_TRUE(s.noir(0, 0) && s.noir(32, 0) && s.noir(0, 32));  // finder patterns
  EXPECT_EQ(code_qr::chemin(s, QRectF(10, 20, 44, 44)).boundingRect(), QRectF(10, 20, 44, 44));
  const QImage image = dessiner(texte, 132, 24).convertToFormat(QImage::Format_Grayscale8);
  const auto r = ZXing::ReadBarcode(
      ZXing::ImageView(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                       int(image.bytesPerLine())));
  ASSERT_TRUE(r.isValid());
  EXPECT_EQ(r.ecLevel(), "L");
  EXPECT_EQ(r.text(), texte.toStdString());
}

TEST(CodeQr, RienALire) {
  QImage blanc(200, 200, QImage::Format_RGB32);
  blanc.fill(Qt::white);
  EXPECT_TRUE(code_qr::lire(blanc).isEmpty());
  EXPECT_THROW(code_qr::symbole(QString(8000, QLatin1Char('x'))), std::invalid_argument);
}

}  // namespace
}  // namespace tessamuro
