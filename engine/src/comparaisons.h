// Comparisons of means: Student, Welch and paired t tests through one common
// step, the one-way analysis of variance and Welch's version, the Levene test
// centred on medians (Brown-Forsythe), and the Tukey and Games-Howell pairwise
// comparisons. Pairs come in the order (0,1), (0,2), …, (1,2), …; a pairwise
// difference is the later group minus the earlier one, while the two-group
// tests take the first minus the second.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "erreur_calcul.h"

namespace zezo::comparaisons {

inline constexpr std::string_view texte_niveau = "le niveau de confiance doit être strictement entre 0 et 1";
inline constexpr std::string_view texte_ne_varient_pas =
    "les valeurs ne varient pas : le test ne peut pas être calculé";
inline constexpr std::string_view texte_memes_personnes = "les deux mesures doivent porter sur les mêmes personnes";
inline constexpr std::string_view texte_deux_groupes = "il faut au moins deux groupes";
inline constexpr std::string_view texte_intra_nul = "les valeurs ne varient pas à l'intérieur des groupes";
inline constexpr std::string_view texte_welch_constant =
    "un groupe ne varie pas : le test de Welch ne peut pas être calculé";
inline constexpr std::string_view texte_paire_constante =
    "deux groupes ne varient pas : la comparaison ne peut pas être calculée";

struct TestT {
  std::pair<double, double> intervalle;
  double statistique = 0;
  double ddl = 0;
  double p = 0;
  double difference = 0;
  double d_cohen = 0;
};

struct Anova {
  std::vector<std::uint64_t> effectifs;
  std::vector<double> moyennes;
  double f = 0, ddl1 = 0, ddl2 = 0, p = 0, sc_intra = 0, eta_carre = 0;
};

struct TestF {
  double f = 0, ddl1 = 0, ddl2 = 0, p = 0;
};

struct ComparaisonPaire {
  std::uint64_t premier = 0;
  std::uint64_t second = 0;
  std::pair<double, double> intervalle;
  double difference = 0;
  double p = 0;
};

using Groupes = std::vector<std::vector<double>>;

Resultat<TestT> test_t(double difference, double erreur_type, double ddl, double reference, double niveau);
Resultat<TestT> student(std::span<const double> a, std::span<const double> b, double niveau);
Resultat<TestT> welch(std::span<const double> a, std::span<const double> b, double niveau);
Resultat<TestT> t_apparie(std::span<const double> x, std::span<const double> y, double niveau);

Resultat<Anova> anova(const Groupes& groupes);
Resultat<TestF> anova_welch(const Groupes& groupes);
Resultat<std::vector<ComparaisonPaire>> tukey(const Groupes& groupes, double niveau);
Resultat<std::vector<ComparaisonPaire>> games_howell(const Groupes& groupes, double niveau);
Resultat<TestF> levene(const Groupes& groupes);

}  // namespace zezo::comparaisons
