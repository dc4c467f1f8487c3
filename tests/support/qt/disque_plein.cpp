/*
 * Mounts a tmpfs over a temporary folder, fills it through one file and frees it by deleting that
 * file. This works on Linux alone; elsewhere nothing is mounted and libre() answers 0. remplir
 * measures whatever file system holds the folder, so call it only once monte() is true.
 */
#include "qt/disque_plein.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#include <sys/statvfs.h>
#endif

namespace tessamuro::essais {

namespace {
const char* const nomRemplissage = ".remplissage";
}

DisquePlein::DisquePlein(std::int64_t taille) {
#ifdef Q_OS_LINUX
  if (!dossier_.isValid()) return;
  const QByteArray options = "size=" + QByteArray::number(static_cast<qlonglong>(taille)) + ",mode=0700";
  monte_ = ::mount("tmpfs", QFile::encodeName(dossier_.path()).constData(), "tmpfs", 0, options.constData()) == 0;
#else
  (void)taille;
#endif
}

DisquePlein::~DisquePlein() {
#ifdef Q_OS_LINUX
  // Detaching works even while files are still open there, and comes before QTemporaryDir,
  // destroyed after this body, removes the folder.
  if (monte_) ::umount2(QFile::encodeName(dossier_.path()).constData(), MNT_DETACH);
#endif
}

std::int64_t DisquePlein::libre() const {
#ifdef Q_OS_LINUX
  struct statvfs s {};
  if (::statvfs(QFile::encodeName(dossier_.path()).constData(), &s) != 0) return 0;
  return static_cast<std::int64_t>(s.f_bavail) * static_cast<std::int64_t>(s.f_frsize);
#else
  return 0;
#endif
}

void DisquePlein::remplir(std::int64_t laisser) {
  QFile f(QDir(dossier_.path()).filePath(QLatin1String(nomRemplissage)));
  // Unbuffered, so that each block reaches the file system before libre() measures it again.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return;
  const QByteArray bloc(4096, 'x');
  while (libre() > laisser) {
    const std::int64_t reste = libre() - laisser;
    if (f.write(bloc.constData(), std::min<std::int64_t>(bloc.size(), reste)) <= 0) break;
  }
}

void DisquePlein::vider() { QFile::remove(QDir(dossier_.path()).filePath(QLatin1String(nomRemplissage))); }

}  // namespace tessamuro::essais
