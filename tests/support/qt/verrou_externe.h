// Another program holding a project file: the system's sqlite3 command, its
// input kept open so that the lock it took stays until the test lets go. The
// lock is in place once the command has printed its "pret" line.
#pragma once

#include "projet/base_sqlite.h"

#include <QProcess>
#include <QString>

#include <chrono>

namespace tessamuro::essais {

class VerrouExterne {
 public:
  // The statements that take the lock (for example "BEGIN EXCLUSIVE;").
  VerrouExterne(const QString& chemin, const QString& prise);
  ~VerrouExterne();

  // False when sqlite3 is missing or did not take the lock.
  bool tenu() const { return tenu_; }
  // Ends the command's transaction and waits for it to leave.
  void lacher();

  // The sqlite3 command of this machine, or empty.
  static QString commande();

 private:
  QProcess processus_;
  bool tenu_ = false;
};

// Shortens the store's wait for locks while it lives.
class AttenteVerrou {
 public:
  explicit AttenteVerrou(std::chrono::milliseconds attente) : avant_(sqlite::attenteVerrou()) {
    sqlite::reglerAttenteVerrou(attente);
  }
  ~AttenteVerrou() { sqlite::reglerAttenteVerrou(avant_); }

 private:
  std::chrono::milliseconds avant_;
};

}  // namespace tessamuro::essais
