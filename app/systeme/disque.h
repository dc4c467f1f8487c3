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

// Narrows an existing file to its owner's reading and writing (0600); false
// when it cannot. Files made by copying another keep the other's mode.
bool rendrePrive(const QString& chemin);

}  // namespace tessamuro::disque
