// Writes that must survive a power cut: a file is flushed to the disk before
// it is renamed over the one it replaces.
#pragma once

#include <QString>

namespace tessamuro::disque {

// Flushes a file's content to the disk; false when it cannot be opened or flushed.
bool synchroniserFichier(const QString& chemin);

}  // namespace tessamuro::disque
