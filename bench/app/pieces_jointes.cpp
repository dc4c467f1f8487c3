// The attachments screen opened on a project of 300 photos of 4000 × 3000
// pixels (JPEG): the time to read the list and decode every thumbnail, and
// the peak resident memory of the whole process while it does, which must
// stay under 150 MB. The peak is measured from a reset of the kernel's
// high-water mark (/proc/self/clear_refs) taken after the project is made.
#include "features/collecte/pieces_jointes_page.h"
#include "qt/appareil_muet.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

using namespace tessamuro;

namespace {

constexpr int photos = 300;

// A kernel status field in kilobytes ("VmHWM:", "VmRSS:").
long statutKo(const char* champ) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& ligne : f.readAll().split('\n'))
    if (ligne.startsWith(champ)) return ligne.mid(qsizetype(strlen(champ))).trimmed().split(' ').value(0).toLong();
  return -1;
}

void remettrePic() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

QString projet(const QTemporaryDir& dossier) {
  QByteArray jpeg;
  {
    // A photo-like picture: gradients and shapes, so that it compresses as
    // a photo does rather than as a flat colour.
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient degrade(0, 0, 4000, 3000);
    degrade.setColorAt(0, QColor(30, 90, 160));
    degrade.setColorAt(1, QColor(220, 170, 60));
    p.fillRect(image.rect(), degrade);
    for (int i = 0; i < 400; ++i) {
      p.setBrush(QColor::fromHsv((i * 37) % 360, 160, 200));
      p.drawEllipse(QPoint((i * 7919) % 4000, (i * 104729) % 3000), 40 + i % 90, 30 + i % 70);
    }
    p.end();
    QBuffer b(&jpeg);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "JPEG", 80);
  }
  const QString chemin = dossier.filePath(QStringLiteral("photos.tessamuro"));
  FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Photos"));
  const QString r = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie")).id;
  f.transaction([&] {
    for (int i = 0; i < photos; ++i)
      f.ajouterPieceJointe(jpeg, QStringLiteral("image"), QStringLiteral("photo-%1.jpg").arg(i), r,
                           QStringLiteral("image/jpeg"));
  });
  f.fermer();
  return chemin;
}

void BM_OuvrirPiecesJointes(benchmark::State& etat) {
  QTemporaryDir dossier;
  const QString chemin = projet(dossier);
  essais::AppareilMuet appareil;
  double picMo = 0;
  for (auto _ : etat) {
    remettrePic();
    PiecesJointesPage page(chemin, appareil);
    picMo = std::max(picMo, double(statutKo("VmHWM:")) / 1024.0);
    if (page.vignettes().size() != photos || page.erreur()) etat.SkipWithError("thumbnails missing");
  }
  etat.counters["pic_Mo"] = picMo;
  etat.counters["objectif_Mo"] = 150;
}
BENCHMARK(BM_OuvrirPiecesJointes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
