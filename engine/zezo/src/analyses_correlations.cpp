#include "analyses_correlations.h"

#include <cmath>

#include "avancees_variables.h"
#include "correlations.h"
#include "descriptif.h"
#include "echelles.h"
#include "lignes.h"
#include "parallele.h"

namespace zezo::analyses {

namespace {

constexpr double niveau_par_defaut = 0.95;
constexpr std::string_view texte_deux_variables = "il faut au moins deux variables";
// The reply holds three matrices of every pair: 500 variables give three
// quarters of a million entries, and a correlation matrix no one reads
// beyond that.
constexpr std::size_t variables_max = 500;
constexpr std::string_view texte_trop_de_variables = "les corrélations sont limitées à 500 variables";

Json ou_nul(const Resultat<double>& valeur) { return valeur ? Json(*valeur) : Json(); }

}  // namespace

ResultatZezo<ListesCompletes> listes_completes(Requete requete, std::string_view nom) {
  // Reals with NaN for a missing value: half the memory of optional reals,
  // and the same rows kept.
  auto variables = avancees::variables_reelles(requete, nom);
  if (!variables) return std::unexpected(variables.error());
  ListesCompletes resultat;
  if (variables->empty()) return resultat;
  const auto lignes = avancees::lignes_completes(std::span<const std::vector<double>>(*variables));
  resultat.listes = avancees::colonnes_aux_lignes(*variables, lignes);
  resultat.manquants = variables->front().size() - lignes.size();
  return resultat;
}

Reponse correlations(Requete requete) {
  auto lues = listes_completes(requete, "variables");
  if (!lues) return std::unexpected(lues.error());
  // A "methode" that is not a text counts as absent; a text is checked at the
  // first pair, after the count of variables.
  std::string_view methode = "pearson";
  if (auto texte = texte_requis(requete, "methode")) methode = *texte;
  auto niveau = nombre_ou_defaut(requete, "niveau", niveau_par_defaut);
  if (!niveau) return std::unexpected(niveau.error());

  const auto& variables = lues->listes;
  const std::size_t v = variables.size();
  if (v < 2) return std::unexpected(ErreurZezo(ErreurCalcul::parametreInvalide(texte_deux_variables)));
  if (v > variables_max) return std::unexpected(ErreurZezo(ErreurCalcul::parametreInvalide(texte_trop_de_variables)));

  std::vector<std::vector<Json>> coefficients(v, std::vector<Json>(v, Json(1.0)));
  std::vector<std::vector<Json>> p(v, std::vector<Json>(v));
  std::vector<std::vector<Json>> intervalles(v, std::vector<Json>(v));
  correlations::LoisExactes lois;
  for (std::size_t i = 0; i < v; ++i)
    for (std::size_t j = i + 1; j < v; ++j) {
      Resultat<correlations::CoefficientCorrelation> c;
      if (methode == "pearson")
        c = correlations::pearson(variables[i], variables[j], *niveau);
      else if (methode == "spearman")
        c = correlations::spearman(variables[i], variables[j], lois);
      else if (methode == "kendall")
        c = correlations::kendall(variables[i], variables[j], lois);
      else
        return std::unexpected(ErreurZezo::champ("methode"));
      if (!c) return std::unexpected(ErreurZezo(c.error()));
      coefficients[i][j] = coefficients[j][i] = Json(c->coefficient);
      p[i][j] = p[j][i] = Json(c->p);
      if (c->intervalle) intervalles[i][j] = intervalles[j][i] = bornes(c->intervalle->first, c->intervalle->second);
    }

  const auto matrice = [](std::vector<std::vector<Json>>& cases) {
    Json lignes = Json::liste();
    for (auto& ligne : cases) lignes.ajouter(Json(Json::Liste(std::make_move_iterator(ligne.begin()),
                                                              std::make_move_iterator(ligne.end()))));
    return lignes;
  };
  return Json::objet({{"coefficients", matrice(coefficients)},
                      {"effectif", variables.front().size()},
                      {"intervalles", matrice(intervalles)},
                      {"manquants", lues->manquants},
                      {"methode", methode},
                      {"niveau", *niveau},
                      {"p", matrice(p)}});
}

Reponse fiabilite(Requete requete) {
  auto lues = listes_completes(requete, "items");
  if (!lues) return std::unexpected(lues.error());
  const auto& items = lues->listes;
  if (items.size() < 2) return std::unexpected(ErreurZezo(ErreurCalcul::parametreInvalide(echelles::texte_deux_items)));
  auto f = echelles::fiabilite_des_items(items);
  if (!f) return std::unexpected(ErreurZezo(f.error()));

  std::vector<Json> moyennes_items(items.size()), ecarts_items(items.size());
  // Each item's standard deviation is the root of the variance the alphas took.
  parallele::pour_chaque(items.size(), items.size() * items.front().size(), [&](std::size_t j) {
    moyennes_items[j] = ou_nul(descriptif::moyenne(items[j]));
    const auto& variance = f->variances[j];
    ecarts_items[j] = variance ? Json(std::sqrt(*variance)) : Json();
  });
  Json moyennes(std::move(moyennes_items)), ecarts_types(std::move(ecarts_items)), sans_item = Json::liste();
  for (const auto& a : f->alpha_sans_item) sans_item.ajouter(a ? Json(*a) : Json());
  return Json::objet({{"alpha", f->alpha},
                      {"alpha_sans_item", std::move(sans_item)},
                      {"correlation_item_total", Json::reels(f->correlation_item_total)},
                      {"ecarts_types", std::move(ecarts_types)},
                      {"effectif", items.front().size()},
                      {"items", items.size()},
                      {"manquants", lues->manquants},
                      {"moyennes", std::move(moyennes)}});
}

}  // namespace zezo::analyses
