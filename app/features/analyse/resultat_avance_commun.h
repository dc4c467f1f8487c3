// What the result views read replies with: the messages in force and the
// finite numbers of a reply's maps, lists and matrices. An entry out of range
// reads as none, never as an error.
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

// Entry i of a list; null when absent.
inline const Json& entree(const Json& liste, qsizetype i) {
  static const Json rien;
  return liste.is_array() && i >= 0 && static_cast<std::size_t>(i) < liste.size() ? liste[std::size_t(i)] : rien;
}

// The number at entry i of a list, or at (i, j) of a matrix.
inline std::optional<double> nombreA(const Json& liste, qsizetype i) { return nombre(entree(liste, i)); }
inline std::optional<double> nombreA(const Json& matrice, qsizetype i, qsizetype j) {
  return nombre(entree(entree(matrice, i), j));
}

}  // namespace tessamuro::resultat_avance
