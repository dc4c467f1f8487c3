// The engine library beside the benchmark program, and the timing of its
// calls alone.
#pragma once

#include "donnees/tableau.h"
#include "moteur/moteur_natif.h"

#include <benchmark/benchmark.h>

#include <functional>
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

// A table of `n` respondents numbered from 1, row i holding `valeurs(i)`.
inline Tableau tableauDe(const QList<Variable>& variables, int n,
                         const std::function<QHash<QString, ValeurDonnee>(int)>& valeurs) {
  QList<Tableau::LigneDonnee> lignes;
  lignes.reserve(n);
  for (int i = 0; i < n; ++i) {
    Repondant r;
    r.id = QString::number(i);
    r.numero = i + 1;
    lignes.append({r, valeurs(i)});
  }
  return Tableau(variables, lignes);
}

}  // namespace tessamuro::banc
