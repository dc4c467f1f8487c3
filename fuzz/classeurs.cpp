// Fuzz target over the workbook reader (all sheets, and the first as a data
// table) and the XLSForm reader: whatever the bytes, each call returns or
// throws its own error, never another exception (memory that runs out
// included), and what it returns stays within the readers' bounds.
// Bytes that begin as a ZIP archive ("PK") are read as they are. Other bytes
// are the parts of a workbook, separated by NUL bytes and packed by the
// harness, so that the fuzzer works on XML rather than on compressed data:
// the sheet "survey", the sheet "choices", the shared strings, the styles
// and the workbook part itself (a fixed one listing both sheets when absent).
#include "donnees/import_classeur.h"
#include "systeme/limites_import.h"
#include "donnees/xlsform.h"
#include "systeme/ecriture_zip.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdlib>

namespace {

using namespace tessamuro;

QByteArray classeur(const QByteArray& octets) {
  const QList<QByteArray> parties = octets.split('\0');
  const auto partie = [&](qsizetype i) { return i < parties.size() ? parties[i] : QByteArray(); };
  QByteArray liste = partie(4);
  if (parties.size() <= 4)
    liste = R"(<workbook xmlns:r="r"><sheets><sheet name="survey" r:id="rId1"/><sheet name="choices" r:id="rId2"/></sheets></workbook>)";
  std::vector<ecriture_zip::EntreeAEcrire> entrees = {
      {QStringLiteral("xl/workbook.xml"), liste},
      {QStringLiteral("xl/_rels/workbook.xml.rels"),
       R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Target="/xl/worksheets/sheet2.xml"/></Relationships>)"},
      {QStringLiteral("xl/worksheets/sheet1.xml"), partie(0)},
  };
  if (parties.size() > 1) entrees.push_back({QStringLiteral("xl/worksheets/sheet2.xml"), partie(1)});
  if (parties.size() > 2) entrees.push_back({QStringLiteral("xl/sharedStrings.xml"), partie(2)});
  if (parties.size() > 3) entrees.push_back({QStringLiteral("xl/styles.xml"), partie(3)});
  return ecriture_zip::ecrireZip(entrees, QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
}

void verifier(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const QByteArray brut(reinterpret_cast<const char*>(donnees), static_cast<qsizetype>(taille));
  const QByteArray octets = brut.startsWith("PK") ? brut : classeur(brut);
  try {
    // Each cell kept is counted at 80 bytes against 16 per byte read (and
    // the file's inflated parts are at most 200 MiB each).
    qint64 cellules = 0;
    for (const FeuilleLue& f : importation::lireClasseur(octets))
      for (const LigneLue& l : f.lignes) cellules += l.size();
    verifier(cellules * 80 <= importation::multipleLu * (octets.size() + 4 * limites_import::limiteDecompresse) +
                                  importation::reserveLue);
  } catch (const ErreurImport&) {
  }
  try {
    const FichierLu lu = importation::lireXlsx(octets);
    verifier(lu.colonnes.size() <= lu.largeur() && lu.nombreLignes > 0);
    for (const ColonneValeurs& c : lu.colonnes) verifier(c.fin() <= lu.nombreLignes);
  } catch (const ErreurImport&) {
  }
  try {
    const XlsformLu lu = xlsform::lireXlsform(octets, QStringLiteral("Titre"));
    qint64 reponses = 0;
    for (const Section& s : lu.questionnaire.sections)
      for (const Question& q : s.questions) reponses += static_cast<qint64>(q.reponses.size() + q.lignes.size());
    verifier(!lu.questionnaire.sections.empty() && reponses <= xlsform::reponsesMax);
  } catch (const ErreurXlsform&) {
  }
  return 0;
}
