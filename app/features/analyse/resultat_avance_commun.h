// What the two halves of the advanced results read replies with: the
// messages in force and the finite numbers of a reply's maps and lists.
#pragma once

#include "l10n/app_localizations.h"
#include "moteur/analyse_textes.h"
#include "systeme/json_souple.h"

#include <cmath>
#include <optional>
#include <string_view>

namespace tessamuro::resultat_avance {

inline const AppLocalizations& m() { return AppLocalizations::of(); }

// A finite number, or none (null, a text, a missing entry).
inline std::optional<double> nombre(const Json& valeur) {
  if (!valeur.is_number()) return std::nullopt;
  const double x = valeur.get<double>();
  return std::isfinite(x) ? std::optional(x) : std::nullopt;
}

inline std::optional<double> nombre(const Json& objet, std::string_view cle) {
  const Json* v = json_souple::valeur(objet, cle);
  return v ? nombre(*v) : std::nullopt;
}

}  // namespace tessamuro::resultat_avance
