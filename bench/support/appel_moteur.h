// One call of the engine through its C interface, as the in-process
// benchmarks make it, with the check that the reply took the named route and
// the memory of the last call: "alloue_Mo", the megabytes allocated, and
// "pointe_Mo", the most held at once.
#pragma once

#include "compte_memoire.h"
#include "tessamuro_zezo.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>

namespace donnees_moteur {

// Sends the request once per iteration; stops with an error when a reply
// is a refusal or lacks the route's sign.
inline void analyser(benchmark::State& etat, const std::string& requete, std::string_view route) {
  for (auto _ : etat) {
    compte_memoire::marquer();
    const std::unique_ptr<char, decltype(&tessamuro_liberer)> reponse(tessamuro_analyser(requete.c_str()),
                                                                        &tessamuro_liberer);
    const std::string_view texte(reponse.get());
    if (!texte.starts_with(R"({"ok":true)") || texte.find(route) == std::string_view::npos) {
      etat.SkipWithError(std::string(texte.substr(0, 300)).c_str());
      break;
    }
  }
  etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * requete.size()));
  etat.counters["alloue_Mo"] = static_cast<double>(compte_memoire::alloues()) / 1e6;
  etat.counters["pointe_Mo"] = static_cast<double>(compte_memoire::pointe()) / 1e6;
}

}  // namespace donnees_moteur
