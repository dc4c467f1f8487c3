// The import made ready from a file read and the user's choices: every cell
// of the imported columns converted to what its variable's kind stores, the
// categories of the new categorical variables, and the cells that do not fit
// (imported as missing, shown to the user first). Pure: it reads its
// arguments, touches neither the project nor the screen, and never fails on
// content. It works on the columns of the file read, and what it makes is
// as compact: a column of texts or of numbers keeps the file's own cells.
// The import page prepares each column on its own and makes again only the
// column whose choice changed.
#pragma once

#include "donnees/fichier_lu.h"
#include "donnees/import_prepare.h"
#include "projet/variable.h"

#include <QList>
#include <QString>

#include <optional>

namespace tessamuro::importation {

// The user's decision for one column of the file.
struct ChoixColonne {
  bool importer = true;
  QString nom;      // of the new variable, trimmed
  QString type;     // of the new variable
  QString libelle;  // of the new variable
  std::optional<Variable> existante;  // the variable the column completes; then the three above are unused
};

// One choice per column, in the file's order (extra choices or columns are
// ignored).
ImportPrepare preparerImport(const FichierLu& lu, const QList<ChoixColonne>& choix);

// One column of the file made ready on its own: what the column of a file
// becomes depends only on its cells and its choice. A column of texts, or of
// numbers that are all numbers, shares the file's cells.
struct ColonnePreparee {
  bool importee = false;  // false: the column is left out, the rest is empty
  ColonneImportee colonne;
  ValeursImportees valeurs;  // one per data row
  QList<qint32> refus;       // the data rows of the refused cells, in order
};

ColonnePreparee preparerColonne(const FichierLu& lu, qsizetype colonne, const ChoixColonne& choix);
// The import of the columns prepared one by one, one per column of the file
// from the first: the same as preparerImport over their choices.
ImportPrepare assembler(const FichierLu& lu, const QList<ColonnePreparee>& colonnes);
// The columns that refused cells, in the order their first refusal is met
// reading rows top to bottom and each row left to right.
QList<qsizetype> ordreDesRefus(const QList<ColonnePreparee>& colonnes);

// The refused cells of a column as the user sees them (line, text), the
// first `combien` of them (all by default).
QList<ValeurRefusee> valeursRefusees(const FichierLu& lu, qsizetype colonne, const QList<qint32>& lignes,
                                     qsizetype combien = -1);

}  // namespace tessamuro::importation
