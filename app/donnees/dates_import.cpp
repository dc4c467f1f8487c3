#include "donnees/dates_import.h"

#include "donnees/plan_export.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tessamuro::importation {

namespace {

// Years 1 to 9999 lie within ±3.7 million days of any origin used here; far
// beyond that, the day count would not even fit an integer.
constexpr double joursMaximum = 4e6;
constexpr std::int64_t julien1970 = 2440588;  // Julian day of 1970-01-01

struct Civil {
  std::int64_t annee;
  int mois, jour;
};

// Days since 1970-01-01 to year, month and day of the proleptic Gregorian
// calendar: Howard Hinnant's civil_from_days ("chrono-Compatible Low-Level
// Date Algorithms"), exact for every day count that fits the integer.
Civil civil(std::int64_t z) {
  z += 719468;
  const std::int64_t ere = (z >= 0 ? z : z - 146096) / 146097;
  const auto jourEre = static_cast<unsigned>(z - ere * 146097);
  const unsigned anEre = (jourEre - jourEre / 1460 + jourEre / 36524 - jourEre / 146096) / 365;
  const unsigned jourAn = jourEre - (365 * anEre + anEre / 4 - anEre / 100);
  const unsigned mp = (5 * jourAn + 2) / 153;
  const int jour = static_cast<int>(jourAn - (153 * mp + 2) / 5 + 1);
  const int mois = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<std::int64_t>(anEre) + ere * 400 + (mois <= 2), mois, jour};
}

void deuxChiffres(char* p, int n) { p[0] = char('0' + n / 10), p[1] = char('0' + n % 10); }

// "2024-01-05", written by hand: the readers write millions of them.
int ecrireJour(char* p, const Civil& c) {
  const auto a = static_cast<int>(c.annee);
  deuxChiffres(p, a / 100);
  deuxChiffres(p + 2, a % 100);
  p[4] = '-';
  deuxChiffres(p + 5, c.mois);
  p[7] = '-';
  deuxChiffres(p + 8, c.jour);
  return 10;
}

std::optional<Civil> jourApres(QDate origine, double jours) {
  if (!std::isfinite(jours) || std::fabs(jours) > joursMaximum) return std::nullopt;
  const Civil c = civil(origine.toJulianDay() - julien1970 + static_cast<std::int64_t>(jours));
  if (c.annee < 1 || c.annee > 9999) return std::nullopt;
  return c;
}

bool bissextile(std::int64_t annee) { return annee % 4 == 0 && (annee % 100 != 0 || annee % 400 == 0); }

int joursDuMois(std::int64_t annee, int mois) {
  static constexpr int jours[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return mois == 2 && bissextile(annee) ? 29 : jours[mois - 1];
}

// The ASCII digits from `i`, at most `maximum` of them; their number in `lus`.
int chiffres(QStringView t, qsizetype& i, int maximum, int& lus) {
  int n = 0;
  lus = 0;
  while (i < t.size() && lus < maximum && t[i] >= u'0' && t[i] <= u'9') {
    n = n * 10 + (t[i].unicode() - u'0');
    ++i, ++lus;
  }
  return n;
}

bool separateurDeJour(QChar c) { return c == u'/' || c == u'.' || c == u'-'; }

}  // namespace

std::optional<QString> lireDate(QStringView texte) {
  const QStringView t = texte.trimmed();
  // The two forms differ by their first field: four digits then "-", or a day.
  qsizetype i = 0;
  int lus = 0;
  int annee = 0, mois = 0, jour = 0;
  const int premier = chiffres(t, i, 4, lus);
  if (lus == 4 && i < t.size() && t[i] == u'-') {
    annee = premier;
    ++i;
    mois = chiffres(t, i, 2, lus);
    if (lus == 0 || i >= t.size() || t[i] != u'-') return std::nullopt;
    ++i;
    jour = chiffres(t, i, 2, lus);
    if (lus == 0) return std::nullopt;
  } else {
    if (lus == 0 || lus > 2 || i >= t.size() || !separateurDeJour(t[i])) return std::nullopt;
    jour = premier;
    ++i;
    mois = chiffres(t, i, 2, lus);
    if (lus == 0 || i >= t.size() || !separateurDeJour(t[i])) return std::nullopt;
    ++i;
    annee = chiffres(t, i, 4, lus);
    if (lus != 4) return std::nullopt;
  }
  if (i != t.size() || mois < 1 || mois > 12 || jour < 1 || jour > joursDuMois(annee, mois)) return std::nullopt;
  char d[10];
  ecrireJour(d, {annee, mois, jour});
  return QString::fromLatin1(d, 10);
}

