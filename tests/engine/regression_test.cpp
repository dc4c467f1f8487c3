#include "regression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "references_regression_r.h"

namespace zezo::regression {
namespace {

std::vector<std::optional<double>> optionnels(const std::vector<double>& valeurs) {
  return {valeurs.begin(), valeurs.end()};
}

std::vector<Variable> variables(const std::vector<std::vector<double>>& colonnes) {
  std::vector<Variable> resultat;
  for (const auto& c : colonnes) resultat.push_back(optionnels(c));
  return resultat;
}

// Relative agreement to `chiffres` significant digits.
::testing::AssertionResult proche(double obtenu, double attendu, double tolerance) {
  const double ecart = std::abs(obtenu - attendu);
  if (ecart <= tolerance * std::max(std::abs(attendu), 1e-300)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << obtenu << " vs R " << attendu << " (relative gap "
                                       << ecart / std::abs(attendu) << ")";
}

void comparer_coefficients(const std::vector<Coefficient>& obtenus,
                           const std::vector<references_r::CoefficientR>& attendus, double tolerance,
                           double tolerance_p) {
  ASSERT_EQ(obtenus.size(), attendus.size());
  for (std::size_t j = 0; j < obtenus.size(); ++j) {
    SCOPED_TRACE(attendus[j].nom);
    EXPECT_EQ(obtenus[j].nom, attendus[j].nom);
    EXPECT_TRUE(proche(obtenus[j].estimation, attendus[j].estimation, tolerance));
    EXPECT_TRUE(proche(obtenus[j].erreur_type, attendus[j].erreur_type, tolerance));
    EXPECT_TRUE(proche(obtenus[j].statistique, attendus[j].statistique, tolerance));
    EXPECT_TRUE(proche(obtenus[j].p, attendus[j].p, tolerance_p));
    EXPECT_TRUE(proche(obtenus[j].borne_basse, attendus[j].basse, tolerance));
    EXPECT_TRUE(proche(obtenus[j].borne_haute, attendus[j].haute, tolerance));
  }
}

TEST(RegressionLineaire, CommeLmDeR) {
  for (const auto& cas : references_r::lineaires) {
    SCOPED_TRACE(cas.cas);
    const auto reponse = optionnels(cas.y);
    const auto explicatives = variables(cas.x);
    auto r = lineaire(reponse, explicatives, cas.noms);
    ASSERT_TRUE(r.has_value()) << message(r.error());
    // Longley's data is the classic trap for least squares (7 correct digits
    // is the usual bar); the scaled Householder fit keeps about 11 of them.
    const double tolerance = cas.cas == "longley" ? 1e-10 : 1e-11;
    comparer_coefficients(r->coefficients, cas.coefficients, tolerance, 1e-6);
    EXPECT_EQ(r->effectif, cas.y.size());
    EXPECT_TRUE(proche(r->r2, cas.r2, 1e-11));
    EXPECT_TRUE(proche(r->r2_ajuste, cas.r2_ajuste, 1e-11));
    EXPECT_TRUE(proche(r->f, cas.f, tolerance));
    EXPECT_EQ(r->ddl_modele, cas.ddl_modele);
    EXPECT_EQ(r->ddl_residus, cas.ddl_residus);
    EXPECT_TRUE(proche(r->p, cas.p, 1e-6));
    EXPECT_TRUE(proche(r->ecart_type_residus, cas.ecart_type_residus, tolerance));
  }
}

TEST(RegressionLogistique, CommeGlmBinomialDeR) {
  for (const auto& cas : references_r::logistiques) {
    SCOPED_TRACE(cas.cas);
    const auto reponse = optionnels(cas.y);
    const auto explicatives = variables(cas.x);
    auto r = logistique(reponse, explicatives, cas.noms);
    ASSERT_TRUE(r.has_value()) << message(r.error());
    comparer_coefficients(r->coefficients, cas.coefficients, 1e-6, 1e-5);
    ASSERT_EQ(r->rapports_cotes.size(), cas.coefficients.size());
    for (std::size_t j = 0; j < cas.coefficients.size(); ++j) {
      EXPECT_TRUE(proche(r->rapports_cotes[j].valeur, std::exp(cas.coefficients[j].estimation), 1e-6));
      EXPECT_TRUE(proche(r->rapports_cotes[j].borne_basse, std::exp(cas.coefficients[j].basse), 1e-6));
      EXPECT_TRUE(proche(r->rapports_cotes[j].borne_haute, std::exp(cas.coefficients[j].haute), 1e-6));
    }
    EXPECT_EQ(r->effectif, cas.y.size());
    EXPECT_TRUE(proche(r->deviance, cas.deviance, 1e-9));
    EXPECT_TRUE(proche(r->deviance_nulle, cas.deviance_nulle, 1e-12));
    EXPECT_TRUE(proche(r->aic, cas.aic, 1e-9));
    EXPECT_TRUE(proche(r->pseudo_r2, cas.pseudo_r2, 1e-8));
    EXPECT_TRUE(proche(r->bon_classement, cas.bon_classement, 1e-15));
    EXPECT_GE(r->iterations, 1u);
    EXPECT_LE(r->iterations, 50u);
  }
}

// A column of optional reals as reals, NaN where a value is missing.
std::vector<double> en_reels(const std::vector<std::optional<double>>& colonne) {
  std::vector<double> reels;
  for (const auto& v : colonne) reels.push_back(v.value_or(std::nan("")));
  return reels;
}

std::vector<std::vector<double>> en_reels(const std::vector<Variable>& colonnes) {
  std::vector<std::vector<double>> reels;
  for (const auto& c : colonnes) reels.push_back(en_reels(c));
  return reels;
}

TEST(Preparer, LignesIncompletesEcartees) {
  const std::vector<std::optional<double>> y = {1, std::nullopt, 3, 4, 5, 7};
  const std::vector<Variable> x = {{1, 2, std::nullopt, 4, 5, 6}};
  auto d = preparer(y, x);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->y, (std::vector<double>{1, 4, 5, 7}));
  // The rows [1, x] one after the other.
  EXPECT_EQ(d->lignes.colonnes, 2u);
  EXPECT_EQ(std::vector<double>(d->lignes.cases.begin(), d->lignes.cases.end()),
            (std::vector<double>{1, 1, 1, 4, 1, 5, 1, 6}));
}

TEST(Preparer, ErreursDansLOrdre) {
  const double infini = std::numeric_limits<double>::infinity();
  const std::optional<double> manque;
  struct Cas {
    const char* nom;
    std::vector<std::optional<double>> y;
    std::vector<Variable> x;
    ErreurCalcul erreur;
  };
  const Cas cas[] = {
      {"sans explicative", {1, 2, 3}, {}, ErreurCalcul::parametreInvalide(texte_aucune_explicative)},
      {"longueurs", {1, 2, 3}, {{1, 2}}, ErreurCalcul::parametreInvalide(texte_longueurs_differentes)},
      {"reponse infinie", {1, infini, 3, 4}, {{1, 2, 3, 4}}, ErreurCalcul::valeurNonFinie()},
      {"explicative infinie", {1, 2, 3, 4}, {{1, 2, infini, 4}}, ErreurCalcul::valeurNonFinie()},
      // k = 2 with 3 complete observations out of 4.
      {"trop peu", {1, 2, 3, 4}, {{1, 2, 3, manque}, {4, 1, 6, 2}}, ErreurCalcul::effectifInsuffisant(4, 3)},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    auto d = preparer(c.y, c.x);
    ASSERT_FALSE(d.has_value());
    EXPECT_EQ(d.error(), c.erreur);
    // The same columns as reals with NaN for the missing values.
    auto par_nan = preparer(en_reels(c.y), en_reels(c.x));
    ASSERT_FALSE(par_nan.has_value());
    EXPECT_EQ(par_nan.error(), c.erreur);
  }
  // The values of an incomplete observation are never examined.
  EXPECT_TRUE(preparer(std::vector<std::optional<double>>{1, 2, manque, 4},
                       std::vector<Variable>{{1, 2, infini, 3}})
                  .has_value());
  EXPECT_TRUE(preparer(std::vector<double>{1, 2, std::nan(""), 4}, std::vector<std::vector<double>>{{1, 2, infini, 3}})
                  .has_value());
}

TEST(Preparer, ReelsAvecNanCommeOptionnels) {
  const std::optional<double> manque;
  const std::vector<std::optional<double>> y = {1, manque, 3, 4, 5, 7, -2.5, manque};
  const std::vector<Variable> x = {{1, 2, manque, 4, 5, 6, 0.5, 1}, {0, 1, 1, manque, 2, 3, -1, 4}};
  const auto attendu = preparer(y, x);
  const auto lu = preparer(en_reels(y), en_reels(x));
  ASSERT_TRUE(attendu.has_value() && lu.has_value());
  EXPECT_EQ(lu->y, attendu->y);
  EXPECT_EQ(lu->lignes.colonnes, attendu->lignes.colonnes);
  EXPECT_EQ(lu->lignes.cases, attendu->lignes.cases);
}

TEST(RegressionLineaire, PlusPetitAjustementEtNoms) {
  // One explanatory variable and 3 observations: n − m = 1.
  const std::vector<std::optional<double>> y = {1, 3, 2};
  const std::vector<Variable> x = {{1, 2, 3}};
  auto r = lineaire(y, x, {});
  ASSERT_TRUE(r.has_value()) << message(r.error());
  EXPECT_EQ(r->ddl_residus, 1u);
  ASSERT_EQ(r->coefficients.size(), 2u);
  EXPECT_EQ(r->coefficients[0].nom, "(Constante)");
  EXPECT_EQ(r->coefficients[1].nom, "");  // no name given
  EXPECT_DOUBLE_EQ(r->coefficients[1].estimation, 0.5);
  EXPECT_DOUBLE_EQ(r->r2, 0.25);
}

TEST(RegressionLineaire, Refus) {
  const std::vector<std::optional<double>> constante = {2, 2, 2, 2};
  const std::vector<std::optional<double>> y = {1, 2, 3, 5};
  auto r = lineaire(constante, std::vector<Variable>{{1, 2, 3, 4}}, {});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), ErreurCalcul::parametreInvalide(texte_reponse_constante));

