// The program's one writer of XLSX workbooks: a minimal Office Open XML
// package with inline strings, a bold header style and a date style, and the
// first row of every sheet frozen. The data export lays its plan out as a data
// sheet and a dictionary sheet; the XLSForm export passes its own three sheets.
// Writing never fails on what callers pass: every value has a written form and
// text beyond a cell's limit is cut.
#pragma once

#include "donnees/plan_export.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <variant>

namespace tessamuro {

// A cell to write: absent (nothing written), an integer, a real, a text, a
// calendar date or a truth value (written as the text true or false).
using CelluleClasseur = std::variant<std::monostate, qint64, double, QString, QDate, bool>;

struct FeuilleClasseur {
  QString nom;
  QList<QList<CelluleClasseur>> lignes;
};

namespace exportation {

QByteArray ecrireClasseur(const QList<FeuilleClasseur>& feuilles);

// The data sheet (labels instead of codes when `enClair`) and the dictionary.
QByteArray exporterXlsx(const PlanExport& plan, bool enClair, const MotsExport& mots);

// The worksheet part of one sheet.
QString feuille(const QList<QList<CelluleClasseur>>& lignes);
// The worksheet part of the data sheet, as UTF-8: the same bytes as `feuille`
// of the header of column names and a row of `lisible` values per plan row,
// written in row blocks on a few threads without that list of cells.
QByteArray feuilleDonnees(const PlanExport& plan, bool enClair);
// Column letters of a 0-based index: 0 "A", 25 "Z", 26 "AA", 702 "AAA".
QString lettres(qsizetype colonne);
// The name a sheet gets in the workbook, before XML escaping.
QString nomDeFeuille(const QString& nom);
// Days from 1899-12-30 to `date`.
qint64 serieDate(const QDate& date);

}  // namespace exportation

}  // namespace tessamuro
