// The longest wait a user would feel while a task runs: the event loop ticks
// every 5 ms and the widest gap between two ticks is kept.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>

namespace tessamuro::banc {

// Runs the task to its end in an event loop; the longest gap between two
// ticks, in milliseconds.
inline double attenteMaximale(const std::function<QCoro::Task<>()>& tache) {
  double pire = 0;
  QEventLoop boucle;
  QElapsedTimer montre;
  montre.start();
  qint64 dernier = 0;
  QTimer tic;
  QObject::connect(&tic, &QTimer::timeout, [&] {
    pire = std::max(pire, double(montre.elapsed() - dernier));
    dernier = montre.elapsed();
  });
  tic.start(5);
  auto enCours = [&]() -> QCoro::Task<> {
    co_await tache();
    boucle.quit();
  }();
  boucle.exec();
  return pire;
}

}  // namespace tessamuro::banc
