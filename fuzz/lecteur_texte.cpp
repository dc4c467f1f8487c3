// Fuzz target over the reader of delimited text files (CSV, TXT, TSV) as the
// data import reads them (read, cleaned, columns detected): whatever the
// bytes, each call returns a table or throws ErreurImport, never another
// exception (memory that runs out included), and a table stays within the
// bounds of every reading: at most colonnesMax columns, one cell per column
// in every row, no row without a value, at most cellulesMax cells.
// The reader decodes 64 KiB of bytes at a time and carries a quote, a
// character or a line end across the cut; inputs are shorter than a piece, so
// a third reading puts the input behind a first line long enough for the cut
// to fall inside it, where its first two bytes choose.
#include "donnees/erreur_import.h"
#include "donnees/lecture_fichier.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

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
  verifier(n > 0 && n <= importation::colonnesMax && !lu.lignes.isEmpty());
  verifier(static_cast<qint64>(lu.lignes.size()) * n <= importation::cellulesMax);
  for (const LigneLue& l : lu.lignes) {
    verifier(l.size() == n);
    verifier(std::any_of(l.begin(), l.end(), [](const Cellule& c) { return c.has_value() && !c->isEmpty(); }));
  }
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
