// A request of a million numbers, side by side: the time to write it as JSON
// text, and the time the engine takes to parse that text and read the list
// into its array. The writing should take no longer than the reading. Two
// kinds of columns: survey answers (whole numbers, a missing one in a
// hundred) and measurements (reals with all their digits, as the engine's own
// benchmarks use).
#include "moteur/moteur_natif.h"
#include "moteur/requete.h"

#include "lecture.h"

#include "../support/moteur_banc.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace tessamuro;

namespace {

constexpr std::size_t million = 1'000'000;

Nombres colonne(bool entieres) {
  std::mt19937_64 alea(42);
  std::normal_distribution<double> loi(50.0, 12.0);
  std::uniform_int_distribution<int> notes(0, 10);
  Nombres valeurs(million);
  for (std::size_t i = 0; i < million; ++i)
    if (i % 100 != 99) valeurs[i] = entieres ? notes(alea) : loi(alea);
  return valeurs;
}

std::string requete(const std::string& analyse, const Nombres& valeurs) {
  return Requete(analyse).nombres("valeurs", valeurs).reel("niveau", 0.95).finir();
}

void BM_EcrireRequete(benchmark::State& etat) {
  const Nombres valeurs = colonne(etat.range(0) == 1);
  std::size_t octets = 0;
  for (auto _ : etat) {
    std::string texte = requete("version", valeurs);
    octets = texte.size();
    benchmark::DoNotOptimize(texte);
  }
  etat.counters["octets"] = static_cast<double>(octets);
}
BENCHMARK(BM_EcrireRequete)->ArgName("entieres")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The engine's reading of the same text: its parse, then its list reader over
// the million elements.
void BM_MoteurLitRequete(benchmark::State& etat) {
  const std::string texte = requete("version", colonne(etat.range(0) == 1));
  for (auto _ : etat) {
    zezo::Document document;
    if (!document.lire(texte)) etat.SkipWithError("unreadable");
    auto valeurs = zezo::champ_nombres(document.racine(), "valeurs");
    benchmark::DoNotOptimize(valeurs);
  }
}
BENCHMARK(BM_MoteurLitRequete)->ArgName("entieres")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The whole way of a summary of the column: write, call, read the reply.
void BM_ResumeUnMillion(benchmark::State& etat) {
  const MoteurNatif* moteur = banc::moteurOuArret(etat);
  if (!moteur) return;
  const Nombres valeurs = colonne(etat.range(0) == 1);
  for (auto _ : etat) {
    Json reponse = moteur->analyser(requete("resume", valeurs));
    benchmark::DoNotOptimize(reponse);
  }
}
BENCHMARK(BM_ResumeUnMillion)->ArgName("entieres")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
