// A one-shot result: completed once with true or false, by whichever comes
// first (the end of a playback, a stop, a failure; a dialog closed or deleted).
#pragma once

#include <QObject>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tessamuro {

class Achevement : public QObject {
  Q_OBJECT
 public:
  // Released later: the waiting coroutine resumes inside the signal and may
  // drop the last owner while the signal is still being sent.
  static std::shared_ptr<Achevement> nouveau() {
    return std::shared_ptr<Achevement>(new Achevement, [](Achevement* a) { a->deleteLater(); });
  }

  bool estComplet() const { return valeur_.has_value(); }
  void completer(bool valeur) {
    if (valeur_) return;
    valeur_ = valeur;
    emit complete();
  }
  QCoro::Task<bool> attendre() {
    if (!valeur_) co_await qCoro(this, &Achevement::complete);
    co_return *valeur_;
  }

 signals:
  void complete();

 private:
  Achevement() = default;
  std::optional<bool> valeur_;
};

}  // namespace tessamuro
