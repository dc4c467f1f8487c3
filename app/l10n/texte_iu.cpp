#include "l10n/texte_iu.h"

#include "l10n/app_localizations.h"

#include <QLocale>

namespace tessamuro {

QString texteIu(const char* francais, const char* anglais) {
  return QString::fromUtf8(AppLocalizations::of().francais() ? francais : anglais);
}

QString texteCompteIu(qint64 n, const char* unFr, const char* autresFr, const char* unEn, const char* autresEn) {
  if (n == 1) return texteIu(unFr, unEn);
  return QString::number(n) + texteIu(autresFr, autresEn);
}

QLocale localeIu() { return QLocale(AppLocalizations::of().francais() ? QLocale::French : QLocale::English); }

QString dateIu(QDate date) { return localeIu().toString(date, texteIu("d MMM yyyy", "MMM d, yyyy")); }

QString momentIu(const QDateTime& moment) {
  const QDateTime d = moment.toLocalTime();
  return dateIu(d.date()) + QLatin1Char(' ') + d.time().toString(QStringLiteral("HH:mm"));
}

QString jourHeureIu(const QDateTime& moment) {
  const QLocale locale(AppLocalizations::of().francais() ? QLocale::French : QLocale::English);
  const QDateTime d = moment.toLocalTime();
  return locale.toString(d.date(), texteIu("d MMM", "MMM d")) + QLatin1Char(' ') +
         d.time().toString(QStringLiteral("HH:mm"));
}

}  // namespace tessamuro
