#include "lignes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace zezo {

namespace {

constexpr double manquant = std::numeric_limits<double>::quiet_NaN();

}  // namespace

std::vector<double> colonne(const std::vector<std::vector<double>>& listes, std::size_t p) {
  std::vector<double> valeurs;
  valeurs.reserve(listes.size());
  for (const auto& liste : listes) valeurs.push_back(liste[p]);
  return valeurs;
}

}  // namespace zezo

namespace zezo::analyses {

std::vector<std::vector<double>> copier_groupes(const std::vector<std::vector<double>>& groupes,
                                                std::span<const std::size_t> positions) {
  std::vector<std::vector<double>> copies;
  copies.reserve(positions.size());
  for (std::size_t p : positions) copies.push_back(groupes[p]);
  return copies;
}

Json comparaison_en_json(std::span<const std::uint64_t> codes, std::size_t i, std::size_t j, double difference,
                         double p, std::optional<std::pair<double, double>> intervalle) {
  return Json::objet({
      {"groupes", Json::entiers(std::array{codes[i], codes[j]})},
      {"difference", difference},
      {"p", p},
      {"intervalle", intervalle ? bornes(intervalle->first, intervalle->second) : Json()},
  });
}

}  // namespace zezo::analyses

namespace zezo::avancees {

std::vector<const Colonne*> colonnes_avec_reponse(const Colonne& reponse, const std::vector<Colonne>& explicatives) {
  std::vector<const Colonne*> colonnes;
  colonnes.reserve(explicatives.size() + 1);
  colonnes.push_back(&reponse);
  for (const auto& c : explicatives) colonnes.push_back(&c);
  return colonnes;
}

std::vector<double> valeurs_aux_lignes(std::span<const std::size_t> lignes, const Colonne& variable) {
  std::vector<double> valeurs;
  valeurs.reserve(lignes.size());
  for (std::size_t i : lignes) valeurs.push_back(variable[i].value_or(manquant));
  return valeurs;
}

std::vector<std::uint64_t> codes_aux_lignes(const std::vector<std::vector<std::uint64_t>>& colonnes,
                                            std::size_t numero, std::span<const std::size_t> lignes) {
  std::vector<std::uint64_t> codes;
  codes.reserve(lignes.size());
  for (std::size_t i : lignes) codes.push_back(colonnes[numero][i]);
  return codes;
}

std::vector<double> ligne_reelle(const std::vector<std::vector<double>>& colonnes, std::size_t personne) {
  return colonne(colonnes, personne);
}

std::vector<bool> ligne_binaire(const std::vector<std::vector<double>>& colonnes, std::size_t personne) {
  std::vector<bool> ligne;
  ligne.reserve(colonnes.size());
  for (const auto& c : colonnes) ligne.push_back(c[personne] == 1.0);
  return ligne;
}

std::vector<double> valeurs_ligne(const std::vector<Colonne>& variables, std::size_t personne) {
  std::vector<double> ligne;
  ligne.reserve(variables.size());
  for (const auto& v : variables) ligne.push_back(v[personne].value_or(manquant));
  return ligne;
}

std::vector<double> premieres_valeurs(std::span<const double> valeurs, std::size_t n) {
  const auto fin = valeurs.begin() + static_cast<std::ptrdiff_t>(std::min(n, valeurs.size()));
  return {valeurs.begin(), fin};
}

std::vector<double> derniers_inverses(std::span<const double> valeurs, std::size_t n) {
  const std::size_t k = std::min(n, valeurs.size());
  return {valeurs.rbegin(), valeurs.rbegin() + static_cast<std::ptrdiff_t>(k)};
}

std::vector<std::vector<double>> moyennes_de_groupe(const std::vector<std::vector<double>>& sommes,
                                                    std::span<const std::uint64_t> effectifs) {
  std::vector<std::vector<double>> moyennes;
  moyennes.reserve(sommes.size());
  for (std::size_t g = 0; g < sommes.size(); ++g) {
    const double diviseur = effectifs[g] == 0 ? 1.0 : static_cast<double>(effectifs[g]);
    auto& ligne = moyennes.emplace_back();
    ligne.reserve(sommes[g].size());
    for (double s : sommes[g]) ligne.push_back(s / diviseur);
  }
  return moyennes;
}

Json axe_json(std::span<const double> valeurs_propres, std::span<const double> parts, double& cumul, std::size_t i) {
  cumul += parts[i];
  return Json::objet({{"valeur_propre", valeurs_propres[i]}, {"part", parts[i]}, {"cumul", cumul}});
}

Json axes_json(std::span<const double> valeurs_propres, std::span<const double> parts) {
  const std::size_t n = std::min({valeurs_propres.size(), parts.size(), axes_montres});
  Json axes = Json::liste();
  double cumul = 0.0;
  for (std::size_t i = 0; i < n; ++i) axes.ajouter(axe_json(valeurs_propres, parts, cumul, i));
  return axes;
}

Json individu_json(std::size_t rang, std::pair<double, double> coordonnees) {
  return Json::objet({{"rang", rang},
                      {"coordonnees", bornes(coordonnees.first, coordonnees.second)}});
}

Json individus_json(std::span<const std::size_t> lignes, std::span<const std::pair<double, double>> coordonnees) {
  const std::size_t n = std::min(lignes.size(), coordonnees.size());
  // The text of individu_json written straight: a hundred thousand small
  // objects would cost more to build than to write.
  return Json::liste_ecrite(n, [&](std::size_t k, std::string& texte) {
    texte += R"({"coordonnees":[)";
    ecrire_reel(coordonnees[k].first, texte);
    texte += ',';
    ecrire_reel(coordonnees[k].second, texte);
    texte += R"(],"rang":)";
    ecrire_naturel(lignes[k], texte);
    texte += '}';
  });
}

Json modalite_json(std::uint64_t code, std::span<const double> coordonnees, std::size_t k) {
  const auto premieres = premieres_valeurs(coordonnees, k);
  return Json::objet({{"modalite", code}, {"coordonnees", Json::reels(premieres)}});
}

std::optional<std::uint64_t> naturel_du_libelle(std::string_view libelle) {
  if (!libelle.empty() && libelle.front() == '+') libelle.remove_prefix(1);
  if (libelle.empty() || libelle.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint64_t n = 0;
  if (std::from_chars(libelle.data(), libelle.data() + libelle.size(), n).ec != std::errc{}) return std::nullopt;
  return n;
}

Json modalite_acm_json(std::string_view libelle, std::uint64_t question, std::span<const double> coordonnees,
                       std::size_t k) {
  const auto code = naturel_du_libelle(libelle);
  const auto premieres = premieres_valeurs(coordonnees, k);
  return Json::objet({{"question", question},
                      {"modalite", code ? Json(*code) : Json()},
                      {"coordonnees", Json::reels(premieres)}});
}

void rapports_cotes_json(std::span<const RapportCotes> rapports, Json& liste) {
  if (!liste.est_liste()) liste = Json::liste();
  for (const auto& r : rapports)
    liste.ajouter(Json::objet({{"valeur", r.valeur}, {"intervalle", bornes(r.bas, r.haut)}}));
}

}  // namespace zezo::avancees

namespace zezo::metier {

Json poids_strates(std::span<const double> tailles, std::span<const std::uint64_t> alloues) {
  Json poids = Json::liste();
  const std::size_t n = std::min(tailles.size(), alloues.size());
  for (std::size_t h = 0; h < n; ++h)
    poids.ajouter(alloues[h] == 0 ? Json() : Json(tailles[h] / static_cast<double>(alloues[h])));
  return poids;
}

std::vector<double> poids_par_personne(std::span<const std::optional<std::uint64_t>> groupes,
                                       std::span<const double> poids_groupes) {
  std::vector<double> poids;
  poids.reserve(groupes.size());
  for (const auto& g : groupes) poids.push_back(g ? poids_groupes[*g] : 1.0);
  return poids;
}

}  // namespace zezo::metier
