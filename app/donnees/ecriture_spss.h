// The SPSS system file writer: an uncompressed ".sav" ("$FL2", layout 2,
// little-endian) whose texts are UTF-8 and declared so. Numbers, dates, texts
// up to 32767 bytes (split in segments of 255 past 255 bytes), variable and
// value labels (long strings' too), missing values (numbers, a range of
// them, texts of at most 8 bytes), measurement levels and long names are
// written.
// Values that do not fit are cut, never refused: only a string wider than
// SPSS allows stops the writing, before anything is written.
#pragma once

#include "donnees/fichier_spss.h"
#include "donnees/plan_export.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

namespace tessamuro {

namespace spss {

// The file's bytes; the header's creation date is `quand` in local time.
// Throws ErreurSpss("largeur de chaîne refusée : N") for a width above 32767.
QByteArray ecrireSav(const FichierSpss& fichier, const QDateTime& quand = QDateTime::currentDateTime());

// The widths of the segments of a string of width `largeur`: one up to 255,
// else 255 for each full 252 bytes and the rest (300 gives 255, 48).
QList<int> morceaux(int largeur);

// Seconds from 14 October 1582 (SPSS's day one) to midnight of `jour`.
double secondesSpss(const QDate& jour);

}  // namespace spss

namespace exportation {

// The plan's column names as SPSS accepts them: a reserved word (ALL, AND,
// BY, EQ, GE, GT, LE, LT, NE, NOT, OR, TO, WITH, in any case) gets "v_" in
// front, "×" and "÷" become "_", a final "." becomes "_"; a changed name that
// meets another is made unique with "_2", "_3"… without regard to case.
QStringList nomsSpss(const PlanExport& plan);

// How SPSS holds a column's non-responses: at most three discrete values,
// or a range and one value more, the range holding no valid value of the
// column (a number's codes 96 to 99 are "96 THRU 99"); a text's codes of at
// most 8 bytes, three of them. The codes left over are written as
// system-missing (a number) or an empty text, never as values.
struct ManquantesSpss {
  QList<ValeurSpss> discretes;
  std::optional<PlageSpss> plage;
  QList<ValeurExport> sansCode;
};
ManquantesSpss manquantesSpss(const ColonneExport& colonne);

// The SPSS model of the plan, its rows left out (exporterSav writes them
// straight from the plan).
FichierSpss dictionnaireSpss(const PlanExport& plan, const QString& titre);

QByteArray exporterSav(const PlanExport& plan, const QString& titre,
                       const QDateTime& quand = QDateTime::currentDateTime());

}  // namespace exportation

}  // namespace tessamuro
