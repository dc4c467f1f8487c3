// Decoding and encoding with Qt's image codec; workers with QtConcurrent.
#include "papier/images.h"

#include "papier/cases.h"
#include "papier/vision.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <iterator>
#include <cmath>

namespace tessamuro::images {


namespace {

// The photo and scan formats, as Qt's codecs name them from the content.
bool formatDePhoto(const QByteArray& format) {
  static const QByteArray formats[] = {"jpeg", "jpg", "png", "tiff", "tif", "heic", "heif"};
  return std::find(std::begin(formats), std::end(formats), format.toLower()) != std::end(formats);
}

}  // namespace

std::optional<ImageGris> decoderPhoto(const QByteArray& octets) {
  QBuffer tampon;
  tampon.setData(octets);
  if (!tampon.open(QIODevice::ReadOnly)) return std::nullopt;
  QImageReader lecteur(&tampon);
  // The format is told by the content, before anything is decoded.
  if (!formatDePhoto(lecteur.format())) return std::nullopt;
  // A phone photo stored sideways is read upright; turning keeps the longer
  // side, so the size limit is the same before and after.
  lecteur.setAutoTransform(true);
  const QSize taille = lecteur.size();
  if (!taille.isValid() || qint64{taille.width()} * taille.height() > pixelsMaximal) return std::nullopt;
  // Qt's own ceiling (128 MB, one for the whole process) would refuse a
  // 600-dpi A4 scan that PNG and TIFF decode whole before scaling: it is
  // raised once to the largest picture taken, at four bytes a pixel, which
  // the pixel count above bounds for these pictures.
  static const bool plafondQt = [] {
    const int mo = int(pixelsMaximal * 4 / (1024 * 1024)) + 1;
    if (QImageReader::allocationLimit() > 0 && QImageReader::allocationLimit() < mo)
      QImageReader::setAllocationLimit(mo);
    return true;
  }();
  Q_UNUSED(plafondQt);
  if (taille.isValid() && !taille.isEmpty()) {
    const double s = double(coteMaximal) / std::max(taille.width(), taille.height());
    if (s < 1)
      lecteur.setScaledSize(QSize(int(std::lround(taille.width() * s)), int(std::lround(taille.height() * s))));
  }
  QImage image = lecteur.read();
  if (image.isNull()) return std::nullopt;
  image = image.convertToFormat(QImage::Format_RGBA8888);
  const QByteArray rgba(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
  return ImageGris::depuisRgba(rgba, image.width(), image.height());
}

QByteArray encoderPng(const ImageGris& image) {
  // 8-bit grey: the same pixels as an opaque RGBA picture with equal
  // channels, a third of the encoding time and half the bytes in the project.
  const QImage vue(image.donnees(), image.largeur(), image.hauteur(), image.largeur(), QImage::Format_Grayscale8);
  QByteArray png;
  QBuffer tampon(&png);
  tampon.open(QIODevice::WriteOnly);
  QImageWriter ecrivain(&tampon, "png");
  ecrivain.write(vue);
  return png;
}

ImageGris demiTour(const ImageGris& image) {
  // The grid's marks lie at 42 and largeur - 42: the turn is about their
  // centre, (x, y) to (largeur - x, hauteur - y). Reversing the pixels alone
  // would map x to largeur - 1 - x and leave the page one pixel off its marks.
  const int l = image.largeur(), h = image.hauteur();
  ImageGris tournee(l, h);
  std::uint8_t* d = tournee.donneesModifiables();
  const std::uint8_t* p = image.donnees();
  for (int y = 1; y < h; ++y) {
    const std::uint8_t* source = p + size_t(h - y) * size_t(l);
    std::uint8_t* ligne = d + size_t(y) * size_t(l);
    for (int x = 1; x < l; ++x) ligne[x] = source[l - x];
  }
  return tournee;
}

std::optional<PageTraitee> traiterDroite(const ImageGris& image, std::optional<CodePage>* code) {
  vision::Coins coins;
  std::optional<PageTraitee> page = vision::traiterPhoto(image, &coins);
  if (code) code->reset();
  if (!page) return page;
  // The marks cannot tell an upside-down sheet: its code, printed top right,
  // then lies bottom left.
  const ImageGris& droite = page->image;
  std::optional<code_page::CodePlace> lu = code_page::lireCodePlace(droite);
  // A code too fine for the straightened page (a blurred or grainy scan, the
  // page resampled at 2 pixels a point) may still read on the picture as
  // decoded: carried onto the grid, its place tells whether it is this page's.
  if (!lu) {
    lu = code_page::lireCodePlace(image);
    if (lu) lu->centre = vision::surLaGrille(coins, page->avecReperes, lu->centre);
  }
  if (!lu) return page;
  const double l = droite.largeur(), h = droite.hauteur();
  const bool enHaut = lu->centre.x() >= l / 2 && lu->centre.y() < h / 4;
  const bool enBas = lu->centre.x() < l / 2 && lu->centre.y() >= 3 * h / 4;
  if (enBas) page->image = demiTour(droite);
  // A code elsewhere on the grid belongs to a page that was not straightened
  // onto its own marks (another page in the picture, a stray square taken
  // for a mark): it names nothing of this page.
  if (code && (enHaut || enBas)) *code = lu->code;
  return page;
}

// Not coroutines themselves: each hands its copy to the worker's task.
QCoro::Task<std::optional<ImageGris>> decoderHorsInterface(QByteArray octets) {
  return horsInterface<std::optional<ImageGris>>([octets = std::move(octets)] {
    return octets.isEmpty() ? std::nullopt : decoderPhoto(octets);
  });
}

QCoro::Task<std::optional<PageTraitee>> traiterHorsInterface(ImageGris image) {
  return horsInterface<std::optional<PageTraitee>>([image = std::move(image)] { return traiterDroite(image); });
}

QCoro::Task<std::vector<Cadre>> detecterHorsInterface(ImageGris page) {
  return horsInterface<std::vector<Cadre>>([page = std::move(page)] { return vision::detecterCases(page); });
}

QCoro::Task<std::optional<CodePage>> lireCodeHorsInterface(ImageGris image) {
  return horsInterface<std::optional<CodePage>>([image = std::move(image)] { return code_page::lireCodePage(image); });
}

}  // namespace tessamuro::images
