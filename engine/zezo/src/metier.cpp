#include "metier.h"

#include "analyses_croisees.h"
#include "descriptif.h"
#include "lois.h"
#include "qualitatif.h"
#include "taille.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace zezo::metier {

namespace {

constexpr double niveau_par_defaut = 0.95;

std::unexpected<ErreurZezo> refus(std::string_view texte) {
  return std::unexpected(ErreurZezo(ErreurCalcul::parametreInvalide(texte)));
}

// Greater than 0 and finite; NaN never is.
bool positif(double x) { return std::isfinite(x) && x > 0; }

bool niveau_valide(double niveau) { return niveau > 0 && niveau < 1; }

// The two-sided normal quantile of a confidence level.
ResultatZezo<double> z_du_niveau(double niveau) {
  auto z = lois::quantile_normal(niveau * 0.5 + 0.5);
  if (!z) return std::unexpected(z.error());
  return *z;
}

constexpr std::string_view texte_z = "z doit être positif";
constexpr std::string_view texte_proportion = "la proportion doit être strictement entre 0 et 1";
constexpr std::string_view texte_population_effectif = "la population doit dépasser l'effectif interrogé";
constexpr std::string_view texte_marge = "la marge d'erreur doit être positive";
constexpr std::string_view texte_ecart_type = "l'écart-type doit être positif";
constexpr std::string_view texte_n0 = "n0 doit être positif";
constexpr std::string_view texte_population = "la population doit être positive";
constexpr std::string_view texte_cible = "la cible doit être différente de la valeur de référence";

// The design effect of an optional cluster size; "rho" is read only with it.
ResultatZezo<std::optional<double>> effet_de_plan_demande(Requete requete) {
  auto grappe = nombre_optionnel(requete, "taille_grappe");
  if (!grappe) return std::unexpected(grappe.error());
  if (!*grappe) return std::nullopt;
  auto rho = nombre_ou_defaut(requete, "rho", 0.05);
  if (!rho) return std::unexpected(rho.error());
  auto effet = taille::effet_de_plan(**grappe, *rho);
  if (!effet) return std::unexpected(effet.error());
  return *effet;
}

// ⌈n⌉ as a count: beyond 64 bits the largest count, NaN or negative 0.
std::uint64_t arrondi_superieur(double n) {
  const double haut = std::ceil(n);
  if (!(haut > 0)) return 0;
  if (haut >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(haut);
}

}  // namespace

ResultatZezo<Json> calculer_indicateur(std::string_view genre, std::span<const double> valeurs, double seuil,
                                       double niveau) {
  if (genre == "nps") {
    auto nps = qualitatif::nps(valeurs);
    if (!nps) return std::unexpected(nps.error());
    if (!niveau_valide(niveau)) return refus(descriptif::texte_niveau);
    auto z = z_du_niveau(niveau);
    if (!z) return std::unexpected(z.error());
    return Json::objet({
        {"total", nps->total},
        {"promoteurs", nps->promoteurs},
        {"passifs", nps->passifs},
        {"detracteurs", nps->detracteurs},
        {"score", nps->score},
        {"intervalle", bornes(std::max(nps->score - *z * nps->erreur_type, -100.0),
                              std::min(nps->score + *z * nps->erreur_type, 100.0))},
    });
  }
  if (genre == "satisfaction" || genre == "effort" || genre == "prevalence") {
    auto part = qualitatif::part_favorable(valeurs, seuil, genre == "effort");
    if (!part) return std::unexpected(part.error());
    auto ic = descriptif::intervalle_proportion(part->favorables, part->total, niveau);
    if (!ic) return std::unexpected(ic.error());
    return Json::objet({
        {"total", part->total},
        {"favorables", part->favorables},
        {"taux", static_cast<double>(part->favorables) / static_cast<double>(part->total) * 100},
        {"moyenne", part->moyenne},
        {"intervalle", bornes(ic->bas * 100, ic->haut * 100)},
    });
  }
  return std::unexpected(ErreurZezo::requeteInvalide("indicateur inconnu : " + std::string(genre)));
}

Reponse indicateur(Requete requete) {
  auto genre = texte_requis(requete, "genre");
  if (!genre) return std::unexpected(genre.error());
  auto valeurs = champ_nombres(requete, "valeurs");
  if (!valeurs) return std::unexpected(valeurs.error());
  auto niveau = nombre_ou_defaut(requete, "niveau", niveau_par_defaut);
  if (!niveau) return std::unexpected(niveau.error());
  auto seuil = nombre_ou_defaut(requete, "seuil", *genre == "prevalence" ? 1.0 : 4.0);
  if (!seuil) return std::unexpected(seuil.error());
  const std::vector<double> presentes = valeurs_presentes(*valeurs);

  auto ensemble = calculer_indicateur(*genre, presentes, *seuil, *niveau);
  if (!ensemble) return std::unexpected(ensemble.error());

  Json groupes;
  if (champ_donne(requete, "groupes")) {
    auto codes = champ_codes(requete, "groupes");
    if (!codes) return std::unexpected(codes.error());
    if (auto ok = meme_longueur(valeurs->size(), codes->size()); !ok) return std::unexpected(ok.error());
    auto modalites = entier_naturel(requete, "modalites_groupes");
    if (!modalites) return std::unexpected(modalites.error());
    if (auto ok = analyses::verifier_cases(1, *modalites); !ok) return std::unexpected(ok.error());
    std::vector<std::vector<double>> par_groupe(*modalites);
    for (std::size_t i = 0; i < codes->size(); ++i) {
      if (!(*valeurs)[i] || !(*codes)[i]) continue;
      if (*(*codes)[i] >= *modalites) return std::unexpected(ErreurZezo::champ("groupes"));
      par_groupe[*(*codes)[i]].push_back(*(*valeurs)[i]);
    }
    // A group's own refusal shows as null; it does not end the analysis.
    groupes = collecter_json(par_groupe, [&](const std::vector<double>& groupe) {
      if (groupe.empty()) return Json();
      auto r = calculer_indicateur(*genre, groupe, *seuil, *niveau);
      return r ? std::move(*r) : Json();
    });
  }

  return Json::objet({
      {"ensemble", std::move(*ensemble)},
      {"genre", *genre},
      {"groupes", std::move(groupes)},
      {"manquants", valeurs->size() - presentes.size()},
      {"niveau", *niveau},
      {"seuil", *seuil},
  });
}

Reponse realisation(Requete requete) {
  auto reference = nombre_requis(requete, "reference");
  if (!reference) return std::unexpected(reference.error());
  auto cible = nombre_requis(requete, "cible");
  if (!cible) return std::unexpected(cible.error());
  auto atteinte = nombre_requis(requete, "atteinte");
  if (!atteinte) return std::unexpected(atteinte.error());
  if (!std::isfinite(*reference) || !std::isfinite(*cible) || !std::isfinite(*atteinte))
    return std::unexpected(ErreurCalcul::valeurNonFinie());
  if (*cible == *reference) return refus(texte_cible);
  return Json::objet({
      {"atteinte", *atteinte},
      {"cible", *cible},
      {"reference", *reference},
      {"taux", (*atteinte - *reference) / (*cible - *reference) * 100},
  });
}

namespace {

struct MoyenneItem {
  double moyenne;
  std::uint64_t effectif;
};

// Per criterion, the mean of its present ratings and their number; a
// criterion without any rating ends the analysis.
ResultatZezo<std::vector<MoyenneItem>> moyennes_items(Requete requete, std::string_view nom) {
  auto criteres = champ_listes_nombres(requete, nom);
  if (!criteres) return std::unexpected(criteres.error());
  std::vector<MoyenneItem> items;
  items.reserve(criteres->size());
  for (const auto& critere : *criteres) {
    const std::vector<double> notes = valeurs_presentes(critere);
    if (notes.empty()) return std::unexpected(ErreurCalcul::donneesVides());
    double somme = -0.0;
    for (double x : notes) somme += x;
    items.push_back({somme / static_cast<double>(notes.size()), notes.size()});
  }
  return items;
}

}  // namespace

Reponse matrice(Requete requete) {
  auto importances = moyennes_items(requete, "importances");
  if (!importances) return std::unexpected(importances.error());
  auto satisfactions = moyennes_items(requete, "satisfactions");
  if (!satisfactions) return std::unexpected(satisfactions.error());
  std::vector<double> mi;
  std::vector<double> ms;
  std::vector<std::uint64_t> ni;
  std::vector<std::uint64_t> ns;
  for (const auto& item : *importances) {
    mi.push_back(item.moyenne);
    ni.push_back(item.effectif);
  }
  for (const auto& item : *satisfactions) {
    ms.push_back(item.moyenne);
    ns.push_back(item.effectif);
  }
  auto m = qualitatif::matrice_importance(mi, ms);
  if (!m) return std::unexpected(m.error());
  Json zones = collecter_json(m->zones, [](qualitatif::Zone z) { return Json(qualitatif::nom_zone(z)); });
  return Json::objet({
      {"importances", Json::reels(mi)},
      {"satisfactions", Json::reels(ms)},
      {"effectifs_importance", Json::entiers(ni)},
      {"effectifs_satisfaction", Json::entiers(ns)},
      {"seuil_importance", m->seuil_importance},
      {"seuil_satisfaction", m->seuil_satisfaction},
      {"zones", std::move(zones)},
  });
}

Reponse marge_erreur(Requete requete) {
  auto niveau = nombre_ou_defaut(requete, "niveau", niveau_par_defaut);
  if (!niveau) return std::unexpected(niveau.error());
  auto p = nombre_ou_defaut(requete, "proportion", 0.5);
  if (!p) return std::unexpected(p.error());
  auto n = nombre_requis(requete, "effectif");
  if (!n) return std::unexpected(n.error());
  if (!niveau_valide(*niveau)) return refus(descriptif::texte_niveau);
  auto z = z_du_niveau(*niveau);
  if (!z) return std::unexpected(z.error());
  if (!positif(*z)) return refus(texte_z);
  if (!(*p > 0 && *p < 1)) return refus(texte_proportion);
  if (!positif(*n)) return refus(taille::texte_n);
  double marge = *z * std::sqrt((1 - *p) * *p / *n);

  auto population = nombre_optionnel(requete, "population");
  if (!population) return std::unexpected(population.error());
  if (*population) {
    const double grand_n = **population;
    if (!(grand_n > 1 && *n <= grand_n)) return refus(texte_population_effectif);
    marge *= std::sqrt((grand_n - *n) / (grand_n - 1));
  }
  auto effet = effet_de_plan_demande(requete);
  if (!effet) return std::unexpected(effet.error());
  if (*effet) marge *= std::sqrt(**effet);

  return Json::objet({
      {"effectif", *n},
      {"effet_de_plan", *effet ? Json(**effet) : Json()},
      {"marge", 100 * marge},
      {"niveau", *niveau},
      {"proportion", *p},
  });
}

namespace {

// The size from the objective's own formula, before any correction.
ResultatZezo<double> taille_theorique(Requete requete, std::string_view objectif, double niveau) {
  if (objectif == "deux_groupes") {
    auto effet = nombre_requis(requete, "effet");
    if (!effet) return std::unexpected(effet.error());
    auto puissance = nombre_ou_defaut(requete, "puissance", 0.8);
    if (!puissance) return std::unexpected(puissance.error());
    auto n0 = taille::deux_groupes(*effet, 1 - niveau, *puissance);
    if (!n0) return std::unexpected(n0.error());
    return *n0;
  }
  if (objectif != "proportion" && objectif != "moyenne")
    return std::unexpected(ErreurZezo::requeteInvalide("objectif inconnu : " + std::string(objectif)));
  if (!niveau_valide(niveau)) return refus(descriptif::texte_niveau);
  auto z = z_du_niveau(niveau);
  if (!z) return std::unexpected(z.error());
  if (objectif == "proportion") {
    auto p = nombre_ou_defaut(requete, "proportion", 0.5);
    if (!p) return std::unexpected(p.error());
    auto e = nombre_requis(requete, "marge");
    if (!e) return std::unexpected(e.error());
    if (!positif(*z)) return refus(texte_z);
    if (!(*p > 0 && *p < 1)) return refus(texte_proportion);
    if (!positif(*e)) return refus(texte_marge);
    return (1 - *p) * (*z * *z * *p) / (*e * *e);
  }
  auto sigma = nombre_requis(requete, "ecart_type");
  if (!sigma) return std::unexpected(sigma.error());
  auto e = nombre_requis(requete, "marge");
  if (!e) return std::unexpected(e.error());
  if (!positif(*z)) return refus(texte_z);
  if (!positif(*sigma)) return refus(texte_ecart_type);
  if (!positif(*e)) return refus(texte_marge);
  return *z * *z * *sigma * *sigma / (*e * *e);
}

}  // namespace

Reponse taille_echantillon(Requete requete) {
  auto objectif = texte_requis(requete, "objectif");
  if (!objectif) return std::unexpected(objectif.error());
  auto niveau = nombre_ou_defaut(requete, "niveau", niveau_par_defaut);
  if (!niveau) return std::unexpected(niveau.error());
  auto n0 = taille_theorique(requete, *objectif, *niveau);
  if (!n0) return std::unexpected(n0.error());
  const bool deux_groupes = *objectif == "deux_groupes";

  double n = *n0;
  Json apres_population;
  auto population = nombre_optionnel(requete, "population");
  if (!population) return std::unexpected(population.error());
  if (*population && !deux_groupes) {
    if (!positif(*n0)) return refus(texte_n0);
    if (!positif(**population)) return refus(texte_population);
    n = *n0 / ((*n0 - 1) / **population + 1);
    apres_population = Json(n);
  }
  Json plan;
  auto effet = effet_de_plan_demande(requete);
  if (!effet) return std::unexpected(effet.error());
  if (*effet) {
    plan = Json::objet({{"effet", **effet}, {"taille", n * **effet}});
    n *= **effet;
  }
  auto taux = nombre_ou_defaut(requete, "non_reponse", 0);
  if (!taux) return std::unexpected(taux.error());
  if (*taux != 0) {
    auto corrige = taille::non_reponse(n, *taux);
    if (!corrige) return std::unexpected(corrige.error());
    n = *corrige;
  }

  const std::uint64_t par_groupe = arrondi_superieur(n);
  // Two groups of the largest count stay at the largest count rather than wrap.
  const std::uint64_t a_interroger =
      !deux_groupes ? par_groupe
                    : (par_groupe > std::numeric_limits<std::uint64_t>::max() / 2
                           ? std::numeric_limits<std::uint64_t>::max()
                           : 2 * par_groupe);
  return Json::objet({
      {"a_interroger", a_interroger},
      {"apres_population", std::move(apres_population)},
      {"exact", n},
      {"niveau", *niveau},
      {"non_reponse", *taux},
      {"objectif", *objectif},
      {"par_groupe", par_groupe},
      {"plan", std::move(plan)},
      {"theorique", *n0},
  });
}

}  // namespace zezo::metier
