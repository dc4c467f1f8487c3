// Factorial analyses: principal components of numeric variables on their
// correlation matrix, correspondence analysis of a contingency table, and
// multiple correspondence analysis as the correspondence analysis of the
// complete disjunctive table. Eigenvectors come from the symmetric
// decomposition of the algebra module, whose sign rule fixes the axes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "algebre.h"
#include "erreur_calcul.h"

namespace zezo::factorielle {

inline constexpr std::string_view texte_acp_deux_variables = "l'ACP demande au moins deux variables";
inline constexpr std::string_view texte_longueurs = "les variables n'ont pas toutes la même longueur";
inline constexpr std::string_view texte_constante = "une variable est constante";
inline constexpr std::string_view texte_afc_tableau = "l'AFC demande un tableau d'au moins 2 lignes et 2 colonnes";
inline constexpr std::string_view texte_effectif_negatif = "un effectif est négatif ou n'est pas un nombre";
inline constexpr std::string_view texte_ligne_vide = "une ligne ou une colonne du tableau est vide";
inline constexpr std::string_view texte_acm_deux_questions = "l'ACM demande au moins deux questions";
inline constexpr std::string_view texte_trop_de_modalites = "il y a trop de modalités";

// Tables larger than this many cells are refused before they are allocated
// (512 MiB of reals).
inline constexpr std::uint64_t cellules_max = std::uint64_t{1} << 26;

// The symmetric matrix decomposed has one row per variable (ACP) or per
// column category (AFC, ACM), and its cyclic Jacobi sweeps cost the cube of
// that size: at this size a decomposition takes about a second; a survey
// analysis never needs more.
inline constexpr std::size_t dimension_max = 500;
inline constexpr std::string_view texte_acp_limitee = "l'ACP est limitée à 500 variables";
inline constexpr std::string_view texte_afc_limitee = "l'AFC est limitée à 500 modalités en colonne";
inline constexpr std::string_view texte_acm_limitee = "l'ACM est limitée à 500 modalités au total";

struct ResultatAcp {
  std::vector<double> valeurs_propres;
  std::vector<double> parts;
  Matrice vecteurs;      // one row per variable, column k = axis k
  Matrice correlations;  // one row per variable
  std::vector<std::pair<double, double>> individus;
  std::uint64_t effectif = 0;
};

struct ResultatAfc {
  std::vector<double> valeurs_propres;
  std::vector<double> parts;
  Matrice lignes;
  Matrice colonnes;
  double total = 0;
  double inertie = 0;
  double khi2 = 0;
  std::uint64_t ddl = 0;
  double p = 1;
};

struct ModaliteAcm {
  std::string libelle;
  std::uint64_t question = 0;
  std::vector<double> coordonnees;
};

struct ResultatAcm {
  std::vector<double> valeurs_propres;
  std::vector<double> parts;
  std::vector<ModaliteAcm> modalites;
  std::uint64_t effectif = 0;
};

Resultat<ResultatAcp> acp(const std::vector<std::vector<std::optional<double>>>& variables);
// The same on variables as reals, NaN being missing.
Resultat<ResultatAcp> acp(const std::vector<std::vector<double>>& variables);
// The same on variables that miss no value (each row an individual kept),
// taken over: the analysis works in their memory.
Resultat<ResultatAcp> acp_des_completes(std::vector<std::vector<double>> colonnes);
Resultat<ResultatAfc> afc(const Matrice& tableau);
Resultat<ResultatAcm> acm(const std::vector<std::vector<std::optional<std::string>>>& questions);

}  // namespace zezo::factorielle
