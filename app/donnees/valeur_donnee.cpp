#include "donnees/valeur_donnee.h"

#include <charconv>
#include <cmath>
#include <string>

namespace tessamuro {

namespace {

QString latin1(const char* debut, const char* fin) {
  return QString::fromLatin1(debut, static_cast<qsizetype>(fin - debut));
}

}  // namespace

namespace valeur_donnee {

QString texteReel(double x) {
  if (std::isnan(x)) return QStringLiteral("NaN");
  if (std::isinf(x)) return x > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  char tampon[64];
  const double m = std::fabs(x);
  if (m == 0 || (m >= 1e-6 && m < 1e21)) {
    auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed);
    QString t = latin1(tampon, fin);
    if (!t.contains(QLatin1Char('.'))) t += QStringLiteral(".0");
    return t;
  }
  auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::scientific);
  std::string t(tampon, fin);
  // "1e-07" from the library: the exponent without leading zeros, "+" kept.
  const auto e = t.find('e');
  std::size_t debut = e + 2;
  while (debut + 1 < t.size() && t[debut] == '0') t.erase(debut, 1);
  return QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()));
}

QString codeReel(double x) {
  if (!std::isfinite(x) || x != std::trunc(x)) return texteReel(x);
  if (x == 0) return QStringLiteral("0");  // -0.0 too
  // The shortest digits of a whole real in fixed form are the integer itself.
  char tampon[400];
  auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed);
  return latin1(tampon, fin);
}

}  // namespace valeur_donnee

QString ValeurDonnee::texteBrut() const {
  if (estTexte()) return texte();
  if (estEntier()) return QString::number(entier());
  if (estReel()) return valeur_donnee::texteReel(reel());
  if (estListe()) return liste().join(QStringLiteral(", "));
  return {};
}

QString ValeurDonnee::code() const {
  if (estReel()) return valeur_donnee::codeReel(reel());
  return texteBrut();
}

}  // namespace tessamuro
