// The engine library beside the benchmark program, and the timing of its
// calls alone.
#pragma once

#include "moteur/moteur_natif.h"

#include <benchmark/benchmark.h>

#include <string>

namespace tessamuro::banc {

// The engine, or nothing after marking the benchmark as skipped.
inline const MoteurNatif* moteurOuArret(benchmark::State& etat) {
  const MoteurNatif* m = Moteur::natif();
  if (!m) etat.SkipWithError("no engine library beside the program");
  return m;
}

// Times the engine's answer to one request text, again and again; the copy
// handed over each time is the client's, not the engine's time.
inline void timerAppels(benchmark::State& etat, const MoteurNatif& moteur, const std::string& texte) {
  for (auto _ : etat) {
    etat.PauseTiming();
    std::string copie = texte;
    etat.ResumeTiming();
    Json reponse = moteur.analyser(std::move(copie));
    benchmark::DoNotOptimize(reponse);
  }
}

}  // namespace tessamuro::banc
