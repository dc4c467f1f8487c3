// Rows of the hostile-input table for documents whose text grows far beyond
// their size: a PDF whose page draws one stream 10,000 times, read as the
// corpus reads a picked file, and an OpenDocument text asking for billions
// of blanks, read as the AI reads office files; each is read within its
// bound or refused.
#include "qualitatif/corpus.h"
#include "serveur/bureautique.h"
#include "systeme/limites_import.h"

#include "hostiles/cas_hostiles.h"
#include "qt/pdf_fabrique.h"
#include "qt/zip_fabrique.h"

#include <string>

namespace tessamuro::hostiles {
namespace {

QByteArray odt(const QByteArray& corps) {
  return essais::fabriquerZip({{.nom = "mimetype", .donnees = "application/vnd.oasis.opendocument.text"},
                               {.nom = "content.xml",
                                .donnees = "<office:document-content><office:body><office:text>" + corps +
                                           "</office:text></office:body></office:document-content>",
                                .niveau = 9}});
}

std::string texteBureautique(const QByteArray& octets) {
  try {
    const QString t = bureautique::texteBureautique(QStringLiteral("hostile.odt"), octets);
    return "lu : " + std::to_string(t.size()) + " caractères";
  } catch (const ErreurBureautique& e) {
    return std::string("refus : ") + e.what();
  } catch (const ErreurTailleImport&) {
    return "refus : trop volumineux";
  }
}

// One page whose contents are the stream 4 named `fois` times; the stream
// shows `lettres` letters.
QByteArray pdfRepete(int fois, int lettres) {
  const QByteArray contenus = QByteArray("4 0 R ").repeated(fois);
  return essais::fabriquerPdf({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
          "/Contents [" + contenus + "] >>"},
      {4, "<< >>", "BT /F1 12 Tf 72 720 Td (" + QByteArray(lettres, 'a') + ") Tj ET", true},
      {5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
  });
}

std::string texteCorpus(const QByteArray& octets) {
  try {
    const std::optional<QString> t = corpus::lireDocument(QStringLiteral("hostile.pdf"), octets);
    if (!t) return "refus : pas de texte lisible";
    return "lu : " + std::to_string(t->size()) + " caractères";
  } catch (const ErreurTailleImport&) {
    return "refus : trop volumineux";
  }
}

const InscriptionCas inscription({
    {"PDF de 60 Ko : un flux de 16 000 lettres tracé 10 000 fois", "texte PDF",
     [] { return pdfRepete(10'000, 16'000); }, texteCorpus},
    {"PDF : un flux de 1 000 000 de lettres tracé 1 000 fois", "texte PDF",
     [] { return pdfRepete(1'000, 1'000'000); }, texteCorpus},
    {"ODT de 20 000 <text:s text:c=\"9999\"/>", "texte bureautique",
     [] { return odt("<text:p>" + QByteArray("<text:s text:c=\"9999\"/>").repeated(20'000) + "</text:p>"); },
     texteBureautique},
    {"ODT de 2 000 lignes de 99 999 999 blancs", "texte bureautique",
     [] { return odt(QByteArray("<text:p>x<text:s text:c=\"99999999\"/></text:p>").repeated(2'000)); },
     texteBureautique},
    {"ODT de 20 000 <text:s text:c=\"99999\"/> au milieu d'une ligne", "texte bureautique",
     [] { return odt("<text:p>a" + QByteArray("<text:s text:c=\"99999\"/>").repeated(20'000) + "b</text:p>"); },
     texteBureautique},
});

}  // namespace
}  // namespace tessamuro::hostiles
