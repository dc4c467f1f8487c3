// Factorial analyses against R, and their edge cases.
#include "factorielle.h"

#include "references_factorielle_r.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zezo::factorielle {
namespace {

namespace R = references_factorielle_r;

using Variables = std::vector<std::vector<std::optional<double>>>;

Variables variables(const std::vector<std::vector<double>>& colonnes) {
  Variables v;
  for (const auto& c : colonnes) v.emplace_back(c.begin(), c.end());
  return v;
}

// The same variables as reals, NaN for a missing value.
std::vector<std::vector<double>> reels(const Variables& v) {
  std::vector<std::vector<double>> r;
  for (const auto& c : v) {
    auto& colonne = r.emplace_back();
    for (const auto& x : c) colonne.push_back(x.value_or(std::nan("")));
  }
  return r;
}

void proches(const std::vector<double>& a, const std::vector<double>& b, double tolerance, const char* quoi) {
  ASSERT_EQ(a.size(), b.size()) << quoi;
  for (std::size_t i = 0; i < a.size(); ++i)
    EXPECT_NEAR(a[i], b[i], tolerance * std::max(1.0, std::abs(b[i]))) << quoi << " " << i;
}

template <typename Reference>
void comparer_acp() {
  const auto r = acp(variables(Reference::donnees));
  ASSERT_TRUE(r) << message(r.error());
  proches(r->valeurs_propres, Reference::valeurs_propres, 1e-12, "valeurs propres");
  for (std::size_t v = 0; v < r->vecteurs.size(); ++v) proches(r->vecteurs[v], Reference::vecteurs[v], 1e-10, "vecteurs");
  ASSERT_EQ(r->individus.size(), Reference::individus.size());
  for (std::size_t i = 0; i < r->individus.size(); ++i) {
    EXPECT_NEAR(r->individus[i].first, Reference::individus[i][0], 1e-10);
    EXPECT_NEAR(r->individus[i].second, Reference::individus[i][1], 1e-10);
  }
  double somme = 0;
  for (double p : r->parts) somme += p;
  EXPECT_NEAR(somme, 100.0, 1e-10);
  // Each variable's squared correlations with all axes add up to 1.
  for (const auto& ligne : r->correlations) {
    double s = 0;
    for (double c : ligne) s += c * c;
    EXPECT_NEAR(s, 1.0, 1e-12);
  }
}

TEST(Acp, CommeR) {
  comparer_acp<R::Acp_usarrests>();
  comparer_acp<R::Acp_mtcars>();
}

TEST(Acp, DeuxVariablesEtManquants) {
  // r = 0.8 over the complete rows: eigenvalues 1.8 and 0.2.
  const auto r = acp({{1, 2, 3, 4, 5, std::nullopt}, {2, 1, 4, 3, 5, 100}});
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->valeurs_propres[0], 1.8, 1e-14);
  EXPECT_NEAR(r->valeurs_propres[1], 0.2, 1e-14);
  EXPECT_EQ(r->effectif, 5u);
  EXPECT_EQ(r->individus.size(), 5u);
}

TEST(Acp, Refus) {
  const struct { Variables v; ErreurCalcul e;
  } cas[] = {
      {{{1, 2, 3}}, ErreurCalcul::parametreInvalide(texte_acp_deux_variables)},
      {{{1, 2, 3}, {1, 2}}, ErreurCalcul::parametreInvalide(texte_longueurs)},
      {{{1, 2, std::nullopt}, {1, 2, 3}, {3, 1, 2}}, ErreurCalcul::effectifInsuffisant(3, 2)},
      {{{1, 2, 3, std::nullopt}, {1, 2, INFINITY, 4}}, ErreurCalcul::valeurNonFinie()},
      // Constant over the complete rows, varying elsewhere.
      {{{1, 1, 1, 9}, {1, 2, 3, std::nullopt}}, ErreurCalcul::parametreInvalide(texte_constante)},
  };
  for (const auto& c : cas) {
    const auto r = acp(c.v);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.e) << message(c.e);
    const auto sur_reels = acp(reels(c.v));
    ASSERT_FALSE(sur_reels);
    EXPECT_EQ(sur_reels.error(), c.e) << message(c.e);
  }
}

