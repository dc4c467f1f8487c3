// The conversion of SPSS cases into the import's table, row by row, so that
// the table can be made while the file is read (importation::lireSpss) or
// from a whole SPSS record (importation::versFichierLu).
#pragma once

#include "donnees/fichier_lu.h"
#include "donnees/fichier_spss.h"

#include <memory>
#include <vector>

namespace tessamuro::importation {

class ConversionSpss {
 public:
  explicit ConversionSpss(QList<VariableSpss> variables);
  ~ConversionSpss();

  void reserver(qsizetype lignes);
  // One case, one cell per variable; its texts are moved from.
  void ajouter(std::vector<CelluleSpss>& ligne);
  // The table, once every case is in: value labels as categories where they
  // cover the answers, and the declared missing values as non-responses.
  FichierLu finir();

 private:
  struct Colonne;
  QList<VariableSpss> variables_;
  std::vector<Colonne> colonnes_;
  QList<LigneLue> lignes_;
};

}  // namespace tessamuro::importation
