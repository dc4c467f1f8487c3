// The PDF record of one filled questionnaire: every question its interview
// asked with the readable answer and the interviewer's note, under a header
// (logo, survey title, record title and details) repeated on every page and
// above a footer giving the page and the page count. The document holds texts
// only: no photo, recording or signature is placed in it.
//
// Rules kept here:
// - a question's block is never split across two pages;
// - pages are A4 portrait to the hundredth of a point, margins of 42 points;
// - a logo that is no readable raster image fails the whole document.
#pragma once

#include "collecte/fiches.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace tessamuro {

// The texts of one record's PDF, in the user's language.
struct LibellesFiche {
  QString titre;        // "Entretien n° 12"
  QString details;      // the record's secondary line; may be empty
  QString sansReponse;  // the answer of an unanswered question
  QString voirPieces;   // the answer of a photo, recording or signature
  std::function<QString(const QString& note)> note;
  std::function<QString(int page, int pages)> pied;
  std::optional<QString> brouillon;  // set for a draft record
};

namespace fiche_pdf {

// Whether a question of that kind is answered by a file ("audio", "photo",
// "signature"): without readable text its line points to the attachments.
bool reponduParFichier(const QString& genre);

// The PDF bytes of the record. `logo` holds the bytes of a PNG or JPEG
// picture, `grasse` and `normale` those of a bold and a regular font of one
// family. Throws mise_en_page::ErreurMiseEnPage when the logo or a font
// cannot be read or the document cannot be written.
QByteArray ficheEnPdf(const FicheEntretien& fiche, const LibellesFiche& libelles, const QByteArray& logo,
                      const QByteArray& grasse, const QByteArray& normale, const QString& titreEnquete);

// The file name suggested for the record: the survey title ("Tessamuro" when
// it is empty), " - " and the record's title, each character a file name may
// not hold replaced by a space, trimmed, then ".pdf".
QString nomFichier(const QString& titreEnquete, const QString& titreFiche);

}  // namespace fiche_pdf

}  // namespace tessamuro
