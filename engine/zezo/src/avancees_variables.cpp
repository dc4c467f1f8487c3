#include "avancees_variables.h"

#include <cmath>

#include "parallele.h"

namespace zezo::avancees {

namespace {

// The variables read, when all have the length of the first.
template <typename Variables>
ResultatZezo<Variables> de_meme_longueur(ResultatZezo<Variables> variables) {
  if (!variables) return variables;
  for (const auto& variable : *variables)
    if (auto meme = meme_longueur(variable.size(), variables->front().size()); !meme)
      return std::unexpected(meme.error());
  return variables;
}

}  // namespace

ResultatZezo<std::vector<VariableNumerique>> variables_numeriques(Requete requete, std::string_view nom) {
  return de_meme_longueur(champ_listes_nombres(requete, nom));
}

ResultatZezo<std::vector<std::vector<double>>> variables_reelles(Requete requete, std::string_view nom) {
  return de_meme_longueur(champ_listes_reels(requete, nom));
}

std::vector<std::size_t> lignes_completes(std::span<const VariableNumerique* const> colonnes) {
  std::vector<std::size_t> lignes;
  if (colonnes.empty()) return lignes;
  const std::size_t n = colonnes.front()->size();
  for (std::size_t i = 0; i < n; ++i) {
    bool complete = true;
    for (const auto* colonne : colonnes) {
      const auto& valeur = (*colonne)[i];
      if (!valeur || !std::isfinite(*valeur)) {
        complete = false;
        break;
      }
    }
    if (complete) lignes.push_back(i);
  }
  return lignes;
}

std::vector<std::size_t> lignes_completes(std::span<const VariableNumerique> colonnes) {
  std::vector<const VariableNumerique*> vues;
  vues.reserve(colonnes.size());
  for (const auto& colonne : colonnes) vues.push_back(&colonne);
  return lignes_completes(std::span<const VariableNumerique* const>(vues));
}

std::vector<std::vector<double>> colonnes_aux_lignes(std::span<const VariableNumerique> variables,
                                                     std::span<const std::size_t> lignes) {
  std::vector<std::vector<double>> colonnes(variables.size());
  parallele::pour_chaque(variables.size(), variables.size() * lignes.size(), [&](std::size_t v) {
    colonnes[v] = valeurs_aux_lignes(lignes, variables[v]);
  });
  return colonnes;
}

Json nombres_json(std::span<const double> valeurs) { return Json::reels(valeurs); }

}  // namespace zezo::avancees
