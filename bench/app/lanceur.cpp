// Child processes: a program that runs and ends (the floor of any desktop
// tool), and one that is missing, which must be given up as fast, not after
// a time-out. The start-up runs three desktop tools; a system that lacks one
// must not hold the desktop registration back.
#include "systeme/lanceur_processus.h"

#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>

using namespace tessamuro;

namespace {

void BM_ProgrammePresent(benchmark::State& etat) {
  LanceurQProcess lanceur;
  for (auto _ : etat) benchmark::DoNotOptimize(QCoro::waitFor(lanceur.executer("true", {})));
}
BENCHMARK(BM_ProgrammePresent)->Unit(benchmark::kMillisecond);

void BM_ProgrammeAbsent(benchmark::State& etat) {
  LanceurQProcess lanceur;
  for (auto _ : etat) benchmark::DoNotOptimize(QCoro::waitFor(lanceur.executer("update-outil-absent", {})));
}
BENCHMARK(BM_ProgrammeAbsent)->Unit(benchmark::kMillisecond);

}  // namespace
