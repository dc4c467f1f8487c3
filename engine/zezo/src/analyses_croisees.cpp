#include "analyses_croisees.h"

#include "lignes.h"
#include "qualitatif.h"
#include "tris.h"

#include <cmath>
#include <vector>

namespace zezo::analyses {

namespace {

Json table_entiers(const std::vector<std::vector<std::uint64_t>>& table) {
  Json::Liste lignes;
  lignes.reserve(table.size());
  for (const auto& ligne : table) lignes.push_back(Json::entiers(ligne));
  return Json(std::move(lignes));
}

std::vector<std::size_t> non_vides(const std::vector<tris::Effectif>& totaux) {
  std::vector<std::size_t> gardes;
  for (std::size_t i = 0; i < totaux.size(); ++i)
    if (totaux[i] != 0) gardes.push_back(i);
  return gardes;
}

// The test on the reduced table; null when it has fewer than 2 rows or columns.
ResultatZezo<Json> test_independance(const tris::TableauCroise& table) {
  const std::vector<std::size_t> lignes = non_vides(table.totaux_lignes);
  const std::vector<std::size_t> colonnes = non_vides(table.totaux_colonnes);
  if (lignes.size() < 2 || colonnes.size() < 2) return Json();

  qualitatif::Table reduite;
  reduite.reserve(lignes.size());
  for (std::size_t l : lignes) reduite.push_back(extraire_cellules(table.effectifs, l, colonnes));
  auto khi2 = qualitatif::khi2(reduite);
  if (!khi2) return std::unexpected(khi2.error());

  // Residuals go back to their places in the full table; empty rows and
  // columns have none.
  const std::size_t nc = table.totaux_colonnes.size();
  Json::Liste residus(table.totaux_lignes.size(), Json(Json::Liste(nc)));
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    Json::Liste ligne(nc);
    for (std::size_t j = 0; j < colonnes.size(); ++j) ligne[colonnes[j]] = Json(khi2->residus_ajustes[i][j]);
    residus[lignes[i]] = Json(std::move(ligne));
  }

  Json fisher;
  bool par_fisher = false;
  if (lignes.size() == 2 && colonnes.size() == 2) {
    auto exact = qualitatif::fisher_exact(reduite[0][0], reduite[0][1], reduite[1][0], reduite[1][1]);
    if (exact) {
      fisher = Json::objet({{"p", exact->p}, {"rapport_de_cotes", exact->rapport_de_cotes}});
      par_fisher = !khi2->conditions_remplies;
    }
  }

  // "statistique" and "p" stay the chi-square's even when the method shown
  // is Fisher's: readers take Fisher's p from "fisher".
  return Json::objet({
      {"methode", par_fisher ? "fisher" : "khi2"},
      {"statistique", khi2->statistique},
      {"ddl", khi2->ddl},
      {"p", khi2->p},
      {"v_cramer", khi2->v_cramer},
      {"minimum_theorique", khi2->minimum_theorique},
      {"part_sous_cinq", khi2->part_sous_cinq},
      {"conditions_remplies", khi2->conditions_remplies},
      {"residus_ajustes", Json(std::move(residus))},
      {"fisher", std::move(fisher)},
  });
}

}  // namespace

Json table_reels(const std::vector<std::vector<double>>& table) {
  Json::Liste lignes;
  lignes.reserve(table.size());
  for (const auto& ligne : table) lignes.push_back(Json::reels(ligne));
  return Json(std::move(lignes));
}

ResultatZezo<void> verifier_cases(std::uint64_t modalites_lignes, std::uint64_t modalites_colonnes) {
  if (modalites_lignes != 0 && modalites_colonnes > cases_croisees_max / modalites_lignes)
    return std::unexpected(
        ErreurZezo::requeteInvalide("il y a trop de modalités : regroupez des réponses"));
  return {};
}

Reponse tableau_croise(Requete requete) {
  auto lignes = champ_codes_marques(requete, "lignes");
  if (!lignes) return std::unexpected(lignes.error());
  auto colonnes = champ_codes_marques(requete, "colonnes");
  if (!colonnes) return std::unexpected(colonnes.error());
  const std::size_t personnes = lignes->codes.size();
  if (auto ok = meme_longueur(personnes, colonnes->codes.size()); !ok) return std::unexpected(ok.error());
  auto modalites_lignes = entier_naturel(requete, "modalites_lignes");
  if (!modalites_lignes) return std::unexpected(modalites_lignes.error());
  auto modalites_colonnes = entier_naturel(requete, "modalites_colonnes");
  if (!modalites_colonnes) return std::unexpected(modalites_colonnes.error());
  if (auto ok = verifier_cases(*modalites_lignes, *modalites_colonnes); !ok) return std::unexpected(ok.error());

  // The persons with both answers, in order, gathered in place.
  std::vector<tris::Code>& codes_lignes = lignes->codes;
  std::vector<tris::Code>& codes_colonnes = colonnes->codes;
  std::size_t gardes = 0;
  for (std::size_t i = 0; i < personnes; ++i)
    if (lignes->presents[i] && colonnes->presents[i]) {
      codes_lignes[gardes] = codes_lignes[i];
      codes_colonnes[gardes] = codes_colonnes[i];
      ++gardes;
    }
  codes_lignes.resize(gardes);
  codes_colonnes.resize(gardes);

  auto table = tris::tableau_croise(codes_lignes, codes_colonnes, *modalites_lignes, *modalites_colonnes);
  if (!table) return std::unexpected(table.error());
  auto test = test_independance(*table);
  if (!test) return std::unexpected(test.error());

  return Json::objet({
      {"total", table->total},
      {"manquants", personnes - gardes},
      {"effectifs", table_entiers(table->effectifs)},
      {"totaux_lignes", Json::entiers(table->totaux_lignes)},
      {"totaux_colonnes", Json::entiers(table->totaux_colonnes)},
      {"en_ligne", table_reels(table->en_ligne)},
      {"en_colonne", table_reels(table->en_colonne)},
      {"sur_total", table_reels(table->sur_total)},
      {"test", std::move(*test)},
  });
}

}  // namespace zezo::analyses
