// Frequency tables of categorical answers: one question, two questions crossed,
// and a multiple-choice question where a person may give several answers.
// Answers are 0-based category codes (missing ones already removed); every
// per-category list has one entry per category, chosen or not.
#pragma once

#include "erreur_calcul.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zezo::tris {

using Code = std::uint64_t;
using Effectif = std::uint64_t;

struct TriAPlat {
  std::vector<Effectif> effectifs;
  std::vector<double> pourcentages;  // 0 to 100, not rounded
  std::vector<double> cumules;
  std::vector<Code> modes;  // ascending
  Effectif total = 0;
};

struct TableauCroise {
  std::vector<std::vector<Effectif>> effectifs;  // row code, then column code
  std::vector<Effectif> totaux_lignes;
  std::vector<Effectif> totaux_colonnes;
  std::vector<std::vector<double>> en_ligne;
  std::vector<std::vector<double>> en_colonne;
  std::vector<std::vector<double>> sur_total;
  Effectif total = 0;
};

struct ChoixMultiple {
  std::vector<Effectif> effectifs;
  std::vector<double> sur_repondants;
  std::vector<double> sur_reponses;
  Effectif repondants = 0;
  Effectif reponses = 0;
};

Resultat<TriAPlat> tri_a_plat(std::span<const Code> codes, std::uint64_t modalites);
Resultat<TableauCroise> tableau_croise(std::span<const Code> lignes, std::span<const Code> colonnes,
                                       std::uint64_t modalites_lignes, std::uint64_t modalites_colonnes);
// A code repeated in one person's list counts once.
Resultat<ChoixMultiple> choix_multiple(std::span<const std::vector<Code>> personnes, std::uint64_t modalites);

inline constexpr std::string_view texte_aucune_modalite = "il faut au moins une modalité";
inline constexpr std::string_view texte_code_trop_grand = "un code dépasse le nombre de modalités";
// More categories (or cells of a crossed table) than this are refused before
// anything is allocated: no survey question has them (a list of every
// commune of a country stays far below), and every reply lists each
// category, a few hundred bytes apiece: at this size the largest such reply
// is built within a second and a few hundred megabytes.
inline constexpr std::uint64_t cases_max = std::uint64_t{1} << 18;
inline constexpr std::string_view texte_trop_de_modalites = "il y a trop de modalités";
inline constexpr std::string_view texte_longueurs = "les deux variables doivent avoir le même nombre d'observations";

}  // namespace zezo::tris
