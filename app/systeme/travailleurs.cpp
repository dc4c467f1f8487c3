#include "systeme/travailleurs.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace tessamuro::travailleurs {

namespace {

void attendreLesTaches();

class Pool : public QThreadPool {
 public:
  Pool() {
    setObjectName(QStringLiteral("travailleurs"));
    setMaxThreadCount(std::max(QThread::idealThreadCount(), 4));
    // Finished while the application object still stands, as Qt does for
    // its own pool: a task's end may still reach an object of the program.
    if (QCoreApplication::instance()) qAddPostRoutine(&attendreLesTaches);
  }
};

Q_GLOBAL_STATIC(Pool, lePool)

void attendreLesTaches() {
  if (lePool.exists() && !lePool.isDestroyed()) lePool->waitForDone();
}

}  // namespace

QThreadPool* pool() { return lePool(); }

}  // namespace tessamuro::travailleurs