  // The least-squares refusal comes before the constant response.
  r = lineaire(constante, std::vector<Variable>{{1, 2, 3, 4}, {1, 2, 3, 4}}, {});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), ErreurCalcul::parametreInvalide(algebre::texte_colinearite));

  // An exact fit leaves no residual: every standard error is 0.
  r = lineaire(std::vector<std::optional<double>>{0, 1, 0, 1}, std::vector<Variable>{{0, 1, 0, 1}}, {});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), ErreurCalcul::valeurNonFinie());

  r = lineaire(y, std::vector<Variable>{{0, 0, 0, 0}}, {});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), ErreurCalcul::parametreInvalide(algebre::texte_variable_toujours_nulle));
}

TEST(RegressionLogistique, Refus) {
  const std::vector<Variable> x = {{1, 2, 3, 4, 5, 6}};
  struct Cas {
    const char* nom;
    std::vector<std::optional<double>> y;
    std::vector<Variable> x;
    std::string_view texte;
  };
  const Cas cas[] = {
      {"valeur 2", {0, 1, 0, 2, 1, 0}, x, texte_reponse_non_binaire},
      {"que des zeros", {0, 0, 0, 0, 0, 0}, x, texte_reponse_une_valeur},
      {"que des uns", {1, 1, 1, 1, 1, 1}, x, texte_reponse_une_valeur},
      // Complete separation at 3.5: the deviance flattens towards 0 and the
      // fitted probabilities end too close to 0 and 1.
      {"separation", {0, 0, 0, 1, 1, 1}, x, texte_separation},
      {"colonnes egales", {0, 1, 0, 1, 1, 0}, {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}}, algebre::texte_colinearite},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    auto r = logistique(c.y, c.x, {});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), ErreurCalcul::parametreInvalide(c.texte)) << message(r.error());
  }
}

