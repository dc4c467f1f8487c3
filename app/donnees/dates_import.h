// Dates of data files: those of statistical files written as ISO 8601 date
// texts ("2024-01-05", "2024-01-05 08:05:30", "08:05:30"), and the reader that recognises a
// date typed by people in a cell.
#pragma once

#include "donnees/colonne_valeurs.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace tessamuro::importation {

// "2024-01-05": the year on 4 digits, the month and the day on 2.
QString texteDate(QDate date);

// The date `jours` (rounded to a whole day) after `origine`; none for a day
// count that is not finite or a date outside the years 1 to 9999, which no
// calendar text can show.
std::optional<QString> dateApres(QDate origine, double jours);

// The date and time `secondes` (rounded to the millisecond) after midnight of
// `origine`: the date, a space and "HH:MM:SS", then "." and the milliseconds
// when they are not zero; none as dateApres. Every moment of a column in one
// notation, midnight included (see memeNotation).
std::optional<QString> dateHeureApres(QDate origine, double secondes);

// A time of day or a duration of `secondes` (rounded to the millisecond):
// "HH:MM:SS", the hours on two digits or more, "-" before a negative one,
// then "." and the milliseconds when they are not zero; none when not finite
// or beyond a million hours.
std::optional<QString> heureDe(double secondes);

// One notation for the moments of a column: when one of its cells holds
// milliseconds, those without them get ".000".
ColonneValeurs memeNotation(const ColonneValeurs& colonne);

// A moment of Stata's %tC clock, which counts the leap seconds since 1960, on
// the clock of %tc (days of 86400 seconds): in milliseconds. A moment inside
// a leap second is the last millisecond before it.
double sansSecondesIntercalaires(double millisecondes);

// A date as people type it: year-month-day with "-" ("2024-3-5"), or
// day, month and year separated by "/", "." or "-" ("5/03/2024", "05.03-2024");
// the year on four ASCII digits, the month and the day on one or two; the day
// must exist in that month of that year. Gives "2024-03-05", or none.
std::optional<QString> lireDate(QStringView texte);

// A number of a Stata or SAS file: with a date format, the day it counts from
// 1960-01-01 (the number itself beyond the years 1 to 9999); else the number,
// written as exportation::ecrireNombre writes it (integers below 1e15 as
// such, other values in their shortest round-trip digits).
QString jourOuNombre(double x, bool date);

}  // namespace tessamuro::importation
