// Where the page is on a photo: the corner marks found at any angle up to
// 30 degrees and under a phone's perspective, and no page straightened from corners that do not make one (a
// corner out of the frame, two pages side by side, the photo's own frame on
// a light desk).
#include "qt/exemple_papier.h"
#include "papier/cases.h"
#include "papier/images.h"
#include "papier/vision.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTransform>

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

// The same page photographed by a camera tilted about the page's horizontal
// axis, 1.35 page heights away, so that the near edge (the bottom, or the top
// with `hautProche`) is `trapeze` wider than the far one, then turned by
// `angle` degrees in the frame.
QImage photoDeBiais(double trapeze, double angle, bool hautProche = false) {
  const sortie_pdf::QuestionnaireImprime doc = essais::questionnaireImprime(1);
  const QImage page = doc.image(0, 144).convertToFormat(QImage::Format_RGB32);
  const double l = page.width(), h = page.height();
  QImage image(int(l * (1 + trapeze)) + 600, int(h) + 600, QImage::Format_RGB32);
  image.fill(QColor(58, 58, 58));
  const QPointF centre(image.width() / 2.0, image.height() / 2.0);
  // The page's point (x, y) about its centre, y downwards, seen from the
  // camera: depth d - y sin t (the bottom nearer), then projected.
  const double d = 1.35 * h, c = h / 2;
  const double sinus = trapeze * d / (c * (2 + trapeze)), cosinus = std::sqrt(1 - sinus * sinus);
  const double sens = hautProche ? -1 : 1;
  const auto vu = [&](double x, double y) {
    const double z = d - sens * y * sinus;
    return centre + QPointF(d * x / z, d * y * cosinus / z);
  };
  QTransform tour;
  tour.translate(centre.x(), centre.y());
  tour.rotate(angle);
  tour.translate(-centre.x(), -centre.y());
  const QPolygonF vue = tour.map(QPolygonF{vu(-l / 2, -c), vu(l / 2, -c), vu(l / 2, c), vu(-l / 2, c)});
  QTransform t;
  EXPECT_TRUE(QTransform::quadToQuad(QPolygonF{QPointF(0, 0), QPointF(l, 0), QPointF(l, h), QPointF(0, h)}, vue, t));
  QPainter p(&image);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setTransform(t);
  p.drawImage(0, 0, page);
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

// A phone held at an angle: the page is found on its marks, straightened
// onto them and its code read, the near edge up to a quarter wider than the
// far one (about 17° off, 20° with the turn).
TEST(Geometrie, PageVueDeBiais) {
  const struct {
    double trapeze;
    double angle;
    bool hautProche;
  } cas[] = {{0.10, 0, false}, {0.20, 8, false}, {0.25, 0, false}, {0.25, -15, false}, {0.20, -10, true}, {0.25, 5, true}};
  for (const auto& c : cas) {
    SCOPED_TRACE(testing::Message() << c.trapeze << " " << c.angle << (c.hautProche ? " haut proche" : ""));
    std::optional<CodePage> code;
    const auto page = images::traiterDroite(essais::gris(photoDeBiais(c.trapeze, c.angle, c.hautProche)), &code);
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
      // A camera 1.35 page heights away, tilted: the near edge 25 % wider
      // than the far one, at the bottom or at the top.
      {"page vue de biais",
       {QPointF(501.9, 313.2), QPointF(1498.2, 313.2), QPointF(1622.7, 1858.5), QPointF(377.3, 1858.5)},
       true},
      {"page vue de biais par le haut",
       {QPointF(377.3, 141.5), QPointF(1622.7, 141.5), QPointF(1498.2, 1686.8), QPointF(501.9, 1686.8)},
       true},
      // Its far corners 1.8 times as far as the near ones.
      {"page vue trop de biais",
       {QPointF(569.5, 604.1), QPointF(1430.5, 604.1), QPointF(1774.9, 1712.7), QPointF(225.1, 1712.7)},
       false},
      {"un coin rentré", {QPointF(700, 600), QPointF(1207, 100), QPointF(1207, 1700), QPointF(100, 1700)}, false},
      {"trapèze", {QPointF(500, 100), QPointF(800, 100), QPointF(1207, 1700), QPointF(100, 1700)}, false},
  };
  for (const Cas& k : cas) EXPECT_EQ(vision::coinsPlausibles(k.coins, 2000, 2000), k.plausible) << k.nom;
}

}  // namespace
}  // namespace tessamuro