TEST(RegressionLogistique, ClassementEtEvenementsParVariable) {
  // x = 0 for everyone but one: with y balanced on x = 0 the fitted probability
  // there is exactly 0.5, which predicts 0.
  const std::vector<std::optional<double>> y = {0, 1, 0, 1, 1, 0, 1, 0};
  const std::vector<Variable> x = {{0, 0, 0, 0, 1, 1, 1, 1}};
  auto r = logistique(y, x, std::vector<std::string>{"x"});
  ASSERT_TRUE(r.has_value()) << message(r.error());
  EXPECT_DOUBLE_EQ(r->coefficients[0].estimation, 0.0);
  EXPECT_DOUBLE_EQ(r->bon_classement, 0.5);  // the four zeros, none of the ones
  EXPECT_DOUBLE_EQ(r->evenements_par_variable, 4.0);

  // w = 3 ones among n = 20 and k = 2: 1.5 events per variable.
  std::vector<std::optional<double>> y20(20, 0.0);
  y20[2] = y20[9] = y20[15] = 1.0;
  Variable x1, x2;
  for (int i = 0; i < 20; ++i) {
    x1.push_back(i % 7);
    x2.push_back((i * 3) % 5);
  }
  auto r20 = logistique(y20, std::vector<Variable>{x1, x2}, {});
  ASSERT_TRUE(r20.has_value()) << message(r20.error());
  EXPECT_DOUBLE_EQ(r20->evenements_par_variable, 1.5);
}

}  // namespace
}  // namespace zezo::regression
