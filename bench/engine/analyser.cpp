// Cost of the engine's frame on large requests: a request of a million reals
// parsed, read by the list reader and answered, and a reply of a million reals
// written. Requests carry whole data columns, so these dominate small analyses.
#include "appel_moteur.h"
#include "json.h"
#include "lecture.h"
#include "tessamuro_zezo.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t million = 1'000'000;

std::vector<double> reels() {
  std::mt19937_64 alea(42);
  std::normal_distribution<double> loi(50.0, 12.0);
  std::vector<double> valeurs(million);
  for (auto& v : valeurs) v = loi(alea);
  return valeurs;
}

// {"analyse":"version","valeurs":[...]} with a null every hundred values.
std::string demande(const std::vector<double>& valeurs) {
  zezo::Json liste = zezo::Json::liste();
  for (std::size_t i = 0; i < valeurs.size(); ++i) liste.ajouter(i % 100 == 99 ? zezo::Json() : zezo::Json(valeurs[i]));
  return zezo::ecrire(zezo::Json::objet({{"analyse", "version"}, {"valeurs", std::move(liste)}}));
}

// The smallest call: a request refused for its missing "analyse".
void BM_AnalyserDemandeVide(benchmark::State& etat) {
  for (auto _ : etat) {
    char* reponse = tessamuro_analyser("{}");
    const bool refusee = std::string_view(reponse).find("champ « analyse »") != std::string_view::npos;
    tessamuro_liberer(reponse);
    if (!refusee) {
      etat.SkipWithError("the empty request was not refused for its missing analysis");
      break;
    }
  }
}
BENCHMARK(BM_AnalyserDemandeVide);

// The whole C call: UTF-8 check, parse, dispatch, reply.
void BM_AnalyserUnMillionDeReels(benchmark::State& etat) {
  donnees_moteur::analyser(etat, demande(reels()), R"("moteur":"0.1.0")");
}
BENCHMARK(BM_AnalyserUnMillionDeReels)->Unit(benchmark::kMillisecond);

// Parse, then the strict list reader over the million elements.
void BM_LireUnMillionDeReels(benchmark::State& etat) {
  const std::string texte = demande(reels());
  for (auto _ : etat) {
    zezo::Document document;
    if (!document.lire(texte)) etat.SkipWithError("illisible");
    auto valeurs = zezo::champ_nombres(document.racine(), "valeurs");
    benchmark::DoNotOptimize(valeurs);
  }
}
BENCHMARK(BM_LireUnMillionDeReels)->Unit(benchmark::kMillisecond);

// Parse, read, and answer with the million values: the round trip of a
// per-person result (as post-stratification weights are).
void BM_AllerRetourUnMillionDeReels(benchmark::State& etat) {
  const std::string texte = demande(reels());
  for (auto _ : etat) {
    zezo::Document document;
    if (!document.lire(texte)) etat.SkipWithError("illisible");
    auto valeurs = zezo::champ_nombres(document.racine(), "valeurs");
    zezo::Json liste = zezo::Json::liste();
    for (const auto& v : *valeurs) liste.ajouter(v ? zezo::Json(*v) : zezo::Json());
    std::string reponse = zezo::ecrire(zezo::Json::objet({{"ok", true}, {"resultat", std::move(liste)}}));
    benchmark::DoNotOptimize(reponse);
  }
}
BENCHMARK(BM_AllerRetourUnMillionDeReels)->Unit(benchmark::kMillisecond);

void BM_EcrireUnMillionDeReels(benchmark::State& etat) {
  const zezo::Json liste = zezo::Json::reels(reels());
  for (auto _ : etat) {
    std::string texte = zezo::ecrire(liste);
    benchmark::DoNotOptimize(texte);
  }
}
BENCHMARK(BM_EcrireUnMillionDeReels)->Unit(benchmark::kMillisecond);

}  // namespace
