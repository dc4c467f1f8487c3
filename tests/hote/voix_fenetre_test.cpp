// The voice mode over the host's real voice, whose speech service does not
// answer (as with no sound server): the window's thread is measured while
// the welcome and the screen read aloud wait on it, the texts stay shown in
// the voice bar, and once the service answers again the next reading is
// spoken.
#include "canaux_hote.h"

#include "appareil_reel.h"
#include "design/barre_vocale.h"
#include "design/bouton.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/voix/mode_vocal.h"
#include "l10n/app_localizations.h"
#include "systeme/canaux.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <memory>
#include <mutex>

namespace tessamuro::hote {
namespace {

// The speech service: silent until the test opens its gate (twenty seconds
// at most, a bound against a hang). It outlives the voice, whose thread it
// may hold.
struct Service {
  QSemaphore porte;
  std::mutex verrou;
  QStringList dits;
  std::atomic<int> arrets = 0;

  QStringList textes() {
    const std::lock_guard garde(verrou);
    return dits;
  }
};

class SyntheseMuette : public Synthese {
 public:
  explicit SyntheseMuette(std::shared_ptr<Service> service) : service_(std::move(service)) {}
  void choisirVoix(const QString&) override {}
  bool prononcer(const QString& texte) override {
    // Once open, open for every text after it.
    if (service_->porte.tryAcquire(1, 20000)) service_->porte.release();
    const std::lock_guard garde(service_->verrou);
    service_->dits << texte;
    return true;
  }
  void arreter() override { ++service_->arrets; }

 private:
  std::shared_ptr<Service> service_;
};

// The longest time the window's thread went without turning its event loop.
class Pouls : public QObject {
 public:
  Pouls() {
    minuterie_.setInterval(5);
    connect(&minuterie_, &QTimer::timeout, this, [this] {
      plusLongue_ = std::max(plusLongue_, depuis_.restart());
    });
  }
  void demarrer() {
    plusLongue_ = 0;
    depuis_.start();
    minuterie_.start();
  }
  qint64 plusLongueAttente() const { return std::max(plusLongue_, depuis_.elapsed()); }

 private:
  QTimer minuterie_;
  QElapsedTimer depuis_;
  qint64 plusLongue_ = 0;
};

TEST(VoixDansLaFenetre, UnServiceMuetNeRetientPasLaFenetre) {
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
  const auto service = std::make_shared<Service>();
  Voix voix([service]() -> std::unique_ptr<Synthese> { return std::make_unique<SyntheseMuette>(service); });
  installerCanauxAudio(voix, [](const QString&, const QString&) { return false; });
  QTemporaryDir dossier;
  AppareilReel appareil(dossier.filePath(QStringLiteral("tmp")), QStringLiteral("id"));

  auto* contenu = new QWidget;
  auto* l = new QVBoxLayout(contenu);
  l->addWidget(new QPushButton(QStringLiteral("Valider")));
  auto mode = std::make_unique<ModeVocal>(&appareil, CleNavigation{}, contenu);
  TmTheme::appliquer(mode.get(), TmTheme::contraste());
  mode->resize(1280, 720);
  // Shown: the welcome is said, and waits on the service.
  mode->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(mode.get()));
  Pouls pouls;
  pouls.demarrer();
  QTest::qWait(100);
  const QString bienvenue = mode->barre()->message()->texte();
  EXPECT_FALSE(bienvenue.isEmpty());
  // "Lire" and "Silence", clicked while the service is silent.
  TmBarreVocale* barre = mode->barre();
  QTest::mouseClick(barre->lire(), Qt::LeftButton);
  QTest::qWait(100);
  const QString ecran = barre->message()->texte();
  EXPECT_NE(ecran, bienvenue);
  EXPECT_FALSE(ecran.isEmpty());
  QTest::mouseClick(barre->silence(), Qt::LeftButton);
  // Past the two seconds after which the service is given up.
  QTest::qWait(int(delaiParole.count()) + 500);
  EXPECT_LT(pouls.plusLongueAttente(), 1000) << "the window's thread waited on the speech service";
  // Given up, the reading stays shown.
  EXPECT_EQ(barre->message()->texte(), ecran);
  EXPECT_TRUE(service->textes().isEmpty());

  // The service answers again: the welcome, begun too late, is stopped at
  // once; the reading given up is never said; the next reading is.
  service->porte.release();
  EXPECT_TRUE(QTest::qWaitFor([&] { return service->textes().size() == 1; }, 5000));
  EXPECT_EQ(service->textes(), QStringList{bienvenue});
  QTest::mouseClick(barre->lire(), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return service->textes().size() == 2; }, 5000));
  EXPECT_EQ(service->textes(), (QStringList{bienvenue, barre->message()->texte()}));
  EXPECT_LT(pouls.plusLongueAttente(), 1000);

  mode.reset();
  CanalMethodes::nomme(QStringLiteral("tessamuro/audio")).retirer();
  CanalMethodes::nomme(QStringLiteral("tessamuro/voix")).retirer();
}

}  // namespace
}  // namespace tessamuro::hote
