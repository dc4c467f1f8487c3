#include "regression.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "lois.h"
#include "parallele.h"

namespace zezo::regression {

namespace {

constexpr double probabilite_intervalle = 0.975;
constexpr int pas_newton_max = 50;
constexpr double tolerance_deviance = 1e-8;
constexpr double plancher_deviance = 1e-15;
constexpr double plafond_deviance = 0.999999999999999;
// 10 × 2⁻⁵²: a fitted probability closer than this to 0 or 1 means separation.
constexpr double probabilite_extreme = 2.220446049250313e-15;

std::unexpected<ErreurCalcul> refus(std::string_view texte) {
  return std::unexpected(ErreurCalcul::parametreInvalide(texte));
}

double produit(std::span<const double> x, std::span<const double> b) {
  double somme = 0.0;
  for (std::size_t j = 0; j < x.size(); ++j) somme += x[j] * b[j];
  return somme;
}

std::vector<Coefficient> coefficients_nommes(std::span<const std::string> noms, std::size_t m) {
  const auto textes = noms_coefficients(noms);
  std::vector<Coefficient> coefficients(m);
  for (std::size_t j = 0; j < m && j < textes.size(); ++j) coefficients[j].nom = textes[j];
  return coefficients;
}

double probabilite(std::span<const double> x, std::span<const double> b) {
  return 1.0 / (1.0 + std::exp(-produit(x, b)));
}

// −2 log-likelihood, each probability kept away from 0 and 1 so that the
// logarithms stay finite during the first steps.
double deviance(const DonneesRegression& donnees, std::span<const double> b) {
  double somme = 0.0;
  for (std::size_t i = 0; i < donnees.y.size(); ++i) {
    const double pi = std::clamp(probabilite(donnees.lignes[i], b), plancher_deviance, plafond_deviance);
    const double y = donnees.y[i];
    somme += y * std::log(pi) + (1.0 - y) * std::log(1.0 - pi);
  }
  return -2.0 * somme;
}

void ajouter_information(Matrice& h, std::span<const double> x, double poids) {
  for (std::size_t a = 0; a < x.size(); ++a)
    for (std::size_t b = 0; b < x.size(); ++b) h[a][b] += poids * x[a] * x[b];
}

struct Ajustement {
  std::vector<double> b;
  Matrice inverse_information;  // of the last Newton step
  double deviance = 0.0;
  std::uint64_t pas = 0;
};

Resultat<Ajustement> newton(const DonneesRegression& donnees) {
  const std::size_t m = donnees.lignes.colonnes;
  Ajustement ajustement{std::vector<double>(m, 0.0), {}, 0.0, 0};
  double precedente = deviance(donnees, ajustement.b);
  while (true) {
    ++ajustement.pas;
    std::vector<double> score(m, 0.0);
    Matrice h(m, Vecteur(m, 0.0));
    for (std::size_t i = 0; i < donnees.y.size(); ++i) {
      const auto x = donnees.lignes[i];
      const double pi = probabilite(x, ajustement.b);
      const double ecart = donnees.y[i] - pi;
      for (std::size_t a = 0; a < m; ++a) score[a] += ecart * x[a];
      ajouter_information(h, x, pi * (1.0 - pi));
    }
    auto inverse = algebre::inverser(h);
    if (!inverse) return std::unexpected(inverse.error());
    for (std::size_t a = 0; a < m; ++a) ajustement.b[a] += produit((*inverse)[a], score);
    ajustement.inverse_information = std::move(*inverse);
    if (!std::ranges::all_of(ajustement.b, [](double v) { return std::isfinite(v); }))
      return refus(texte_non_convergence);
    const double d = deviance(donnees, ajustement.b);
    const bool converge = std::abs(d - precedente) / (std::abs(d) + 0.1) < tolerance_deviance;
    ajustement.deviance = d;
    if (converge) return ajustement;
    if (ajustement.pas >= pas_newton_max) return refus(texte_non_convergence);
    precedente = d;
  }
}

}  // namespace

std::vector<std::string> noms_coefficients(std::span<const std::string> noms) {
  std::vector<std::string> textes;
  textes.reserve(noms.size() + 1);
  textes.emplace_back(nom_constante);
  textes.insert(textes.end(), noms.begin(), noms.end());
  return textes;
}

namespace {

// A value of a column as the caller holds it: an optional real, or a real
// where NaN is missing.
bool present(const std::optional<double>& x) { return x.has_value(); }
double valeur(const std::optional<double>& x) { return *x; }
bool present(double x) { return !std::isnan(x); }
double valeur(double x) { return x; }

template <typename Reponse, typename Explicatives>
Resultat<DonneesRegression> preparer_colonnes(const Reponse& reponse, const Explicatives& explicatives) {
  const std::size_t k = explicatives.size();
  if (k == 0) return refus(texte_aucune_explicative);
  const std::size_t n = reponse.size();
  for (const auto& variable : explicatives)
    if (variable.size() != n) return refus(texte_longueurs_differentes);

  // Rows are taken in runs side by side: each run first counts its complete
  // rows, then writes them at the place the runs before it leave. A value
  // that is not finite in a complete row refuses, wherever it is.
  const std::size_t m = k + 1;
  const std::size_t fils = parallele::fils_pour(n * m, n);
  const auto debut = [&](std::size_t r) { return n * r / fils; };
  std::vector<std::size_t> completes(fils + 1, 0);
  std::vector<char> finies(fils, 1);
  // Each row's test reads every column: through their data straight, and
  // without stopping at the first gap, so that no branch waits on a value.
  std::vector<const std::remove_cvref_t<decltype(explicatives[0][0])>*> colonnes(k);
  for (std::size_t j = 0; j < k; ++j) colonnes[j] = explicatives[j].data();
  const auto complete = [&](std::size_t i) {
    bool oui = present(reponse[i]);
    for (const auto* c : colonnes) oui &= present(c[i]);
    return oui;
  };
  parallele::executer(fils, [&](std::size_t r) {
    std::size_t c = 0;
    for (std::size_t i = debut(r); i < debut(r + 1); ++i)
      if (complete(i)) ++c;
    completes[r + 1] = c;
  });
  for (std::size_t r = 0; r < fils; ++r) completes[r + 1] += completes[r];

  DonneesRegression donnees;
  donnees.lignes.colonnes = m;
  donnees.lignes.cases.resize(completes[fils] * m);
  donnees.y.resize(completes[fils]);
  parallele::executer(fils, [&](std::size_t r) {
    std::size_t ligne = completes[r];
    for (std::size_t i = debut(r); i < debut(r + 1); ++i) {
      if (!complete(i)) continue;
      double* cases = donnees.lignes.cases.data() + ligne * m;
      const double y = valeur(reponse[i]);
      bool finie = std::isfinite(y);
      cases[0] = 1.0;
      for (std::size_t j = 0; j < k; ++j) {
        cases[j + 1] = valeur(explicatives[j][i]);
        finie = finie && std::isfinite(cases[j + 1]);
      }
      if (!finie) {
        finies[r] = 0;
        return;
      }
      donnees.y[ligne++] = y;
    }
  });
  if (std::ranges::find(finies, 0) != finies.end()) return std::unexpected(ErreurCalcul::valeurNonFinie());
  if (donnees.y.size() <= k + 1)
    return std::unexpected(ErreurCalcul::effectifInsuffisant(k + 2, donnees.y.size()));
  return donnees;
}

}  // namespace

Resultat<DonneesRegression> preparer(std::span<const std::optional<double>> reponse,
                                     std::span<const Variable> explicatives) {
  return preparer_colonnes(reponse, explicatives);
}

Resultat<DonneesRegression> preparer(std::span<const double> reponse,
                                     std::span<const std::vector<double>> explicatives) {
  return preparer_colonnes(reponse, explicatives);
}

Resultat<ResultatLineaire> lineaire(std::span<const std::optional<double>> reponse,
                                    std::span<const Variable> explicatives,
                                    std::span<const std::string> noms) {
  auto donnees = preparer(reponse, explicatives);
  if (!donnees) return std::unexpected(donnees.error());
  return lineaire(*donnees, noms);
}

Resultat<ResultatLogistique> logistique(std::span<const std::optional<double>> reponse,
                                        std::span<const Variable> explicatives,
                                        std::span<const std::string> noms) {
  auto donnees = preparer(reponse, explicatives);
  if (!donnees) return std::unexpected(donnees.error());
  return logistique(*donnees, noms);
}

Resultat<ResultatLineaire> lineaire(const DonneesRegression& donnees, std::span<const std::string> noms) {
  auto solution = algebre::moindres_carres_en_bloc(donnees.lignes, donnees.y);
  if (!solution) return std::unexpected(solution.error());
  const auto& b = solution->beta;
  const auto& y = donnees.y;
  const std::size_t n = y.size();
  const std::size_t m = b.size();
  const double nr = static_cast<double>(n);

  // The residuals side by side, then their sums in row order.
  std::vector<double> residus(n);
  parallele::repartir(n, n * m, [&](std::size_t debut, std::size_t fin) {
    for (std::size_t i = debut; i < fin; ++i) residus[i] = y[i] - produit(donnees.lignes[i], b);
  });
  double scr = 0.0, somme = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    scr += residus[i] * residus[i];
    somme += y[i];
  }
  const double moyenne = somme / nr;
  double sct = 0.0;
  for (double v : y) sct += (v - moyenne) * (v - moyenne);
  if (sct == 0.0) return refus(texte_reponse_constante);

