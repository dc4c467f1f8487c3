// The XLSForm import flow that the project workspace and the bank screen
// start: the user picks a workbook, sees what was read and what the model
// cannot hold, and takes the questionnaire or not. The flow stores and
// changes nothing; the calling screen decides what becomes of the
// questionnaire. Every refusal is one dialog in the user's language.
#pragma once

#include "design/dialogue.h"
#include "donnees/xlsform.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace tessamuro {

class Appareil;
class AppLocalizations;

namespace xlsform_dialogues {

// Picks a workbook with the device's data-file picker, reads it and asks the
// user through the summary dialog; the questionnaire read when the user
// confirms, none otherwise. `contexte` is a widget of the calling screen: the
// dialogs stand over its window, and once it is deleted the flow ends with
// none. `titreParDefaut` is the title of a workbook without form_title.
// Reading errors are told to the user; errors that are not failures of the
// picker or of the workbook reach the caller.
QCoro::Task<std::optional<Questionnaire>> importerXlsform(QWidget* contexte, Appareil& appareil,
                                                          QString titreParDefaut);

// The sentence that tells the user what became of one row.
QString texteRemarque(const AppLocalizations& m, const RemarqueXlsform& remarque);
// The sentence of a refused workbook.
QString messageRefus(const AppLocalizations& m, RaisonXlsform raison);

// How many remark sentences the summary lists; the rest are counted.
inline constexpr int remarquesListees = 12;

// The error dialog: the message in an error alert and one close button.
class RefusXlsformDialogue : public TmDialogue {
  Q_OBJECT
 public:
  RefusXlsformDialogue(const QString& message, QWidget* parent);
};

// The summary of a read workbook: its file name, its size, and either the
// whole questionnaire taken or the rows left out; accepted when the user
// takes the questionnaire.
class ResumeXlsformDialogue : public TmDialogue {
  Q_OBJECT
 public:
  ResumeXlsformDialogue(const QString& nomFichier, const XlsformLu& lu, QWidget* parent);
};

}  // namespace xlsform_dialogues

}  // namespace tessamuro
