// The one ZIP writer of the program: workbooks, Word documents and export
// bundles are ZIP archives built in memory. Entries are written in the order
// given, deflated, with UTF-8 names, the time of writing and the permissions
// 0644, so that every archive unpacks the same way on every system.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QIODevice;

#include <functional>
#include <optional>
#include <vector>

namespace tessamuro::ecriture_zip {

struct EntreeAEcrire {
  QString nom;  // "xl/workbook.xml": "/"-separated, relative
  QByteArray contenu;
  // Deflate level, 1 (fastest) to 9 (smallest); 0 for zlib's default (6).
  // Megabytes of text go several times faster at 1, for a few per cent more.
  int niveau = 0;
};

// The bytes of the archive. Throws std::bad_alloc when memory runs out; any
// other failure of the ZIP library is a fault of ours (std::logic_error).
QByteArray ecrireZip(const std::vector<EntreeAEcrire>& entrees,
                     const QDateTime& quand = QDateTime::currentDateTimeUtc());

// An entry whose content is made only when the archive writes it and let go
// once written, so that large contents (attachments) are never all held at
// once.
struct EntreeDifferee {
  QString nom;
  std::function<QByteArray()> lire;
  // The content's length when known ahead: the entry then needs no ZIP64
  // record. A content of another length fails the archive.
  std::optional<qint64> taille;
  int niveau = 0;
};

// The bytes of the archive, written straight into the array handed back (no
// second copy of the archive is made). The contents are read one at a time,
// in order; an exception thrown by `lire` stops the writing and passes on.
// Otherwise fails as ecrireZip does.
QByteArray ecrireZipDiffere(const std::vector<EntreeDifferee>& entrees,
                            const QDateTime& quand = QDateTime::currentDateTimeUtc());

// The same archive written into `sortie` (open for writing and seekable, a
// file) as it is made, so that only the entry being written is held in
// memory. A failure leaves in `sortie` what was written so far: the caller
// discards it (a QSaveFile it does not commit).
void ecrireZipDiffere(const std::vector<EntreeDifferee>& entrees, QIODevice& sortie,
                      const QDateTime& quand = QDateTime::currentDateTimeUtc());

}  // namespace tessamuro::ecriture_zip
