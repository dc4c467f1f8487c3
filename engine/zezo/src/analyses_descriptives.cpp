#include "analyses_descriptives.h"

#include "descriptif.h"
#include "echelles.h"
#include "tris.h"

namespace zezo::analyses {

namespace {

constexpr double niveau_par_defaut = 0.95;

// The optional parts of a summary: null when the library refuses them.
Json ou_nul(const Resultat<double>& valeur) { return valeur ? Json(*valeur) : Json(); }

}  // namespace

Reponse resume(Requete requete) {
  auto valeurs = champ_reels_presents(requete, "valeurs");
  if (!valeurs) return std::unexpected(valeurs.error());
  auto niveau = nombre_ou_defaut(requete, "niveau", niveau_par_defaut);
  if (!niveau) return std::unexpected(niveau.error());

  // The test first: the description then takes the values over.
  const auto normalite = echelles::shapiro_wilk(valeurs->valeurs);
  // Only the summary and the fences may end the analysis; the fences' checks
  // are the summary's.
  auto description = descriptif::decrire(std::move(valeurs->valeurs), *niveau);
  if (!description) return std::unexpected(description.error());
  const auto& sommaire = description->resume;
  const auto& intervalle = description->intervalle;

  return Json::objet({
      {"effectif", sommaire.n},
      {"manquants", valeurs->manquants},
      {"moyenne", sommaire.moyenne},
      {"ecart_type", sommaire.ecart_type},
      {"minimum", sommaire.minimum},
      {"premier_quartile", sommaire.premier_quartile},
      {"mediane", sommaire.mediane},
      {"troisieme_quartile", sommaire.troisieme_quartile},
      {"maximum", sommaire.maximum},
      {"asymetrie", ou_nul(description->asymetrie)},
      {"aplatissement", ou_nul(description->aplatissement)},
      {"intervalle", intervalle ? bornes(intervalle->bas, intervalle->haut) : Json()},
      {"niveau", *niveau},
      {"extremes", Json::objet({{"nombre", description->hors_barrieres},
                                {"borne_basse", description->extremes.borne_basse},
                                {"borne_haute", description->extremes.borne_haute}})},
      {"normalite", normalite ? Json::objet({{"w", normalite->w}, {"p", normalite->p}}) : Json()},
  });
}

Reponse tri_a_plat(Requete requete) {
  auto codes = champ_codes_presents(requete, "codes");
  if (!codes) return std::unexpected(codes.error());
  auto modalites = entier_naturel(requete, "modalites");
  if (!modalites) return std::unexpected(modalites.error());
  auto niveau = nombre_ou_defaut(requete, "niveau", niveau_par_defaut);
  if (!niveau) return std::unexpected(niveau.error());
  const std::size_t manquants = codes->manquants;

  auto tri = tris::tri_a_plat(codes->valeurs, *modalites);
  if (!tri) return std::unexpected(tri.error());
  // A refused level ends the analysis although the table itself was computed.
  Json intervalles = Json::liste();
  for (tris::Effectif effectif : tri->effectifs) {
    auto ic = descriptif::intervalle_proportion(effectif, tri->total, *niveau);
    if (!ic) return std::unexpected(ic.error());
    intervalles.ajouter(bornes(ic->bas * 100, ic->haut * 100));
  }

  return Json::objet({
      {"total", tri->total},
      {"manquants", manquants},
      {"effectifs", Json::entiers(tri->effectifs)},
      {"pourcentages", Json::reels(tri->pourcentages)},
      {"cumules", Json::reels(tri->cumules)},
      {"modes", Json::entiers(tri->modes)},
      {"intervalles", std::move(intervalles)},
      {"niveau", *niveau},
  });
}

Reponse choix_multiple(Requete requete) {
  auto modalites = entier_naturel(requete, "modalites");
  if (!modalites) return std::unexpected(modalites.error());
  auto reponses = champ_listes_codes(requete, "reponses");
  if (!reponses) return std::unexpected(reponses.error());
  std::vector<std::vector<tris::Code>> personnes;
  personnes.reserve(reponses->size());
  for (const auto& liste : *reponses) personnes.push_back(valeurs_presentes(liste));

  auto table = tris::choix_multiple(personnes, *modalites);
  if (!table) return std::unexpected(table.error());

  return Json::objet({
      {"repondants", table->repondants},
      {"manquants", personnes.size() - table->repondants},
      {"reponses", table->reponses},
      {"effectifs", Json::entiers(table->effectifs)},
      {"sur_repondants", Json::reels(table->sur_repondants)},
      {"sur_reponses", Json::reels(table->sur_reponses)},
  });
}

}  // namespace zezo::analyses
