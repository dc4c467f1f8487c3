// The data table with 100,000 rows by 50 columns: time to the first paint of
// a new table, time to scroll by a screen and paint again, and the memory the
// first table takes (a counter: growth of resident memory, in kilobytes, from
// before building it to after its first paint).
#include "design/composants_donnees.h"
#include "statut_noyau.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>

using namespace tessamuro;

namespace {

constexpr int lignes = 100000;
constexpr int colonnes = 50;

TmParametresTableau parametres() {
  TmParametresTableau p;
  for (int k = 0; k < colonnes; ++k) p.colonnes.push_back({QStringLiteral("Variable %1").arg(k + 1), k % 2 == 0, 120, {}});
  p.nombreLignes = lignes;
  // The cells are made on demand, as a data screen reads them from its rows.
  p.cellules = [](int i) {
    std::vector<TmCase> c;
    c.reserve(colonnes);
    for (int k = 0; k < colonnes; ++k) c.push_back({QString::number((i * 31 + k * 7) % 1000)});
    return c;
  };
  p.colonneTriee = 0;
  p.surTri = [](int) {};
  p.surLigne = [](int) {};
  return p;
}

long memoireResidenteKo() { return statut_noyau::ko("VmRSS:"); }

void BM_PremierAffichage(benchmark::State& etat) {
  static long premiere = -1;  // the first table's growth in the process; later ones reuse freed memory
  for (auto _ : etat) {
    const long avant = memoireResidenteKo();
    TmTableau t(parametres());
    t.resize(1280, 800);
    t.show();
    QPixmap image = t.grab();
    benchmark::DoNotOptimize(image);
    if (premiere < 0) premiere = memoireResidenteKo() - avant;
  }
  etat.counters["memoire_ko"] = double(premiere);
}
BENCHMARK(BM_PremierAffichage)->Unit(benchmark::kMillisecond);

void BM_DefilerUnEcran(benchmark::State& etat) {
  TmTableau t(parametres());
  t.resize(1280, 800);
  t.show();
  t.grab();
  auto* barre = t.vue()->verticalScrollBar();
  int position = 0;
  for (auto _ : etat) {
    position = (position + 760) % barre->maximum();
    barre->setValue(position);
    QPixmap image = t.grab();
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_DefilerUnEcran)->Unit(benchmark::kMillisecond);

}  // namespace
