// The global thread pool kept busy, so that the work handed to it meanwhile
// waits to start (a worker's read, as a long one would be), while the
// window's thread may still open the file.
#pragma once

#include <QSemaphore>
#include <QThreadPool>

namespace tessamuro::essais {

class TravailleursOccupes {
 public:
  TravailleursOccupes() : avant_(QThreadPool::globalInstance()->maxThreadCount()) {
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->start([this] { bloque_.acquire(); });
  }
  ~TravailleursOccupes() {
    lacher();
    QThreadPool::globalInstance()->waitForDone();
    QThreadPool::globalInstance()->setMaxThreadCount(avant_);
  }
  TravailleursOccupes(const TravailleursOccupes&) = delete;
  TravailleursOccupes& operator=(const TravailleursOccupes&) = delete;

  // The waiting work starts.
  void lacher() {
    if (!lache_) bloque_.release();
    lache_ = true;
  }

 private:
  int avant_;
  QSemaphore bloque_;
  bool lache_ = false;
};

}  // namespace tessamuro::essais
