// The result model of the engine client: what an analysis gives back (the
// reply's result map with the labels of its categories or variables), and the
// names of the analyses and indicators that the screens and recipes choose.
#pragma once

#include "systeme/json_souple.h"

#include <QStringList>

#include <optional>
#include <string_view>

namespace tessamuro {

// The nine analyses of the analysis step, in this order: screens keep the
// index, recipes the name.
enum class Analyse { tri, croise, moyennes, correlations, fiabilite, expliquer, resumer, groupes, apparies };

// The survey indicators, sent to the engine by name.
enum class Indicateur { nps, satisfaction, effort, prevalence };

// The kind of a result; only ever compared for equality.
enum class GenreResultat {
  tri,
  choixMultiple,
  resume,
  croise,
  moyennes,
  correlations,
  fiabilite,
  regressionLineaire,
  regressionLogistique,
  acp,
  afc,
  acm,
  classification,
  apparies,
};

namespace indicateur {
// "nps", "satisfaction", "effort" or "prevalence".
std::string_view nom(Indicateur i);
}  // namespace indicateur

// One engine result: its kind, the reply's result map, and two label lists
// whose meaning depends on the kind (the categories of the variable, of the
// row and column variables, the names of the variables or columns).
struct Resultat {
  GenreResultat genre;
  Json contenu;
  QStringList libelles;
  QStringList libelles2;

  // The list under `cle`, an empty list when the key is absent or not a list.
  const Json& liste(std::string_view cle) const;
  // The map under `cle`, or nothing.
  const Json* objet(std::string_view cle) const;
  // The finite number under `cle`, or nothing.
  std::optional<double> nombre(std::string_view cle) const;
};

// The reply of an indicator request, with the category labels of the
// breakdown variable (empty without a breakdown).
struct ResultatIndicateur {
  Json contenu;
  QStringList libelles;

  // The result over all values.
  const Json& ensemble() const;
  // The result of the group of index i, or nothing: no breakdown, an index
  // beyond the list, or a group the engine left empty (null).
  const Json* groupe(qsizetype i) const;
};

}  // namespace tessamuro
