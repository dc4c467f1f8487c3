// Reliability of a scale: Cronbach's alpha computed by hand in R on the seven
// columns of attitude, and the cases where a part of the table is missing.
#include "correlations.h"
#include "echelles.h"

#include "references_correlations_r.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

namespace zezo {
namespace {

namespace R = references_correlations_r;
using Lignes = std::vector<std::vector<double>>;

TEST(Fiabilite, ContreR) {
  const auto f = echelles::fiabilite(R::Fiabilite::personnes).value();
  EXPECT_EQ(f.personnes, 30u);
  EXPECT_EQ(f.items, 7u);
  EXPECT_NEAR(f.alpha, R::Fiabilite::alpha, 1e-14);
  for (std::size_t j = 0; j < 7; ++j) {
    ASSERT_TRUE(f.alpha_sans_item[j]);
    EXPECT_NEAR(*f.alpha_sans_item[j], R::Fiabilite::alpha_sans_item[j], 1e-14) << j;
    EXPECT_NEAR(f.correlation_item_total[j], R::Fiabilite::correlation_item_total[j], 1e-14) << j;
  }
}

TEST(Fiabilite, DeuxItems) {
  const auto f = echelles::fiabilite(Lignes{{1, 2}, {2, 2}, {3, 5}, {4, 3}}).value();
  EXPECT_FALSE(f.alpha_sans_item[0]);
  EXPECT_FALSE(f.alpha_sans_item[1]);
  // Each item against the other: one correlation twice.
  EXPECT_EQ(f.correlation_item_total[0], f.correlation_item_total[1]);
  EXPECT_FALSE(std::isnan(f.correlation_item_total[0]));
}

TEST(Fiabilite, CorrelationsManquantes) {
  // Two persons: alpha, but Pearson needs three.
  const auto deux = echelles::fiabilite(Lignes{{1, 2, 4}, {3, 5, 4.5}}).value();
  for (double r : deux.correlation_item_total) EXPECT_TRUE(std::isnan(r));
  EXPECT_TRUE(std::isfinite(deux.alpha));
  // A constant item while the total varies.
  const auto constant = echelles::fiabilite(Lignes{{1, 7, 2}, {2, 7, 3}, {3, 7, 3}, {5, 7, 4}}).value();
  EXPECT_TRUE(std::isnan(constant.correlation_item_total[1]));
  EXPECT_FALSE(std::isnan(constant.correlation_item_total[0]));
  // Without the first item, items 2 and 3 sum to a constant: that alpha is absent.
  const auto sans = echelles::fiabilite(Lignes{{1, 1, 4}, {2, 2, 3}, {4, 3, 2}, {3, 4, 1}}).value();
  EXPECT_FALSE(sans.alpha_sans_item[0]);
  EXPECT_TRUE(sans.alpha_sans_item[1]);
  EXPECT_TRUE(sans.alpha_sans_item[2]);
}

// Each figure without an item is the figure of the scale made of the other
// items, to the last bit: alpha on their list, the correlation with their
// total summed in item order.
TEST(Fiabilite, SansChaqueItemCommeLEchelleDesAutres) {
  // Whole scores take the total less the item; scores with decimals, or
  // whole ones whose sums are too large to be exact, add the other items.
  enum class Notes { decimales, entieres, immenses };
  const auto note = [](std::uint64_t tirage, std::size_t j, Notes notes) {
    const double v = static_cast<double>(tirage % 5), rang = static_cast<double>(j);
    switch (notes) {
      case Notes::decimales: return v + 0.1 * rang;
      case Notes::entieres: return v;
      case Notes::immenses: return v * 0x1.0p50 + rang;
    }
    return v;
  };
  std::mt19937_64 graine(11);
  for (const auto& [k, n, constant, notes] :
       {std::tuple{3u, 5u, false, Notes::decimales}, {7u, 30u, false, Notes::decimales},
        {12u, 9u, true, Notes::decimales}, {4u, 3u, true, Notes::decimales}, {7u, 30u, false, Notes::entieres},
        {12u, 9u, true, Notes::entieres}, {3u, 6u, false, Notes::entieres}, {7u, 30u, false, Notes::immenses}}) {
    SCOPED_TRACE(testing::Message() << k << " items, " << n << " persons, notes " << static_cast<int>(notes));
    Lignes personnes(n, std::vector<double>(k));
    for (auto& ligne : personnes)
      for (std::size_t j = 0; j < k; ++j) ligne[j] = constant && j == 1 ? 3.0 : note(graine(), j, notes);
    const auto f = echelles::fiabilite(personnes).value();
    for (std::size_t j = 0; j < k; ++j) {
      Lignes autres;
      std::vector<double> reste(n, 0.0);
      for (std::size_t i = 0; i < k; ++i) {
        if (i == j) continue;
        auto& item = autres.emplace_back();
        for (std::size_t p = 0; p < n; ++p) item.push_back(personnes[p][i]);
        for (std::size_t p = 0; p < n; ++p) reste[p] += personnes[p][i];
      }
      const auto alpha = echelles::alpha_cronbach(autres);
      ASSERT_EQ(f.alpha_sans_item[j].has_value(), alpha.has_value()) << j;
      if (alpha) {
        EXPECT_EQ(*f.alpha_sans_item[j], *alpha) << j;
      }
      std::vector<double> item;
      for (std::size_t p = 0; p < n; ++p) item.push_back(personnes[p][j]);
      const auto r = correlations::pearson(item, reste, 0.95);
      if (r) {
        EXPECT_EQ(f.correlation_item_total[j], r->coefficient) << j;
      } else {
        EXPECT_TRUE(std::isnan(f.correlation_item_total[j])) << j;
      }
    }
  }
}

TEST(Fiabilite, RefusDansLOrdre) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(echelles::fiabilite({}).error(), ErreurCalcul::donneesVides());
  EXPECT_EQ(echelles::fiabilite(Lignes{{1}, {1, 2}}).error(),
            ErreurCalcul::parametreInvalide(echelles::texte_deux_items));
  EXPECT_EQ(echelles::fiabilite(Lignes{{1, 2, 3}, {1, 2}}).error(),
            ErreurCalcul::parametreInvalide(echelles::texte_items_incomplets));
  EXPECT_EQ(echelles::fiabilite(Lignes{{1, 2}}).error(), ErreurCalcul::effectifInsuffisant(2, 1));
  EXPECT_EQ(echelles::fiabilite(Lignes{{1, 2}, {nan, 2}, {3, 1}}).error(), ErreurCalcul::valeurNonFinie());
  // Items vary but every total is 5.
  EXPECT_EQ(echelles::fiabilite(Lignes{{1, 4}, {2, 3}, {3, 2}}).error(),
            ErreurCalcul::parametreInvalide(echelles::texte_total_constant));
}

}  // namespace
}  // namespace zezo
