// Waits for a coroutine in a test and gives its result, or rethrows what it
// threw. QCoro::waitFor alone never returns when the awaited task throws.
// `tourner` lets what is queued run: coroutines resumed by a signal, widgets
// deleted later.
#pragma once

#include "systeme/travailleurs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace tessamuro::essais {

// Also waits for the work handed to the thread pool (a listing of the
// folder, a received file, an export), and for what its end queues here;
// for two seconds at most, so that a test holding a worker on purpose goes on
// (a bound against a hang, not a timing).
inline void tourner() {
  QElapsedTimer montre;
  montre.start();
  for (int calmes = 0; calmes < 4;) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (travailleurs::pool()->activeThreadCount() > 0 && montre.elapsed() < 2000) {
      travailleurs::pool()->waitForDone(10);
      calmes = 0;
    } else {
      ++calmes;
    }
  }
}

template <typename T>
T attendre(QCoro::Task<T> tache) {
  std::exception_ptr erreur;
  if constexpr (std::is_void_v<T>) {
    auto enveloppe = [&]() -> QCoro::Task<> {
      try {
        co_await std::move(tache);
      } catch (...) {
        erreur = std::current_exception();
      }
    };
    QCoro::waitFor(enveloppe());
    if (erreur) std::rethrow_exception(erreur);
  } else {
    auto enveloppe = [&]() -> QCoro::Task<std::optional<T>> {
      try {
        co_return co_await std::move(tache);
      } catch (...) {
        erreur = std::current_exception();
        co_return std::nullopt;
      }
    };
    std::optional<T> resultat = QCoro::waitFor(enveloppe());
    if (erreur) std::rethrow_exception(erreur);
    return std::move(*resultat);
  }
}

}  // namespace tessamuro::essais