  ResultatLineaire resultat;
  resultat.effectif = n;
  resultat.ddl_modele = m - 1;
  resultat.ddl_residus = n - m;
  const double ddl = static_cast<double>(n - m);
  auto t = lois::quantile_student(probabilite_intervalle, ddl);
  if (!t) return std::unexpected(t.error());

  resultat.r2 = 1.0 - scr / sct;
  resultat.r2_ajuste = 1.0 - (nr - 1.0) * (1.0 - resultat.r2) / ddl;
  const double s2 = scr / ddl;
  resultat.f = ((sct - scr) / static_cast<double>(m - 1)) / s2;

  resultat.coefficients = coefficients_nommes(noms, m);
  for (std::size_t j = 0; j < m; ++j) {
    auto& c = resultat.coefficients[j];
    c.estimation = b[j];
    c.erreur_type = std::sqrt(solution->inverse_normale[j][j] * s2);
    c.statistique = c.estimation / c.erreur_type;
    auto p = lois::p_student(c.statistique, ddl);
    if (!p) return std::unexpected(p.error());
    c.p = *p;
    c.borne_basse = c.estimation - *t * c.erreur_type;
    c.borne_haute = c.estimation + *t * c.erreur_type;
  }
  auto p = lois::p_fisher(resultat.f, static_cast<double>(m - 1), ddl);
  if (!p) return std::unexpected(p.error());
  resultat.p = *p;
  resultat.ecart_type_residus = std::sqrt(s2);
  resultat.inverse_normale = std::move(solution->inverse_normale);
  return resultat;
}

