/*
 * Creates and copies files so that a failure leaves no half-made target behind, and tells whether
 * a file is still in use. The writers create the target exclusively, push the bytes through and
 * remove the target if a later step fails; on Unix they also hand the cause back in errno. Neither
 * writer flushes to the disk, so synchroniserFichier has to be called separately before a rename.
 * Paths being written sit in one process-wide set behind a mutex, while locks held by other
 * processes are asked of the system.
 */
#include "systeme/disque.h"

#include <QFile>
#include <QMutex>
#include <QSet>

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
  // ReadWrite keeps the existing content, which WriteOnly alone would truncate, and gives the
  // write access that _commit needs.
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
  // O_EXCL makes the open fail when the name exists, even as a dangling link, so the removal below
  // concerns a file created here.
  const int fd = ::open(natif.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const char* p = octets.data();
  qsizetype reste = octets.size();
  bool bon = true;
  while (reste > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(reste));
    if (n < 0 && errno == EINTR) continue;
    // A short write advances by n and loops; a result of 0 counts as a failure, since retrying it
    // might never end.
    if (n <= 0) {
      bon = false;
      break;
    }
    p += n;
    reste -= n;
  }
  // Closing can report a write error that was delayed until then, so it counts towards the result.
  if (::close(fd) != 0 && bon) bon = false;
  if (!bon) {
    // The caller reports why (a full disk): errno is kept across the removal.
    const int cause = errno;
    ::unlink(natif.constData());
    errno = cause;
  }
  return bon;
}

bool copierFichierPrive(const QString& source, const QString& cible) {
  const int entree = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
  if (entree < 0) return false;
  const QByteArray natif = QFile::encodeName(cible);
  // Created 0600: the copy holds personal answers and is never readable by
  // others, not even while it is being written.
  const int sortie = ::open(natif.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (sortie < 0) {
    const int cause = errno;
    ::close(entree);
    errno = cause;
    return false;
  }
  QByteArray tampon(1 << 20, Qt::Uninitialized);
  int cause = 0;
  for (;;) {
    const ssize_t lus = ::read(entree, tampon.data(), static_cast<size_t>(tampon.size()));
    if (lus < 0 && errno == EINTR) continue;
    if (lus < 0) cause = errno;
    if (lus <= 0) break;
    // A write may take less than asked: with 1000 bytes read and 600 taken, the next turn writes
    // 400 from offset 600.
    for (ssize_t ecrits = 0; ecrits < lus && cause == 0;) {
      const ssize_t n = ::write(sortie, tampon.constData() + ecrits, static_cast<size_t>(lus - ecrits));
      if (n < 0 && errno == EINTR) continue;
      // A write of 0 bytes sets no errno, so ENOSPC is given as the cause.
      if (n <= 0) cause = n < 0 ? errno : ENOSPC;
      else ecrits += n;
    }
    if (cause != 0) break;
  }
  ::close(entree);
  if (::close(sortie) != 0 && cause == 0) cause = errno;
  if (cause != 0) {
    ::unlink(natif.constData());
    errno = cause;
    return false;
  }
  return true;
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

bool copierFichierPrive(const QString& source, const QString& cible) {
  QFile entree(source);
  if (!entree.open(QIODevice::ReadOnly)) return false;
  QFile sortie(cible);
  if (!sortie.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  bool bon = true;
  while (bon && !entree.atEnd()) {
    const QByteArray morceau = entree.read(1 << 20);
    // A failed read returns an empty block, whose write of 0 bytes would pass for success, hence
    // the check of the error first.
    bon = entree.error() == QFileDevice::NoError && sortie.write(morceau) == morceau.size();
  }
  // The flush comes first in the expression so that a full disk hidden by the buffer shows before
  // success is answered.
  bon = sortie.flush() && bon;
  sortie.close();
  if (!bon) sortie.remove();
  return bon;
}

#endif

namespace {

QMutex verrouEnCours;
QSet<QString>& enCours() {
  static QSet<QString> chemins;
  return chemins;
}

}  // namespace

FichierEnCours::FichierEnCours(QString chemin) : chemin_(std::move(chemin)) {
  const QMutexLocker garde(&verrouEnCours);
  enCours().insert(chemin_);
}

FichierEnCours::~FichierEnCours() {
  const QMutexLocker garde(&verrouEnCours);
  enCours().remove(chemin_);
}

bool estEnCours(const QString& chemin) {
  const QMutexLocker garde(&verrouEnCours);
  return enCours().contains(chemin);
}

bool verrouilleAilleurs(const QString& chemin) {
#ifdef Q_OS_WIN
  Q_UNUSED(chemin);
  return false;  // Windows refuses to remove a file another program holds open
#else
  const int fd = ::open(QFile::encodeName(chemin).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // Any lock of another process on any byte conflicts with a write lock on
  // the whole file; the locks of this process never do.
  struct flock question {};
  question.l_type = F_WRLCK;
  question.l_whence = SEEK_SET;
  question.l_start = 0;
  question.l_len = 0;
  // F_GETLK takes no lock: it describes a conflicting one in the structure, or sets l_type to
  // F_UNLCK when there is none.
  const bool tenu = ::fcntl(fd, F_GETLK, &question) == 0 && question.l_type != F_UNLCK;
  ::close(fd);
  return tenu;
#endif
}

bool rendrePrive(const QString& chemin) {
  std::error_code erreur;
  std::filesystem::permissions(std::filesystem::path(chemin.toStdU16String()),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace, erreur);
  return !erreur;
}

}  // namespace tessamuro::disque
