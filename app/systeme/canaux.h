// Named method channels between the host and the application, in one process:
// a channel is found by its name ("tessamuro/fenetre"), the application
// installs the handler of its incoming calls, the host calls a method and
// gets its answer. A method the handler does not know, and a channel with no
// handler, are told apart from an answer.
//
// A handler that cannot answer at once (the speech service, on a thread of
// its own) answers with a `ReponseDifferee`; `demander` awaits it while the
// window goes on, and gives the value it completes with.
#pragma once

#include <QFuture>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tessamuro {

// An answer given later, from any thread.
using ReponseDifferee = QFuture<QVariant>;

struct ReponseCanal {
  enum class Genre { valeur, nonImplemente, sansGestionnaire };
  Genre genre = Genre::sansGestionnaire;
  QVariant valeur;
};

class CanalMethodes {
 public:
  // The answer to a method, or none for a method the handler does not know.
  using Gestionnaire = std::function<std::optional<QVariant>(const QString& methode, const QVariant& arguments)>;

  // The channel of that name, the same object for the whole run.
  static CanalMethodes& nomme(const QString& nom);

  void installer(Gestionnaire gestionnaire) { gestionnaire_ = std::move(gestionnaire); }
  void retirer() { gestionnaire_ = nullptr; }
  bool aUnGestionnaire() const { return static_cast<bool>(gestionnaire_); }

  // The answer as the handler gives it: an answer given later is left in `valeur`.
  ReponseCanal appeler(const QString& methode, const QVariant& arguments = {});
  // The answer once given: an answer given later is awaited without
  // blocking; one that completes with nothing is an empty value.
  QCoro::Task<ReponseCanal> demander(QString methode, QVariant arguments = {});

 private:
  Gestionnaire gestionnaire_;
};

}  // namespace tessamuro
