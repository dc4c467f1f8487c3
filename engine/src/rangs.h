// Rank-based procedures: mid-ranks with tie sizes (the one ranking routine of
// the library), p-value adjustment, and the tests of independent groups:
// Mann-Whitney (exact below 50 per sample without ties), Kruskal-Wallis with
// tie correction, and Dunn's comparisons of mean ranks. The tests of paired
// measures (Wilcoxon's signed ranks, Friedman) are in rangs_apparies.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "erreur_calcul.h"

namespace zezo::rangs {

inline constexpr std::string_view texte_deux_groupes = "il faut au moins deux groupes";
inline constexpr std::string_view texte_toutes_egales = "toutes les valeurs sont égales : rien à comparer";

enum class MethodeAjustement { Aucune, Bonferroni, Holm };

struct Classement {
  std::vector<double> rangs;
  std::vector<std::uint64_t> ex_aequo;  // sizes of the tie groups, by ascending value
};

struct ClassementGroupes {
  std::vector<double> rangs;
  std::vector<std::uint64_t> ex_aequo;
  double n = 0;
};

struct MannWhitney {
  double u = 0;
  double p = 0;
  double r = 0;
  std::uint64_t n = 0;
  bool exacte = false;
};

struct Wilcoxon {
  double w = 0;  // sum of the ranks of the positive differences
  double p = 0;
  double r = 0;  // matched-pairs rank-biserial correlation
  std::uint64_t n = 0;  // non-zero differences
  bool exacte = false;
};

struct Friedman {
  std::vector<double> rangs_moyens;
  double q = 0;
  std::uint64_t ddl = 0;
  double p = 0;
  double w_kendall = 0;
};

struct KruskalWallis {
  std::vector<double> rangs_moyens;
  double h = 0;
  std::uint64_t ddl = 0;
  double p = 0;
  double epsilon_carre = 0;
};

struct ComparaisonDunn {
  std::uint64_t premier = 0;
  std::uint64_t second = 0;
  double difference = 0;
  double z = 0;
  double p = 0;
};

// Σ (t³ − t) over the tie sizes.
double terme_ex_aequo(std::span<const std::uint64_t> ex_aequo);

Classement rangs_moyens(std::span<const double> valeurs);
std::vector<double> ajuster_p(std::span<const double> p, MethodeAjustement methode);
Resultat<ClassementGroupes> rangs_groupes(const std::vector<std::vector<double>>& groupes);
Resultat<MannWhitney> mann_whitney(std::span<const double> x, std::span<const double> y);
Resultat<KruskalWallis> kruskal_wallis(const std::vector<std::vector<double>>& groupes);
Resultat<std::vector<ComparaisonDunn>> dunn(const std::vector<std::vector<double>>& groupes,
                                            MethodeAjustement methode);
// The same two tests on the pooled ranking that rangs_groupes gave for these
// groups: an analysis that runs both ranks its values once.
KruskalWallis kruskal_wallis(const std::vector<std::vector<double>>& groupes, const ClassementGroupes& classement);
std::vector<ComparaisonDunn> dunn(const std::vector<std::vector<double>>& groupes, const ClassementGroupes& classement,
                                  MethodeAjustement methode);

// Paired measures of the same persons, x minus y; only complete persons.
inline constexpr std::string_view texte_memes_personnes = "les deux mesures doivent porter sur les mêmes personnes";
inline constexpr std::string_view texte_differences_nulles = "toutes les différences sont nulles : rien à tester";
inline constexpr std::string_view texte_deux_mesures = "il faut au moins deux mesures";
inline constexpr std::string_view texte_toutes_mesures = "chaque personne doit avoir toutes ses mesures";
inline constexpr std::string_view texte_meme_valeur_partout =
    "chaque personne donne la même valeur partout : rien à tester";

Resultat<Wilcoxon> wilcoxon_signe(std::span<const double> x, std::span<const double> y);
Resultat<Wilcoxon> wilcoxon_differences(std::span<const double> differences);
// One row per person, one value per measure in measure order.
Resultat<Friedman> friedman(const std::vector<std::vector<double>>& lignes);

}  // namespace zezo::rangs
