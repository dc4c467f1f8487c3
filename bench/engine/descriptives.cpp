// The first analyses a user runs, on a million persons, request text to reply
// text through the C interface: "resume" of a million reals and "tri_a_plat"
// of a million codes. R's figures for the same numbers (mean, sd and
// quantile; table) come from scripts/bench/comparer_r.R.
#include "appel_moteur.h"
#include "donnees_moteur.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ResumeUnMillion(benchmark::State& etat) {
  static const auto jeu = donnees_moteur::resume();
  donnees_moteur::analyser(etat, jeu.requete, jeu.route);
}
BENCHMARK(BM_ResumeUnMillion)->Unit(benchmark::kMillisecond);

void BM_TriAPlatUnMillion(benchmark::State& etat) {
  static const auto jeu = donnees_moteur::tri_a_plat();
  donnees_moteur::analyser(etat, jeu.requete, jeu.route);
}
BENCHMARK(BM_TriAPlatUnMillion)->Unit(benchmark::kMillisecond);

}  // namespace
