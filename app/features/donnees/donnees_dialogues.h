// Pieces shared by the dialogs of the data step: the help line, the discreet
// cancel button, and the words of exported files in the language in force.
#pragma once

#include "donnees/plan_export.h"

#include <QString>

class QDialog;

namespace tessamuro {

class TmBouton;
class TmTexte;

namespace donnees_dialogues {

// A help line: body size, muted colour.
TmTexte* aide(const QString& texte);
// "Annuler" / "Cancel", discreet; closes `dialogue` without result.
TmBouton* annuler(QDialog* dialogue);
// The words written into exported files, French or English as the interface.
MotsExport motsExport();

}  // namespace donnees_dialogues

}  // namespace tessamuro
