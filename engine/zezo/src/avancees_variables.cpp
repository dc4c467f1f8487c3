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

namespace {

bool presente(const std::optional<double>& valeur) { return valeur.has_value() && std::isfinite(*valeur); }
bool presente(double valeur) { return std::isfinite(valeur); }

template <typename Colonne>
std::vector<std::size_t> lignes_completes_de(std::span<const Colonne* const> colonnes) {
  if (colonnes.empty()) return {};
  const std::size_t n = colonnes.front()->size();
  // Runs of rows side by side, each listing its own in order, then joined.
  const std::size_t fils = parallele::fils_pour(n * colonnes.size(), n);
  std::vector<std::vector<std::size_t>> runs(fils);
  // Within a run the columns are walked one after the other, each in order,
  // marking the rows it lacks: no jump from column to column at each row.
  parallele::executer(fils, [&](std::size_t r) {
    const std::size_t debut = n * r / fils, fin = n * (r + 1) / fils;
    std::vector<char> completes(fin - debut, 1);
    for (const auto* colonne : colonnes) {
      const auto* valeurs = colonne->data() + debut;
      for (std::size_t i = 0; i < completes.size(); ++i) completes[i] &= static_cast<char>(presente(valeurs[i]));
    }
    auto& lignes = runs[r];
    for (std::size_t i = 0; i < completes.size(); ++i)
      if (completes[i]) lignes.push_back(debut + i);
  });
  if (fils == 1) return std::move(runs.front());
  std::vector<std::size_t> lignes;
  std::size_t total = 0;
  for (const auto& r : runs) total += r.size();
  lignes.reserve(total);
  for (const auto& r : runs) lignes.insert(lignes.end(), r.begin(), r.end());
  return lignes;
}

template <typename Colonne>
std::vector<const Colonne*> vues(std::span<const Colonne> colonnes) {
  std::vector<const Colonne*> v;
  v.reserve(colonnes.size());
  for (const auto& colonne : colonnes) v.push_back(&colonne);
  return v;
}

}  // namespace

std::vector<std::size_t> lignes_completes(std::span<const VariableNumerique* const> colonnes) {
  return lignes_completes_de(colonnes);
}

std::vector<std::size_t> lignes_completes(std::span<const VariableNumerique> colonnes) {
  const auto v = vues(colonnes);
  return lignes_completes_de(std::span<const VariableNumerique* const>(v));
}

std::vector<std::size_t> lignes_completes(std::span<const std::vector<double>> colonnes) {
  const auto v = vues(colonnes);
  return lignes_completes_de(std::span<const std::vector<double>* const>(v));
}

std::vector<std::vector<double>> colonnes_aux_lignes(std::span<const VariableNumerique> variables,
                                                     std::span<const std::size_t> lignes) {
  std::vector<std::vector<double>> colonnes(variables.size());
  parallele::pour_chaque(variables.size(), variables.size() * lignes.size(), [&](std::size_t v) {
    colonnes[v] = valeurs_aux_lignes(lignes, variables[v]);
  });
  return colonnes;
}

std::vector<std::vector<double>> colonnes_aux_lignes(std::span<const std::vector<double>> variables,
                                                     std::span<const std::size_t> lignes) {
  std::vector<std::vector<double>> colonnes(variables.size());
  parallele::pour_chaque(variables.size(), variables.size() * lignes.size(), [&](std::size_t v) {
    auto& c = colonnes[v];
    c.reserve(lignes.size());
    for (std::size_t i : lignes) c.push_back(variables[v][i]);
  });
  return colonnes;
}

Json nombres_json(std::span<const double> valeurs) { return Json::reels(valeurs); }

}  // namespace zezo::avancees
