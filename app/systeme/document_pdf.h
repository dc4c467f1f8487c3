// PDF bytes opened with Qt PDF. The reader takes a file, so the bytes pass
// through a private file of the temporary folder ("pdf-" and the clock),
// removed when the document is closed.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPdfDocument>
#include <QString>

#include <memory>

namespace tessamuro {

class DocumentPdf {
 public:
  DocumentPdf(const QByteArray& pdf, const QString& dossierTemporaire);
  ~DocumentPdf();
  DocumentPdf(const DocumentPdf&) = delete;
  DocumentPdf& operator=(const DocumentPdf&) = delete;

  // True when the bytes were read as a PDF document with at least one page.
  bool valide() const { return valide_; }
  QPdfDocument& document() { return *document_; }

 private:
  QString chemin_;
  std::unique_ptr<QPdfDocument> document_;
  bool valide_ = false;
};

namespace document_pdf {

// Page `i` of `document` rendered at `pointsParPouce` (its size in points ×
// dpi / 72, rounded), scaled down to at most `coteMaximal` pixels on its
// longer side, on white. Throws ErreurAppareil (pdfIllisible, with the page's
// number) when the page cannot be rendered. Qt PDF is used by one thread.
QImage pageSurBlanc(QPdfDocument& document, int i, int pointsParPouce = 150, int coteMaximal = 2400);

// A rendered page as PNG, on any thread; ErreurAppareil (pdfIllisible, page
// `numero`) when it cannot be encoded.
QByteArray enPng(const QImage& page, int numero);

}  // namespace document_pdf

}  // namespace tessamuro
