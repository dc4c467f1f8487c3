#include "projet/valeur_reponse.h"

#include <sqlite3.h>

#include <QByteArrayView>

#include <cmath>
#include <limits>

namespace tessamuro::valeur_reponse {

std::optional<QString> typeRefuse(const Json& v) {
  if (v.is_string() || v.is_number_integer()) return std::nullopt;
  if (v.is_number_float())
    return std::isfinite(v.get<double>()) ? std::nullopt : std::optional(QStringLiteral("nombre non fini"));
  if (v.is_boolean()) return QStringLiteral("booléen");
  if (v.is_null()) return QStringLiteral("null");
  if (v.is_array()) return QStringLiteral("liste");
  return QStringLiteral("objet");
}

sqlite::Valeur versSql(const Json& v) {
  if (v.is_string()) return json_souple::depuisUtf8(v.get_ref<const std::string&>());
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n > std::uint64_t(std::numeric_limits<qint64>::max())) return double(n);
    return qint64(n);
  }
  if (v.is_number_integer()) return qint64(v.get<std::int64_t>());
  if (v.is_number_float()) return v.get<double>();
  return {};
}

void lier(sqlite::Requete& requete, int position, const Json& valeur, bool enPlace) {
  if (!valeur.is_string()) {
    requete.lier(position, versSql(valeur));
    return;
  }
  const std::string& texte = valeur.get_ref<const std::string&>();
  if (enPlace) requete.lierUtf8EnPlace(position, texte);
  else requete.lierUtf8(position, texte);
}

Json depuisSql(const sqlite::Valeur& v) {
  if (v.estEntier()) return v.entier();
  if (v.estReel()) return v.reel();
  if (v.estNul()) return nullptr;
  return json_souple::utf8(v.texte());
}

Json depuisColonne(const sqlite::Requete& requete, int colonne) {
  switch (sqlite3_column_type(requete.brut(), colonne)) {
    case SQLITE_INTEGER: return requete.entier(colonne);
    case SQLITE_FLOAT: return requete.reel(colonne);
    case SQLITE_NULL: return nullptr;
    default: break;
  }
  // UTF-8 is read as it is; other bytes take depuisSql's way through QString,
  // which replaces what is not UTF-8.
  const std::string_view octets = requete.utf8(colonne);
  if (QByteArrayView(octets.data(), qsizetype(octets.size())).isValidUtf8()) return std::string(octets);
  return depuisSql(requete.colonne(colonne));
}

}  // namespace tessamuro::valeur_reponse
