// An import ready for the project file: the columns to write, one value per
// data row in each, converted to what each variable's kind stores and held
// as compactly as the file read, and the cells that did not fit their column
// (imported as missing and shown to the user before the import). Made in
// memory from a file read and the user's choices; written in one
// transaction by Donnees::importer, cell by cell from the columns.
#pragma once

#include "donnees/colonne_valeurs.h"
#include "projet/valeurs_import.h"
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

// The refused cells of one column of the file: their data rows, whose texts
// are the file's.
struct RefusColonne {
  qsizetype colonne = 0;  // the file's column, from 0
  QList<qint32> lignes;   // data rows, from 0, in order

  friend bool operator==(const RefusColonne&, const RefusColonne&) = default;
};

// The values of one imported column, one per data row: empty (no answer), a
// number (an integer when it is whole below 10^15, as lireNombreExact gives
// it), an integer, a text or a list of code texts. A text column holds the
// file's own cells: its numbers are written as their texts.
struct ValeursImportees {
  ColonneValeurs valeurs;
  bool nombresEnTextes = false;
};

struct ImportPrepare {
  // One per imported column, in the file's column order.
  QList<ColonneImportee> colonnes;
  // One row per data row of the file, in file order.
  qsizetype nombreLignes = 0;
  // One per column of `colonnes`.
  QList<ValeursImportees> valeurs;
  // The columns that refused cells, in the order their first refusal is met
  // reading rows top to bottom and each row left to right.
  QList<RefusColonne> refusees;
  // The file's own label, kept in the import's method-log entry.
  QString titre;

  // A value as JSON (null, an integer, a real, a text or a list of texts):
  // for tests and small imports.
  Json valeur(qsizetype ligne, qsizetype colonne) const;
  QList<QList<Json>> lignesJson() const;
};

// The values of an import as the store writes them.
class ValeursPreparees : public ValeursImport {
 public:
  explicit ValeursPreparees(const ImportPrepare& prepare) : p_(prepare) {}
  qsizetype lignes() const override { return p_.nombreLignes; }
  void cellule(qsizetype ligne, qsizetype colonne, const Ecrire& ecrire) const override;

 private:
  const ImportPrepare& p_;
};

}  // namespace tessamuro
