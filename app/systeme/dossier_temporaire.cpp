#include "systeme/dossier_temporaire.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QTemporaryDir>
#endif

namespace tessamuro::dossier_temporaire {

QString cheminHabituel(const QString& temporaireSysteme) {
#ifdef Q_OS_UNIX
  return QDir(temporaireSysteme).filePath(QStringLiteral("tessamuro-%1").arg(geteuid()));
#else
  return QDir(temporaireSysteme).filePath(QStringLiteral("tessamuro"));
#endif
}

#ifdef Q_OS_UNIX

namespace {

// Accepts the folder only through a descriptor opened without following a
// link, so that what is checked is what gets narrowed.
bool verifierEtRestreindre(const QByteArray& chemin) {
  const int fd = ::open(chemin.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;  // a link (ELOOP), not a folder, or unreachable
  struct stat etat;
  bool bon = ::fstat(fd, &etat) == 0 && S_ISDIR(etat.st_mode) && etat.st_uid == ::geteuid();
  if (bon && (etat.st_mode & 07777) != 0700) bon = ::fchmod(fd, 0700) == 0;
  ::close(fd);
  return bon;
}

}  // namespace

bool preparerDossierPrive(const QString& chemin) {
  if (chemin.isEmpty()) return false;
  const QByteArray natif = QFile::encodeName(QDir::cleanPath(QFileInfo(chemin).absoluteFilePath()));
  if (::mkdir(natif.constData(), 0700) != 0) {
    if (errno == ENOENT) {
      // Parents are ordinary folders of the user (or the system's).
      if (!QDir().mkpath(QFileInfo(chemin).absolutePath())) return false;
      if (::mkdir(natif.constData(), 0700) != 0 && errno != EEXIST) return false;
    } else if (errno != EEXIST) {
      return false;
    }
  }
  return verifierEtRestreindre(natif);
}

QString dossierApplication(const QString& temporaireSysteme) {
  const QString habituel = cheminHabituel(temporaireSysteme);
  if (preparerDossierPrive(habituel)) return habituel;
  // mkdtemp makes a fresh 0700 folder under a name nobody could guess.
  QByteArray modele = QFile::encodeName(habituel + QStringLiteral("-XXXXXX"));
  if (::mkdtemp(modele.data()) == nullptr) return {};
  return QFile::decodeName(modele);
}

#else

bool preparerDossierPrive(const QString& chemin) {
  // The user's own temporary folder on Windows is already private to them.
  const QFileInfo info(chemin);
  if (info.isSymLink()) return false;
  return !chemin.isEmpty() && QDir().mkpath(chemin) && QFileInfo(chemin).isDir();
}

QString dossierApplication(const QString& temporaireSysteme) {
  const QString habituel = cheminHabituel(temporaireSysteme);
  if (preparerDossierPrive(habituel)) return habituel;
  QTemporaryDir unique(habituel + QStringLiteral("-XXXXXX"));
  if (!unique.isValid()) return {};
  unique.setAutoRemove(false);
  return unique.path();
}

#endif

}  // namespace tessamuro::dossier_temporaire