// Variables held as reals, NaN for a missing value, give the analysis of the
// same optional values to the last bit.
TEST(Acp, ReelsCommeOptionnels) {
  Variables avec_manquants = variables(R::Acp_mtcars::donnees);
  for (std::size_t j = 0; j < avec_manquants.size(); ++j) avec_manquants[j][(3 * j + 1) % avec_manquants[j].size()] = std::nullopt;
  for (const auto& v : {variables(R::Acp_usarrests::donnees), avec_manquants}) {
    const auto attendue = acp(v);
    const auto r = acp(reels(v));
    ASSERT_TRUE(attendue && r);
    EXPECT_EQ(r->effectif, attendue->effectif);
    EXPECT_EQ(r->valeurs_propres, attendue->valeurs_propres);
    EXPECT_EQ(r->vecteurs, attendue->vecteurs);
    EXPECT_EQ(r->correlations, attendue->correlations);
    EXPECT_EQ(r->individus, attendue->individus);
  }
  // Columns of complete individuals, taken over, give the same analysis; the
  // refusals come in the same order.
  const auto completes = variables(R::Acp_usarrests::donnees);
  const auto attendue = acp(completes);
  const auto r = acp_des_completes(reels(completes));
  ASSERT_TRUE(attendue && r);
  EXPECT_EQ(r->valeurs_propres, attendue->valeurs_propres);
  EXPECT_EQ(r->vecteurs, attendue->vecteurs);
  EXPECT_EQ(r->individus, attendue->individus);
  const Variables refus[] = {{{1, 2, 3}}, {{1, 2, 3}, {1, 2}}, {{1, 2}, {3, 1}}, {{1, 2, 3}, {1, INFINITY, 4}},
                             {{1, 1, 1}, {1, 2, 3}}};
  for (const auto& v : refus) {
    const auto a = acp(v);
    const auto b = acp_des_completes(reels(v));
    ASSERT_FALSE(a);
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error(), a.error()) << message(a.error());
  }
}

TEST(Afc, CommeR) {
  const auto r = afc(R::Afc_cheveux_yeux::tableau);
  ASSERT_TRUE(r) << message(r.error());
  proches(r->valeurs_propres, R::Afc_cheveux_yeux::valeurs_propres, 1e-11, "valeurs propres");
  for (std::size_t i = 0; i < r->lignes.size(); ++i) proches(r->lignes[i], R::Afc_cheveux_yeux::lignes[i], 1e-9, "lignes");
  for (std::size_t j = 0; j < r->colonnes.size(); ++j)
    proches(r->colonnes[j], R::Afc_cheveux_yeux::colonnes[j], 1e-9, "colonnes");
  EXPECT_NEAR(r->khi2, R::Afc_cheveux_yeux::khi2, 1e-9 * R::Afc_cheveux_yeux::khi2);
  EXPECT_EQ(r->ddl, 9u);
  EXPECT_NEAR(r->p, R::Afc_cheveux_yeux::p, 1e-6 * R::Afc_cheveux_yeux::p + 1e-300);
  EXPECT_EQ(r->total, 592.0);
}

TEST(Afc, CasLimites) {
  // 2 x 2: one axis, Pearson's chi-square.
  const auto deux = afc({{10, 20}, {30, 5}});
  ASSERT_TRUE(deux);
  EXPECT_EQ(deux->valeurs_propres.size(), 1u);
  const double n = 65, attendu = n * std::pow(10 * 5 - 20 * 30, 2) / (30.0 * 35 * 40 * 25);
  EXPECT_NEAR(deux->khi2, attendu, 1e-10 * attendu);
  EXPECT_NEAR(deux->parts[0], 100.0, 1e-12);
  // Proportional rows: no axis.
  const auto prop = afc({{1, 2, 3}, {2, 4, 6}, {-0.0 + 3, 6, 9}});
  ASSERT_TRUE(prop);
  EXPECT_TRUE(prop->valeurs_propres.empty());
  EXPECT_EQ(prop->lignes[0].size(), 0u);
  EXPECT_EQ(prop->inertie, 0.0);
  EXPECT_EQ(prop->khi2, 0.0);
  EXPECT_EQ(prop->p, 1.0);
  EXPECT_TRUE(afc({{-0.0, 1}, {1, 1}}));
  const struct { Matrice t; std::string_view e;
  } refus[] = {
      {{{1, 2}}, texte_afc_tableau},
      {{{1, 2, 3}, {1, 2}, {1, 2, 3}}, texte_afc_tableau},
      {{{1, -1}, {1, 1}}, texte_effectif_negatif},
      {{{1, NAN}, {1, 1}}, texte_effectif_negatif},
      {{{1, 0}, {1, 0}}, texte_ligne_vide},
      {{{0, 0}, {0, 0}}, texte_ligne_vide},
  };
  for (const auto& c : refus) {
    const auto r = afc(c.t);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), ErreurCalcul::parametreInvalide(c.e));
  }
}

