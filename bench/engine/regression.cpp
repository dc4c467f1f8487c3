// A linear regression of 100 000 rows on 20 explanatory variables: the fit
// and its summary (coefficients, intervals, tests) in the library, then with
// the variance inflation factors that the regression request adds, then the
// whole request, text to text, through the C interface (its factors come
// from the fit's own decomposition). R's figure for the same data
// (summary(lm())) comes from scripts/bench/comparer_r.R.
#include "appel_moteur.h"
#include "conditions.h"
#include "donnees_moteur.h"
#include "regression.h"

#include <benchmark/benchmark.h>

namespace {

struct Donnees {
  std::vector<std::optional<double>> reponse;
  std::vector<zezo::regression::Variable> explicatives;
  std::vector<std::vector<double>> colonnes;
};

const donnees_moteur::Jeu& jeu() {
  static const auto j = donnees_moteur::regression_lineaire();
  return j;
}

const Donnees& donnees() {
  static const Donnees d = [] {
    Donnees d;
    const auto& colonnes = jeu().colonnes;  // the response, then the explanatory variables
    d.reponse.assign(colonnes.front().valeurs.begin(), colonnes.front().valeurs.end());
    for (std::size_t j = 1; j < colonnes.size(); ++j) {
      d.colonnes.push_back(colonnes[j].valeurs);
      d.explicatives.emplace_back(colonnes[j].valeurs.begin(), colonnes[j].valeurs.end());
    }
    return d;
  }();
  return d;
}

void BM_RegressionLineaire(benchmark::State& etat) {
  const auto& d = donnees();
  for (auto _ : etat) {
    auto r = zezo::regression::lineaire(d.reponse, d.explicatives, {});
    if (!r) etat.SkipWithError("the fit failed");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RegressionLineaire)->Unit(benchmark::kMillisecond);

// The factors on their own: one decomposition of the constant and the variables.
void BM_RegressionLineaireEtVif(benchmark::State& etat) {
  const auto& d = donnees();
  for (auto _ : etat) {
    auto r = zezo::regression::lineaire(d.reponse, d.explicatives, {});
    auto f = zezo::conditions::vif(d.colonnes);
    if (!r || !f) etat.SkipWithError("the fit or the factors failed");
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_RegressionLineaireEtVif)->Unit(benchmark::kMillisecond);

void BM_RegressionLineaireDemande(benchmark::State& etat) {
  donnees_moteur::analyser(etat, jeu().requete, jeu().route);
}
BENCHMARK(BM_RegressionLineaireDemande)->Unit(benchmark::kMillisecond);

}  // namespace
