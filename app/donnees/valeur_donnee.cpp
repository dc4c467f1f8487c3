#include "donnees/valeur_donnee.h"

#include "donnees/lecture_nombre.h"
#include "donnees/plan_export.h"

#include <charconv>
#include <cmath>
#include <string_view>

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

std::optional<ValeurDonnee> lireDecimal(const QString& texte) {
  const QString t = texte.trimmed();
  if (t.isEmpty() || t.size() > 400) return std::nullopt;
  char tampon[401];
  std::size_t taille = 0;
  for (const QChar c : t) {
    if (c.unicode() >= 0x80) return std::nullopt;
    tampon[taille++] = char(c.unicode());
  }
  const char* const fin = tampon + taille;
  const std::string_view vue(tampon, taille);
  std::size_t exposant = 0;
  if (!importation::formeNombre(vue, exposant)) return std::nullopt;
  // Digits alone (no point, no exponent) may make an integer.
  const bool entier = exposant == taille && vue.find('.') == std::string_view::npos;
  const char* premier = tampon + (tampon[0] == '+' ? 1 : 0);
  if (entier) {
    qint64 n = 0;
    if (auto [q, ec] = std::from_chars(premier, fin, n); ec == std::errc() && q == fin) return ValeurDonnee(n);
  }
  double x = 0;
  const auto [q, ec] = std::from_chars(premier, fin, x);
  if (ec != std::errc() || q != fin || !std::isfinite(x)) return std::nullopt;
  return ValeurDonnee(x);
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
