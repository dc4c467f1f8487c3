// An import ready for the project file: the columns to write, one value per
// imported column in every row, converted to what each variable's kind stores,
// and the cells that did not fit their column (imported as missing and shown
// to the user before the import). Made in memory from a file read and the
// user's choices; written in one transaction by Donnees::importer.
#pragma once

#include "projet/variable.h"
#include "systeme/json_souple.h"

#include <QList>
#include <QString>

namespace tessamuro {

// A cell that did not fit its column.
struct ValeurRefusee {
  int ligne = 0;   // the line the user sees: the data row's index from 0, plus 2 (the header is line 1)
  QString valeur;  // the cell's text as read

  friend bool operator==(const ValeurRefusee&, const ValeurRefusee&) = default;
};

// The refused cells of one column of the file.
struct RefusColonne {
  qsizetype colonne = 0;  // the file's column, from 0
  QList<ValeurRefusee> valeurs;  // in row order

  friend bool operator==(const RefusColonne&, const RefusColonne&) = default;
};

struct ImportPrepare {
  // One per imported column, in the file's column order.
  QList<ColonneImportee> colonnes;
  // One row per data row of the file, in file order, each with one value per
  // column of `colonnes`: null, a number, a text or a list of code texts.
  QList<QList<Json>> lignes;
  // The columns that refused cells, in the order their first refusal is met
  // reading rows top to bottom and each row left to right.
  QList<RefusColonne> refusees;
  // The file's own label, kept in the import's method-log entry.
  QString titre;
};

}  // namespace tessamuro
