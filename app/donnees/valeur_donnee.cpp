#include "donnees/valeur_donnee.h"

#include "donnees/plan_export.h"

#include <charconv>
#include <cmath>

namespace tessamuro {

namespace valeur_donnee {

QString texteReel(double x) {
  // The exported form, but a whole real keeps ".0": it is no integer.
  if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 1e15)
    return (std::signbit(x) && x == 0 ? QStringLiteral("-0") : exportation::ecrireNombre(x)) + QStringLiteral(".0");
  return exportation::ecrireNombre(x);
}

QString chiffresFixes(double x) {
  // Enough for the 309 digits of the largest real or the 324 decimals of the smallest.
  char tampon[400];
  const auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed);
  return ec == std::errc() ? QString::fromLatin1(tampon, qsizetype(fin - tampon)) : QString();
}

QString codeReel(double x) {
  if (!std::isfinite(x) || x != std::trunc(x)) return texteReel(x);
  if (x == 0) return QStringLiteral("0");  // -0.0 too
  return chiffresFixes(x);  // for a whole real, the integer itself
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
