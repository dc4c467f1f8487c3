/*
 * Starts the task inside a local event loop that runs until it completes, while a timer on the
 * same thread records the widest gap between ticks for the returned text.
 */
#include "hostiles/boucle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tessamuro::hostiles {

std::string dansLaBoucle(const std::function<QCoro::Task<std::string>()>& tache) {
  int argc = 1;
  char nom[] = "bench";
  char* argv[] = {nom, nullptr};
  QCoreApplication application(argc, argv);
  QElapsedTimer tic;
  double pire = 0;
  QTimer horloge;
  horloge.setTimerType(Qt::PreciseTimer);
  horloge.setInterval(1);
  // A held thread delivers no tick, so the next one measures the whole hold: 250 ms of blocking
  // reads as about 250.
  QObject::connect(&horloge, &QTimer::timeout, [&] {
    pire = std::max(pire, tic.nsecsElapsed() / 1e6);
    tic.restart();
  });
  std::string issue;
  QEventLoop boucle;
  bool fini = false;
  // The result is stored before quit, since exec returning lets the function read it.
  QTimer::singleShot(5, [&]() -> QCoro::Task<> {
    issue = co_await tache();
    fini = true;
    boucle.quit();
  });
  horloge.start();
  tic.start();
  if (!fini) boucle.exec();
  horloge.stop();
  return issue + " ; fil de la fenêtre tenu " + std::to_string(static_cast<long>(std::lround(pire))) + " ms au plus";
}

}  // namespace tessamuro::hostiles
