// Request helpers shared by the advanced analyses (regressions, paired
// measures, factorial analyses, classification): the reader of a list of
// numeric variables, the choice of complete rows and the restriction of the
// variables to those rows.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "erreur_zezo.h"
#include "json.h"
#include "lecture.h"
#include "lignes.h"

namespace zezo::avancees {

// One variable as the request gives it: null is a missing value.
using VariableNumerique = Colonne;

// The field `nom` as a list of variables, each a list of numbers or nulls, all
// of one length ("les variables n'ont pas le même nombre de personnes").
ResultatZezo<std::vector<VariableNumerique>> variables_numeriques(Requete requete, std::string_view nom);
// The same with each variable as reals, NaN for a missing value.
ResultatZezo<std::vector<std::vector<double>>> variables_reelles(Requete requete, std::string_view nom);

// The ascending indexes at which every column holds a present, finite value;
// the columns have the length of the first.
std::vector<std::size_t> lignes_completes(std::span<const VariableNumerique* const> colonnes);
std::vector<std::size_t> lignes_completes(std::span<const VariableNumerique> colonnes);
// The same on variables as reals, NaN being missing.
std::vector<std::size_t> lignes_completes(std::span<const std::vector<double>> colonnes);

// Every variable restricted to the given rows (NaN where missing).
std::vector<std::vector<double>> colonnes_aux_lignes(std::span<const VariableNumerique> variables,
                                                     std::span<const std::size_t> lignes);
std::vector<std::vector<double>> colonnes_aux_lignes(std::span<const std::vector<double>> variables,
                                                     std::span<const std::size_t> lignes);

// A JSON list of reals, each non-finite one written null.
Json nombres_json(std::span<const double> valeurs);

}  // namespace zezo::avancees
