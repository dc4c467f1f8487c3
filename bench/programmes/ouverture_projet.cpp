// Opening a large project the way a user does, under a real X server (run it
// with xvfb-run): the program's window over a folder that holds the project,
// the list waited for, the project's card clicked, the project page waited
// for, then its collection figures (read on a worker), then its data step
// shown and its table waited for. Each phase prints
// its wall time and the longest time the window did not answer during it (a
// 5 ms timer late by that much), and the integrity checks run so far.
//
// Usage: xvfb-run -a -s "-screen 0 1920x1080x24" bench_app_ouverture_projet FOLDER [--touche]
// FOLDER holds the project (for example the 6,000 × 10,000 project that
// bench_app_route_donnees makes); a start in a fresh process. The listing
// checks the file on its workers; with --touche the file's modification time
// is moved once the list is shown, as another program (a synchronisation
// tool, a copy put back) would change it, so that the opening from the card
// is the one that checks the file.
#include "host_window.h"
#include "main.h"

#include "features/accueil/accueil_page.h"
#include "features/accueil/carte_projet.h"
#include "features/donnees/donnees_etat.h"
#include "features/projet/etapes_projet.h"
#include "features/projet/projet_page.h"
#include "projet/memoire_projets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

using namespace tessamuro;

namespace {

qint64 maintenantNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The window watched: phases, each ended when its condition holds.
class Route : public QObject {
 public:
  explicit Route(QWidget* fenetre) : fenetre_(fenetre) {
    battement_.setTimerType(Qt::PreciseTimer);
    battement_.setInterval(5);
    connect(&battement_, &QTimer::timeout, this, [this] { battre(); });
    debutPhase_ = maintenantNs();
    battement_.start();
    QTimer::singleShot(900'000, this, [this] { finir(false); });
  }

 private:
  struct Phase {
    const char* nom;
    std::function<bool()> finie;
    std::function<void()> suivante;  // what the user does once the phase ended
  };

  AccueilPage* accueil() const { return fenetre_->findChild<AccueilPage*>(); }
  ProjetPage* page() const { return fenetre_->findChild<ProjetPage*>(); }

  void battre() {
    const qint64 t = maintenantNs();
    if (dernier_) pire_ = std::max(pire_, t - dernier_ - 5'000'000);
    dernier_ = t;
    if (enCours_ >= std::size(phases_)) return;
    if (!phases_[enCours_].finie()) return;
    QJsonObject o;
    o["phase"] = QString::fromUtf8(phases_[enCours_].nom);
    o["ms"] = double(t - debutPhase_) / 1e6;
    o["tenue_ms"] = double(pire_) / 1e6;
    o["controles"] = double(fichier_projet::controlesEffectues());
    resultats_.append(o);
    std::fprintf(stderr, "  %-44s %9.0f ms, longest hold %8.0f ms, checks %llu\n", phases_[enCours_].nom,
                 double(t - debutPhase_) / 1e6, double(pire_) / 1e6,
                 static_cast<unsigned long long>(fichier_projet::controlesEffectues()));
    const auto suivante = phases_[enCours_].suivante;
    ++enCours_;
    pire_ = 0;
    debutPhase_ = maintenantNs();
    dernier_ = debutPhase_;
    if (suivante) suivante();
    if (enCours_ == std::size(phases_)) QTimer::singleShot(0, this, [this] { finir(true); });
  }

  void cliquerCarte() {
    auto cartes = accueil()->findChildren<CarteProjet*>();
    if (cartes.isEmpty()) return;
    QWidget* carte = cartes.first();
    const QPoint global = carte->mapToGlobal(carte->rect().center());
    // Given as the window system gives them, to the widget under the
    // pointer, after this tick.
    QTimer::singleShot(0, carte, [carte, global] {
      QWidget* cible = carte->childAt(carte->mapFromGlobal(global));
      if (!cible) cible = carte;
      const QPointF local = cible->mapFromGlobal(QPointF(global));
      QMouseEvent appui(QEvent::MouseButtonPress, local, QPointF(global), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      QApplication::sendEvent(cible, &appui);
      QMouseEvent relache(QEvent::MouseButtonRelease, local, QPointF(global), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
      QApplication::sendEvent(cible, &relache);
    });
  }

  void toucher() {
    for (const ResumeProjet& p : accueil()->etat().projets()) {
      QFile f(p.chemin);
      if (f.open(QIODevice::ReadWrite))
        f.setFileTime(f.fileTime(QFileDevice::FileModificationTime).addSecs(-60), QFileDevice::FileModificationTime);
    }
  }

  void finir(bool fini) {
    QJsonObject o;
    o["phases"] = resultats_;
    o["fini"] = fini;
    std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    std::_Exit(0);
  }

  QWidget* fenetre_;
  QTimer battement_;
  qint64 dernier_ = 0;
  qint64 pire_ = 0;
  qint64 debutPhase_ = 0;
  std::size_t enCours_ = 0;
  qint64 figuresLues_ = 0;
  QJsonArray resultats_;
  Phase phases_[4] = {
      {"list shown", [this] { return accueil() && !accueil()->findChildren<CarteProjet*>().isEmpty(); },
       [this] {
         if (qEnvironmentVariableIsSet("TM_BANC_TOUCHE")) toucher();
         cliquerCarte();
       }},
      {"card clicked, project page shown",
       [this] { return page() && page()->isVisible() && !page()->enOuverture() && page()->resume().has_value(); },
       {}},
      // Ended 200 ms after the figures are back, so that the page's drawing
      // of them is counted here.
      {"collection figures shown (+200 ms)",
       [this] {
         if (!page() || page()->collecteEnLecture()) return false;
         if (!figuresLues_) figuresLues_ = maintenantNs();
         return maintenantNs() - figuresLues_ >= 200'000'000;
       },
       [this] { page()->montrerEtape(etapes_projet::donnees); }},
      {"data step shown, table read", [this] { return page() && page()->donnees() && page()->donnees()->tableau(); },
       {}},
  };
};

int enfant(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tessamuro"));
  QStringList arguments = hote::commandLineArguments(QApplication::arguments());
  arguments.removeAll(QStringLiteral("--enfant"));
  hote::HostWindow fenetre(tessamuro::main::main(arguments));
  fenetre.resize(1440, 900);
  fenetre.show();
  Route route(&fenetre);
  return QApplication::exec();
}

int parent(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_app_ouverture_projet FOLDER [--touche]\n");
    return 1;
  }
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "no X display: run under xvfb-run\n");
    return 1;
  }
  QTemporaryDir maison;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TESSAMURO_DOSSIER"), QString::fromLocal8Bit(argv[1]));
  env.insert(QStringLiteral("HOME"), maison.path());
  env.insert(QStringLiteral("XDG_DATA_HOME"), maison.filePath(QStringLiteral("share")));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), maison.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), maison.filePath(QStringLiteral("cache")));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  if (argc > 2 && std::string(argv[2]) == "--touche") env.insert(QStringLiteral("TM_BANC_TOUCHE"), QStringLiteral("1"));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--enfant")});
  p.waitForFinished(-1);
  std::printf("%s\n", p.readAllStandardOutput().trimmed().split('\n').last().constData());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--enfant") return enfant(argc, argv);
  return parent(argc, argv);
}
