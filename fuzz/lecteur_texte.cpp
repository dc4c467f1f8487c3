// Fuzz target over the reader of delimited text files (CSV, TXT, TSV) as the
// data import reads them (read, cleaned, columns detected): whatever the
// bytes, each call returns a table or throws ErreurImport, never another
// exception (memory that runs out included), and a table stays within the
// bounds of every reading: its columns as many as its headers, no row
// without a value, what it holds within the multiple of the bytes read.
// The reader decodes 64 KiB of bytes at a time and carries a quote, a
// character or a line end across the cut; inputs are shorter than a piece, so
// a third reading puts the input behind a first line long enough for the cut
// to fall inside it, where its first two bytes choose.
#include "donnees/erreur_import.h"
#include "donnees/lecture_fichier.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace tessamuro;

void verifier(bool condition) {
  if (!condition) std::abort();
}

void lire(const QString& nom, const QByteArray& octets) {
  FichierLu lu;
  try {
    lu = importation::lireFichier(nom, octets);
  } catch (const ErreurImport&) {
    return;
  }
  const qsizetype n = lu.entetes.size();
  verifier(n > 0 && lu.colonnes.size() == n && lu.nombreLignes > 0);
  verifier(static_cast<double>(lu.nombreLignes) * n <=
           static_cast<double>(importation::multipleTable) * octets.size() + importation::reserveTable);
  qint64 tenu = 0;
  std::vector<bool> renseignees(static_cast<std::size_t>(lu.nombreLignes), false);
  for (const ColonneValeurs& c : lu.colonnes) {
    verifier(c.fin() <= lu.nombreLignes);
    tenu += c.octets();
    c.parcourir([&](qsizetype i, const ColonneValeurs::Valeur& v) {
      verifier(v.genre != ColonneValeurs::Genre::texte || !v.texte.isEmpty());
      renseignees[static_cast<std::size_t>(i)] = true;
    });
  }
  verifier(std::all_of(renseignees.begin(), renseignees.end(), [](bool b) { return b; }));
  verifier(tenu <= 2 * (importation::multipleLu * octets.size() + importation::reserveLue));
  const auto colonnes = importation::detecterColonnes(lu, {}, {});
  verifier(colonnes.size() == n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const QByteArray octets(reinterpret_cast<const char*>(donnees), static_cast<qsizetype>(taille));
  lire(QStringLiteral("x.csv"), octets);
  lire(QStringLiteral("x.tsv"), octets);
  if (taille > 1) {
    constexpr qsizetype piece = qsizetype{1} << 16;
    const qsizetype dedans = (donnees[0] | (donnees[1] << 8)) % static_cast<qsizetype>(taille);
    QByteArray decale(piece - dedans - 1, 'a');
    decale.append('\n').append(octets);
    lire(QStringLiteral("x.csv"), decale);
  }
  return 0;
}
