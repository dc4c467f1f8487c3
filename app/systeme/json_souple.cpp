#include "systeme/json_souple.h"

#include <cmath>

namespace tessamuro::json_souple {

namespace {

const Json& tableauVide() {
  static const Json vide = Json::array();
  return vide;
}

const Json& objetVide() {
  static const Json vide = Json::object();
  return vide;
}

std::string ecrire(const Json& valeur, int indentation) {
  return valeur.dump(indentation, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

const Json* valeur(const Json& objet, std::string_view cle) {
  if (!objet.is_object()) return nullptr;
  const auto it = objet.find(cle);
  return it == objet.end() ? nullptr : &*it;
}

QString texte(const Json& objet, std::string_view cle, const QString& defaut) {
  const Json* v = valeur(objet, cle);
  return v && v->is_string() ? depuisUtf8(v->get_ref<const std::string&>()) : defaut;
}

QString enTexte(const Json& v) {
  if (v.is_string()) return depuisUtf8(v.get_ref<const std::string&>());
  return depuisUtf8(ecrire(v, -1));
}

QString enTexte(const Json& objet, std::string_view cle, const QString& siAbsent) {
  const Json* v = valeur(objet, cle);
  return v ? enTexte(*v) : siAbsent;
}

bool vrai(const Json& objet, std::string_view cle) {
  const Json* v = valeur(objet, cle);
  return v && v->is_boolean() && v->get<bool>();
}

bool booleen(const Json& objet, std::string_view cle, bool defaut) {
  const Json* v = valeur(objet, cle);
  return v && v->is_boolean() ? v->get<bool>() : defaut;
}

qint64 entier(const Json& objet, std::string_view cle, qint64 defaut) {
  const Json* v = valeur(objet, cle);
  if (!v) return defaut;
  if (v->is_number_integer()) {
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return defaut;
    return v->get<qint64>();
  }
  if (v->is_number_float()) {
    const double d = v->get<double>();
    // 2^63 itself does not fit in a qint64.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9223372036854775808.0)
      return static_cast<qint64>(d);
  }
  return defaut;
}

double reel(const Json& objet, std::string_view cle, double defaut) {
  const Json* v = valeur(objet, cle);
  if (!v || !v->is_number()) return defaut;
  const double d = v->get<double>();
  return std::isfinite(d) ? d : defaut;
}

const Json& tableau(const Json& objet, std::string_view cle) {
  const Json* v = valeur(objet, cle);
  return v && v->is_array() ? *v : tableauVide();
}

const Json& objet(const Json& o, std::string_view cle) {
  const Json* v = valeur(o, cle);
  return v && v->is_object() ? *v : objetVide();
}

QStringList textes(const Json& objet, std::string_view cle) {
  QStringList resultat;
  for (const Json& element : tableau(objet, cle)) resultat.append(enTexte(element));
  return resultat;
}

Json nombre(double valeur) {
  // Doubles hold every integer up to 2^53 exactly; beyond, the real form keeps the value.
  constexpr double limite = 9007199254740992.0;
  if (valeur == std::trunc(valeur) && std::fabs(valeur) <= limite) return static_cast<std::int64_t>(valeur);
  return valeur;
}

QString versTexte(const Json& valeur) { return depuisUtf8(ecrire(valeur, -1)); }

QString versTexteIndente(const Json& valeur, int indentation) {
  return depuisUtf8(ecrire(valeur, indentation));
}

std::string utf8(const QString& texte) {
  // Written straight into the string, sized first: toStdString() would make a
  // QByteArray, then copy it. Imports convert millions of cells with it.
  const auto* c = reinterpret_cast<const char16_t*>(texte.constData());
  const qsizetype n = texte.size();
  std::size_t taille = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = c[i];
    if (u < 0x80) {
      taille += 1;
    } else if (u < 0x800) {
      taille += 2;
    } else if (u >= 0xD800 && u < 0xE000) {
      // A lone surrogate: Qt's own conversion and its replacement.
      if (u >= 0xDC00 || i + 1 == n || c[i + 1] < 0xDC00 || c[i + 1] >= 0xE000) return texte.toStdString();
      taille += 4;
      ++i;
    } else {
      taille += 3;
    }
  }
  std::string s(taille, '\0');
  char* o = s.data();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t u = c[i];
    if (u < 0x80) {
      *o++ = static_cast<char>(u);
      continue;
    }
    if (u >= 0xD800 && u < 0xDC00) u = 0x10000 + ((u - 0xD800) << 10) + (c[++i] - 0xDC00);
    if (u < 0x800) {
      *o++ = static_cast<char>(0xC0 | (u >> 6));
    } else if (u < 0x10000) {
      *o++ = static_cast<char>(0xE0 | (u >> 12));
      *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    } else {
      *o++ = static_cast<char>(0xF0 | (u >> 18));
      *o++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
      *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    }
    *o++ = static_cast<char>(0x80 | (u & 0x3F));
  }
  return s;
}

QString depuisUtf8(const std::string& texte) {
  return QString::fromUtf8(texte.data(), static_cast<qsizetype>(texte.size()));
}

}  // namespace tessamuro::json_souple
