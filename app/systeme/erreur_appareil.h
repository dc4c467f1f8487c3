// The failure of a device operation on a file (reading what the user chose,
// writing where the user chose, rendering PDF bytes), raised by the device
// services and the platform layers below them, told to the user by the
// calling screen in one sentence.
#pragma once

#include <QString>

#include <stdexcept>

namespace tessamuro {

enum class RaisonErreurAppareil {
  lecture,      // a chosen file could not be read
  ecriture,     // a file could not be written or copied where the user chose
  pdfIllisible, // PDF bytes that cannot be read or rendered
  pdfTropDePages,  // a PDF of more pages than are rendered from one document
  pdfTropLourd,    // a PDF page that needs more memory or time than a page is given
};

// A failure the calling screen tells the user about; message() is one
// sentence in the language in force.
class ErreurAppareil : public std::runtime_error {
 public:
  // `page`: the page that could not be read or rendered (0: the document);
  // for pdfTropDePages, the document's page count.
  ErreurAppareil(RaisonErreurAppareil raison, QString chemin, int page = 0);
  RaisonErreurAppareil raison() const { return raison_; }
  const QString& chemin() const { return chemin_; }
  QString message() const;

 private:
  RaisonErreurAppareil raison_;
  QString chemin_;
  int page_;
};

// The sentence for a picked file larger than the pickers read (104857600
// bytes), for the screens that have no too-large sentence of their own: the
// one of the data import.
QString texteFichierTropGros();

}  // namespace tessamuro
