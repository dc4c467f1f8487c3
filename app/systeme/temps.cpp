#include "systeme/temps.h"

#include <QRegularExpression>

#include <chrono>

namespace tessamuro::temps {

namespace {

qint64 horlogeDuSysteme() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

Horloge& horloge() {
  static Horloge h = horlogeDuSysteme;
  return h;
}

}  // namespace

Horloge reglerHorloge(Horloge nouvelle) {
  Horloge ancienne = std::move(horloge());
  horloge() = nouvelle ? std::move(nouvelle) : Horloge(horlogeDuSysteme);
  return ancienne;
}

qint64 instant() { return horloge()(); }

QString texteTemps(qint64 us) {
  qint64 secondes = us / 1000000;
  qint64 reste = us % 1000000;
  if (reste < 0) {
    reste += 1000000;
    --secondes;
  }
  const QDateTime date = QDateTime::fromSecsSinceEpoch(secondes, Qt::UTC);
  return date.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.")) +
         QStringLiteral("%1Z").arg(reste, 6, 10, QLatin1Char('0'));
}

QString maintenant() { return texteTemps(instant()); }

std::optional<qint64> microsecondes(const QString& texte) {
  static const QRegularExpression forme(QStringLiteral(
      "^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?)?"
      "\\s*(Z|z|[+-]\\d{2}(?::?\\d{2})?)?$"));
  const auto m = forme.match(texte.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  const QDate jour(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
  if (!jour.isValid() || h > 24 || mi > 59 || s > 59) return std::nullopt;
  const QString fraction = m.captured(7).left(6).leftJustified(6, QLatin1Char('0'));
  qint64 us = (jour.startOfDay(Qt::UTC).toSecsSinceEpoch() + h * 3600 + mi * 60 + s) *
                  1000000 +
              fraction.toLongLong();
  const QString zone = m.captured(8);
  if (zone.size() > 1) {
    const QString chiffres = zone.mid(1).remove(QLatin1Char(':'));
    const qint64 decalage = chiffres.left(2).toInt() * 3600 + chiffres.mid(2).toInt() * 60;
    us -= (zone.startsWith(QLatin1Char('-')) ? -decalage : decalage) * 1000000;
  }
  return us;
}

QDateTime lireTemps(const QString& texte) {
  const auto us = microsecondes(texte);
  if (!us) return {};
  return QDateTime::fromMSecsSinceEpoch(*us / 1000, Qt::UTC);
}

}  // namespace tessamuro::temps
