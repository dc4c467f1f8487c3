#include "systeme/disque.h"

#include <QFile>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <cerrno>
#include <fcntl.h>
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

#ifndef Q_OS_WIN

bool ecrireFichierPrive(const QString& chemin, QByteArrayView octets) {
  const QByteArray natif = QFile::encodeName(chemin);
  const int fd = ::open(natif.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const char* p = octets.data();
  qsizetype reste = octets.size();
  bool bon = true;
  while (reste > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(reste));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      bon = false;
      break;
    }
    p += n;
    reste -= n;
  }
  if (::close(fd) != 0) bon = false;
  if (!bon) ::unlink(natif.constData());
  return bon;
}

#else

bool ecrireFichierPrive(const QString& chemin, QByteArrayView octets) {
  QFile fichier(chemin);
  if (!fichier.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  const bool bon = fichier.write(octets.data(), octets.size()) == octets.size() && fichier.flush();
  fichier.close();
  if (!bon) fichier.remove();
  return bon;
}

#endif

bool rendrePrive(const QString& chemin) {
  std::error_code erreur;
  std::filesystem::permissions(std::filesystem::path(chemin.toStdU16String()),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace, erreur);
  return !erreur;
}

}  // namespace tessamuro::disque
