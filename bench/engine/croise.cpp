// "tableau_croise" of a million pairs of answers, request text to reply text
// through the C interface: the 5 × 4 table, its margins and profiles, the
// chi-square test and the adjusted residuals. R's figures for the same pairs
// (table and chisq.test) come from scripts/bench/comparer_r.R.
#include "appel_moteur.h"
#include "donnees_moteur.h"

#include <benchmark/benchmark.h>

namespace {

void BM_TableauCroiseUnMillion(benchmark::State& etat) {
  static const auto jeu = donnees_moteur::tableau_croise();
  donnees_moteur::analyser(etat, jeu.requete, jeu.route);
}
BENCHMARK(BM_TableauCroiseUnMillion)->Unit(benchmark::kMillisecond);

}  // namespace
