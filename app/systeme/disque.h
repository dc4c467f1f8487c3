// Writes that must survive a power cut: a file is flushed to the disk before
// it is renamed over the one it replaces. Files that may hold personal
// answers are the user's alone: made 0600 and new, never through a link.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace tessamuro::disque {

// Flushes a file's content to the disk; false when it cannot be opened or flushed.
bool synchroniserFichier(const QString& chemin);

// Writes `octets` as a new file readable and writable by the user alone
// (0600). An existing file or link at `chemin` is never opened: false, and it
// is left as it was. A failed write removes what it made and answers false.
bool ecrireFichierPrive(const QString& chemin, QByteArrayView octets);

// Copies `source` into a new file `cible` readable and writable by the user
// alone from its first byte (0600), never over an existing file or link. A
// failed copy (a full disk) removes what it made and answers false, errno
// telling why.
bool copierFichierPrive(const QString& source, const QString& cible);

// Narrows an existing file to its owner's reading and writing (0600); false
// when it cannot. Files made by copying another keep the other's mode.
bool rendrePrive(const QString& chemin);

// A file this process is writing under a temporary name, spared by the sweeps
// of leftovers for the life of the object.
class FichierEnCours {
 public:
  explicit FichierEnCours(QString chemin);
  ~FichierEnCours();
  FichierEnCours(const FichierEnCours&) = delete;
  FichierEnCours& operator=(const FichierEnCours&) = delete;

 private:
  QString chemin_;
};

// Whether this process is writing the file (a live FichierEnCours names it).
bool estEnCours(const QString& chemin);

// Whether another process holds a lock on the file: SQLite locks a database
// while it reads or writes it, so a temporary copy being made elsewhere is
// not taken for a leftover. False when the file does not exist.
bool verrouilleAilleurs(const QString& chemin);

}  // namespace tessamuro::disque
