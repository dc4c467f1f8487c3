// The import made ready from a file read and the user's choices: every cell
// of the imported columns converted to what its variable's kind stores, the
// categories of the new categorical variables, and the cells that do not fit
// (imported as missing, shown to the user first). Pure: it reads its
// arguments, touches neither the project nor the screen, and never fails on
// content. The import page runs it again after every change of a choice.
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

}  // namespace tessamuro::importation
