// The CSV writer: an export plan as one UTF-8 file that spreadsheet programs
// open directly (a byte order mark, a header of column names, one line per
// row, "," between fields, CR LF after every line, the last one too). A text
// a spreadsheet would take for a formula gets a leading apostrophe. Writing
// never fails: every value has a written form.
#pragma once

#include "donnees/plan_export.h"

#include <QByteArray>
#include <QString>

namespace tessamuro::exportation {

// Who reads the file: a spreadsheet, or a statistics program (R, SAS) that
// takes every field as typed, so no apostrophe is put before "+225 07…" or
// "- rien", and whose SAS reader ends a row at CR LF only: a line break inside
// a text is written as a single LF.
enum class LecteurCsv { tableur, programme };

// Labels instead of codes when `enClair`.
QByteArray exporterCsv(const PlanExport& plan, bool enClair, LecteurCsv lecteur = LecteurCsv::tableur);

// A field's text defused and quoted as needed: an apostrophe in front of a
// text that begins with "=", "+", "-", "@", a tab or a carriage return and
// does not read as a number (lireNombre); then, when it holds a double quote,
// a comma, a carriage return, a line feed or a semicolon, quotes doubled and
// the whole enclosed in double quotes.
QString proteger(const QString& texte);

// The field text of a value before protection: empty for none, the date as
// 2024-03-05, a number as ecrireNombre writes it, a text as it is.
QString enTexte(const ValeurExport& valeur);

// "2024-03-05": the year on at least four digits, the month and the day on two.
QString jour(const QDate& date);

}  // namespace tessamuro::exportation
