// Fuzz target over the statistical data-file readers: whatever the bytes,
// each reader returns a table or throws ErreurImport, and a table has one
// column of cells per header, none past its rows, and one label entry per
// column.
#include "donnees/erreur_import.h"
#include "donnees/lecture_sas.h"
#include "donnees/lecture_spss.h"
#include "donnees/lecture_stata.h"

#include <cstdint>
#include <cstdlib>

namespace {

template <typename F>
void lire(F&& lecteur) {
  using namespace tessamuro;
  FichierLu lu;
  try {
    lu = lecteur();
  } catch (const ErreurImport&) {
    return;
  }
  const qsizetype n = lu.entetes.size();
  if (lu.colonnes.size() != n) std::abort();
  for (const ColonneValeurs& c : lu.colonnes)
    if (c.fin() > lu.nombreLignes) std::abort();
  if (lu.libelles && lu.libelles->size() != n) std::abort();
  if (lu.modalites && lu.modalites->size() != n) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  using namespace tessamuro;
  const QByteArrayView octets(donnees, static_cast<qsizetype>(taille));
  lire([&] { return importation::lireSpss(octets); });
  lire([&] { return stata::lireDta(octets); });
  lire([&] { return sas_xpt::lireXpt(octets); });
  return 0;
}
