// A circular GPS zone of a project's public answer link: where answers are
// wanted, and how many. Its JSON form is the one the backend keeps in the
// link's "zones" array and the answer page reads: keys in a fixed order, the
// key "quota" only for a zone that has one.
// Rules kept: a received zone counts only when its centre and radius are
// numbers; its radius and quota are whole metres and answers, rounded halves
// away from zero.
#pragma once

#include "systeme/json_souple.h"

#include <QString>

#include <optional>

namespace tessamuro {

struct ZoneGps {
  QString id;
  QString nom;
  double lat = 0;
  double lon = 0;
  qint64 rayonM = 0;
  std::optional<qint64> quota;

  // A zone from its JSON object; none unless "lat", "lon" and "rayon_m" are
  // finite numbers.
  static std::optional<ZoneGps> depuisJson(const Json& valeur);
  // "id", "nom", "lat", "lon", "rayon_m" and, with a quota, "quota".
  Json versJson() const;
  // "z" and the present time in microseconds since 1970 UTC, in base 36.
  static QString nouvelId();

  friend bool operator==(const ZoneGps&, const ZoneGps&) = default;
};

}  // namespace tessamuro
