// The XLSX workbook reader: the sheets of an Office Open XML workbook as rows
// of trimmed cell texts, for the data import and the XLSForm import. It reads
// only what a table needs (sheets, shared strings, the number formats that
// make a number a date, cells); formulas give their stored value. A hostile
// file fails with tropGros instead of exhausting memory or time: the archive
// goes through the bounded ZIP reader, each part is parsed as it inflates
// (never held whole), and what is built from the parts is counted against
// the bound of fichier_lu.h on the bytes inflated before it is built; memory
// that runs out all the same gives tropGros too.
#pragma once

#include "donnees/erreur_import.h"
#include "donnees/fichier_lu.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <string_view>

namespace tessamuro {

struct FeuilleLue {
  QString nom;
  QList<LigneLue> lignes;
};

namespace importation {

// The elements and attributes parsed, for time: a workbook of 100,000 rows of
// 50 cells has about 25 million (a cell, its value and two or three
// attributes).
inline constexpr qint64 balisesMax = 32'000'000;

// Every sheet in workbook order, or only the first. Throws ErreurImport
// (tropGros, illisible).
QList<FeuilleLue> lireClasseur(const QByteArray& octets, bool premiereSeulement = false);

// The first sheet as a table: its first row holding a value is the header row.
// Throws ErreurImport (tropGros, illisible, vide).
FichierLu lireXlsx(const QByteArray& octets);

// A stored number as the text a person typed: whole values below 1e15 as
// integers, others rounded to 15 significant digits ("0.3", "1.5e-7").
QString nombreExcel(double x);
// The number that text shows: nombreExcel(x) is exportation::ecrireNombre of it.
double arrondiExcel(double x);
// A day serial of the 1900 or 1904 system as "2024-01-05", "2024-01-05 08:05"
// or, on day 0, "08:05".
QString dateExcel(bool systeme1904, double x);
// The 0-based column of a cell reference ("AB12" gives 27); -1 without letters
// and for columns past the last one a sheet can have (XFD).
int colonne(const QString& reference);
int colonne(std::string_view reference);
// Whether a custom number format shows a date.
bool formatDeDate(const QString& code);

}  // namespace importation

}  // namespace tessamuro
