// Searching the gazetteer while the user types: one keystroke is one search
// over the folded names (folded once, at the first search). Measured on the
// gazetteer delivered with the program and on a made-up one of 60 000 places,
// for a common prefix, a substring found far into the list and a text found
// nowhere (the whole list walked). Targets: under 2 ms a keystroke on the
// delivered file, under 20 ms on 60 000 places. Also measured: the first
// search (folding every name) and the nearest place.
#include "carte/localites.h"
#include "systeme/reference_embarquee.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <random>

using namespace tessamuro;

namespace {

const Localites& livre() {
  static const Localites g = Localites::lire(reference_embarquee::lireFichier(QString::fromLatin1(localites::ressource)));
  return g;
}

// Names of two to four syllables, some accented, some hyphenated, so that
// folding and substring tests see what real names hold.
const Localites& synthetique() {
  static const Localites g = [] {
    const QStringList syllabes{"ba", "bo", "kou", "ké", "dia", "gnan", "yé", "zou", "a", "man", "ya", "sso",
                               "tié", "djé", "n'", "go", "li", "ssan", "gbo", "hi", "é", "kro", "da", "wo"};
    std::mt19937 alea(77);
    std::uniform_int_distribution<int> syllabe(0, int(syllabes.size()) - 1);
    std::uniform_int_distribution<int> longueur(2, 4);
    std::uniform_real_distribution<double> lat(4.3, 10.7);
    std::uniform_real_distribution<double> lng(-8.5, -2.5);
    std::vector<Localite> lieux;
    lieux.reserve(60000);
    for (int i = 0; i < 60000; ++i) {
      QString nom;
      const int n = longueur(alea);
      for (int s = 0; s < n; ++s) nom += syllabes[syllabe(alea)];
      nom[0] = nom[0].toUpper();
      if (i % 7 == 0) nom += QStringLiteral("-Ahoué");
      Localite l;
      l.nom = nom;
      l.latitude = lat(alea);
      l.longitude = lng(alea);
      l.genre = GenreLocalite(i % 7);
      lieux.push_back(std::move(l));
    }
    return Localites(std::move(lieux));
  }();
  return g;
}

void chercher(benchmark::State& etat, const Localites& g, const char* texte) {
  const QString t = QString::fromUtf8(texte);
  g.chercher(t);  // the names are folded once, before the first keystroke measured
  for (auto _ : etat) benchmark::DoNotOptimize(g.chercher(t));
}

void BM_FrappeLivre(benchmark::State& etat, const char* texte) { chercher(etat, livre(), texte); }
BENCHMARK_CAPTURE(BM_FrappeLivre, prefixe_bo, "bo")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FrappeLivre, sous_chaine_kro, "kro")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FrappeLivre, accent_yamoussoukro, "Yamoussoukro")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FrappeLivre, introuvable, "xqzw")->Unit(benchmark::kMicrosecond);

void BM_Frappe60000(benchmark::State& etat, const char* texte) { chercher(etat, synthetique(), texte); }
BENCHMARK_CAPTURE(BM_Frappe60000, prefixe_bo, "bo")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frappe60000, sous_chaine_ahoue, "ahoue")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frappe60000, introuvable, "xqzw")->Unit(benchmark::kMicrosecond);

// The first search of a run folds every name of the gazetteer.
void BM_PremiereRechercheLivre(benchmark::State& etat) {
  const auto& lieux = livre().lieux();
  for (auto _ : etat) {
    etat.PauseTiming();
    Localites g(lieux);
    etat.ResumeTiming();
    benchmark::DoNotOptimize(g.chercher(QStringLiteral("bo")));
  }
}
BENCHMARK(BM_PremiereRechercheLivre)->Unit(benchmark::kMillisecond);

void BM_PlusProche60000(benchmark::State& etat) {
  const Localites& g = synthetique();
  for (auto _ : etat) benchmark::DoNotOptimize(g.plusProche(7.69, -5.03));
}
BENCHMARK(BM_PlusProche60000)->Unit(benchmark::kMicrosecond);

}  // namespace
