// Pieces shared by the dialogs of the data step: the help line, the discreet
// cancel button, the words of exported files in the language in force, and a
// page laid over the whole window; the import from a data file (pick, read,
// detect, then the import page over the screen); the data history; and the
// entry points of the dialogs that make a new variable.
#pragma once

#include "donnees/plan_export.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace tessamuro {

class Appareil;
class DonneesEtat;
class TmBouton;
class TmChamp;
class TmControleurTexte;
class TmEtatVide;
class TmTexte;
struct Variable;

namespace donnees_dialogues {

// A help line: body size, muted colour.
TmTexte* aide(const QString& texte);
// A text field of a dialog, its label above it, calling `change` at each edit.
TmChamp* champ(const QString& nom, const QString& libelle, TmControleurTexte* controleur,
               std::function<void(const QString&)> change);
// "Annuler" / "Cancel", discreet; closes `dialogue` without result.
TmBouton* annuler(QDialog* dialogue);
// The words written into exported files, French or English as the interface.
MotsExport motsExport();
// Lays `page` over the whole of `fenetre` and keeps it so as the window is
// resized; the page's parent must be the window.
void recouvrir(QWidget* page, QWidget* fenetre);
// "Les données n'ont pas pu être lues. Réessayez." with a "Réessayer" button
// that runs `reessayer`.
TmEtatVide* panneauIllisible(std::function<void()> reessayer);
// A wheel over "Lecture des données…": the data are being read on a worker.
QWidget* panneauLecture();
// Whether a variable is a number or a scale (bounds, classes).
bool numerique(const Variable& variable);

// Picks a data file, reads it and opens the import page over the window of
// `ecran` until it closes. A picker that fails or a file that cannot be read
// is told by the data state as an error; a cancelled pick, or a screen no
// longer shown, ends the flow silently.
QCoro::Task<> ouvrirImport(QWidget* ecran, DonneesEtat& etat, Appareil& appareil);

// The dialog that adds a row filter over `ecran`; completes when it closes.
QCoro::Task<> ouvrirFiltre(QWidget* ecran, DonneesEtat& etat);

// The data history laid over the window of `ecran`; completes when its back
// button closes it (or it goes with its window).
QCoro::Task<> ouvrirHistorique(QWidget* ecran, DonneesEtat& etat);

// The new-variable dialog (a formula, or a number picked for classes, which
// then opens the classes dialog); completes when the last dialog closes.
QCoro::Task<> ouvrirNouvelleVariable(QWidget* ecran, DonneesEtat& etat);

// The dialogs that derive a new variable from `source` (recoding, merging
// categories, classes of a number), opened from the variable sheet; each
// proposes a free name with its suffix ("_r", "_g", "_classes") and
// completes when its dialog closes.
QCoro::Task<> ouvrirRecodage(QWidget* ecran, DonneesEtat& etat, Variable source);
QCoro::Task<> ouvrirRegroupement(QWidget* ecran, DonneesEtat& etat, Variable source);
QCoro::Task<> ouvrirClasses(QWidget* ecran, DonneesEtat& etat, Variable source);

}  // namespace donnees_dialogues

}  // namespace tessamuro
