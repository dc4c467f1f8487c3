// The conversion of SPSS cases into the import's table, case by case into
// its columns, so that the table can be made while the file is read
// (importation::lireSpss) or from a whole SPSS record
// (importation::versFichierLu).
#pragma once

#include "donnees/fichier_lu.h"
#include "donnees/fichier_spss.h"

#include <memory>
#include <vector>

namespace tessamuro::importation {

class ConversionSpss {
 public:
  // What the table takes is counted in `budget`.
  ConversionSpss(QList<VariableSpss> variables, BudgetLecture& budget);
  ~ConversionSpss();

  // One case, one cell per variable.
  void ajouter(std::vector<CelluleSpss>& ligne);
  // The table, once every case is in: value labels as categories where they
  // cover the answers, and the declared missing values as non-responses.
  FichierLu finir();

 private:
  struct Colonne;
  QList<VariableSpss> variables_;
  BudgetLecture& budget_;
  std::vector<Colonne> colonnes_;
  qsizetype lignes_ = 0;
};

}  // namespace tessamuro::importation
