// The cross table of two single-choice questions, "tableau_croise": counts,
// margins and profiles, then the chi-square test of independence on the
// table without its empty rows and columns, and Fisher's test when that
// table is 2 × 2.
#pragma once

#include "erreur_zezo.h"
#include "lecture.h"
#include "tris.h"

#include <cstdint>
#include <vector>

namespace zezo::analyses {

Reponse tableau_croise(Requete requete);

// A table of reals as a list of rows.
Json table_reels(const std::vector<std::vector<double>>& table);

// Tables (or lists of groups) of more cells than the library counts are
// refused before anything is counted.
inline constexpr std::uint64_t cases_croisees_max = tris::cases_max;
// "il y a trop de modalités : regroupez des réponses" when
// modalites_lignes × modalites_colonnes exceeds the limit.
ResultatZezo<void> verifier_cases(std::uint64_t modalites_lignes, std::uint64_t modalites_colonnes);

}  // namespace zezo::analyses
