#include "systeme/document_pdf.h"

#include "systeme/dossier_temporaire.h"
#include "systeme/erreur_appareil.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace tessamuro {

DocumentPdf::DocumentPdf(const QByteArray& pdf, const QString& dossierTemporaire)
    : document_(std::make_unique<QPdfDocument>()) {
  if (!dossier_temporaire::preparerDossierPrive(dossierTemporaire)) return;
  const qint64 horloge = QDateTime::currentMSecsSinceEpoch();
  // Another operation may have taken this instant's name: try the next ones.
  for (int essai = 0; essai < 100 && chemin_.isEmpty(); ++essai) {
    const QString chemin = QDir(dossierTemporaire).filePath(QStringLiteral("pdf-%1.pdf").arg(horloge + essai));
    if (dossier_temporaire::ecrireFichierPrive(chemin, pdf)) chemin_ = chemin;
  }
  if (chemin_.isEmpty()) return;
  valide_ = document_->load(chemin_) == QPdfDocument::Error::None && document_->pageCount() > 0;
}

DocumentPdf::~DocumentPdf() {
  document_.reset();  // the reader lets go of the file first
  if (!chemin_.isEmpty()) QFile::remove(chemin_);
}

namespace document_pdf {

namespace {

// Pages are rendered with transparency where nothing is drawn; paper is
// white. Done pixel by pixel: QPainter and QImage's conversions hand large
// images to Qt's thread pool, which waited forever when called from a
// program's main thread.
QImage surBlanc(const QImage& image) {
  const bool premultiplie = image.format() == QImage::Format_ARGB32_Premultiplied;
  const QImage source =
      premultiplie || image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
  QImage papier(source.size(), QImage::Format_RGB32);
  for (int y = 0; y < source.height(); ++y) {
    const auto* de = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    auto* vers = reinterpret_cast<QRgb*>(papier.scanLine(y));
    for (int x = 0; x < source.width(); ++x) {
      const QRgb p = de[x];
      const int a = qAlpha(p);
      // Premultiplied: colour + white × (1 − alpha); else colour × alpha first.
      const auto canal = [&](int c) {
        const int v = premultiplie ? c : (c * a + 127) / 255;
        return std::min(255, v + 255 - a);
      };
      vers[x] = qRgb(canal(qRed(p)), canal(qGreen(p)), canal(qBlue(p)));
    }
  }
  return papier;
}

}  // namespace

QImage pageSurBlanc(QPdfDocument& document, int i, int pointsParPouce, int coteMaximal) {
  const QSizeF points = document.pagePointSize(i);
  // A photo embedded at its own size makes a page of thousands of points:
  // no more pixels than the picture reader keeps.
  const double pixels = std::max(points.width(), points.height()) * pointsParPouce / 72.0;
  const double echelle = pixels > coteMaximal ? coteMaximal / pixels : 1.0;
  const QSize taille(static_cast<int>(std::lround(points.width() * pointsParPouce / 72.0 * echelle)),
                     static_cast<int>(std::lround(points.height() * pointsParPouce / 72.0 * echelle)));
  if (taille.isEmpty()) throw ErreurAppareil(RaisonErreurAppareil::pdfIllisible, QString(), i + 1);
  const QImage image = document.render(i, taille);
  if (image.isNull()) throw ErreurAppareil(RaisonErreurAppareil::pdfIllisible, QString(), i + 1);
  return surBlanc(image);
}

QByteArray enPng(const QImage& page, int numero) {
  QByteArray png;
  QBuffer tampon(&png);
  tampon.open(QIODevice::WriteOnly);
  if (!page.save(&tampon, "PNG")) throw ErreurAppareil(RaisonErreurAppareil::pdfIllisible, QString(), numero);
  return png;
}

}  // namespace document_pdf

}  // namespace tessamuro
