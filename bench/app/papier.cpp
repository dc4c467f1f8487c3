// Paper pages from pictures: a photo of a printed page (2400 pixels on its
// longer side once decoded) decoded, straightened and its code read (aim:
// under 0.3 s); a straightened page's box search (aim: under 0.15 s); and the
// longest wait of the interface thread's event loop while a worker
// straightens (aim: under 50 ms); a filled page read against a template page
// of 100 boxes (aim: under 20 ms); and a sheet of 4 pages saved in a project,
// PNG encoding included (aim: under 1 s).
#include "papier/cases.h"
#include "papier/code_page.h"
#include "papier/images.h"
#include "papier/papier.h"
#include "projet/fichier_projet.h"

#include "boucle_mesuree.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

using namespace tessamuro;

namespace {

const QByteArray& photo() {
  static const QByteArray octets = [] {
    QFile f(QStringLiteral(TM_SOURCES "/tests/app/papier/references/photo_ex1_p1_coche_rot-8.jpg"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  return octets;
}

void BM_PhotoDecodeeRedresseeEtCodeLu(benchmark::State& etat) {
  for (auto _ : etat) {
    const std::optional<ImageGris> image = images::decoderPhoto(photo());
    const std::optional<PageTraitee> page = images::traiterDroite(*image);
    benchmark::DoNotOptimize(code_page::lireCodePage(page->image));
  }
  etat.counters["cote"] = double(std::max(images::decoderPhoto(photo())->largeur(),
                                          images::decoderPhoto(photo())->hauteur()));
}
BENCHMARK(BM_PhotoDecodeeRedresseeEtCodeLu)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RechercheDesCases(benchmark::State& etat) {
  const ImageGris page = images::traiterDroite(*images::decoderPhoto(photo()))->image;
  for (auto _ : etat) benchmark::DoNotOptimize(vision::detecterCases(page));
}
BENCHMARK(BM_RechercheDesCases)->Unit(benchmark::kMillisecond)->UseRealTime();

// The event loop ticks every 5 ms while the worker runs; the longest gap
// between two ticks is what a user would feel.
void BM_InterfacePendantLeRedressement(benchmark::State& etat) {
  const ImageGris image = *images::decoderPhoto(photo());
  double pire = 0;
  for (auto _ : etat)
    pire = std::max(pire, banc::attenteMaximale([&]() -> QCoro::Task<> {
      benchmark::DoNotOptimize(co_await images::traiterHorsInterface(image));
    }));
  etat.counters["attente_max_ms"] = pire;
}
BENCHMARK(BM_InterfacePendantLeRedressement)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// 100 linked boxes in 10 rows (20 targets of 5 codes) over the page.
void BM_PageLueContreModele(benchmark::State& etat) {
  const ImageGris page = images::traiterDroite(*images::decoderPhoto(photo()))->image;
  PageMasque modele{QStringLiteral("img"), {}, {}, true};
  for (int i = 0; i < 100; ++i)
    modele.cases.push_back(ZoneCase{Cadre{60.0 + 45 * (i % 10), 120.0 + 60 * (i / 10), 9, 9}, 0.01,
                                    QStringLiteral("q%1").arg(i / 5), QString::number(i % 5)});
  for (auto _ : etat) benchmark::DoNotOptimize(masque::lirePage(modele, page, {}));
}
BENCHMARK(BM_PageLueContreModele)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FeuilleDeQuatrePagesEnregistree(benchmark::State& etat) {
  const ImageGris page = images::traiterDroite(*images::decoderPhoto(photo()))->image;
  QTemporaryDir dossier;
  FichierProjet projet = FichierProjet::creer(dossier.filePath(QStringLiteral("b.tessamuro")), QStringLiteral("B"));
  for (auto _ : etat) {
    std::vector<PageRemplie> pages;
    for (int i = 1; i <= 4; ++i)
      pages.push_back(PageRemplie{.octets = photo(), .nomFichier = QStringLiteral("p%1.jpg").arg(i),
                                  .typeMime = QStringLiteral("image/jpeg"), .png = images::encoderPng(page),
                                  .propositions = {Proposition{QStringLiteral("q"), {QStringLiteral("1")}, false, false}}});
    benchmark::DoNotOptimize(papier::enregistrerFeuille(projet, QStringLiteral("banc"), std::nullopt, pages));
  }
}
BENCHMARK(BM_FeuilleDeQuatrePagesEnregistree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
