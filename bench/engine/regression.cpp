// A linear regression of 100 000 rows on 20 explanatory variables, fit and
// summary (coefficients, intervals, tests), then the same with the variance
// inflation factors that the regression request adds (20 more fits).
#include "conditions.h"
#include "regression.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr std::size_t lignes = 100'000;
constexpr std::size_t variables = 20;

struct Donnees {
  std::vector<std::optional<double>> reponse;
  std::vector<zezo::regression::Variable> explicatives;
  std::vector<std::vector<double>> colonnes;
};

const Donnees& donnees() {
  static const Donnees d = [] {
    Donnees d;
    std::mt19937_64 graine(42);
    std::normal_distribution<double> loi;
    d.colonnes.assign(variables, std::vector<double>(lignes));
    d.reponse.resize(lignes);
    for (std::size_t i = 0; i < lignes; ++i) {
      double y = loi(graine);
      for (std::size_t j = 0; j < variables; ++j) {
        d.colonnes[j][i] = loi(graine) + 0.3 * (j > 0 ? d.colonnes[j - 1][i] : 0.0);
        y += 0.1 * static_cast<double>(j + 1) * d.colonnes[j][i];
      }
      d.reponse[i] = y;
    }
    for (const auto& c : d.colonnes) d.explicatives.emplace_back(c.begin(), c.end());
    return d;
  }();
  return d;
}

void BM_RegressionLineaire(benchmark::State& etat) {
  const auto& d = donnees();
  for (auto _ : etat) {
    auto r = zezo::regression::lineaire(d.reponse, d.explicatives, {});
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RegressionLineaire)->Unit(benchmark::kMillisecond);

void BM_RegressionLineaireEtVif(benchmark::State& etat) {
  const auto& d = donnees();
  for (auto _ : etat) {
    auto r = zezo::regression::lineaire(d.reponse, d.explicatives, {});
    auto f = zezo::conditions::vif(d.colonnes);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_RegressionLineaireEtVif)->Unit(benchmark::kMillisecond);

}  // namespace
