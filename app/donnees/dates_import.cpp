#include "donnees/dates_import.h"

#include <cmath>

namespace tessamuro::importation {

namespace {

// Years 1 to 9999 lie within ±3.7 million days of any origin used here; far
// beyond that, the day count would not even fit an integer.
constexpr double joursMaximum = 4e6;

std::optional<QDate> jourApres(QDate origine, double jours) {
  if (!std::isfinite(jours) || std::fabs(jours) > joursMaximum) return std::nullopt;
  const QDate date = origine.addDays(static_cast<qint64>(jours));
  if (!date.isValid() || date.year() < 1 || date.year() > 9999) return std::nullopt;
  return date;
}

}  // namespace

QString texteDate(QDate date) {
  return QStringLiteral("%1-%2-%3")
      .arg(date.year(), 4, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QString> dateApres(QDate origine, double jours) {
  const auto date = jourApres(origine, std::round(jours));
  if (!date) return std::nullopt;
  return texteDate(*date);
}

std::optional<QString> dateHeureApres(QDate origine, double secondes) {
  if (!std::isfinite(secondes) || std::fabs(secondes) > joursMaximum * 86400) return std::nullopt;
  const auto millisecondes = static_cast<std::int64_t>(std::round(secondes * 1000));
  const std::int64_t parJour = 86400000;
  std::int64_t jours = millisecondes / parJour;
  std::int64_t reste = millisecondes % parJour;
  if (reste < 0) reste += parJour, --jours;
  const auto date = jourApres(origine, static_cast<double>(jours));
  if (!date) return std::nullopt;
  const std::int64_t minutes = reste / 60000;
  if (minutes == 0) return texteDate(*date);
  return QStringLiteral("%1 %2:%3")
      .arg(texteDate(*date))
      .arg(minutes / 60, 2, 10, QLatin1Char('0'))
      .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace tessamuro::importation
