#include "donnees/plan_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace tessamuro {

ValeurExport ColonneExport::lisible(const ValeurExport& valeur, bool enClair) const {
  if (!enClair || std::holds_alternative<std::monostate>(valeur)) return valeur;
  for (const auto& l : libelles)
    if (memeValeur(l.code, valeur)) return l.libelle;
  return valeur;
}

bool memeValeur(const ValeurExport& a, const ValeurExport& b) {
  // Integers and reals meet as numbers: a code 1 labels a stored 1.0.
  auto enReel = [](const ValeurExport& v, double& x) {
    if (auto* i = std::get_if<qint64>(&v)) return x = static_cast<double>(*i), true;
    if (auto* r = std::get_if<double>(&v)) return x = *r, true;
    return false;
  };
  double x = 0, y = 0;
  if (enReel(a, x) && enReel(b, y)) return x == y;
  return a == b;
}

MotsExport MotsExport::francais() {
  return {"Numéro", "Oui", "Non", "rang", "Données", "Dictionnaire", "Variable", "Libellé",
          "Type", "Code", "Modalité", "Non-réponse", "nombre", "texte", "date"};
}

MotsExport MotsExport::anglais() {
  return {"Number", "Yes", "No", "rank", "Data", "Dictionary", "Variable", "Label",
          "Type", "Code", "Category", "Non-response", "number", "text", "date"};
}

const QString& MotsExport::genre(GenreColonne g) const {
  switch (g) {
    case GenreColonne::nombre: return genreNombre;
    case GenreColonne::date: return genreDate;
    case GenreColonne::texte: break;
  }
  return genreTexte;
}

namespace exportation {

QString ecrireNombre(qint64 n) { return QString::number(n); }

QString ecrireNombre(double x) {
  if (std::isnan(x)) return QStringLiteral("NaN");
  if (std::isinf(x)) return x > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  if (x == std::trunc(x) && std::fabs(x) < 1e15)
    return QString::number(static_cast<qint64>(x));
  char tampon[64];
  const double m = std::fabs(x);
  if (m >= 1e-6 && m < 1e21) {
    char* fin = std::to_chars(tampon, tampon + sizeof tampon - 2, x, std::chars_format::fixed).ptr;
    if (std::find(tampon, fin, '.') == fin) *fin++ = '.', *fin++ = '0';
    return QString::fromLatin1(tampon, fin - tampon);
  }
  char* fin = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::scientific).ptr;
  // "1e-07" from the library; files want the exponent without leading zeros.
  char* e = std::find(tampon, fin, 'e') + 2;
  char* chiffre = e;
  while (chiffre + 1 < fin && *chiffre == '0') ++chiffre;
  fin = std::copy(chiffre, fin, e);
  return QString::fromLatin1(tampon, fin - tampon);
}

}  // namespace exportation

}  // namespace tessamuro
