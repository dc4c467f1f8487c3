// Fuzz target over the readers of documents: corpus files (plain text, Word,
// PDF) and office files for the AI. Whatever the bytes, each call returns or
// throws its own error (ErreurTailleImport, ErreurBureautique), never another
// exception, and what it returns stays within its bounds.
// The first byte chooses the reader; the others are the file. Bytes that
// begin as a ZIP archive ("PK") are read as they are; other bytes given to a
// reader of ZIP files are its parts, separated by NUL bytes and packed by the
// harness, so that the fuzzer works on XML rather than on compressed data.
#include "qualitatif/corpus.h"
#include "qualitatif/pdf_texte.h"
#include "serveur/bureautique.h"
#include "systeme/ecriture_zip.h"
#include "systeme/limites_import.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdlib>

namespace {

using namespace tessamuro;

struct Format {
  const char* nom;
  std::vector<const char*> parties;  // filled in order from the NUL-separated pieces
};

const Format formats[] = {
    {"a.docx", {"word/document.xml"}},
    {"a.xlsx", {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/workbook.xml", "xl/worksheets/sheet10.xml"}},
    {"a.pptx", {"ppt/slides/slide1.xml", "ppt/slides/slide2.xml"}},
    {"a.odt", {"content.xml"}},
};

QByteArray paquet(const QByteArray& octets, const Format& format) {
  if (octets.startsWith("PK")) return octets;
  const QList<QByteArray> morceaux = octets.split('\0');
  std::vector<ecriture_zip::EntreeAEcrire> entrees;
  for (qsizetype i = 0; i < morceaux.size() && i < static_cast<qsizetype>(format.parties.size()); ++i)
    entrees.push_back({QString::fromLatin1(format.parties[i]), morceaux[i]});
  return ecriture_zip::ecrireZip(entrees, QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
}

void verifier(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  if (taille == 0) return 0;
  const unsigned choix = donnees[0] % 7;
  const QByteArray octets(reinterpret_cast<const char*>(donnees + 1), static_cast<qsizetype>(taille - 1));
  try {
    if (choix == 0) {
      corpus::lireFichierTexte(octets);
    } else if (choix == 1) {
      const auto texte = pdf_texte::lirePdf(octets);
      verifier(!texte || !texte->isEmpty());
    } else if (choix == 2) {
      corpus::lireDocx(paquet(octets, formats[0]));
    } else {
      const Format& format = formats[choix - 3];
      verifier(bureautique::texteBureautique(QString::fromLatin1(format.nom), paquet(octets, format)).size() <=
               bureautique::texteMax);
    }
  } catch (const ErreurTailleImport&) {
  } catch (const ErreurBureautique&) {
  }
  return 0;
}
