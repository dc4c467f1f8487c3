// One paint of the shipped region outlines (33 units, 37 rings, about 10,000
// points) on a 1920 by 1080 screen: the home screen's census map at its 440
// px and stretched to the screen's height, and the interview map filling the
// screen, offline (filled outlines, place labels) and online (outlines only;
// no tile server answers here), on the whole country and on Abidjan. Target:
// each paint well under a frame (16 ms).
#include "design/composants_carte.h"
#include "design/theme.h"
#include "echantillon/recensement.h"
#include "features/accueil/carte_recensement.h"
#include "features/carte/carte_page.h"
#include "features/carte/vue_carte.h"
#include "systeme/reference_embarquee.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <qcoro/qcorotask.h>

using namespace tessamuro;

namespace {

std::shared_ptr<const Recensement> recensementLivre() {
  static const auto r = std::make_shared<const Recensement>(
      Recensement::lire(reference_embarquee::lireFichier(QString::fromLatin1(recensement::ressource))));
  return r;
}

QCoro::Task<std::shared_ptr<const Recensement>> livre() { co_return recensementLivre(); }

void peindre(benchmark::State& etat, QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : etat) {
    QPainter p(&image);
    widget.render(&p);
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_CarteDuRecensement(benchmark::State& etat) {
  TmCarteRegions carte(carte_recensement::regions(*recensementLivre()), QStringLiteral("Survolez une région"),
                       carte_recensement::source(*recensementLivre()), QStringLiteral("Carte"));
  TmTheme::appliquer(&carte, TmTheme::clair());
  carte.resize(int(etat.range(0)), 1200);
  carte.show();
  QCoreApplication::processEvents();
  QWidget* vue = carte.carte();
  etat.counters["largeur"] = vue->width();
  etat.counters["hauteur"] = vue->height();
  peindre(etat, *vue);
}

void BM_CarteDesEntretiens(benchmark::State& etat) {
  const bool enLigne = etat.range(0) != 0;
  EntreesCartePage e;
  if (enLigne) e.tuiles = {QStringLiteral("http://127.0.0.1:9/"), QStringLiteral("banc"), {}};
  else e.tuiles = {};
  e.chargerRecensement = &livre;
  e.localites = std::make_shared<const Localites>(
      Localites::lire(reference_embarquee::lireFichier(QString::fromLatin1(localites::ressource))));
  CartePage page(std::move(e));
  TmTheme::appliquer(&page, TmTheme::clair());
  page.resize(1920, 1080);
  page.show();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  if (etat.range(1) != 0) page.allerA(5.33, -4.02, 10, QStringLiteral("Abidjan"));
  QCoreApplication::processEvents();
  peindre(etat, *page.vue());
}

}  // namespace

// The census map on the home screen at 1920 (440 px), and as wide as a 1080-high map would be.
BENCHMARK(BM_CarteDuRecensement)->Arg(440)->Arg(1050)->Unit(benchmark::kMillisecond);
// Offline and online, on the whole country and on Abidjan.
BENCHMARK(BM_CarteDesEntretiens)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);
