// A test's hold on the threads of the pool that takes the program's work.
#pragma once

#include "systeme/travailleurs.h"

#include <QSemaphore>
#include <QThreadPool>

namespace tessamuro::essais {

// Every thread of the pool that takes the program's work, held until
// released: work handed to it meanwhile waits behind, so a task that is
// over while the pool is held did not run on a worker. A holder queued
// behind work still running takes its turn later: going waits until every
// holder has had it, or a late one would wait on freed memory and hold the
// pool for ever.
class PoolRetenu {
 public:
  PoolRetenu() {
    QThreadPool* pool = travailleurs::pool();
    retenus_ = pool->maxThreadCount();
    lances_ = retenus_;
    for (int i = 0; i < lances_; ++i)
      pool->start([this] {
        liberation_.acquire();
        partis_.release();
      });
  }
  ~PoolRetenu() {
    relacher();
    partis_.acquire(lances_);
  }
  PoolRetenu(const PoolRetenu&) = delete;
  PoolRetenu& operator=(const PoolRetenu&) = delete;
  void relacher() {
    liberation_.release(retenus_);
    retenus_ = 0;
  }

 private:
  QSemaphore liberation_;
  QSemaphore partis_;
  int retenus_ = 0;
  int lances_ = 0;
};

}  // namespace tessamuro::essais
