/*
 * Prints the example questionnaire and turns its pages and pictures into material a test can
 * measure. A page is painted on a recording engine to find its tick boxes, while images become
 * grey and can then be blurred. The functions keep no state, so the same arguments give the same
 * result.
 */
#include "qt/exemple_papier.h"

#include "qt/exemple_questionnaire.h"
#include "qt/outils_documents.h"
#include "qt/peinture_enregistree.h"
#include "questionnaire/types.h"

#include <QLocale>
#include <QPainter>

#include <cmath>

namespace tessamuro::essais {

sortie_pdf::QuestionnaireImprime questionnaireImprime(int exemplaires) {
  const InfosSortie infos{.idProjet = projetExemple, .version = 4, .langue = "fr", .exemplaire = std::nullopt};
  const AppLocalizations& fr = app_localizations::lookupAppLocalizations(QLocale(QLocale::French));
  return sortie_pdf::QuestionnaireImprime(exemple::complet(), infos, types::libellesSortie(fr), std::nullopt,
                                          policeGrasse(), policeNormale(), exemplaires);
}

std::vector<QRectF> casesDessinees(const sortie_pdf::QuestionnaireImprime& doc, int index) {
  EnregistrementPeinture e;
  {
    // The inner scope ends the painter, and with it the painting, before the recorded paths are
    // read.
    QPainter p(&e);
    doc.peindrePage(p, index);
  }
  // Tick boxes are the 9 × 9 paths; marks and QR codes are filled otherwise.
  std::vector<QRectF> cases;
  for (const QRectF& c : e.peinture.chemins)
    if (std::abs(c.width() - 9) < 0.01 && std::abs(c.height() - 9) < 0.01) cases.push_back(c);
  return cases;
}

ImageGris gris(const QImage& image) {
  // At four bytes a pixel the rows have no padding, so the buffer holds exactly width × height × 4
  // bytes.
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  return ImageGris::depuisRgba(QByteArray(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes()),
                               rgba.width(), rgba.height());
}

ImageGris flou(const ImageGris& image, int passes) {
  ImageGris resultat = image;
  for (int passe = 0; passe < passes; ++passe) {
    // Each pass sums the previous pass's pixels; reading from the image being written would mix in
    // neighbours already blurred.
    const ImageGris avant = resultat;
    std::uint8_t* d = resultat.donneesModifiables();
    for (int y = 1; y + 1 < avant.hauteur(); ++y)
      for (int x = 1; x + 1 < avant.largeur(); ++x) {
        int somme = 0;
        for (int j = -1; j <= 1; ++j)
          for (int i = -1; i <= 1; ++i) somme += avant.pixel(x + i, y + j);
        // Integer division rounds down: one pixel of 255 among eight of 0 gives 28.
        d[size_t(y) * size_t(avant.largeur()) + size_t(x)] = std::uint8_t(somme / 9);
      }
  }
  return resultat;
}

QString reference(const QString& nom) { return QStringLiteral(TM_SOURCES "/tests/app/papier/references/") + nom; }

}  // namespace tessamuro::essais
