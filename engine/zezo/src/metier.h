// The survey-business analyses: indicators of satisfaction surveys, the
// achievement rate of a target, the importance-satisfaction matrix, sample
// sizes and margins of error, the allocation of a sample over strata, and
// the weighted tables, means and post-stratification weights.
#pragma once

#include "erreur_zezo.h"
#include "lecture.h"

#include <span>
#include <string_view>

namespace zezo::metier {

Reponse indicateur(Requete requete);
Reponse realisation(Requete requete);
Reponse matrice(Requete requete);
Reponse marge_erreur(Requete requete);
Reponse taille_echantillon(Requete requete);
Reponse repartition(Requete requete);
Reponse tri_pondere(Requete requete);
Reponse croise_pondere(Requete requete);
Reponse moyennes_ponderees(Requete requete);
Reponse post_stratification(Requete requete);

// One indicator ("nps", "satisfaction", "effort" or "prevalence") on the
// present values of all persons or of one group.
ResultatZezo<Json> calculer_indicateur(std::string_view genre, std::span<const double> valeurs, double seuil,
                                       double niveau);

}  // namespace zezo::metier
