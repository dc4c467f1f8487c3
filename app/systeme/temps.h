// Times as stored text: ISO-8601 UTC of one fixed width,
// "YYYY-MM-DDTHH:MM:SS.ffffffZ" (always six fractional digits), so that text
// order is time order. Readers accept any ISO-8601 form.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace tessamuro::temps {

// The current time, UTC, in the fixed form.
QString maintenant();
// A moment (microseconds since 1970-01-01 UTC) in that same fixed form.
QString texteTemps(qint64 microsecondes);
// Reads an ISO-8601 time ("Z", an offset, or none for UTC; any number of
// fractional digits); nothing when the text is not one.
std::optional<qint64> microsecondes(const QString& texte);
// The same as a UTC QDateTime (to the millisecond); invalid when unreadable.
QDateTime lireTemps(const QString& texte);

}  // namespace tessamuro::temps
