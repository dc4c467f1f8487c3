// The codec and the workers: pictures decoded upright and within 2400 pixels,
// PNG round trips, unreadable bytes, an upside-down page turned upright by the
// worker, a worker's error at its caller, and the interface thread free while
// a worker runs.
#include "qt/exemple_papier.h"
#include "papier/cases.h"
#include "papier/images.h"
#include "papier/vision.h"
#include "qt/attendre.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSemaphore>
#include <QTimer>

#include <stdexcept>

namespace tessamuro {
namespace {

QByteArray jpeg(const QImage& image) {
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  QImageWriter(&tampon, "jpeg").write(image);
  return octets;
}

// The JPEG with an EXIF block saying how to turn it for display.
QByteArray avecOrientation(QByteArray jpeg, std::uint8_t orientation) {
  const char exif[] = {'\xff', '\xe1', 0, 34, 'E', 'x', 'i', 'f', 0, 0,  // APP1
                       'M', 'M', 0, 42, 0, 0, 0, 8,                        // big-endian TIFF
                       0, 1,                                               // one entry
                       0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, char(orientation), 0, 0,  // Orientation, SHORT
                       0, 0, 0, 0};
  jpeg.insert(2, QByteArray(exif, sizeof exif));
  return jpeg;
}

TEST(Images, DecodageRedresseEtLimite) {
  // Stored sideways with a dark block at its top left; the EXIF orientation
  // turns it a quarter clockwise: the block is read at the top right.
  QImage couchee(300, 200, QImage::Format_RGB32);
  couchee.fill(Qt::white);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) couchee.setPixel(x, y, qRgb(0, 0, 0));
  const auto droite = images::decoderPhoto(avecOrientation(jpeg(couchee), 6));
  ASSERT_TRUE(droite);
  EXPECT_EQ(droite->largeur(), 200);
  EXPECT_EQ(droite->hauteur(), 300);
  EXPECT_LT(droite->pixel(180, 20), 30);
  EXPECT_GT(droite->pixel(20, 20), 225);
  const auto sansExif = images::decoderPhoto(jpeg(couchee));
  ASSERT_TRUE(sansExif);
  EXPECT_EQ(sansExif->largeur(), 300);

  // The longer side brought to 2400, the orientation applied as well.
  QImage grande(3000, 1500, QImage::Format_RGB32);
  grande.fill(Qt::gray);
  const auto reduite = images::decoderPhoto(avecOrientation(jpeg(grande), 6));
  ASSERT_TRUE(reduite);
  EXPECT_EQ(reduite->largeur(), 1200);
  EXPECT_EQ(reduite->hauteur(), 2400);
  QImage juste(2400, 100, QImage::Format_RGB32);
  juste.fill(Qt::gray);
  EXPECT_EQ(images::decoderPhoto(jpeg(juste))->largeur(), 2400);

