// The neutral table every data-file reader returns: headers, rows of cell
// texts, and the labels the format carries, if any.
#pragma once

#include "projet/variable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessamuro {

// A cell: a text, or none for an empty cell.
using Cellule = std::optional<QString>;
using LigneLue = QList<Cellule>;

namespace importation {

// What one reading may build, whatever the format: columns (the import page
// shows one card each), cells (the workbook reader counts its rows too) and
// characters of the texts kept. A file within 100 MB can hold far more (a
// two-line text file of 40 KB has 10,000 columns, a 10 MB one five million
// rows); these keep the table an import builds within some 300 MB, and its
// preparation on each change of the import page within a few tenths of a
// second.
inline constexpr qsizetype colonnesMax = 2'000;
inline constexpr qint64 cellulesMax = 2'000'000;
inline constexpr qint64 caracteresMax = 32'000'000;

}  // namespace importation

struct FichierLu {
  QStringList entetes;  // one per column, may be blank
  QList<LigneLue> lignes;
  // The variable label of each column; none when the format carries none.
  std::optional<QStringList> libelles;
  // Per column, its value labels or none; none when the format carries none.
  std::optional<QList<std::optional<QList<Modalite>>>> modalites;
  // Per column, the kind its format declares ("nombre", "texte"…), or an empty
  // text to detect it from the cells; none when the format declares none.
  std::optional<QStringList> types;
  // The file's own label ("Enquête de validation 2024"), empty without one.
  QString titre;
  // Each row is a case of a statistical file: the cleaning keeps the rows
  // whose every cell is empty (a respondent who answered nothing).
  bool casComplets = false;
};

}  // namespace tessamuro
