// Linear regression by least squares and logistic regression of a 0/1
// response by Newton steps. Both drop the incomplete observations themselves
// (listwise) and put the intercept first; every interval is a 95 % interval.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "algebre.h"
#include "erreur_calcul.h"

namespace zezo::regression {

// One variable as the request gives it: an absent entry is a missing value.
using Variable = std::vector<std::optional<double>>;

inline constexpr std::string_view texte_aucune_explicative = "au moins une variable explicative est nécessaire";
inline constexpr std::string_view texte_longueurs_differentes = "les variables n'ont pas toutes la même longueur";
inline constexpr std::string_view texte_reponse_constante = "la variable expliquée est constante";
inline constexpr std::string_view texte_reponse_non_binaire = "la variable expliquée doit valoir 0 ou 1";
inline constexpr std::string_view texte_reponse_une_valeur = "la variable expliquée ne prend qu'une seule valeur";
inline constexpr std::string_view texte_non_convergence =
    "le calcul ne converge pas : une variable prédit peut-être parfaitement la réponse";
inline constexpr std::string_view texte_separation =
    "une variable prédit parfaitement la réponse : les coefficients ne sont pas calculables";
inline constexpr std::string_view nom_constante = "(Constante)";

struct DonneesRegression {
  std::vector<double> y;  // responses of the complete observations, in input order
  Lignes lignes;          // 1.0 then the k explanatory values, per complete observation
};

struct Coefficient {
  std::string nom;
  double estimation = 0.0;
  double erreur_type = 0.0;
  double statistique = 0.0;  // Student t (linear) or Wald z (logistic)
  double p = 0.0;
  double borne_basse = 0.0;
  double borne_haute = 0.0;
};

struct RapportCotes {
  double valeur = 0.0;
  double borne_basse = 0.0;
  double borne_haute = 0.0;
};

struct ResultatLineaire {
  std::vector<Coefficient> coefficients;
  std::uint64_t effectif = 0;
  double r2 = 0.0;
  double r2_ajuste = 0.0;
  double f = 0.0;
  std::uint64_t ddl_modele = 0;
  std::uint64_t ddl_residus = 0;
  double p = 0.0;
  double ecart_type_residus = 0.0;
  // (XᵀX)⁻¹ of the design [1, x₁ … x_k] over the complete observations: the
  // variance inflation factors take it instead of decomposing it again.
  Matrice inverse_normale;
};

struct ResultatLogistique {
  std::vector<Coefficient> coefficients;
  std::vector<RapportCotes> rapports_cotes;
  std::uint64_t effectif = 0;
  double deviance = 0.0;
  double deviance_nulle = 0.0;
  double aic = 0.0;
  double pseudo_r2 = 0.0;
  std::uint64_t iterations = 0;
  double bon_classement = 0.0;
  double evenements_par_variable = 0.0;
};

Resultat<DonneesRegression> preparer(std::span<const std::optional<double>> reponse,
                                     std::span<const Variable> explicatives);
// The same from plain reals where NaN marks a missing value, as a request's
// columns are read (a request's numbers are never NaN): no list of optional
// values to hold.
Resultat<DonneesRegression> preparer(std::span<const double> reponse,
                                     std::span<const std::vector<double>> explicatives);

Resultat<ResultatLineaire> lineaire(std::span<const std::optional<double>> reponse,
                                    std::span<const Variable> explicatives,
                                    std::span<const std::string> noms);

Resultat<ResultatLogistique> logistique(std::span<const std::optional<double>> reponse,
                                        std::span<const Variable> explicatives,
                                        std::span<const std::string> noms);

// The fits of data already prepared, whose design rows stay with the caller.
Resultat<ResultatLineaire> lineaire(const DonneesRegression& donnees, std::span<const std::string> noms);
Resultat<ResultatLogistique> logistique(const DonneesRegression& donnees, std::span<const std::string> noms);

// "(Constante)" followed by copies of the names, in order.
std::vector<std::string> noms_coefficients(std::span<const std::string> noms);

}  // namespace zezo::regression
