#include "serveur/zones_gps.h"

#include "systeme/temps.h"

#include <algorithm>
#include <cmath>

namespace tessamuro {

namespace {

// A finite number under `cle`, else none.
std::optional<double> nombre(const Json& objet, std::string_view cle) {
  const Json* v = json_souple::valeur(objet, cle);
  if (!v || !v->is_number()) return std::nullopt;
  const double d = v->get<double>();
  return std::isfinite(d) ? std::optional(d) : std::nullopt;
}

// Halves away from zero (std::round), held inside what a double gives back.
qint64 arrondi(double d) {
  constexpr double borne = 9.2e18;
  return qint64(std::clamp(std::round(d), -borne, borne));
}

QString texteOuVide(const Json& objet, std::string_view cle) {
  const Json* v = json_souple::valeur(objet, cle);
  return v && !v->is_null() ? json_souple::enTexte(*v) : QString();
}

}  // namespace

std::optional<ZoneGps> ZoneGps::depuisJson(const Json& valeur) {
  if (!valeur.is_object()) return std::nullopt;
  const std::optional<double> lat = nombre(valeur, "lat");
  const std::optional<double> lon = nombre(valeur, "lon");
  const std::optional<double> rayon = nombre(valeur, "rayon_m");
  if (!lat || !lon || !rayon) return std::nullopt;
  ZoneGps z{.id = texteOuVide(valeur, "id"), .nom = texteOuVide(valeur, "nom"), .lat = *lat, .lon = *lon,
            .rayonM = arrondi(*rayon)};
  if (const std::optional<double> quota = nombre(valeur, "quota")) z.quota = arrondi(*quota);
  return z;
}

Json ZoneGps::versJson() const {
  Json o = Json::object();
  o["id"] = json_souple::utf8(id);
  o["nom"] = json_souple::utf8(nom);
  o["lat"] = json_souple::nombre(lat);
  o["lon"] = json_souple::nombre(lon);
  o["rayon_m"] = rayonM;
  if (quota) o["quota"] = *quota;
  return o;
}

QString ZoneGps::nouvelId() {
  return QStringLiteral("z") + QString::number(temps::instant(), 36);
}

}  // namespace tessamuro