TEST(Acm, OrdreDesModalitesEtRefus) {
  using Q = std::vector<std::vector<std::optional<std::string>>>;
  const auto r = acm(Q{{"2", "10", "2", "10", "2", std::nullopt},
                       {"a", "b", "b", "a", "a", "b"},
                       {"x", "x", "y", "y", "x", "y"}});
  ASSERT_TRUE(r) << message(r.error());
  EXPECT_EQ(r->effectif, 5u);
  ASSERT_EQ(r->modalites.size(), 6u);
  EXPECT_EQ(r->modalites[0].libelle, "10");
  EXPECT_EQ(r->modalites[1].libelle, "2");
  EXPECT_EQ(r->modalites[2].question, 1u);
  // At most J - Q axes: 6 categories, 3 questions.
  EXPECT_LE(r->valeurs_propres.size(), 3u);
  // One question answered the same by all: its category sits at the origin.
  const auto meme = acm(Q{{"1", "1", "1", "1"}, {"a", "b", "a", "c"}, {"x", "y", "y", "x"}});
  ASSERT_TRUE(meme);
  for (double c : meme->modalites[0].coordonnees) EXPECT_NEAR(c, 0.0, 1e-12);
  EXPECT_EQ(acm(Q{{"1"}}).error(), ErreurCalcul::parametreInvalide(texte_acm_deux_questions));
  EXPECT_EQ(acm(Q{{"1", "2", "3", "4"}, {"1", "2", "3", "4", "5"}}).error(),
            ErreurCalcul::parametreInvalide(texte_longueurs));
  EXPECT_EQ(acm(Q{{"1", "2", std::nullopt}, {"1", "2", "3"}}).error(), ErreurCalcul::effectifInsuffisant(3, 2));
}

// The decomposed matrix is bounded: one more variable or column category
// than allowed is refused before anything is computed, in the order of the
// checks; at the bound the analysis goes on to its next check.
TEST(Factorielle, TailleDeLaDecomposition) {
  const auto lignes = [](std::size_t n, std::size_t personnes) {
    Variables v(n);
    for (std::size_t j = 0; j < n; ++j)
      for (std::size_t i = 0; i < personnes; ++i) v[j].push_back(static_cast<double>((i * (j + 1)) % 7));
    return v;
  };
  const auto tableau = [](std::size_t colonnes, double premiere) {
    Matrice t(2, std::vector<double>(colonnes, 1.0));
    t[0][0] = premiere;
    t[1][0] = premiere;
    return t;
  };
  using Q = std::vector<std::vector<std::optional<std::string>>>;
  Q questions(2);
  for (std::size_t i = 0; i < dimension_max; ++i) {
    questions[0].push_back(std::to_string(i));
    questions[1].push_back(std::to_string(i % 2));
  }
  Variables inegales = lignes(dimension_max + 1, 3);
  inegales.back().pop_back();

  const auto erreur = [](const auto& r) { return r ? std::nullopt : std::optional<ErreurCalcul>(r.error()); };
  const struct {
    const char* nom;
    std::optional<ErreurCalcul> obtenue;
    ErreurCalcul attendue;
  } cas[] = {
      {"ACP au-dela", erreur(acp(lignes(dimension_max + 1, 3))), ErreurCalcul::parametreInvalide(texte_acp_limitee)},
      {"ACP longueurs d'abord", erreur(acp(inegales)), ErreurCalcul::parametreInvalide(texte_longueurs)},
      {"ACP a la borne", erreur(acp(lignes(dimension_max, 2))), ErreurCalcul::effectifInsuffisant(3, 2)},
      {"AFC au-dela", erreur(afc(tableau(dimension_max + 1, 1.0))), ErreurCalcul::parametreInvalide(texte_afc_limitee)},
      {"AFC effectifs d'abord", erreur(afc(tableau(dimension_max + 1, -1.0))),
       ErreurCalcul::parametreInvalide(texte_effectif_negatif)},
      {"AFC a la borne", erreur(afc(tableau(dimension_max, 0.0))), ErreurCalcul::parametreInvalide(texte_ligne_vide)},
      {"ACM au-dela", erreur(acm(questions)), ErreurCalcul::parametreInvalide(texte_acm_limitee)},
  };
  for (const auto& c : cas) EXPECT_EQ(c.obtenue, c.attendue) << c.nom;
}

}  // namespace
}  // namespace zezo::factorielle
