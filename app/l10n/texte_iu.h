// A fixed interface text written in French and English at the place that shows
// it, chosen by the French test of the messages in force.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace tessamuro {

QString texteIu(const char* francais, const char* anglais);

// A counted text: the singular form for 1 ("1 ligne"), else the count followed
// by the plural's rest (n + " lignes").
QString texteCompteIu(qint64 n, const char* unFr, const char* autresFr, const char* unEn, const char* autresEn);

// The locale of the interface language, for numbers and dates.
QLocale localeIu();

// A date as a medium date (year, abbreviated month, day): "3 mars 2026",
// "Mar 3, 2026".
QString dateIu(QDate date);

// A moment in local time as a medium date (year, abbreviated month, day) and
// the hours and minutes on the 24-hour clock: "3 mars 2026 14:05",
// "Mar 3, 2026 14:05".
QString momentIu(const QDateTime& moment);
// The same without the year: abbreviated month and day, then hours and
// minutes ("3 mars 14:05", "Mar 3 14:05").
QString jourHeureIu(const QDateTime& moment);

}  // namespace tessamuro
