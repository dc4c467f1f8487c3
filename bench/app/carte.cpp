// The map with 10,000 interviews: one repaint of the tile view (pins,
// offline labels at zoom 9, a chosen pin and a searched place), with every
// pin in the view (the whole country) and at a town's zoom, where most are
// culled; and online panning of the map screen, where the screen must
// rebuild nothing while the zoom moves by 0.2 or less. Targets: a repaint
// under 30 ms; no rebuild while panning (counter "reconstructions").
#include "features/carte/carte_page.h"
#include "features/carte/vue_carte.h"
#include "systeme/reference_embarquee.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <random>

using namespace tessamuro;

namespace {

std::vector<PointCarte> points(int n) {
  std::mt19937 alea(78);
  // Mostly around Abidjan and Bouaké, some anywhere in the country.
  std::normal_distribution<double> autour(0, 0.08);
  std::uniform_real_distribution<double> lat(4.4, 10.6), lng(-8.4, -2.6);
  std::vector<PointCarte> p;
  p.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    double la, lo;
    if (i % 3 == 0) la = 5.35 + autour(alea), lo = -4.0 + autour(alea);
    else if (i % 3 == 1) la = 7.69 + autour(alea), lo = -5.03 + autour(alea);
    else la = lat(alea), lo = lng(alea);
    p.push_back({QStringLiteral("r%1").arg(i + 1), i + 1, la, lo, QStringLiteral("Awa"), {}});
  }
  return p;
}

QCoro::Task<std::shared_ptr<const Recensement>> sansRecensement() { co_return {}; }

EntreesCartePage entrees(bool enLigne) {
  EntreesCartePage e;
  e.points = points(10000);
  if (enLigne) e.tuiles = {QStringLiteral("http://127.0.0.1:9/"), QStringLiteral("banc"), {}};
  else e.tuiles = {};
  e.chargerRecensement = &sansRecensement;
  // The gazetteer delivered with the program, read here: the labels are there from the first paint.
  e.localites = std::make_shared<const Localites>(
      Localites::lire(reference_embarquee::lireFichier(QString::fromLatin1(localites::ressource))));
  return e;
}

void repeindre(benchmark::State& etat, double zoom) {
  CartePage page(entrees(false));
  page.resize(1280, 720);
  page.show();
  QCoreApplication::processEvents();
  page.choisirPastille(5);
  page.allerA(5.36, -4.01, zoom, QStringLiteral("Abidjan"));
  QCoreApplication::processEvents();
  VueCarte* vue = page.vue();
  QImage image(vue->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : etat) {
    QPainter p(&image);
    vue->render(&p);
    benchmark::DoNotOptimize(image.constBits());
  }
  etat.counters["etiquettes"] = double(vue->etiquettes().size());
}

void BM_RepeindreLePays(benchmark::State& etat) { repeindre(etat, 6.4); }
void BM_RepeindreUneVille(benchmark::State& etat) { repeindre(etat, 9); }

void BM_PanoramiqueEnLigne(benchmark::State& etat) {
  CartePage page(entrees(true));
  page.resize(1280, 720);
  page.show();
  QCoreApplication::processEvents();
  const int avant = page.reconstructions();
  int pas = 0;
  for (auto _ : etat) {
    page.vue()->deplacer(QPointF(pas % 2 ? 40 : -40, 12));
    ++pas;
  }
  etat.counters["reconstructions"] = double(page.reconstructions() - avant);
}

}  // namespace

BENCHMARK(BM_RepeindreLePays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeindreUneVille)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanoramiqueEnLigne)->Unit(benchmark::kMicrosecond);
