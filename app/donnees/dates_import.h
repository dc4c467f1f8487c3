// Dates of statistical data files, written as ISO 8601 date texts that the
// import recognises as dates ("2024-01-05", "2024-01-05 08:05").
#pragma once

#include <QDate>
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
// `origine`: the date alone at midnight, else the date, a space and "HH:MM"
// (seconds dropped); none as dateApres.
std::optional<QString> dateHeureApres(QDate origine, double secondes);

// A number of a Stata or SAS file: with a date format, the day it counts from
// 1960-01-01 (the number itself beyond the years 1 to 9999); else the number,
// written as exportation::ecrireNombre writes it (integers below 1e15 as
// such, other values in their shortest round-trip digits).
QString jourOuNombre(double x, bool date);

}  // namespace tessamuro::importation
