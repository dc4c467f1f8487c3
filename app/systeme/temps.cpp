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

QString texteTempsMillisecondes(qint64 us) {
  QString texte = texteTemps(us);
  // texteTemps ends in six digits and "Z"; the last three go when they are zeros.
  if (texte.endsWith(QLatin1String("000Z"))) texte.remove(texte.size() - 4, 3);
  return texte;
}

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar
// (H. Hinnant, "chrono-Compatible Low-Level Date Algorithms", days_from_civil).
qint64 joursDepuis1970(qint64 a, qint64 m, qint64 j) {
  a -= m <= 2;
  const qint64 ere = (a >= 0 ? a : a - 399) / 400;
  const qint64 anneeEre = a - ere * 400;
  const qint64 jourAnnee = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + j - 1;
  const qint64 jourEre = anneeEre * 365 + anneeEre / 4 - anneeEre / 100 + jourAnnee;
  return ere * 146097 + jourEre - 719468;
}

// The form this program writes, "YYYY-MM-DDTHH:MM:SS.ffffffZ", read without
// the general pattern: a project holds three such times per respondent.
std::optional<qint64> microsecondesFixes(const QString& t) {
  if (t.size() != 27) return std::nullopt;
  static constexpr char forme[] = "0000-00-00T00:00:00.000000Z";
  qint64 champs[7] = {};
  int champ = 0;
  for (qsizetype i = 0; i < 27; ++i) {
    const char16_t c = t.at(i).unicode();
    if (forme[i] == '0') {
      if (c < u'0' || c > u'9') return std::nullopt;
      champs[champ] = champs[champ] * 10 + (c - u'0');
    } else {
      if (c != char16_t(forme[i])) return std::nullopt;
      ++champ;
    }
  }
  const qint64 a = champs[0], m = champs[1], j = champs[2];
  if (m < 1 || m > 12 || j < 1 || j > QDate(int(a), int(m), 1).daysInMonth()) return std::nullopt;
  if (champs[3] > 24 || champs[4] > 59 || champs[5] > 59) return std::nullopt;
  return (joursDepuis1970(a, m, j) * 86400 + champs[3] * 3600 + champs[4] * 60 + champs[5]) * 1000000 + champs[6];
}

}  // namespace

std::optional<qint64> microsecondes(const QString& texte) {
  if (const auto us = microsecondesFixes(texte)) return us;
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
