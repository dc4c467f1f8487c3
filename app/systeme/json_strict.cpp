#include "systeme/json_strict.h"

#include "l10n/texte_iu.h"

#include <cmath>

namespace tessamuro {

ErreurReference::ErreurReference(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace json_strict {

namespace {

QString nomCle(std::string_view cle) { return QString::fromUtf8(cle.data(), qsizetype(cle.size())); }

[[noreturn]] void attendu(const QString& ou, const char* fr, const char* en) {
  throw ErreurReference(texteIu("« %1 » : %2 attendu.", "“%1”: %2 expected.").arg(ou, texteIu(fr, en)));
}

}  // namespace

Json objetRacine(const QByteArray& texte) {
  Json racine = json_souple::lire(texte);
  if (racine.is_discarded())
    throw ErreurReference(texteIu("Le fichier n'est pas du JSON valide.", "The file is not valid JSON."));
  if (!racine.is_object())
    throw ErreurReference(texteIu("Le fichier n'est pas un objet JSON.", "The file is not a JSON object."));
  return racine;
}

const Json& exiger(const Json& objet, std::string_view cle) {
  const Json* v = json_souple::valeur(objet, cle);
  if (!v)
    throw ErreurReference(texteIu("Clé « %1 » manquante.", "Key “%1” is missing.").arg(nomCle(cle)));
  return *v;
}

QString texte(const Json& objet, std::string_view cle) {
  const Json& v = exiger(objet, cle);
  if (!v.is_string()) attendu(nomCle(cle), "un texte", "a text");
  return json_souple::depuisUtf8(v.get_ref<const std::string&>());
}

const Json& tableau(const Json& objet, std::string_view cle) {
  const Json& v = exiger(objet, cle);
  if (!v.is_array()) attendu(nomCle(cle), "un tableau", "an array");
  return v;
}

double nombre(const Json& valeur, const QString& ou) {
  if (!valeur.is_number()) attendu(ou, "un nombre", "a number");
  return valeur.get<double>();
}

double reel(const Json& objet, std::string_view cle) { return nombre(exiger(objet, cle), nomCle(cle)); }

qint64 entierTronque(const Json& objet, std::string_view cle) {
  const Json& v = exiger(objet, cle);
  if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
    attendu(nomCle(cle), "un entier sur 64 bits", "a 64-bit integer");
  if (v.is_number_integer()) return v.get<qint64>();
  const double d = std::trunc(nombre(v, nomCle(cle)));
  // 2^63 is exact as a double; the cast of anything at or beyond it is undefined.
  if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
    attendu(nomCle(cle), "un entier sur 64 bits", "a 64-bit integer");
  return static_cast<qint64>(d);
}

}  // namespace json_strict
}  // namespace tessamuro
