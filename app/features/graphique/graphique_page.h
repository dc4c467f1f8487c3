// What the chart screen shares with the project page and the other exports:
// the chart drawn for the current result, its export as PNG, SVG or PDF, and
// the rule that turns a title into the suggested name of an exported file.
//
// Rules kept here:
// - every export is drawn 640 points wide on the paper palette, never the
//   screen's: a 1920-pixel PNG, an SVG, or a one-page vector PDF;
// - an export writes nothing to the method log; a cancelled choice or save
//   says nothing; a failure leaves the screen and its settings as they were
//   and says so in one sentence.
#pragma once

#include "design/dialogue.h"
#include "features/graphique/graphique_etat.h"
#include "l10n/app_localizations.h"
#include "systeme/dessin.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tessamuro {

class Appareil;
class TmCarte;

// The three files a chart can be exported as, by their extension.
enum class FormatGraphique { png, svg, pdf };

// The dialog that asks for the format: three cards and a cancel button.
class ExportGraphiqueDialogue : public TmDialogue {
  Q_OBJECT

 public:
  explicit ExportGraphiqueDialogue(QWidget* parent);

  // None until a card is tapped.
  const std::optional<FormatGraphique>& choix() const { return choix_; }
  TmCarte* carte(FormatGraphique format) const;
  // Closes the dialog with this format.
  void choisir(FormatGraphique format);

 private:
  std::optional<FormatGraphique> choix_;
};

namespace graphique_page {

// The characters that file names forbid (< > : " / \ | ? *, line feed and
// carriage return) each become a space, runs of spaces are kept, the ends are
// trimmed; "graphique" when nothing is left. The save dialog cleans the name
// again before it suggests it.
QString nomDeFichier(const QString& titre);

// The bytes of a font delivered with the program; throws when it cannot be read.
QByteArray police(const QString& chemin);

// "png", "svg" or "pdf".
QString extension(FormatGraphique format);

// The chart of the state's result at `largeur` points, or none when the
// table, the result, the type or the chart data is missing.
std::optional<Dessin> dessinEnCours(const AppLocalizations& m, const GraphiqueEtat& etat, const QString& source,
                                    double largeur);

// The file's bytes of the drawing, on the paper palette. Throws when the
// picture cannot be encoded or the fonts cannot be read.
QByteArray octets(const Dessin& dessin, FormatGraphique format);

// The export: the dialog, the file's bytes and the system's save dialog; then
// the state's message. Completes when the file is written or the user gave
// up; the drawing is the one made when it started.
QCoro::Task<> exporterGraphique(QWidget* ecran, GraphiqueEtat& etat, Appareil& appareil, QString source);

// The messages of the export, in the language in force.
QString texteEnregistre();
QString texteEchecExport();

}  // namespace graphique_page

}  // namespace tessamuro
