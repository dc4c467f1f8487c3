// The paper screen's template tab: a photographed blank page added to the
// template (decoded, straightened and its boxes searched on workers, encoded
// as PNG and stored), with the longest wait of the interface's event loop
// meanwhile (aims: under 1 s, the loop answering within 50 ms); and a tap on
// an annotated page of 100 zones that changes one zone and repaints it
// (aim: under 16 ms, the scaled page picture being kept between paints).
#include "design/page_annotee.h"
#include "design/theme.h"
#include "features/papier/papier_page.h"
#include "papier/images.h"
#include "papier/papier.h"
#include "projet/fichier_projet.h"
#include "qt/appareil_muet.h"

#include "boucle_mesuree.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>

using namespace tessamuro;

namespace {

QByteArray lire(const char* nom) {
  QFile f(QStringLiteral(TM_SOURCES "/tests/app/papier/references/") + QString::fromLatin1(nom));
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

class Photographe : public essais::AppareilMuet {
 public:
  QByteArray photo;
  QCoro::Task<std::optional<FichierRecu>> photographierDocument() override {
    co_return FichierRecu{QStringLiteral("page.jpg"), photo, QStringLiteral("image/jpeg"), std::nullopt};
  }
};

Questionnaire questionnaire() {
  Section s{.id = "s1"};
  for (int i = 1; i <= 8; ++i) {
    Question q{.id = QStringLiteral("q%1").arg(i), .type = "choix_unique"};
    q.texte.definir("fr", QStringLiteral("Question %1").arg(i));
    for (int k = 1; k <= 3; ++k) {
      ReponseProposee r{.code = QString::number(k)};
      r.libelle.definir("fr", QStringLiteral("Réponse %1").arg(k));
      q.reponses.push_back(r);
    }
    s.questions.push_back(q);
  }
  Questionnaire q = Questionnaire::vide("Banc");
  q.sections = {s};
  return q;
}

// A photo of a printed page (2400 pixels on its longer side once decoded).
void BM_PageViergeAjoutee(benchmark::State& etat) {
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("b.tessamuro"));
  FichierProjet::creer(chemin, QStringLiteral("B")).fermer();
  FichierProjet::avec(chemin, [](FichierProjet& f) {
    f.enregistrerQuestionnaire(questionnaire());
    f.publierQuestionnaire();
  });
  Photographe appareil;
  appareil.photo = lire("photo_ex1_p1_coche_rot-8.jpg");
  PapierPage page(chemin, appareil, QStringLiteral("banc"));
  page.resize(1280, 720);
  page.show();
  double pire = 0;
  for (auto _ : etat) {
    pire = std::max(pire, banc::attenteMaximale([&]() -> QCoro::Task<> { co_await page.numeriserVierge(); }));
    etat.PauseTiming();
    page.retirerPage(0);
    etat.ResumeTiming();
  }
  etat.counters["attente_max_ms"] = pire;
}
BENCHMARK(BM_PageViergeAjoutee)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// 100 boxes in 10 rows over a straightened page shown 460 wide; each tap
// turns the tapped box to the other kind, as linking it does, and the page
// is repainted at once.
void BM_ToucheSurCentZones(benchmark::State& etat) {
  const QByteArray png =
      images::encoderPng(images::traiterDroite(*images::decoderPhoto(lire("photo_ex1_p1_coche_rot-8.jpg")))->image);
  std::vector<TmZonePage> zones;
  for (int i = 0; i < 100; ++i)
    zones.push_back({60.0 + 45 * (i % 10), 120.0 + 60 * (i / 10), 9, 9, TmGenreZone::libre});
  TmPageAnnotee* vue = nullptr;
  TmPageAnnotee page({.image = png, .zones = zones, .libelle = QStringLiteral("Page 1"), .surZone = [&](int i) {
                        zones[size_t(i)].genre = zones[size_t(i)].genre == TmGenreZone::libre ? TmGenreZone::reliee
                                                                                              : TmGenreZone::libre;
                        vue->setZones(zones);
                      }});
  vue = &page;
  TmTheme::appliquer(&page, TmTheme::clair());
  page.resize(460, page.heightForWidth(460));
  page.show();
  // Painted into a picture of the screen's size: every paint runs in full.
  QImage ecran(page.size(), QImage::Format_ARGB32_Premultiplied);
  QElapsedTimer premiere;
  premiere.start();
  page.render(&ecran);
  etat.counters["premiere_peinture_ms"] = double(premiere.nsecsElapsed()) / 1e6;
  int n = 0;
  for (auto _ : etat) {
    const TmZonePage& z = zones[size_t(n++ % 100)];
    const QPointF ici = QPointF(z.x + 4, z.y + 4) * page.echelle();
    QMouseEvent appui(QEvent::MouseButtonPress, ici, page.mapToGlobal(ici), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent relache(QEvent::MouseButtonRelease, ici, page.mapToGlobal(ici), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&page, &appui);
    QApplication::sendEvent(&page, &relache);
    page.render(&ecran);
  }
}
BENCHMARK(BM_ToucheSurCentZones)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
