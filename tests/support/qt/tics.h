// How freely the window's thread runs while a test waits on the event loop.
#pragma once

#include <QObject>
#include <QTest>
#include <QTimer>

namespace tessamuro::essais {

// How many times a 10 ms timer fired during `ms` of the event loop: about
// ms / 10 when nothing holds the window's thread, far fewer when a read or a
// lock wait holds it.
inline int ticsPendant(int ms) {
  int tics = 0;
  QTimer tic;
  QObject::connect(&tic, &QTimer::timeout, [&] { ++tics; });
  tic.start(10);
  QTest::qWait(ms);
  return tics;
}

}  // namespace tessamuro::essais