  for (const QByteArray& mauvais : {QByteArray(), QByteArray("pas une image"), jpeg(couchee).left(200)}) {
    const auto r = images::decoderPhoto(mauvais);
    EXPECT_FALSE(r && r->largeur() > 0 && r->hauteur() > 0 && r->pixel(0, 0) != 0) << mauvais.size();
  }
  EXPECT_FALSE(images::decoderPhoto(QByteArray("pas une image")));
}

QByteArray encoder(const QImage& image, const char* format) {
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  QImageWriter(&tampon, format).write(image);
  return octets;
}

// A scan of an A4 page at 600 dpi, as PNG and as TIFF, in grey and in colour:
// read within 2400 pixels, its marks where they were.
TEST(Images, UnScanA4A600PointsEstLuReduit) {
  for (const QImage::Format couleurs : {QImage::Format_Grayscale8, QImage::Format_RGB32}) {
    QImage scan(4961, 7016, couleurs);
    scan.fill(Qt::white);
    for (int y = 0; y < 400; ++y)
      for (int x = 4561; x < 4961; ++x) scan.setPixel(x, y, qRgb(0, 0, 0));
    for (const char* format : {"png", "tiff"}) {
      if (!QImageWriter::supportedImageFormats().contains(format)) continue;
      const auto lue = images::decoderPhoto(encoder(scan, format));
      ASSERT_TRUE(lue) << format << " " << couleurs;
      EXPECT_EQ(lue->hauteur(), 2400) << format;
      EXPECT_EQ(lue->largeur(), 1697) << format;
      EXPECT_LT(lue->pixel(1690, 20), 30) << format;
      EXPECT_GT(lue->pixel(20, 20), 225) << format;
    }
  }
}

// A drawing is no photo: an SVG is refused before it is drawn, so that its
// size costs nothing and the files it names are never opened; other formats
// than the photo ones go the same way.
TEST(Images, SeulsLesFormatsDePhotoSontLus) {
  QTemporaryDir dossier;
  const QString secret = dossier.filePath("secret.png");
  QImage image(50, 50, QImage::Format_RGB32);
  image.fill(Qt::black);
  image.save(secret, "png");
  const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                         "width=\"2000\" height=\"2000\"><rect width=\"2000\" height=\"2000\" fill=\"white\"/>"
                         "<image width=\"2000\" height=\"2000\" xlink:href=\"file://" +
                         QFile::encodeName(secret) + "\"/></svg>";
  EXPECT_FALSE(images::decoderPhoto(svg));
  for (const char* format : {"bmp", "gif", "webp", "tga"}) {
    if (!QImageWriter::supportedImageFormats().contains(format)) continue;
    EXPECT_FALSE(images::decoderPhoto(encoder(image, format))) << format;
  }
  EXPECT_TRUE(images::decoderPhoto(encoder(image, "png")));
  EXPECT_TRUE(images::decoderPhoto(jpeg(image)));
}

// Beyond an A3 page at 600 dpi, a picture is refused before it is decoded.
TEST(Images, AuDelaDUnA3A600PointsRefuse) {
  QImage trop(10000, 7017, QImage::Format_Grayscale8);
  trop.fill(Qt::white);
  EXPECT_FALSE(images::decoderPhoto(encoder(trop, "png")));
}

TEST(Images, PngAllerRetour) {
  ImageGris image(3, 2, QByteArray("\x00\x40\x80\xc0\xfe\xff", 6));
  const QByteArray png = images::encoderPng(image);
  EXPECT_TRUE(png.startsWith("\x89PNG"));
  const QImage lue = QImage::fromData(png, "png");
  EXPECT_EQ(lue.pixel(1, 0), qRgba(0x40, 0x40, 0x40, 255));
  const auto relue = images::decoderPhoto(png);
  ASSERT_TRUE(relue);
  EXPECT_EQ(relue->pixels(), image.pixels());
}

TEST(Images, PageALEnversRemiseALEndroit) {
  const sortie_pdf::QuestionnaireImprime doc = essais::questionnaireImprime(2);
  const ImageGris blanche = essais::gris(doc.image(0, 144));
  const auto endroit = essais::attendre(images::traiterHorsInterface(blanche));
  const auto envers = essais::attendre(images::traiterHorsInterface(images::demiTour(blanche)));
  ASSERT_TRUE(endroit && envers);
  for (const auto& page : {*endroit, *envers}) {
    const auto lu = code_page::lireCodePlace(page.image);
    ASSERT_TRUE(lu);
    EXPECT_GT(lu->centre.x(), 1191 / 2);
    EXPECT_LT(lu->centre.y(), 1684 / 4);
  }
  const auto cases = essais::attendre(images::detecterHorsInterface(envers->image));
  const auto attendues = vision::detecterCases(endroit->image);
  ASSERT_EQ(cases.size(), 23u);
  ASSERT_EQ(attendues.size(), 23u);
  // The same boxes, in the same order, to a pixel.
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_NEAR(cases[i].x + cases[i].l / 2, attendues[i].x + attendues[i].l / 2, 0.5) << i;
    EXPECT_NEAR(cases[i].y + cases[i].h / 2, attendues[i].y + attendues[i].h / 2, 0.5) << i;
  }
  EXPECT_EQ(essais::attendre(images::lireCodeHorsInterface(envers->image)),
            (CodePage{essais::projetExemple, 4, 1, 1}));
  // Nothing to straighten: none, from the worker too.
  EXPECT_FALSE(essais::attendre(images::traiterHorsInterface(ImageGris(50, 50))));
}

