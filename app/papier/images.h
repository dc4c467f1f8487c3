// The codec and the workers of the paper-form reader: pictures decoded to
// grey (upright as their EXIF orientation says, at most 2400 pixels on the
// longer side), grey pages encoded as PNG, and the three heavy steps
// (straightening, box search, page code) each run on a one-shot worker that
// gets a copy of its input; an error raised there reaches the caller.
#pragma once

#include "papier/code_page.h"
#include "papier/image_gris.h"
#include "systeme/travailleurs.h"

#include <QByteArray>

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace tessamuro::images {

// The longer side of a decoded picture.
inline constexpr int coteMaximal = 2400;
// The most pixels a picture may have before it is brought down to the longer
// side above: an A3 page scanned at 600 dpi (7016 by 9921). The codecs that
// cannot scale while decoding (PNG, TIFF) hold the whole picture once.
inline constexpr qint64 pixelsMaximal = qint64{7016} * 9921;

// The grey picture of an encoded photo or scan: JPEG, PNG, TIFF or HEIC (when
// the platform has its codec), and no other format, so that a drawing
// format (SVG) is never rendered nor lets a file name other files; none when
// the codec cannot read it, or when it has more than pixelsMaximal pixels.
std::optional<ImageGris> decoderPhoto(const QByteArray& octets);
// A PNG file of the grey picture (8-bit grey; it decodes as opaque RGBA with
// equal channels).
QByteArray encoderPng(const ImageGris& image);

// The picture decoded on a worker; none for bytes that are no picture.
QCoro::Task<std::optional<ImageGris>> decoderHorsInterface(QByteArray octets);
// The page straightened on a worker (vision::traiterPhoto); a page whose code
// lies in the bottom-left quarter (the sheet was upside down) is turned half
// a turn, so that every caller gets an upright page.
QCoro::Task<std::optional<PageTraitee>> traiterHorsInterface(ImageGris image);
// The straightening of the worker above, on the calling thread. With
// `code`, the page code read at its printed place on the straightened page
// (top right once upright); when it does not read there, the code read on the
// picture as decoded whose place lands there; none when it is not there.
std::optional<PageTraitee> traiterDroite(const ImageGris& image, std::optional<CodePage>* code = nullptr);
// The boxes of a blank page, searched on a worker (vision::detecterCases).
QCoro::Task<std::vector<Cadre>> detecterHorsInterface(ImageGris page);
// The page code, read on a worker (code_page::lireCodePage).
QCoro::Task<std::optional<CodePage>> lireCodeHorsInterface(ImageGris image);

// Runs `travail` (which owns copies of its inputs) on a one-shot worker and
// gives its result; an error raised there is raised again to the caller
// (QFuture alone carries only QExceptions).
template <typename T, typename F>
QCoro::Task<T> horsInterface(F travail) {
  using Resultat = std::pair<std::optional<T>, std::exception_ptr>;
  QFuture<Resultat> futur =
      QtConcurrent::run(travailleurs::pool(), [travail = std::move(travail)]() mutable -> Resultat {
        try {
          return {travail(), nullptr};
        } catch (...) {
          return {std::nullopt, std::current_exception()};
        }
      });
  Resultat resultat = co_await futur;
  if (resultat.second) std::rethrow_exception(resultat.second);
  co_return std::move(*resultat.first);
}

// A straightened page turned half a turn about the centre of its marks:
// (x, y) becomes (largeur - x, hauteur - y); the first row and column, which
// come from beyond the page, are white.
ImageGris demiTour(const ImageGris& image);

}  // namespace tessamuro::images
