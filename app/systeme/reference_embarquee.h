// A reference file delivered inside the program (the census figures, the
// gazetteer), read once per run and shared by every screen.
//
// Rules kept here:
// - the first load that succeeds is kept for the whole run: later calls
//   answer it without reading the file again, and it never changes;
// - a load that fails keeps nothing, so the next call reads the file again;
// - a failure never escapes to the caller (an exception reaching the event
//   loop would end the program): it is logged, the first time only, and the
//   caller gets no value and goes on without the data;
// - the file is read after one turn of the event loop, so a screen that asks
//   for it while it is built is finished first; calls made meanwhile do not
//   wait for each other, each reads the file itself.
#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

namespace tessamuro {

namespace reference_embarquee {

// The bytes of the file (a resource path ":/…" or a path on disk); a file
// that cannot be read raises ErreurReference.
QByteArray lireFichier(const QString& chemin);
void journaliserEchec(const QString& chemin, const char* raison);

}  // namespace reference_embarquee

template <typename T>
class ReferenceEmbarquee {
 public:
  // `lire` turns the file's bytes into the value, or raises.
  using Lecteur = std::function<T(const QByteArray& octets)>;

  ReferenceEmbarquee(QString chemin, Lecteur lire) : chemin_(std::move(chemin)), lire_(std::move(lire)) {}

  // The value, or none when the file could not be read.
  QCoro::Task<std::shared_ptr<const T>> charger();
  // The value kept, if a load succeeded.
  std::shared_ptr<const T> valeur() const { return valeur_; }
  // How many times the file was read.
  int lectures() const { return lectures_; }

 private:
  QString chemin_;
  Lecteur lire_;
  std::shared_ptr<const T> valeur_;
  int lectures_ = 0;
  bool journalise_ = false;
};

template <typename T>
QCoro::Task<std::shared_ptr<const T>> ReferenceEmbarquee<T>::charger() {
  // Copies, never `co_return valeur_`: GCC 12 moves a member named there.
  if (valeur_) co_return std::shared_ptr<const T>(valeur_);
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  ++lectures_;
  std::shared_ptr<const T> lu;
  try {
    lu = std::make_shared<const T>(lire_(reference_embarquee::lireFichier(chemin_)));
  } catch (const std::exception& e) {
    if (!journalise_) reference_embarquee::journaliserEchec(chemin_, e.what());
    journalise_ = true;
    co_return std::shared_ptr<const T>();
  }
  // Two loads that overlapped read the same file: the first kept stays, so
  // every screen shares one value.
  if (!valeur_) valeur_ = std::move(lu);
  co_return std::shared_ptr<const T>(valeur_);
}

}  // namespace tessamuro
