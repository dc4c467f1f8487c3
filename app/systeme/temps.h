// Times as stored text: ISO-8601 UTC of one fixed width,
// "YYYY-MM-DDTHH:MM:SS.ffffffZ" (always six fractional digits), so that text
// order is time order. Readers accept any ISO-8601 form.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace tessamuro::temps {

// The clock every stored time is read from: microseconds since 1970-01-01
// UTC. The system's clock unless a test sets another (before the times are
// read, never while another thread reads them).
using Horloge = std::function<qint64()>;
// Sets the clock (an empty one gives the system's back) and returns the one
// it replaces.
Horloge reglerHorloge(Horloge horloge);
// The current moment by that clock.
qint64 instant();

// The current time by that clock, UTC, in the fixed form.
QString maintenant();
// A moment (microseconds since 1970-01-01 UTC) in that same fixed form.
QString texteTemps(qint64 microsecondes);
// A moment, UTC, with three fractional digits, or six when it is not a
// whole millisecond ("…T10:20:30.250Z", "…T10:20:30.250125Z"): the form of
// records that keep a time as the tools of their peers write it.
QString texteTempsMillisecondes(qint64 microsecondes);
// Reads an ISO-8601 time ("Z", an offset, or none for UTC; any number of
// fractional digits); nothing when the text is not one.
std::optional<qint64> microsecondes(const QString& texte);
// The same as a UTC QDateTime (to the millisecond); invalid when unreadable.
QDateTime lireTemps(const QString& texte);

}  // namespace tessamuro::temps
