// Pieces shared by the dialogs of the data step: the help line, the discreet
// cancel button, and the words of exported files in the language in force;
// and the import from a data file (pick, read, detect, then the import page
// over the screen).
#pragma once

#include "donnees/plan_export.h"

#include <qcoro/qcorotask.h>

#include <QString>

class QDialog;
class QWidget;

namespace tessamuro {

class Appareil;
class DonneesEtat;
class TmBouton;
class TmTexte;

namespace donnees_dialogues {

// A help line: body size, muted colour.
TmTexte* aide(const QString& texte);
// "Annuler" / "Cancel", discreet; closes `dialogue` without result.
TmBouton* annuler(QDialog* dialogue);
// The words written into exported files, French or English as the interface.
MotsExport motsExport();

// Picks a data file, reads it and opens the import page over the window of
// `ecran` until it closes. A picker that fails or a file that cannot be read
// is told by the data state as an error; a cancelled pick, or a screen no
// longer shown, ends the flow silently.
QCoro::Task<> ouvrirImport(QWidget* ecran, DonneesEtat& etat, Appareil& appareil);

}  // namespace donnees_dialogues

}  // namespace tessamuro
