// The entry points of the dialogs that derive a new variable from the one
// the variable sheet shows. Until those dialogs exist each entry point ends
// at once and writes nothing, so the sheet's buttons are already wired to
// the place the dialogs will take.
#include "features/donnees/donnees_dialogues.h"

#include "projet/variable.h"

namespace tessamuro::donnees_dialogues {

QCoro::Task<> ouvrirRecodage(QWidget*, DonneesEtat&, Variable) { co_return; }

QCoro::Task<> ouvrirRegroupement(QWidget*, DonneesEtat&, Variable) { co_return; }

QCoro::Task<> ouvrirClasses(QWidget*, DonneesEtat&, Variable) { co_return; }

}  // namespace tessamuro::donnees_dialogues
