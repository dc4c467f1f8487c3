// Exporting the project's data from the data step: the dialog that asks for a
// format and two options (labels or codes, the rows shown or all), then the
// plan, the file's bytes and the system's save dialog. The project file is
// not touched: the export reads the table the data state already holds.
// Success and failure are told by the data state; cancelling says nothing.
#pragma once

#include "design/dialogue.h"
#include "donnees/export.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace tessamuro {

class Appareil;
class DonneesEtat;
class TmCarte;
class TmInterrupteur;

// What the dialog closes with.
struct ChoixExport {
  FormatExport format = FormatExport::excel;
  bool enClair = true;  // labels instead of codes
  bool vue = false;     // only the rows shown

  friend bool operator==(const ChoixExport&, const ChoixExport&) = default;
};

// The format cards and the two switches. The switches are offered only when
// they mean something: the rows switch when a search or a filter narrows the
// view (on at first), the labels switch when some variable has categories (on).
class ExportDialogue : public TmDialogue {
  Q_OBJECT

 public:
  ExportDialogue(const DonneesEtat& etat, QWidget* parent);

  // None until a card is tapped.
  const std::optional<ChoixExport>& choix() const { return choix_; }
  bool enClair() const { return enClair_; }
  bool vue() const { return vue_; }
  // Null when not offered.
  TmInterrupteur* interrupteurVue() const { return interrupteurVue_; }
  TmInterrupteur* interrupteurLibelles() const { return interrupteurLibelles_; }
  // The card of a format, null when the format is not offered.
  TmCarte* carte(FormatExport format) const;
  // Closes the dialog with this format and the current choices.
  void choisir(FormatExport format);

 private:
  std::optional<ChoixExport> choix_;
  bool enClair_ = true;
  bool vue_ = false;
  TmInterrupteur* interrupteurVue_ = nullptr;
  TmInterrupteur* interrupteurLibelles_ = nullptr;
};

namespace donnees_dialogues {

// The card's label and description of a format, in the language in force.
QString libelleFormat(FormatExport format);
QString descriptionFormat(FormatExport format);
// The name the save dialog proposes: the title cleaned as a file name, the
// format's suffix, "." and its extension ("Enquête 2024-R.zip").
QString nomExport(const QString& titre, FormatExport format);
// "1 ligne exportée." / "n lignes exportées." and in English.
QString texteLignesExportees(qint64 lignes);
QString texteEchecExport();
// What the file could not keep apart: the variables of `noms` have more
// non-responses than `format` has codes for missing values (Stata 26, SAS
// 27, SPSS 3 or a range); the rest are written as plain missing values.
QString texteNonReponsesSansCode(FormatExport format, const QStringList& noms);
// Why a Stata file cannot hold the export: its number of variables.
QString texteTropDeVariablesStata(qsizetype variables);

// The whole flow, from the dialog to the saved file. Does nothing without a
// table or variables; ends silently when the dialog or the save dialog is
// cancelled, or when `ecran` is deleted meanwhile. `titre` is the project's
// title (empty when unknown).
QCoro::Task<> ouvrirExport(QWidget* ecran, DonneesEtat& etat, Appareil& appareil, QString titre);

}  // namespace donnees_dialogues

}  // namespace tessamuro
