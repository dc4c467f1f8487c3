/*
 * Cuts one report part out of a document's flat list of blocks by searching for headings.
 */
#include "systeme/document.h"

#include <algorithm>

namespace tessamuro {

std::vector<Bloc> Document::section(const QString& id) const {
  const auto estTitre = [](const Bloc& b) { return std::holds_alternative<BlocTitre>(b); };
  const auto debut = std::find_if(blocs.begin(), blocs.end(), [&](const Bloc& b) {
    const auto* titre = std::get_if<BlocTitre>(&b);
    return titre && titre->id == id;
  });
  if (debut == blocs.end()) return {};
  // Starts after the opening heading, which would otherwise match itself and give an empty part.
  const auto fin = std::find_if(std::next(debut), blocs.end(), estTitre);
  return {debut, fin};
}

}  // namespace tessamuro