Resultat<ResultatLogistique> logistique(const DonneesRegression& donnees, std::span<const std::string> noms) {
  const auto& y = donnees.y;
  if (!std::ranges::all_of(y, [](double v) { return v == 0.0 || v == 1.0; })) return refus(texte_reponse_non_binaire);
  const std::size_t n = y.size();
  const std::size_t m = donnees.lignes.colonnes;
  std::size_t uns = 0;
  for (double v : y) uns += v == 1.0 ? 1 : 0;
  if (uns == 0 || uns == n) return refus(texte_reponse_une_valeur);

  auto ajustement = newton(donnees);
  if (!ajustement) return std::unexpected(ajustement.error());
  const auto& b = ajustement->b;

  Matrice h(m, Vecteur(m, 0.0));
  std::size_t bien_classes = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double pi = probabilite(donnees.lignes[i], b);
    if (std::isnan(pi) || pi < probabilite_extreme || pi > 1.0 - probabilite_extreme) return refus(texte_separation);
    ajouter_information(h, donnees.lignes[i], pi * (1.0 - pi));
    if ((y[i] == 1.0) == (pi > 0.5)) ++bien_classes;
  }
  auto covariance = algebre::inverser(h);
  const Matrice& v = covariance ? *covariance : ajustement->inverse_information;

  const double nr = static_cast<double>(n);
  const double w = static_cast<double>(uns);
  const double d0 = -2.0 * (w * std::log(w / nr) + (nr - w) * std::log(1.0 - w / nr));
  auto z = lois::quantile_normal(probabilite_intervalle);
  if (!z) return std::unexpected(z.error());

  ResultatLogistique resultat;
  resultat.coefficients = coefficients_nommes(noms, m);
  resultat.rapports_cotes.resize(m);
  for (std::size_t j = 0; j < m; ++j) {
    auto& c = resultat.coefficients[j];
    c.estimation = b[j];
    c.erreur_type = std::sqrt(v[j][j]);
    c.statistique = c.estimation / c.erreur_type;
    auto phi = lois::normale(std::abs(c.statistique));
    if (!phi) return std::unexpected(phi.error());
    c.p = 2.0 * (1.0 - *phi);
    c.borne_basse = c.estimation - *z * c.erreur_type;
    c.borne_haute = c.estimation + *z * c.erreur_type;
    resultat.rapports_cotes[j] = {std::exp(c.estimation), std::exp(c.borne_basse),
                                  std::exp(c.borne_haute)};
  }
  resultat.effectif = n;
  resultat.deviance = ajustement->deviance;
  resultat.deviance_nulle = d0;
  resultat.aic = ajustement->deviance + 2.0 * static_cast<double>(m);
  resultat.pseudo_r2 = 1.0 - ajustement->deviance / d0;
  resultat.iterations = ajustement->pas;
  resultat.bon_classement = static_cast<double>(bien_classes) / nr;
  resultat.evenements_par_variable = static_cast<double>(std::min(uns, n - uns)) /
                                     static_cast<double>(std::max<std::size_t>(m - 1, 1));
  return resultat;
}

}  // namespace zezo::regression
