/*
 * Typed read access to the JSON an analysis returned: lookups go through json_souple and hand back
 * references, pointers or an optional number, so callers test for nothing instead of catching
 * errors.
 */
#include "moteur/resultat.h"

#include <cmath>

namespace tessamuro {

std::string_view indicateur::nom(Indicateur i) {
  switch (i) {
    case Indicateur::nps: return "nps";
    case Indicateur::satisfaction: return "satisfaction";
    case Indicateur::effort: return "effort";
    case Indicateur::prevalence: return "prevalence";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "nps";
}

const Json& Resultat::liste(std::string_view cle) const { return json_souple::tableau(contenu, cle); }

const Json* Resultat::objet(std::string_view cle) const {
  const Json* v = json_souple::valeur(contenu, cle);
  return v && v->is_object() ? v : nullptr;
}

std::optional<double> Resultat::nombre(std::string_view cle) const {
  // A non-finite number is no number: NaN stands for none here.
  const double x = json_souple::reel(contenu, cle, std::nan(""));
  // With NaN as the fallback, a stored 0 stays distinct from none.
  return std::isnan(x) ? std::nullopt : std::optional(x);
}

const Json& ResultatIndicateur::ensemble() const { return json_souple::objet(contenu, "ensemble"); }

const Json* ResultatIndicateur::groupe(qsizetype i) const {
  const Json& groupes = json_souple::tableau(contenu, "groupes");
  if (i < 0 || static_cast<std::size_t>(i) >= groupes.size()) return nullptr;
  const Json& g = groupes[static_cast<std::size_t>(i)];
  // A null group keeps its position: in [{…}, null, {…}], index 1 gives nothing and index 2 the
  // third group.
  return g.is_object() ? &g : nullptr;
}

}  // namespace tessamuro
