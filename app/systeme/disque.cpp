#include "systeme/disque.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tessamuro::disque {

bool synchroniserFichier(const QString& chemin) {
  QFile f(chemin);
  if (!f.open(QIODevice::ReadWrite)) return false;
#ifdef Q_OS_WIN
  return _commit(f.handle()) == 0;
#else
  return ::fsync(f.handle()) == 0;
#endif
}

}  // namespace tessamuro::disque
