// "acp" on 100 000 persons by 30 variables and "classification" (Ward's
// hierarchy, then k-means) on 20 000 persons by 5 variables, request text to
// reply text through the library's C interface, each reply checked for its
// route. R's figures for the same numbers (prcomp(scale. = TRUE), hclust
// with ward.D2, kmeans) come from scripts/bench/comparer_r.R.
#include "appel_moteur.h"
#include "donnees_moteur.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Acp(benchmark::State& etat) {
  static const auto jeu = donnees_moteur::acp();
  donnees_moteur::analyser(etat, jeu.requete, jeu.route);
}
BENCHMARK(BM_Acp)->Unit(benchmark::kMillisecond);

void BM_ClassificationCah(benchmark::State& etat) {
  static const auto jeu = donnees_moteur::classification_cah();
  donnees_moteur::analyser(etat, jeu.requete, jeu.route);
}
BENCHMARK(BM_ClassificationCah)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ClassificationKMoyennes(benchmark::State& etat) {
  static const auto jeu = donnees_moteur::classification_k_moyennes();
  donnees_moteur::analyser(etat, jeu.requete, jeu.route);
}
BENCHMARK(BM_ClassificationKMoyennes)->Unit(benchmark::kMillisecond);

}  // namespace
