#include "avancees_factorielles.h"

#include "avancees_variables.h"
#include "classification.h"
#include "conditions.h"
#include "factorielle.h"
#include "lignes.h"
#include "tris.h"

#include <algorithm>

namespace zezo::avancees {

namespace {

const std::string_view texte_classification_deux_variables = "la classification demande au moins deux variables";
const std::string_view texte_meme_nombre = "les variables n'ont pas le même nombre de personnes";

Json liste_reels(std::span<const double> valeurs, std::size_t k) {
  return nombres_json(valeurs.first(std::min(k, valeurs.size())));
}

}  // namespace

std::optional<std::string> code_en_texte(std::optional<std::uint64_t> code) {
  if (!code) return std::nullopt;
  return std::to_string(*code);
}

Reponse acp(Requete requete) {
  // Reals with NaN for a missing value: half the memory of optional reals.
  auto variables = variables_reelles(requete, "variables");
  if (!variables) return std::unexpected(variables.error());
  const auto lignes = lignes_completes(std::span<const std::vector<double>>(*variables));
  const std::size_t individus = variables->empty() ? 0 : variables->front().size();
  auto colonnes = colonnes_aux_lignes(*variables, lignes);
  *variables = {};
  // The sampling adequacy reads the complete rows as they are; the analysis
  // then works in their memory. Outside the analysis's limits on the count
  // of variables it refuses, and the adequacy is not computed.
  Resultat<conditions::Adequation> mesures = std::unexpected(ErreurCalcul::donneesVides());
  if (colonnes.size() >= 2 && colonnes.size() <= factorielle::dimension_max) mesures = conditions::kmo_bartlett(colonnes);
  auto resultat = factorielle::acp_des_completes(std::move(colonnes));
  if (!resultat) return std::unexpected(ErreurZezo(resultat.error()));

  Json adequation;
  if (mesures) {
    adequation = Json::objet({{"kmo", mesures->kmo},
                              {"kmo_variables", nombres_json(mesures->kmo_variables)},
                              {"khi2", mesures->khi2},
                              {"ddl", mesures->ddl},
                              {"p", mesures->p}});
  }
  const auto& valeurs = resultat->valeurs_propres;
  double somme = 0.0;
  for (double l : valeurs) somme += l;
  const double moyenne = somme / static_cast<double>(valeurs.size());
  std::uint64_t retenus = 0;
  for (double l : valeurs)
    if (l > moyenne) ++retenus;
  const std::size_t k = std::min(valeurs.size(), axes_montres);
  Json correlations = Json::liste();
  for (const auto& ligne : resultat->correlations) correlations.ajouter(liste_reels(ligne, k));
  return Json::objet({{"adequation", std::move(adequation)},
                      {"effectif", resultat->effectif},
                      {"manquants", individus - lignes.size()},
                      {"axes", axes_json(valeurs, resultat->parts)},
                      {"axes_retenus", std::max<std::uint64_t>(retenus, 1)},
                      {"correlations", std::move(correlations)},
                      {"individus", individus_json(lignes, resultat->individus)}});
}

Reponse afc(Requete requete) {
  auto lignes = champ_codes(requete, "lignes");
  if (!lignes) return std::unexpected(lignes.error());
  auto colonnes = champ_codes(requete, "colonnes");
  if (!colonnes) return std::unexpected(colonnes.error());
  if (lignes->size() != colonnes->size())
    return std::unexpected(ErreurZezo::requeteInvalide(std::string(texte_meme_nombre)));
  auto nl = entier_naturel(requete, "modalites_lignes");
  if (!nl) return std::unexpected(nl.error());
  auto nc = entier_naturel(requete, "modalites_colonnes");
  if (!nc) return std::unexpected(nc.error());
  // The count table is allocated before anything is counted: refuse a size
  // that no table of answers needs and no memory holds.
  if (*nl != 0 && *nc > tris::cases_max / *nl)
    return std::unexpected(ErreurZezo(ErreurCalcul::parametreInvalide(tris::texte_trop_de_modalites)));

  std::vector<std::vector<double>> table(*nl, std::vector<double>(*nc, 0.0));
  std::uint64_t manquants = 0;
  for (std::size_t i = 0; i < lignes->size(); ++i) {
    const auto& l = (*lignes)[i];
    const auto& c = (*colonnes)[i];
    if (!l || !c) {
      ++manquants;
      continue;
    }
    if (*l >= *nl) return std::unexpected(ErreurZezo::champ("lignes"));
    if (*c >= *nc) return std::unexpected(ErreurZezo::champ("colonnes"));
    table[*l][*c] += 1.0;
  }
  std::vector<std::size_t> lignes_gardees, colonnes_gardees;
  for (std::size_t i = 0; i < table.size(); ++i) {
    double total = 0.0;
    for (double x : table[i]) total += x;
    if (total > 0.0) lignes_gardees.push_back(i);
  }
  for (std::size_t j = 0; j < *nc; ++j)
    if (std::any_of(lignes_gardees.begin(), lignes_gardees.end(), [&](std::size_t i) { return table[i][j] > 0.0; }))
      colonnes_gardees.push_back(j);
  std::vector<std::vector<double>> coupee;
  for (std::size_t i : lignes_gardees) coupee.push_back(cases_retenues(table, i, colonnes_gardees));

  auto resultat = factorielle::afc(coupee);
  if (!resultat) return std::unexpected(ErreurZezo(resultat.error()));
  const std::size_t k = std::min(resultat->valeurs_propres.size(), axes_montres);
  Json json_lignes = Json::liste(), json_colonnes = Json::liste();
  for (std::size_t a = 0; a < lignes_gardees.size(); ++a)
    json_lignes.ajouter(modalite_json(lignes_gardees[a], resultat->lignes[a], k));
  for (std::size_t a = 0; a < colonnes_gardees.size(); ++a)
    json_colonnes.ajouter(modalite_json(colonnes_gardees[a], resultat->colonnes[a], k));
  return Json::objet({{"effectif", resultat->total},
                      {"manquants", manquants},
                      {"axes", axes_json(resultat->valeurs_propres, resultat->parts)},
                      {"inertie", resultat->inertie},
                      {"khi2", resultat->khi2},
                      {"ddl", resultat->ddl},
                      {"p", resultat->p},
                      {"lignes", std::move(json_lignes)},
                      {"colonnes", std::move(json_colonnes)}});
}

Reponse acm(Requete requete) {
  auto questions = champ_listes_codes(requete, "questions");
  if (!questions) return std::unexpected(questions.error());
  for (const auto& q : *questions)
    if (q.size() != questions->front().size())
      return std::unexpected(ErreurZezo::requeteInvalide(std::string(texte_meme_nombre)));
  std::uint64_t manquants = 0;
  if (!questions->empty())
    for (std::size_t i = 0; i < questions->front().size(); ++i)
      if (std::any_of(questions->begin(), questions->end(), [&](const auto& q) { return !q[i]; })) ++manquants;
  std::vector<std::vector<std::optional<std::string>>> textes;
  textes.reserve(questions->size());
  for (const auto& q : *questions) {
    auto& t = textes.emplace_back();
    t.reserve(q.size());
    for (const auto& code : q) t.push_back(code_en_texte(code));
  }
  auto resultat = factorielle::acm(textes);
  if (!resultat) return std::unexpected(ErreurZezo(resultat.error()));
  const std::size_t k = std::min(resultat->valeurs_propres.size(), axes_montres);
  Json modalites = Json::liste();
  for (const auto& m : resultat->modalites)
    modalites.ajouter(modalite_acm_json(m.libelle, m.question, m.coordonnees, k));
  return Json::objet({{"effectif", resultat->effectif},
                      {"manquants", manquants},
                      {"axes", axes_json(resultat->valeurs_propres, resultat->parts)},
                      {"modalites", std::move(modalites)}});
}

Reponse classification(Requete requete) {
  auto variables = variables_numeriques(requete, "variables");
  if (!variables) return std::unexpected(variables.error());
  if (variables->size() < 2)
    return std::unexpected(ErreurZezo(ErreurCalcul::parametreInvalide(texte_classification_deux_variables)));
  auto k = entier_naturel(requete, "groupes");
  if (!k) return std::unexpected(k.error());
  const auto lignes = lignes_completes(std::span<const VariableNumerique>(*variables));
  Matrice individus;
  individus.reserve(lignes.size());
  for (std::size_t r : lignes) individus.push_back(valeurs_ligne(*variables, r));
  auto z = classification::standardiser(individus);
  if (!z) return std::unexpected(ErreurZezo(z.error()));

  bool k_moyennes = false;
  if (const auto texte = requete.membre("methode").texte()) {
    if (*texte == "k_moyennes") k_moyennes = true;
    else if (*texte != "cah") return std::unexpected(ErreurZezo::champ("methode"));
  }

  std::vector<std::uint64_t> etiquettes;
  Json hauteurs, part_inter;
  if (k_moyennes) {
    auto partition = classification::k_moyennes(*z, *k);
    if (!partition) return std::unexpected(ErreurZezo(partition.error()));
    etiquettes = std::move(partition->groupes);
    if (partition->totale > 0.0) part_inter = partition->inter * 100.0 / partition->totale;
  } else {
    auto arbre = classification::cah(*z);
    if (!arbre) return std::unexpected(ErreurZezo(arbre.error()));
    hauteurs = nombres_json(derniers_inverses(classification::hauteurs(*arbre), 10));
    auto coupe = classification::couper_arbre(*arbre, *k);
    if (!coupe) return std::unexpected(ErreurZezo(coupe.error()));
    etiquettes = std::move(*coupe);
  }

  Json silhouette;
  if (individus.size() <= 5000)
    if (auto s = conditions::silhouette(*z, etiquettes)) silhouette = *s;

  const std::size_t p = variables->size();
  std::vector<std::uint64_t> effectifs(*k, 0);
  std::vector<std::vector<double>> sommes(*k, std::vector<double>(p, 0.0));
  for (std::size_t i = 0; i < individus.size(); ++i) {
    ++effectifs[etiquettes[i]];
    for (std::size_t j = 0; j < p; ++j) sommes[etiquettes[i]][j] += individus[i][j];
  }
  Json profils = Json::liste();
  for (const auto& profil : moyennes_de_groupe(sommes, effectifs)) profils.ajouter(nombres_json(profil));
  Json groupes = Json::liste();
  std::size_t suivante = 0;
  for (std::size_t r = 0; r < variables->front().size(); ++r) {
    if (suivante < lignes.size() && lignes[suivante] == r) groupes.ajouter(etiquettes[suivante++]);
    else groupes.ajouter(nullptr);
  }
  return Json::objet({{"methode", k_moyennes ? "k_moyennes" : "cah"},
                      {"effectif", individus.size()},
                      {"manquants", variables->front().size() - individus.size()},
                      {"groupes", std::move(groupes)},
                      {"effectifs", Json::entiers(effectifs)},
                      {"profils", std::move(profils)},
                      {"hauteurs", std::move(hauteurs)},
                      {"part_inter", std::move(part_inter)},
                      {"silhouette", std::move(silhouette)}});
}

}  // namespace zezo::avancees
