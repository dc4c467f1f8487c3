// Where the page is on a photo: the corner marks found at any angle up to
// 30 degrees, and no page straightened from corners that do not make one (a
// corner out of the frame, two pages side by side, the photo's own frame on
// a light desk).
#include "qt/exemple_papier.h"
#include "papier/cases.h"
#include "papier/images.h"
#include "papier/vision.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

namespace tessamuro {
namespace {

// Page 1 of the printed fixture (2 pixels per point, one tick box filled in)
// laid on a table of grey `fond`, turned by `angle` degrees, in a frame with
// `marge` pixels of table around the sheet.
QImage photo(double angle, int fond = 58, int marge = 220, bool caseRemplie = true) {
  const sortie_pdf::QuestionnaireImprime doc = essais::questionnaireImprime(1);
  QImage page = doc.image(0, 144).convertToFormat(QImage::Format_RGB32);
  if (caseRemplie) {
    QPainter p(&page);
    const QRectF c = essais::casesDessinees(doc, 0).at(0);
    p.fillRect(QRectF(c.x() * 2, c.y() * 2, c.width() * 2, c.height() * 2), Qt::black);
  }
  // The frame holds the turned sheet and the margin around it.
  const double a = std::abs(angle) * 3.14159265 / 180;
  const int l = int(page.width() * std::cos(a) + page.height() * std::sin(a)) + 2 * marge;
  const int h = int(page.width() * std::sin(a) + page.height() * std::cos(a)) + 2 * marge;
  QImage image(l, h, QImage::Format_RGB32);
  image.fill(QColor(fond, fond, fond));
  QPainter p(&image);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.translate(image.width() / 2.0, image.height() / 2.0);
  p.rotate(angle);
  p.drawImage(QPointF(-page.width() / 2.0, -page.height() / 2.0), page);
  return image;
}

// The straightened page's own marks lie at their grid places.
void reperesEnPlace(const ImageGris& page) {
  for (const QPoint c : {QPoint(42, 42), QPoint(1149, 42), QPoint(1149, 1642), QPoint(42, 1642)})
    EXPECT_LT(page.pixel(c.x(), c.y()), 80) << c.x() << ", " << c.y();
}

TEST(Geometrie, ReperesTrouvesJusquATrenteDegres) {
  for (const double angle : {0.0, 12.0, -15.0, 20.0, 25.0, -30.0}) {
    SCOPED_TRACE(angle);
    std::optional<CodePage> code;
    const auto page = images::traiterDroite(essais::gris(photo(angle)), &code);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->avecReperes);
    reperesEnPlace(page->image);
    EXPECT_EQ(code, (CodePage{essais::projetExemple, 4, 1, 1}));
  }
}

TEST(Geometrie, CoinHorsDuCadreRefuse) {
  // The top-left mark cut off: the filled box must not stand in for it, and
  // the sheet running out of the frame gives no corners either.
  const QImage entiere = photo(4);
  const QImage coupee = entiere.copy(400, 330, entiere.width() - 400, entiere.height() - 330);
  const ImageGris image = essais::gris(coupee);
  EXPECT_FALSE(vision::trouverReperes(image.reduite(1600)));
  EXPECT_FALSE(vision::trouverFeuille(image.reduite(1600)));
  EXPECT_FALSE(vision::traiterPhoto(image));
}

TEST(Geometrie, BureauClairSansReperesRefuse) {
  // Marks hidden, the sheet on a light desk: the photo's frame is no sheet.
  QImage image = photo(0, 215, 220, false);
  QPainter p(&image);
  const int m = 220 + 42;
  const int l = image.width(), h = image.height();
  for (const QPoint c : {QPoint(m, m), QPoint(l - m, m), QPoint(l - m, h - m), QPoint(m, h - m)})
    p.fillRect(QRect(c - QPoint(14, 14), QSize(28, 28)), Qt::white);
  p.end();
  EXPECT_FALSE(vision::traiterPhoto(essais::gris(image)));
}

TEST(Geometrie, ProportionsDeLaPage) {
  struct Cas {
    const char* nom;
    vision::Coins coins;
    bool plausible;
  };
  // In a 2000 × 2000 picture; the page's marks make a 1107 × 1600 rectangle.
  const Cas cas[] = {
      {"page droite", {QPointF(100, 100), QPointF(1207, 100), QPointF(1207, 1700), QPointF(100, 1700)}, true},
      {"page en perspective",
       {QPointF(160, 120), QPointF(1180, 150), QPointF(1230, 1720), QPointF(90, 1690)},
       true},
      {"deux pages côte à côte", {QPointF(100, 100), QPointF(1900, 100), QPointF(1900, 1400), QPointF(100, 1400)}, false},
      {"page couchée", {QPointF(100, 100), QPointF(1700, 100), QPointF(1700, 1207), QPointF(100, 1207)}, false},
      {"un coin rentré", {QPointF(700, 600), QPointF(1207, 100), QPointF(1207, 1700), QPointF(100, 1700)}, false},
      {"trapèze", {QPointF(500, 100), QPointF(800, 100), QPointF(1207, 1700), QPointF(100, 1700)}, false},
  };
  for (const Cas& k : cas) EXPECT_EQ(vision::coinsPlausibles(k.coins, 2000, 2000), k.plausible) << k.nom;
}

}  // namespace
}  // namespace tessamuro
