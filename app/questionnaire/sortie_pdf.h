// The questionnaire as a printable A4 form: every page carries four corner
// marks and the QR code of its identity, so that photographs of filled pages
// can be straightened, their tick boxes found, and the questionnaire, version,
// copy and page known (the paper-form reader relies on the positions and on
// the one tick box per answer, scale value and grid cell drawn here).
//
// The laid-out document paints its pages into the PDF writer or into a
// picture, for the preview.
#pragma once

#include "questionnaire/modele.h"
#include "questionnaire/sorties.h"
#include "questionnaire/types.h"
#include "systeme/couleurs.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <memory>
#include <optional>

namespace tessamuro::sortie_pdf {

// Colours of the form: the paper inks.
inline const QColor encre = QColor::fromRgba(couleurs::papier::encre);
inline const QColor gris = QColor::fromRgba(couleurs::papier::note);

class QuestionnaireImprime {
 public:
  // Lays out one flow per copy (`exemplaires` > 0: copies 1..n, each starting
  // on a page of its own; otherwise one unnumbered flow). Throws
  // mise_en_page::ErreurMiseEnPage for a logo or a font that cannot be read.
  QuestionnaireImprime(const Questionnaire& questionnaire, const InfosSortie& infos, const LibellesSortie& libelles,
                       const std::optional<QByteArray>& logo, const QByteArray& policeGrasse,
                       const QByteArray& policeNormale, int exemplaires = 0);

  int nombrePages() const;
  // Paints page `index` (from 0) with one painter unit per point, origin at
  // the page's top-left corner.
  void peindrePage(QPainter& peintre, int index) const;
  // The page as a picture at `pointsParPouce`.
  QImage image(int index, double pointsParPouce) const;
  // The whole document as PDF bytes.
  QByteArray pdf() const;

 private:
  struct Etat;
  std::shared_ptr<const Etat> etat_;
};

// The PDF bytes of the questionnaire (see QuestionnaireImprime).
QByteArray questionnaireEnPdf(const Questionnaire& questionnaire, const InfosSortie& infos,
                              const LibellesSortie& libelles, const std::optional<QByteArray>& logo,
                              const QByteArray& policeGrasse, const QByteArray& policeNormale, int exemplaires = 0);

}  // namespace tessamuro::sortie_pdf
