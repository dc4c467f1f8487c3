// "moyennes" on a million values in five groups, request text to reply text:
// groups of normal values take the analysis-of-variance route, with Tukey;
// skewed values with a small group that fails the normality test take the
// Kruskal-Wallis route, with Dunn (groups of 30 values or more count as
// normal whatever their shape). Each benchmark checks the route of every
// reply. R's figures for the same values (aov with TukeyHSD, kruskal.test)
// come from scripts/bench/comparer_r.R.
#include "appel_moteur.h"
#include "donnees_moteur.h"

#include <benchmark/benchmark.h>

namespace {

void BM_MoyennesAnova(benchmark::State& etat) {
  static const auto jeu = donnees_moteur::moyennes_anova();
  donnees_moteur::analyser(etat, jeu.requete, jeu.route);
}
BENCHMARK(BM_MoyennesAnova)->Unit(benchmark::kMillisecond);

void BM_MoyennesKruskal(benchmark::State& etat) {
  static const auto jeu = donnees_moteur::moyennes_kruskal();
  donnees_moteur::analyser(etat, jeu.requete, jeu.route);
}
BENCHMARK(BM_MoyennesKruskal)->Unit(benchmark::kMillisecond);

}  // namespace
