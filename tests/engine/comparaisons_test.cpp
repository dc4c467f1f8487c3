// Comparisons of means and rank tests: the worked examples of their
// definitions, and R on its own data sets.
#include "comparaisons.h"
#include "descriptif.h"
#include "lois.h"
#include "rangs.h"

#include "references_comparaisons_r.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace zezo {
namespace {

namespace R = references_comparaisons_r;
using namespace comparaisons;

// The tolerance is relative above 1 and absolute below: an expected p of 0.0213 with rel 1e-9 may
// be off by 1e-9, not by 2e-11. The second argument must be the reference, as it sets the scale.
void pres(double a, double b, double rel, const char* quoi) {
  EXPECT_NEAR(a, b, rel * std::max(1.0, std::abs(b))) << quoi;
}

TEST(TestsT, ExemplesEtR) {
  // Means 2 and 5 with both variances 1: the difference is first minus second, -3, its standard
  // error √(2/3), hence t = -3.674. Dividing -3 by the pooled deviation 1 gives d = -3 exactly.
  const auto s = student(std::vector<double>{1, 2, 3}, std::vector<double>{4, 5, 6}, 0.95);
  pres(s->statistique, -3.6742346141747673, 1e-14, "t");
  pres(s->p, 0.021311641128756723, 1e-9, "p");
  pres(s->intervalle.first, -5.2669579355275191, 1e-12, "bas");
  EXPECT_EQ(s->d_cohen, -3.0);
  // With equal sizes and equal variances Welch's formula falls back on Student's degrees of
  // freedom: (2/3)² / (2 · (1/3)² / 2) = 4, which is also 3 + 3 - 2.
  EXPECT_EQ(welch(std::vector<double>{1, 2, 3}, std::vector<double>{4, 5, 6}, 0.95)->ddl, 4.0);
  // Unequal sizes and variances (1.583 and 16.2) separate the two tests: the pooled variance is
  // 69.55 / 7 = 9.936, so d = -1.45 / 3.152, while Welch adds 1.583/4 and 16.2/5 and ends near
  // 4.94 degrees of freedom instead of 7.
  const std::vector<double> a{2, 4, 4, 5}, b{1, 3, 3, 9, 10};
  pres(student(a, b, 0.95)->d_cohen, -0.46001125232385126, 1e-13, "d student");
  const auto w = welch(a, b, 0.95);
  pres(w->statistique, -0.7604, 1e-4, "t welch");
  pres(w->ddl, 4.9388, 1e-4, "ddl welch");
  // The test runs on the differences 1, 1, 2, 0: mean 1, variance 2/3, standard error √(1/6),
  // hence t = √6.
  const auto p = t_apparie(std::vector<double>{5, 7, 8, 6}, std::vector<double>{4, 6, 6, 6}, 0.95);
  pres(p->statistique, 2.4494897427831779, 1e-14, "t apparié");
  pres(p->intervalle.first, -0.2992, 1e-3, "ic apparié");

  // The same two columns go through all three tests, first as independent samples and then as
  // pairs, so a mix-up between the variants would show against R's separate figures.
  const auto rs = student(R::Sommeil::a, R::Sommeil::b, 0.95);
  pres(rs->statistique, R::Sommeil::student_t, 1e-12, "sleep t");
  pres(rs->p, R::Sommeil::student_p, 1e-10, "sleep p");
  pres(rs->intervalle.first, R::Sommeil::student_ic[0], 1e-10, "sleep ic");
  const auto rw = welch(R::Sommeil::a, R::Sommeil::b, 0.95);
  pres(rw->ddl, R::Sommeil::welch_ddl, 1e-12, "welch ddl");
  pres(rw->p, R::Sommeil::welch_p, 1e-10, "welch p");
  pres(rw->intervalle.second, R::Sommeil::welch_ic[1], 1e-10, "welch ic");
  const auto rp = t_apparie(R::Sommeil::a, R::Sommeil::b, 0.95);
  pres(rp->statistique, R::Sommeil::apparie_t, 1e-12, "apparié t");
  pres(rp->p, R::Sommeil::apparie_p, 1e-10, "apparié p");
}

TEST(TestsT, Refus) {
  using V = std::vector<double>;
  // Several rows would fail more than one check, so they fix the order. With the level 1.5 on
  // constant samples, student names the level but welch names the lack of variation. The paired
  // test compares lengths as given: dropping the NaN would leave three values on each side, yet
  // the call is refused. {1, 2} and {0, 1} both vary, but their differences are 1 and 1, which is
  // what counts.
  const struct { Resultat<TestT> r; ErreurCalcul e;
  } cas[] = {
      {student(V{1}, V{1, 2}, 0.95), ErreurCalcul::effectifInsuffisant(2, 1)},
      {student(V{}, V{NAN}, 0.95), ErreurCalcul::donneesVides()},
      {student(V{3, 3}, V{5, 5}, 0.95), ErreurCalcul::parametreInvalide(texte_ne_varient_pas)},
      {student(V{3, 3}, V{5, 5}, 1.5), ErreurCalcul::parametreInvalide(texte_niveau)},
      {welch(V{3, 3}, V{5, 5}, 1.5), ErreurCalcul::parametreInvalide(texte_ne_varient_pas)},
      {t_apparie(V{1, 2, 3}, V{1, 2, NAN, 4}, 0.95), ErreurCalcul::parametreInvalide(texte_memes_personnes)},
      {t_apparie(V{1, 2}, V{0, 1}, 0.95), ErreurCalcul::parametreInvalide(texte_ne_varient_pas)},
      {t_apparie(V{1}, V{0}, 0.95), ErreurCalcul::effectifInsuffisant(2, 1)},
  };
  for (const auto& c : cas) {
    // The error can be read only from a result that holds no value, so the test stops here if a
    // call succeeded.
    ASSERT_FALSE(c.r);
    EXPECT_EQ(c.r.error(), c.e) << message(c.e);
  }
}

TEST(Anova, ExemplesDesDefinitions) {
  // Group means 2, 5, 8 around 5 give a between sum of squares of 54 on 2 degrees of freedom, and
  // the within sum is 6 on 6: F = 27 / 1 and eta² = 54 / 60. With 2 and 6 degrees of freedom p is
  // (1 + 2·27/6)^-3 = 0.001.
  const Groupes g{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  const auto a = anova(g);
  EXPECT_NEAR(a->f, 27.0, 1e-12);
  EXPECT_NEAR(a->p, 0.001, 1e-12);
  EXPECT_NEAR(a->eta_carre, 0.9, 1e-14);
  // Each weight is 3 / 1, so Welch's numerator is again 27; its correction is 1 + (2/8) · 3 ·
  // (2/3)² / 2 = 7/6, and 27 / (7/6) = 23.142857.
  EXPECT_NEAR(anova_welch(g)->f, 23.142857142857142, 1e-12);
  // The distances to the centre are 1, 0, 1 in each group, so their means agree exactly: F is 0
  // and p is 1, with no rounding to allow for.
  const auto l = levene(g);
  EXPECT_EQ(l->f, 0.0);
  EXPECT_EQ(l->p, 1.0);
  // Pairs come out as (0,1), (0,2), (1,2), so index 1 compares the first group with the last. The
  // difference is second minus first, the reverse of student's sign, which is why the lower bound
  // here is positive.
  const auto t = tukey(g, 0.95);
  ASSERT_EQ(t->size(), 3u);
  EXPECT_NEAR((*t)[0].p, 0.02423, 5e-6);
  EXPECT_NEAR((*t)[1].p, 0.00079, 5e-6);
  EXPECT_NEAR((*t)[0].intervalle.first, 0.4948, 5e-5);
  // Each pair has only its own 4 degrees of freedom instead of the pooled 6, so for the same
  // difference of 3 the p-value is larger and the lower bound drops from 0.49 to 0.09.
  const auto gh = games_howell(g, 0.95);
  EXPECT_NEAR((*gh)[0].p, 0.04546, 5e-6);
  EXPECT_NEAR((*gh)[0].intervalle.first, 0.09, 5e-3);
  // The wide second group inflates the pooled variance to 71.55 / 9 = 7.95. Tukey therefore finds
  // nothing between the first and third groups (p = 0.33), whereas Games-Howell uses just their
  // own variances, 1.583 and 1, and gives 0.029.
  const Groupes h{{2, 4, 4, 5}, {1, 3, 3, 9, 10}, {6, 7, 8}};
  EXPECT_NEAR(anova(h)->f, 1.1394, 1e-4);
  EXPECT_NEAR(anova_welch(h)->ddl2, 5.9331, 1e-4);
  EXPECT_NEAR(levene(h)->p, 0.2851, 1e-4);
  EXPECT_NEAR((*tukey(h, 0.95))[1].p, 0.3318, 1e-4);
  EXPECT_NEAR((*games_howell(h, 0.95))[1].p, 0.0289, 1e-4);
  // All means equal.
  const auto egales = anova({{1, 3}, {2, 2}});
  EXPECT_EQ(egales->f, 0.0);
  EXPECT_EQ(egales->p, 1.0);
}

// Beyond five groups, each pair of Games-Howell is that of the definition: its
// own degrees of freedom, its quantile searched anew (here by the free
// function, one search per pair) and its p-value, to the last bit, although
// the comparison shares one table of the range among all its pairs.
TEST(Comparaisons, GamesHowellDeSeptGroupes) {
  const Groupes g{{1.2, 2.5, 3.1, 4.8, 2.2},  {10, -3, 7, 2.5, 14, 6},   {3.3, 3.9, 4.1, 4.6},
                  {-6, 1, 7, 12, 17, 3, 9}, {6.8, 7.5, 8.1, 8.6, 9.1}, {-2, 5, 11, 16, 21},
                  {2.9, 3.0, 3.4, 2.1, 4.4, 3.8}};
  const auto gh = games_howell(g, 0.9);
  ASSERT_TRUE(gh);
  // Seven groups make 7 · 6 / 2 = 21 pairs.
  ASSERT_EQ(gh->size(), 21u);
  // Follows the pairs in the order the result lists them, i < j with j moving fastest; it advances
  // with j and is not reset when i changes.
  std::size_t ligne = 0;
  for (std::size_t i = 0; i < g.size(); ++i)
    for (std::size_t j = i + 1; j < g.size(); ++j, ++ligne) {
      // Returns the mean and the squared standard error s²/n, the two quantities the pair formulas
      // need from a group.
      const auto resume = [](const std::vector<double>& x) {
        return std::pair{descriptif::moyenne(x).value(), descriptif::variance(x).value() / x.size()};
      };
      const auto [mi, vi] = resume(g[i]);
      const auto [mj, vj] = resume(g[j]);
      // Welch-Satterthwaite degrees of freedom from the two groups of the pair alone; they are
      // generally not an integer.
      const double nu = (vi + vj) * (vi + vj) / (vi * vi / (g[i].size() - 1) + vj * vj / (g[j].size() - 1));
      // The studentised range is scaled by the root of half the summed squared errors, that is
      // Welch's standard error divided by √2.
      const double h = std::sqrt((vi + vj) / 2);
      // The range is that of all 7 groups even though nu belongs to one pair; this is what
      // corrects for the number of comparisons.
      const double q = lois::quantile_etendue_studentisee(0.9, 7, nu).value();
      const ComparaisonPaire& c = (*gh)[ligne];
      // A row out of order would make the figures below compare different pairs, so the test stops
      // instead of reporting them.
      ASSERT_EQ(c.premier, i);
      ASSERT_EQ(c.second, j);
      EXPECT_EQ(c.difference, mj - mi);
      // Equality is exact, so the order of operations matters: an algebraically equal form of h or
      // nu may differ in its last bit and fail here.
      EXPECT_EQ(c.intervalle.first, c.difference - q * h) << i << ", " << j;
      EXPECT_EQ(c.intervalle.second, c.difference + q * h) << i << ", " << j;
      EXPECT_EQ(c.p, 1.0 - lois::etendue_studentisee(std::abs(c.difference) / h, 7, nu).value()) << i << ", " << j;
    }
}

// D supplies the groups and R's figures as static members. The Tukey and Dunn arrays must hold one
// entry per pair, in the order (0,1), (0,2), …, because the loops index them by position in the
// result.
template <typename D>
void anova_comme_r() {
  const Groupes g = D::groupes;
  const auto a = anova(g);
  pres(a->f, D::f, 1e-12, "f");
  pres(a->p, D::p, 1e-9, "p");
  pres(a->eta_carre, D::eta_carre, 1e-12, "eta");
  const auto w = anova_welch(g);
  pres(w->f, D::welch_f, 1e-12, "welch f");
  pres(w->ddl2, D::welch_ddl2, 1e-12, "welch ddl2");
  pres(w->p, D::welch_p, 1e-9, "welch p");
  const auto l = levene(g);
  pres(l->f, D::levene_f, 1e-12, "levene f");
  pres(l->p, D::levene_p, 1e-9, "levene p");
  const auto t = tukey(g, 0.95);
  for (std::size_t i = 0; i < t->size(); ++i) {
    pres((*t)[i].difference, D::tukey_difference[i], 1e-12, "tukey diff");
    // R's ptukey and qtukey are good to about 1e-5 here.
    EXPECT_NEAR((*t)[i].p, D::tukey_p[i], 2e-5) << i;
    // Same scaling as pres: 1e-4 relative for bounds beyond 1, absolute for those nearer to zero.
    EXPECT_NEAR((*t)[i].intervalle.first, D::tukey_bas[i], 1e-4 * std::max(1.0, std::abs(D::tukey_bas[i])));
  }
  const auto k = rangs::kruskal_wallis(g);
  pres(k->h, D::kruskal_h, 1e-12, "h");
  pres(k->p, D::kruskal_p, 1e-9, "kruskal p");
  // R's p-values must be Holm-adjusted as well; the z values do not depend on the adjustment.
  const auto d = rangs::dunn(g, rangs::MethodeAjustement::Holm);
  for (std::size_t i = 0; i < d->size(); ++i) {
    pres((*d)[i].z, D::dunn_z[i], 1e-12, "dunn z");
    pres((*d)[i].p, D::dunn_p[i], 1e-9, "dunn p");
  }
}

TEST(Anova, CommeR) {
  anova_comme_r<R::Plantes>();
  anova_comme_r<R::Insectes>();
  anova_comme_r<R::Dents>();
}

TEST(Anova, Refus) {
  // Two groups of one value leave no degree of freedom within groups, so the total must reach 3.
  // An empty group is reported as 1 needed, 0 found, and a NaN alone in its group as a value that
  // is not finite.
  const struct { Resultat<Anova> r; ErreurCalcul e;
  } cas[] = {
      {anova({{1, 2}}), ErreurCalcul::parametreInvalide(texte_deux_groupes)},
      {anova({{1}, {2}}), ErreurCalcul::effectifInsuffisant(3, 2)},
      {anova({{}, {2, 3}}), ErreurCalcul::effectifInsuffisant(1, 0)},
      {anova({{NAN}, {2, 3}}), ErreurCalcul::valeurNonFinie()},
      {anova({{1, 1}, {2, 2}}), ErreurCalcul::parametreInvalide(texte_intra_nul)},
  };
  for (const auto& c : cas) EXPECT_EQ(c.r.error(), c.e) << message(c.e);
  // Here the count comes first: the NaN counts as one value and the group is refused for having
  // fewer than two, where anova above names the NaN.
  EXPECT_EQ(anova_welch({{NAN}, {2, 3}}).error(), ErreurCalcul::effectifInsuffisant(2, 1));
  // One constant group is enough to refuse, since Welch weights each group by n/s².
  EXPECT_EQ(anova_welch({{1, 1}, {2, 3}}).error(), ErreurCalcul::parametreInvalide(texte_welch_constant));
  EXPECT_EQ(games_howell({{NAN}, {2, 3}}, 0.95).error(), ErreurCalcul::effectifInsuffisant(2, 1));
  // The level is checked before the number of groups, which is also too small here.
  EXPECT_EQ(games_howell({{1, 2}}, 2).error(), ErreurCalcul::parametreInvalide(texte_niveau));
  EXPECT_EQ(tukey({{1, 2}}, 0.95).error(), ErreurCalcul::parametreInvalide(texte_deux_groupes));
  // Two constant groups fail the whole list; one constant group is accepted.
  EXPECT_EQ(games_howell({{1, 1}, {2, 2}, {3, 5}}, 0.95).error(),
            ErreurCalcul::parametreInvalide(texte_paire_constante));
  // A pair fails only when both variances are zero; with one varying group the standard error
  // stays positive.
  EXPECT_TRUE(games_howell({{1, 1}, {2, 4}, {3, 5}}, 0.95));
  // Every value lies 0.5 from its group's centre, so the distances do not vary within groups and F
  // has no denominator.
  EXPECT_EQ(levene({{1, 2}, {3, 4}}).error(), ErreurCalcul::parametreInvalide(texte_intra_nul));
}

TEST(Rangs, RangsMoyensEtAjustements) {
  // Sorted, the two 3s hold places 3 and 4 and share 3.5. Ranks come back in input order; ex_aequo
  // holds the size of each tie, and values that stand alone add nothing to it.
  auto c = rangs::rangs_moyens(std::vector<double>{3, 1, 3, 2});
  EXPECT_EQ(c.rangs, (std::vector<double>{3.5, 1, 3.5, 2}));
  EXPECT_EQ(c.ex_aequo, (std::vector<std::uint64_t>{2}));
  c = rangs::rangs_moyens(std::vector<double>{0, -0.0, 5});
  EXPECT_EQ(c.rangs, (std::vector<double>{1.5, 1.5, 3}));
  EXPECT_TRUE(rangs::rangs_moyens(std::vector<double>{}).rangs.empty());
  const std::vector<double> p{0.01, 0.04, 0.03};
  // Sorted, the values are multiplied by 3, 2 and 1: 0.03, 0.06, 0.04. The last is raised to 0.06
  // so that adjusted values never decrease, then each returns to its input position.
  const auto holm = rangs::ajuster_p(p, rangs::MethodeAjustement::Holm);
  EXPECT_NEAR(holm[0], 0.03, 1e-15);
  EXPECT_NEAR(holm[1], 0.06, 1e-15);
  EXPECT_NEAR(holm[2], 0.06, 1e-15);
  const auto bonf = rangs::ajuster_p(p, rangs::MethodeAjustement::Bonferroni);
  EXPECT_NEAR(bonf[1], 0.12, 1e-15);
  // A NaN comes out as 1 but still counts in the family: 0.5 is multiplied by 2.
  EXPECT_EQ(rangs::ajuster_p(std::vector<double>{0.5, NAN}, rangs::MethodeAjustement::Bonferroni),
            (std::vector<double>{1.0, 1.0}));
  EXPECT_EQ(rangs::ajuster_p(p, rangs::MethodeAjustement::Aucune), p);
}

// The order of the ranking is IEEE 754's total order, ties by numeric
// equality: -0 and +0 tie, each NaN stands alone, the sign of a NaN places it.
TEST(Rangs, OrdreTotalEtExAequo) {
  const double nan_neg = -std::numeric_limits<double>::quiet_NaN();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Cas {
    std::vector<double> valeurs;
    std::vector<double> rangs;
    std::vector<std::uint64_t> ex_aequo;
  };
  // In the third row -1e-300 comes first and the three zeros share places 2 to 4, hence rank 3. In
  // the fourth the tie sizes follow increasing values: the pair of -1, then the three 7s.
  const std::vector<Cas> cas{
      {{nan, 1, nan_neg, -inf, inf}, {5, 3, 1, 2, 4}, {}},
      {{nan, 2, nan_neg, 2}, {4, 2.5, 1, 2.5}, {2}},
      {{-0.0, 0.0, -0.0, -1e-300, 1e-300}, {3, 3, 3, 1, 5}, {3}},
      {{-2, -1, -1, -3, 7, 7, 7}, {2, 3.5, 3.5, 1, 6, 6, 6}, {2, 3}},
      {{5}, {1}, {}},
  };
  for (const auto& c : cas) {
    const auto r = rangs::rangs_moyens(c.valeurs);
    EXPECT_EQ(r.rangs, c.rangs);
    EXPECT_EQ(r.ex_aequo, c.ex_aequo);
  }
}

TEST(Rangs, MannWhitney) {
  using V = std::vector<double>;
  // No value of the first sample exceeds one of the second, so U = 0 and r = -1. Of the 20 ways to
  // choose 3 ranks among 6, two are this extreme: p = 0.1.
  const auto exacte = rangs::mann_whitney(V{1, 2, 3}, V{4, 5, 6});
  EXPECT_EQ(exacte->u, 0.0);
  EXPECT_EQ(exacte->r, -1.0);
  EXPECT_TRUE(exacte->exacte);
  EXPECT_NEAR(exacte->p, 0.1, 1e-15);
  // The tied 3s count for one half in U and rule out the exact law. The distance to the mean 4.5
  // is 4, cut to 3.5 by the continuity correction; with the tie-corrected variance 5.1, z = 1.55.
  const auto lien = rangs::mann_whitney(V{1, 2, 3}, V{3, 5, 6});
  EXPECT_FALSE(lien->exacte);
  EXPECT_EQ(lien->u, 0.5);
  EXPECT_NEAR(lien->p, 0.1212, 1e-4);
  // A difference of exactly zero is not moved by the correction: p = 1.
  const auto identiques = rangs::mann_whitney(V{1, 2}, V{1, 2});
  EXPECT_EQ(identiques->p, 1.0);
  EXPECT_EQ(rangs::mann_whitney(V{4, 4}, V{4}).error(), ErreurCalcul::parametreInvalide(rangs::texte_toutes_egales));
  // A value that is not finite is reported ahead of the empty sample, the opposite of student
  // above.
  EXPECT_EQ(rangs::mann_whitney(V{}, V{INFINITY}).error(), ErreurCalcul::valeurNonFinie());
  // Against R: exact without ties, approximate with them.
  const auto e = rangs::mann_whitney(R::MannWhitney::x, R::MannWhitney::y);
  EXPECT_TRUE(e->exacte);
  EXPECT_EQ(e->u, R::MannWhitney::exacte_u);
  pres(e->p, R::MannWhitney::exacte_p, 1e-12, "exacte");
  const auto a = rangs::mann_whitney(R::MannWhitney::a, R::MannWhitney::b);
  EXPECT_FALSE(a->exacte);
  EXPECT_EQ(a->u, R::MannWhitney::approchee_u);
  pres(a->p, R::MannWhitney::approchee_p, 1e-12, "approchée");
  // 49 and 49 distinct values: still exact, as R.
  const auto q = rangs::mann_whitney(R::MannWhitney::x49, R::MannWhitney::y49);
  EXPECT_TRUE(q->exacte);
  pres(q->p, R::MannWhitney::p49, 1e-10, "49");
  // Fifty values in one sample are enough to leave the exact law, however small the other is. All
  // values are distinct, so size alone decides.
  V cinquante(50), trois{1000.5, 1001.5, 1002.5};
  for (int i = 0; i < 50; ++i) cinquante[i] = i + 0.25;
  EXPECT_FALSE(rangs::mann_whitney(cinquante, trois)->exacte);
}

TEST(Rangs, KruskalWallisEtDunn) {
  // The values are their own ranks 1 to 8: H = (12/72) · (12 + 40.5 + 147) - 27 = 6.25, and
  // epsilon² = 6.25 / 7.
  const std::vector<std::vector<double>> g{{1, 2, 3}, {4, 5}, {6, 7, 8}};
  const auto k = rangs::kruskal_wallis(g);
  EXPECT_EQ(k->rangs_moyens, (std::vector<double>{2, 4.5, 7}));
  EXPECT_NEAR(k->h, 6.25, 1e-13);
  EXPECT_NEAR(k->p, 0.04394, 1e-5);
  EXPECT_NEAR(k->epsilon_carre, 0.8929, 1e-4);
  const auto d = rangs::dunn(g, rangs::MethodeAjustement::Holm);
  // Mean ranks 7 and 2 differ by 5 and the standard error is √(6 · 2/3) = 2. As the smallest of
  // three, its p is multiplied by 3; the next, 0.2636, is multiplied by 2.
  EXPECT_NEAR((*d)[1].z, 2.5, 1e-13);
  EXPECT_NEAR((*d)[1].p, 0.03726, 1e-5);
  EXPECT_NEAR((*d)[0].p, 0.5271, 1e-4);
  const auto deux = rangs::kruskal_wallis({{1}, {2}});
  EXPECT_NEAR(deux->h, 1.0, 1e-14);
  EXPECT_EQ(deux->epsilon_carre, 1.0);
  EXPECT_EQ(rangs::kruskal_wallis({{1, 2}}).error(), ErreurCalcul::parametreInvalide(rangs::texte_deux_groupes));
  EXPECT_EQ(rangs::kruskal_wallis({{1, 2}, {}}).error(), ErreurCalcul::donneesVides());
}

// One pooled ranking serves both tests of an analysis: the same figures as
// each test ranking on its own.
TEST(Rangs, UnClassementPourKruskalWallisEtDunn) {
  // Ties cross the groups (2 three times, 3.5 twice), 0 and -0 tie within one, and the last group
  // has a single value, so ranking group by group would give other figures.
  const std::vector<std::vector<double>> g{{3.5, 1, 2, 2, 9}, {4, 2, 8.25}, {6, 7, 3.5, 0, -0.0}, {11}};
  const auto classement = rangs::rangs_groupes(g);
  ASSERT_TRUE(classement);
  const auto seul = rangs::kruskal_wallis(g);
  // The overloads that take a ranking return plain figures, so a refusal can come only from
  // rangs_groupes. The ranking must come from the same groups.
  const auto partage = rangs::kruskal_wallis(g, *classement);
  EXPECT_EQ(partage.rangs_moyens, seul->rangs_moyens);
  EXPECT_EQ(partage.h, seul->h);
  EXPECT_EQ(partage.ddl, seul->ddl);
  EXPECT_EQ(partage.p, seul->p);
  EXPECT_EQ(partage.epsilon_carre, seul->epsilon_carre);
  const auto dunn_seul = rangs::dunn(g, rangs::MethodeAjustement::Holm);
  const auto dunn_partage = rangs::dunn(g, *classement, rangs::MethodeAjustement::Holm);
  ASSERT_EQ(dunn_partage.size(), dunn_seul->size());
  for (std::size_t i = 0; i < dunn_partage.size(); ++i) {
    EXPECT_EQ(dunn_partage[i].premier, (*dunn_seul)[i].premier);
    EXPECT_EQ(dunn_partage[i].second, (*dunn_seul)[i].second);
    EXPECT_EQ(dunn_partage[i].difference, (*dunn_seul)[i].difference);
    EXPECT_EQ(dunn_partage[i].z, (*dunn_seul)[i].z);
    EXPECT_EQ(dunn_partage[i].p, (*dunn_seul)[i].p);
  }
}

}  // namespace
}  // namespace zezo
