#include "systeme/document_pdf.h"

#include "systeme/dossier_temporaire.h"
#include "systeme/erreur_appareil.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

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

QList<QByteArray> pagesEnPng(const QByteArray& pdf, const QString& dossierTemporaire, int pointsParPouce,
                             int coteMaximal) {
  DocumentPdf document(pdf, dossierTemporaire);
  if (!document.valide()) throw ErreurAppareil(RaisonErreurAppareil::pdfIllisible, QString());
  QList<QByteArray> pages;
  for (int i = 0; i < document.document().pageCount(); ++i) {
    const QSizeF points = document.document().pagePointSize(i);
    // A photo embedded at its own size makes a page of thousands of points:
    // no more pixels than the picture reader keeps.
    const double pixels = std::max(points.width(), points.height()) * pointsParPouce / 72.0;
    const double echelle = pixels > coteMaximal ? coteMaximal / pixels : 1.0;
    const QSize taille(static_cast<int>(std::lround(points.width() * pointsParPouce / 72.0 * echelle)),
                       static_cast<int>(std::lround(points.height() * pointsParPouce / 72.0 * echelle)));
    if (taille.isEmpty()) throw ErreurAppareil(RaisonErreurAppareil::pdfIllisible, QString(), i + 1);
    QImage image = document.document().render(i, taille);
    if (image.isNull()) throw ErreurAppareil(RaisonErreurAppareil::pdfIllisible, QString(), i + 1);
    // Pages are rendered with transparency where nothing is drawn; paper is white.
    QImage papier(image.size(), QImage::Format_RGB32);
    papier.fill(Qt::white);
    QPainter(&papier).drawImage(0, 0, image);
    QByteArray png;
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    if (!papier.save(&tampon, "PNG")) throw ErreurAppareil(RaisonErreurAppareil::pdfIllisible, QString(), i + 1);
    pages << png;
  }
  return pages;
}

}  // namespace document_pdf

}  // namespace tessamuro
