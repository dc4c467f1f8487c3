// Rows of the hostile-input table for the statistical readers as the import
// flow reads a file on its worker (read, cleaned, columns detected and
// prepared): SPSS bytecode that would decode past its ceiling, a dictionary
// of a million variables for one case, a very long string whose width its
// segments cannot hold; and, for comparison, real shapes at the field's
// sizes (6,000 variables, 25,000,000 cells), read whole.
#include "donnees/erreur_import.h"
#include "donnees/lecture_fichier.h"
#include "features/donnees/import_page.h"

#include "donnees/fabrique_spss.h"
#include "hostiles/cas_hostiles.h"

#include <QRandomGenerator>

#include <string>

namespace tessamuro::hostiles {
namespace {

using essais::FabriqueSav;

// As the import flow reads a file on its worker.
std::function<std::string(const QByteArray&)> lireFichier(const char* nom) {
  return [nom](const QByteArray& octets) -> std::string {
    try {
      const FichierLu lu = importation::lireFichier(QString::fromLatin1(nom), octets);
      const auto colonnes = importation::detecterColonnes(lu, {}, {});
      const auto preparees = ImportPage::preparer(lu, colonnes);
      return "lu : " + std::to_string(lu.nombreLignes) + " lignes, " + std::to_string(colonnes.size()) +
             " colonnes, " + std::to_string(preparees.size()) + " préparées";
    } catch (const ErreurImport& e) {
      return "refus " + e.texte().toStdString();
    }
  };
}

// `variables` numbers over `cas` cases of small codes, bytecode-compressed
// (zlib blocks around it when `zlib`).
QByteArray savDeCodes(int variables, int cas, bool zlib) {
  FabriqueSav f;
  f.compression = zlib ? 2 : 1;
  if (zlib) f.magie = "$FL3";
  for (int v = 0; v < variables; ++v) f.variable(0, "V" + QByteArray::number(v));
  QByteArray codes;
  codes.reserve(qsizetype(variables) * cas + 8);
  QRandomGenerator alea(114);
  for (qint64 k = 0; k < qint64(variables) * cas; ++k) codes += char(101 + alea.bounded(5));
  while (codes.size() % 8) codes += '\0';
  f.donnees = std::move(codes);
  return f.octets();
}

const InscriptionCas inscription({
    {".sav de 33 Mo : 32 000 000 codes d'un octet", "SPSS",
     [] {
       FabriqueSav f;
       f.compression = 1;
       f.variable(0, "X");
       f.donnees = QByteArray(32'000'000, char(101));
       return f.octets();
     },
     lireFichier("hostile.sav")},
    {".sav de 40 Mo déclarant 1 000 000 de variables", "SPSS",
     [] {
       FabriqueSav f;
       for (int v = 0; v < 1'000'000; ++v) f.variable(0, "V" + QByteArray::number(v));
       f.donnees = QByteArray(8'000'000, '\0');
       return f.octets();
     },
     lireFichier("hostile.sav")},
    {"SPSS : très longue chaîne de 2 147 483 647 octets à côté de trois variables", "SPSS",
     [] {
       FabriqueSav f;
       f.texte(8, "LONG").variable(0, "A").variable(0, "B").variable(0, "C").extension(14, 1, "LONG=2147483647");
       f.donnees = "abc     " + f.f64(1) + f.f64(2) + f.f64(3);
       return f.octets();
     },
     lireFichier("hostile.sav")},
    {"réel : .sav de 6 000 variables × 10 000 cas", "SPSS", [] { return savDeCodes(6000, 10'000, false); },
     lireFichier("large.sav")},
    {"réel : .zsav de 25 000 000 de cellules (25 × 1 000 000)", "SPSS", [] { return savDeCodes(25, 1'000'000, true); },
     lireFichier("grand.zsav")},
});

}  // namespace
}  // namespace tessamuro::hostiles
