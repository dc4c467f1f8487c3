// The export plan built from the data table, and the one entry that writes a
// plan in any format. The plan decides what every format shares: the column
// order and names, how each kind of question becomes one or more columns,
// which values are numbers, texts or dates, the category labels and
// non-response codes, and the measurement level; the writers only translate
// it. Planning never fails: a value that cannot be read becomes absent (a
// number) or stays a text (a date).
#pragma once

#include "donnees/plan_export.h"
#include "donnees/tableau.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tessamuro {

enum class FormatExport { excel, csv, spss, stata, r, sas };

namespace exportation {

// Every format, in the order the export dialog offers them.
const QList<FormatExport>& formats();
// "xlsx", "csv", "sav", "dta", "zip", "zip".
QString extension(FormatExport format);
// What the file name gets before its extension: "-R", "-SAS", else nothing.
QString suffixe(FormatExport format);
QString typeMime(FormatExport format);
// "FormatExport.excel", for logs.
QString texte(FormatExport format);

// The plan of the table's rows (all of them, in table order, when `lignes`
// is none; else exactly those, in that order).
PlanExport planifierExport(const Tableau& tableau, const MotsExport& mots,
                           const std::optional<QList<const Ligne*>>& lignes = std::nullopt);

struct OptionsExport {
  bool enClair = true;  // labels instead of codes, for the workbook and the CSV
  MotsExport mots = MotsExport::francais();
  QString titre;  // for the statistical formats
};

// The bytes of the whole file; the title goes into the statistical formats.
QByteArray exporter(const PlanExport& plan, FormatExport format, const OptionsExport& options = {});

// The names of the columns some of whose non-responses the format writes as
// its plain missing value, having no missing code left for them: a number's
// or a date's past 26 codes in Stata, past 27 in the SAS bundle; in SPSS
// those that neither three values nor a range can hold (manquantesSpss);
// none in the other formats.
QStringList nonReponsesSansCode(const PlanExport& plan, FormatExport format);

// The number a text holds: trimmed, an optionally signed decimal integer (an
// integer when it fits 64 bits) or decimal number with optional fraction and
// exponent, finite. No decimal comma, no "0x", NaN or Infinity, so a code
// "0x1A" stays a text.
std::optional<ValeurExport> lireNombre(const QString& texte);

// A proposed column name made acceptable: trimmed; every character but an
// ASCII letter or digit, "_", "." or a letter from U+00C0 to U+00FF becomes
// "_"; "v_" in front of a name that is empty or does not begin with a letter.
QString nomPropre(const QString& texte);

// Whether one of the variables has at least one category.
bool aDesModalites(const QList<Variable>& variables);

}  // namespace exportation

}  // namespace tessamuro
