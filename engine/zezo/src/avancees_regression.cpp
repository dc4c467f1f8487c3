#include "avancees_regression.h"

#include "avancees_variables.h"
#include "lignes.h"
#include "conditions.h"

namespace zezo::avancees {

namespace {

// What both regressions read, in their order: the response, the explanatory
// variables and their lengths, then the names. The columns are plain reals
// with NaN for a missing value: the fit's preparation drops the incomplete
// rows, and its rows are the complete ones.
struct DemandeRegression {
  std::vector<double> reponse;
  std::vector<std::vector<double>> explicatives;
  std::vector<std::string> noms;
};

ResultatZezo<std::vector<std::string>> lire_noms(Requete requete, std::size_t k) {
  if (!champ_donne(requete, "noms")) return noms_par_defaut(k);
  const auto elements = requete.membre("noms").elements();
  if (!elements || elements->size() != k) return std::unexpected(ErreurZezo::champ("noms"));
  return liste_textes(*elements);
}

ResultatZezo<DemandeRegression> lire_demande(Requete requete) {
  DemandeRegression demande;
  auto reponse = champ_reels(requete, "reponse");
  if (!reponse) return std::unexpected(reponse.error());
  demande.reponse = std::move(*reponse);
  auto explicatives = variables_reelles(requete, "explicatives");
  if (!explicatives) return std::unexpected(explicatives.error());
  demande.explicatives = std::move(*explicatives);
  for (const auto& variable : demande.explicatives)
    if (auto meme = meme_longueur(variable.size(), demande.reponse.size()); !meme)
      return std::unexpected(meme.error());
  auto noms = lire_noms(requete, demande.explicatives.size());
  if (!noms) return std::unexpected(noms.error());
  demande.noms = std::move(*noms);
  return demande;
}

}  // namespace

std::vector<std::string> noms_par_defaut(std::size_t k) {
  std::vector<std::string> noms;
  noms.reserve(k);
  for (std::size_t i = 1; i <= k; ++i) noms.push_back("x" + std::to_string(i));
  return noms;
}

Json coefficients(std::size_t position, const regression::Coefficient& coefficient) {
  return Json::objet({
      {"constante", position == 0},
      {"erreur_type", coefficient.erreur_type},
      {"estimation", coefficient.estimation},
      {"intervalle", bornes(coefficient.borne_basse, coefficient.borne_haute)},
      {"nom", coefficient.nom},
      {"p", coefficient.p},
      {"statistique", coefficient.statistique},
  });
}

Json liste_coefficients(std::span<const regression::Coefficient> liste) {
  Json json = Json::liste();
  for (std::size_t j = 0; j < liste.size(); ++j) json.ajouter(coefficients(j, liste[j]));
  return json;
}

Json liste_rapports_cotes(std::span<const regression::RapportCotes> rapports) {
  std::vector<RapportCotes> triplets;
  triplets.reserve(rapports.size());
  for (const auto& r : rapports) triplets.push_back({r.valeur, r.borne_basse, r.borne_haute});
  Json liste = Json::liste();
  rapports_cotes_json(triplets, liste);
  return liste;
}

namespace {

// The complete rows of the request, ready for a fit; the columns as read are
// let go, and the count of incomplete rows kept for "manquants".
struct Preparee {
  regression::DonneesRegression donnees;
  std::size_t manquants = 0;
};

ResultatZezo<Preparee> preparer(DemandeRegression& demande) {
  auto donnees = regression::preparer(demande.reponse, demande.explicatives);
  if (!donnees) return std::unexpected(donnees.error());
  const std::size_t manquants = demande.reponse.size() - donnees->y.size();
  demande.reponse = {};
  demande.explicatives = {};
  return Preparee{std::move(*donnees), manquants};
}

}  // namespace

Reponse regression_lineaire(Requete requete) {
  auto demande = lire_demande(requete);
  if (!demande) return std::unexpected(demande.error());
  auto preparee = preparer(*demande);
  if (!preparee) return std::unexpected(preparee.error());
  const auto& donnees = preparee->donnees;
  auto resultat = regression::lineaire(donnees, demande->noms);
  if (!resultat) return std::unexpected(resultat.error());

  // The inflation factors are a side result: when they cannot be computed the
  // fit is still answered, with "vif": null. The fit's own decomposition
  // serves: its design is the constant and these variables.
  Json vif;
  if (donnees.lignes.colonnes >= 3) {
    auto facteurs = conditions::vif(donnees.lignes, resultat->inverse_normale);
    if (facteurs) vif = nombres_json(*facteurs);
  }
  return Json::objet({
      {"coefficients", liste_coefficients(resultat->coefficients)},
      {"ddl_modele", resultat->ddl_modele},
      {"ddl_residus", resultat->ddl_residus},
      {"ecart_type_residus", resultat->ecart_type_residus},
      {"effectif", resultat->effectif},
      {"f", resultat->f},
      {"manquants", preparee->manquants},
      {"p", resultat->p},
      {"r2", resultat->r2},
      {"r2_ajuste", resultat->r2_ajuste},
      {"vif", std::move(vif)},
  });
}

Reponse regression_logistique(Requete requete) {
  auto demande = lire_demande(requete);
  if (!demande) return std::unexpected(demande.error());
  auto preparee = preparer(*demande);
  if (!preparee) return std::unexpected(preparee.error());
  auto resultat = regression::logistique(preparee->donnees, demande->noms);
  if (!resultat) return std::unexpected(resultat.error());
  return Json::objet({
      {"aic", resultat->aic},
      {"bon_classement", resultat->bon_classement},
      {"coefficients", liste_coefficients(resultat->coefficients)},
      {"deviance", resultat->deviance},
      {"deviance_nulle", resultat->deviance_nulle},
      {"effectif", resultat->effectif},
      {"evenements_par_variable", resultat->evenements_par_variable},
      {"iterations", resultat->iterations},
      {"manquants", preparee->manquants},
      {"pseudo_r2", resultat->pseudo_r2},
      {"rapports_cotes", liste_rapports_cotes(resultat->rapports_cotes)},
  });
}

}  // namespace zezo::avancees
