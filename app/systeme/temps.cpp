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

namespace {

// Seconds from 1970 of 0001-01-01T00:00:00 and of 10000-01-01T00:00:00:
// the years of four digits (the calendar has no year 0).
constexpr qint64 debutAn1 = -62135596800;
constexpr qint64 finAn9999 = 253402300800;

// Writes `valeur` on `chiffres` digits ending just before `fin`.
void chiffresA(QChar* fin, qint64 valeur, int chiffres) {
  for (int i = 0; i < chiffres; ++i, valeur /= 10) *--fin = QChar(u'0' + char16_t(valeur % 10));
}

}  // namespace

QString texteTemps(qint64 us) {
  qint64 secondes = us / 1000000;
  qint64 reste = us % 1000000;
  if (reste < 0) {
    reste += 1000000;
    --secondes;
  }
  if (secondes < debutAn1 || secondes >= finAn9999) {
    const QDateTime date = QDateTime::fromSecsSinceEpoch(secondes, Qt::UTC);
    return date.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.")) +
           QStringLiteral("%1Z").arg(reste, 6, 10, QLatin1Char('0'));
  }
  // Written by hand: every stored change writes times, a record of
  // transcriptions hundreds of them at each keystroke. The date is
  // civil_from_days (H. Hinnant, "chrono-Compatible Low-Level Date
  // Algorithms"), the inverse of joursDepuis1970 below.
  const qint64 jours = (secondes >= 0 ? secondes : secondes - 86399) / 86400;
  const qint64 dansLeJour = secondes - jours * 86400;
  const qint64 z = jours + 719468;
  const qint64 ere = (z >= 0 ? z : z - 146096) / 146097;
  const qint64 jourEre = z - ere * 146097;
  const qint64 anneeEre = (jourEre - jourEre / 1460 + jourEre / 36524 - jourEre / 146096) / 365;
  const qint64 jourAnnee = jourEre - (365 * anneeEre + anneeEre / 4 - anneeEre / 100);
  const qint64 mp = (5 * jourAnnee + 2) / 153;
  const qint64 jour = jourAnnee - (153 * mp + 2) / 5 + 1;
  const qint64 mois = mp < 10 ? mp + 3 : mp - 9;
  const qint64 annee = anneeEre + ere * 400 + (mois <= 2);
  QString texte = QStringLiteral("0000-00-00T00:00:00.000000Z");
  QChar* c = texte.data();
  chiffresA(c + 4, annee, 4);
  chiffresA(c + 7, mois, 2);
  chiffresA(c + 10, jour, 2);
  chiffresA(c + 13, dansLeJour / 3600, 2);
  chiffresA(c + 16, dansLeJour / 60 % 60, 2);
  chiffresA(c + 19, dansLeJour % 60, 2);
  chiffresA(c + 26, reste, 6);
  return texte;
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
