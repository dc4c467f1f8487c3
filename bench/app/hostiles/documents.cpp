// Rows of the hostile-input table for documents whose text grows far beyond
// their size: an OpenDocument text asking for billions of blanks, read as
// the AI reads office files; each is read within the cut or refused.
#include "serveur/bureautique.h"
#include "systeme/limites_import.h"

#include "hostiles/cas_hostiles.h"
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

const InscriptionCas inscription({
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
