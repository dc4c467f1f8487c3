// "correlations": the matrix of coefficients, p-values and intervals between
// two or more numeric variables (Pearson, Spearman or Kendall); "fiabilite":
// the reliability table of a scale of items. Both keep only the persons who
// have a value in every list.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "erreur_zezo.h"
#include "lecture.h"

namespace zezo::analyses {

struct ListesCompletes {
  std::vector<std::vector<double>> listes;  // one per variable, complete persons only
  std::uint64_t manquants = 0;
};

// The lists of field `nom` (numbers or nulls, one length for all), reduced to
// the persons complete in every list.
ResultatZezo<ListesCompletes> listes_completes(Requete requete, std::string_view nom);

Reponse correlations(Requete requete);
Reponse fiabilite(Requete requete);

}  // namespace zezo::analyses