QString texteDate(QDate date) {
  char t[10];
  ecrireJour(t, {date.year(), date.month(), date.day()});
  return QString::fromLatin1(t, 10);
}

std::optional<QString> dateApres(QDate origine, double jours) {
  const auto c = jourApres(origine, std::round(jours));
  if (!c) return std::nullopt;
  char t[10];
  return QString::fromLatin1(t, ecrireJour(t, *c));
}

namespace {

// "HH:MM:SS" then ".mmm" when there are milliseconds; the hours on two digits
// or more.
int ecrireHeure(char* p, std::int64_t millisecondes) {
  const std::int64_t heures = millisecondes / 3600000;
  int n = 0;
  if (heures >= 100) {
    n = std::snprintf(p, 24, "%lld", static_cast<long long>(heures));
  } else {
    deuxChiffres(p, static_cast<int>(heures));
    n = 2;
  }
  const auto reste = static_cast<int>(millisecondes % 3600000);
  p[n] = ':';
  deuxChiffres(p + n + 1, reste / 60000);
  p[n + 3] = ':';
  deuxChiffres(p + n + 4, reste / 1000 % 60);
  n += 6;
  if (const int milli = reste % 1000; milli != 0) {
    p[n] = '.';
    p[n + 1] = char('0' + milli / 100);
    deuxChiffres(p + n + 2, milli % 100);
    n += 4;
  }
  return n;
}

}  // namespace

std::optional<QString> dateHeureApres(QDate origine, double secondes) {
  if (!std::isfinite(secondes) || std::fabs(secondes) > joursMaximum * 86400) return std::nullopt;
  const auto millisecondes = static_cast<std::int64_t>(std::round(secondes * 1000));
  const std::int64_t parJour = 86400000;
  std::int64_t jours = millisecondes / parJour;
  std::int64_t reste = millisecondes % parJour;
  if (reste < 0) reste += parJour, --jours;
  const auto c = jourApres(origine, static_cast<double>(jours));
  if (!c) return std::nullopt;
  char t[32];
  int n = ecrireJour(t, *c);
  t[n++] = ' ';
  n += ecrireHeure(t + n, reste);
  return QString::fromLatin1(t, n);
}

std::optional<QString> heureDe(double secondes) {
  if (!std::isfinite(secondes) || std::fabs(secondes) > 3.6e9) return std::nullopt;
  const auto millisecondes = static_cast<std::int64_t>(std::round(secondes * 1000));
  char t[40];
  int n = 0;
  if (millisecondes < 0) t[n++] = '-';
  n += ecrireHeure(t + n, millisecondes < 0 ? -millisecondes : millisecondes);
  return QString::fromLatin1(t, n);
}

ColonneValeurs memeNotation(const ColonneValeurs& colonne) {
  // Milliseconds, when written, are the last four characters: ".mmm".
  const auto fraction = [](QStringView t) { return t.size() > 4 && t.at(t.size() - 4) == u'.'; };
  bool une = false;
  colonne.parcourir([&](qsizetype, const ColonneValeurs::Valeur& v) {
    une = v.genre == ColonneValeurs::Genre::texte && fraction(v.texte);
    return !une;
  });
  if (!une) return colonne;
  ColonneValeurs r;
  colonne.parcourir([&](qsizetype ligne, const ColonneValeurs::Valeur& v) {
    const QString t = colonne.texteDe(v);
    r.ajouterTexte(ligne, fraction(t) ? t : t + QLatin1String(".000"));
  });
  r.finir();
  return r;
}

double sansSecondesIntercalaires(double millisecondes) {
  // The days at whose end a leap second was inserted (IERS Bulletin C), as
  // days since 1960-01-01; the %tC moment of each leap second is its day's
  // end on %tc plus the leap seconds before it.
  static constexpr int fins[] = {4564,  4748,  5113,  5478,  5843,  6209,  6574,  6939,  7304,
                                 7851,  8216,  8581,  9312,  10226, 10957, 11322, 11869, 12234,
                                 12599, 13148, 13695, 14244, 16801, 17897, 19174, 20269, 20819};
  double avant = 0;
  for (int fin : fins) {
    const double seconde = (fin + 1) * 86400000.0 + avant * 1000;  // start of the leap second on %tC
    if (millisecondes < seconde) break;
    if (millisecondes < seconde + 1000) return seconde - 1 - avant * 1000;
    ++avant;
  }
  return millisecondes - avant * 1000;
}

QString jourOuNombre(double x, bool date) {
  if (date) {
    static const QDate origine(1960, 1, 1);
    if (auto d = dateApres(origine, x)) return *d;
  }
  return exportation::ecrireNombre(x);
}

}  // namespace tessamuro::importation