// The code too fine to read once the page is resampled at 2 pixels a point
// is read on the picture as decoded, where its place, carried onto the grid,
// is checked: this page's code there, upright or upside down; a code printed
// elsewhere on the page names nothing.
TEST(Images, CodeLuSurLaPhotoQuandLaPageRedresseeNeLeLitPas) {
  const sortie_pdf::QuestionnaireImprime doc = essais::questionnaireImprime(2);
  // Scanned at 200 dots per inch, out of focus.
  const ImageGris scan = essais::flou(essais::gris(doc.image(2, 200)), 4);
  ASSERT_FALSE(code_page::lireCodePage(vision::traiterPhoto(scan)->image));  // the straightened page alone
  std::optional<CodePage> code;
  const auto page = images::traiterDroite(scan, &code);
  ASSERT_TRUE(page);
  EXPECT_EQ(code, (CodePage{essais::projetExemple, 4, 1, 2}));

  const auto envers = images::traiterDroite(images::demiTour(scan), &code);
  ASSERT_TRUE(envers);
  EXPECT_EQ(code, (CodePage{essais::projetExemple, 4, 1, 2}));
  // Turned upright: the marks' half turn brings back the upright page.
  double ecart = 0;
  for (qsizetype i = 0; i < page->image.pixels().size(); ++i)
    ecart += std::abs(int(std::uint8_t(page->image.pixels()[i])) - int(std::uint8_t(envers->image.pixels()[i])));
  EXPECT_LT(ecart / double(page->image.pixels().size()), 3);

  // Its code moved to the bottom right of the page.
  QImage deplace = doc.image(2, 200).convertToFormat(QImage::Format_RGB32);
  {
    const auto lu = code_page::lireCodePlace(essais::gris(deplace));
    ASSERT_TRUE(lu);
    const QRect qr(lu->centre.toPoint() - QPoint(70, 70), QSize(140, 140));
    const QImage symbole = deplace.copy(qr);
    QPainter p(&deplace);
    p.fillRect(qr, Qt::white);
    p.drawImage(QPoint(deplace.width() - 500, deplace.height() - 600), symbole);
  }
  const ImageGris ailleurs = essais::flou(essais::gris(deplace), 4);
  ASSERT_TRUE(code_page::lireCodePage(ailleurs));
  ASSERT_TRUE(images::traiterDroite(ailleurs, &code));
  EXPECT_FALSE(code);
}

TEST(Images, DemiTourAutourDuCentreDesReperes) {
  // The marks sit 42 pixels inside each corner of the grid (42 and 1149
  // across, 42 and 1642 down): half a turn must bring each onto the other,
  // and every pixel (x, y) onto (1191 - x, 1684 - y).
  ImageGris page(1191, 1684);
  const std::pair<int, int> points[] = {{42, 42}, {1149, 42}, {1149, 1642}, {42, 1642}, {300, 500}, {1190, 1683}};
  for (const auto& [x, y] : points) page.donneesModifiables()[size_t(y) * 1191 + size_t(x)] = 0;
  const ImageGris tournee = images::demiTour(page);
  ASSERT_EQ(tournee.largeur(), 1191);
  ASSERT_EQ(tournee.hauteur(), 1684);
  for (const auto& [x, y] : points) EXPECT_EQ(tournee.pixel(1191 - x, 1684 - y), 0) << x << ", " << y;
  EXPECT_EQ(tournee.pixel(1148, 1641), 255);
  // Row 0 and column 0 come from beyond the grid: paper.
  EXPECT_EQ(tournee.pixel(0, 0), 255);
  int encre = 0;
  for (const char v : tournee.pixels()) encre += std::uint8_t(v) == 0;
  EXPECT_EQ(encre, 6);
}

TEST(Images, PageALEnversAuPixelPres) {
  // A blank page upside down comes out as the upright one: within the half
  // pixel by which the printed marks themselves differ (the page is 1190.56
  // pixels wide), where a page one pixel off differs by more than 3 levels a
  // pixel on average.
  const sortie_pdf::QuestionnaireImprime doc = essais::questionnaireImprime(2);
  const ImageGris blanche = essais::gris(doc.image(0, 144));
  const auto endroit = images::traiterDroite(blanche);
  ImageGris retournee(blanche.largeur(), blanche.hauteur());
  for (int y = 0; y < blanche.hauteur(); ++y)
    for (int x = 0; x < blanche.largeur(); ++x)
      retournee.donneesModifiables()[size_t(y) * size_t(blanche.largeur()) + size_t(x)] =
          blanche.pixel(blanche.largeur() - 1 - x, blanche.hauteur() - 1 - y);
  const auto envers = images::traiterDroite(retournee);
  ASSERT_TRUE(endroit && envers);
  ASSERT_TRUE(endroit->avecReperes && envers->avecReperes);
  double ecart = 0;
  for (int i = 0; i < endroit->image.pixels().size(); ++i)
    ecart += std::abs(int(std::uint8_t(endroit->image.pixels()[i])) - int(std::uint8_t(envers->image.pixels()[i])));
  EXPECT_LT(ecart / double(endroit->image.pixels().size()), 1.5);
}

TEST(Images, ErreurDuTravailleurChezLAppelant) {
  try {
    essais::attendre(images::horsInterface<int>([]() -> int {
      throw std::invalid_argument("points alignés : homographie impossible");
    }));
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "points alignés : homographie impossible");
  }
}

TEST(Images, InterfaceLibrePendantLeTravail) {
  // The worker waits for a signal that only the interface thread's event
  // loop can give: it finishes only if that loop keeps running meanwhile.
  auto feu = std::make_shared<QSemaphore>();
  QTimer::singleShot(0, [feu] { feu->release(); });
  const bool recu = essais::attendre(images::horsInterface<bool>([feu] { return feu->tryAcquire(1, 60000); }));
  EXPECT_TRUE(recu);
}

}  // namespace
}  // namespace tessamuro
