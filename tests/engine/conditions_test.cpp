#include "conditions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "algebre.h"
#include "references_regression_r.h"

namespace zezo::conditions {
namespace {

using Variables = std::vector<std::vector<double>>;

TEST(KmoBartlett, CommeR) {
  const auto& ref = references_r::adequation;
  auto a = kmo_bartlett(ref.variables);
  ASSERT_TRUE(a.has_value()) << message(a.error());
  ASSERT_EQ(a->kmo_variables.size(), ref.kmo_variables.size());
  for (std::size_t k = 0; k < ref.kmo_variables.size(); ++k)
    EXPECT_NEAR(a->kmo_variables[k], ref.kmo_variables[k], 1e-12) << k;
  EXPECT_NEAR(a->kmo, ref.kmo, 1e-12);
  EXPECT_NEAR(a->khi2, ref.khi2, 1e-10 * ref.khi2);
  EXPECT_EQ(a->ddl, ref.ddl);
  EXPECT_NEAR(a->p, ref.p, 1e-6 * ref.p);
}

TEST(KmoBartlett, DeuxVariables) {
  const Variables v = {{1, 2, 3, 4, 5, 6}, {2, 1, 4, 3, 6, 7}};
  auto a = kmo_bartlett(v);
  ASSERT_TRUE(a.has_value());
  // r from the centred sums: Sxy = 19.5, Sxx = 17.5, Syy = 161/6.
  const double r = 19.5 / std::sqrt(17.5 * (161.0 / 6.0));
  EXPECT_NEAR(a->kmo_variables[0], 0.5, 1e-15);
  EXPECT_NEAR(a->kmo_variables[1], 0.5, 1e-15);
  EXPECT_NEAR(a->kmo, 0.5, 1e-15);
  EXPECT_EQ(a->ddl, 1u);
  EXPECT_NEAR(a->khi2, -(6 - 1 - 1.5) * std::log(1 - r * r), 1e-12);

  // Uncorrelated: every measure is 0/0.
  auto nul = kmo_bartlett(Variables{{1, -1, 1, -1}, {1, 1, -1, -1}});
  ASSERT_TRUE(nul.has_value());
  EXPECT_TRUE(std::isnan(nul->kmo));
  EXPECT_TRUE(std::isnan(nul->kmo_variables[0]));
}

struct CasRefus {
  const char* nom;
  Variables v;
  ErreurCalcul erreur;
};

TEST(KmoBartletEtVif, RefusDansLOrdre) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const CasRefus cas[] = {
      {"une variable", {{1, 2, 3, 4}}, ErreurCalcul::parametreInvalide(texte_deux_variables)},
      {"longueurs", {{1, 2, 3, 4}, {1, 2, 3}}, ErreurCalcul::parametreInvalide(texte_longueurs_differentes)},
      {"non fini", {{1, 2, nan}, {1, 2, 3}}, ErreurCalcul::valeurNonFinie()},
      {"trois valeurs", {{1, 2, 3}, {3, 1, 2}}, ErreurCalcul::effectifInsuffisant(4, 3)},
      // Constant in first place: the fit on the others succeeds, then its total is 0.
      {"constante", {{5, 5, 5, 5}, {1, 2, 3, 4}}, ErreurCalcul::parametreInvalide(texte_variable_constante)},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    auto a = kmo_bartlett(c.v);
    ASSERT_FALSE(a.has_value());
    EXPECT_EQ(a.error(), c.erreur);
    auto f = vif(c.v);
    ASSERT_FALSE(f.has_value());
    EXPECT_EQ(f.error(), c.erreur);
  }
  // A singular correlation matrix is refused by the inversion.
  auto lie = kmo_bartlett(Variables{{1, 2, 3, 4, 5}, {2, 4, 6, 8, 10}});
  ASSERT_FALSE(lie.has_value());
  EXPECT_EQ(lie.error(), ErreurCalcul::parametreInvalide(algebre::texte_colinearite));
}

TEST(Vif, CommeR) {
  for (const auto& cas : references_r::lineaires) {
    if (cas.vif.empty()) continue;
    SCOPED_TRACE(cas.cas);
    auto f = vif(cas.x);
    ASSERT_TRUE(f.has_value()) << message(f.error());
    ASSERT_EQ(f->size(), cas.vif.size());
    // Longley's factors reach thousands: the digits lost grow with them.
    const double tolerance = cas.cas == "longley" ? 1e-7 : 1e-11;
    for (std::size_t j = 0; j < cas.vif.size(); ++j)
      EXPECT_NEAR((*f)[j], cas.vif[j], tolerance * cas.vif[j]) << j;
  }
}

TEST(Vif, DeuxVariables) {
  const Variables v = {{1, 2, 3, 4, 5, 6}, {2, 1, 4, 3, 6, 7}};
  const double r = 19.5 / std::sqrt(17.5 * (161.0 / 6.0));
  auto f = vif(v);
  ASSERT_TRUE(f.has_value());
  EXPECT_NEAR((*f)[0], 1 / (1 - r * r), 1e-12);
  EXPECT_NEAR((*f)[1], 1 / (1 - r * r), 1e-12);
}

TEST(Silhouette, CommeR) {
  const auto& ref = references_r::silhouette;
  auto s = silhouette(ref.individus, ref.groupes);
  ASSERT_TRUE(s.has_value());
  EXPECT_NEAR(*s, ref.moyenne, 1e-14);
}

TEST(Silhouette, CasLimites) {
  using Groupes = std::vector<std::uint64_t>;
  auto deux_singletons = silhouette(Variables{{0.0}, {3.0}}, Groupes{0, 1});
  ASSERT_TRUE(deux_singletons.has_value());
  EXPECT_EQ(*deux_singletons, 0.0);

  auto sans_zero = silhouette(Variables{{0.0}, {1.0}, {3.0}}, Groupes{1, 1, 1});
  ASSERT_TRUE(sans_zero.has_value());
  EXPECT_TRUE(std::isnan(*sans_zero));

  auto confondus = silhouette(Variables{{2, 2}, {2, 2}, {2, 2}, {2, 2}}, Groupes{0, 0, 1, 1});
  ASSERT_TRUE(confondus.has_value());
  EXPECT_EQ(*confondus, 0.0);

  auto un = silhouette(Variables{{1.0}}, Groupes{0});
  ASSERT_FALSE(un.has_value());
  EXPECT_EQ(un.error(), ErreurCalcul::parametreInvalide(texte_groupe_par_personne));
  auto decompte = silhouette(Variables{{1.0}, {2.0}}, Groupes{0, 1, 1});
  ASSERT_FALSE(decompte.has_value());
  EXPECT_EQ(decompte.error(), ErreurCalcul::parametreInvalide(texte_groupe_par_personne));
  auto un_groupe = silhouette(Variables{{1.0}, {2.0}}, Groupes{0, 0});
  ASSERT_FALSE(un_groupe.has_value());
  EXPECT_EQ(un_groupe.error(), ErreurCalcul::parametreInvalide(texte_deux_groupes));
}

}  // namespace
}  // namespace zezo::conditions
