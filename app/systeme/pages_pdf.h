// The pages of a PDF rendered as pictures outside the program. Qt PDF renders
// whatever a page draws: a page of 60 KB that draws one stream 10,000 times
// takes gigabytes, and memory that runs out there ends in a std::bad_alloc
// thrown inside Qt PDF, which nothing catches. So the pages are rendered by a
// small program of ours started for each document ("tessamuro_pages_pdf",
// beside the program), in an address space and a time of its own, and told
// back over its standard output; a program stopped at its bounds is a
// document refused, and the program runs on.
// Rules kept: at most pagesMax pages per document (more are refused before
// any is rendered); the page count told within delaiOuverture, then no page
// rendered in more than delaiParPage; the helper's
// address space at most memoireMax (under the sanitizers, whose shadow memory
// needs terabytes of address space, its resident memory instead); the
// pictures received at most octetsMax together; nothing partial is returned.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <optional>

namespace tessamuro::pages_pdf {

// A pile of filled questionnaires: fifty sheets of four pages.
inline constexpr int pagesMax = 200;
// The helper's address space: Qt and Qt PDF take 200 MiB of it before any
// page; a page holding a 48-megapixel photo renders in 100 MiB of memory.
inline constexpr std::int64_t memoireMax = std::int64_t{512} << 20;
// A scanned page renders in a fraction of a second.
inline constexpr std::chrono::seconds delaiParPage{4};
// The helper's start and the document's opening, until it tells the page
// count: loading Qt takes seconds on a busy machine, and a document too slow
// to open is still bounded by this.
inline constexpr std::chrono::seconds delaiOuverture{20};
// A page picture, and all of them: 200 scanned pages at 150 dpi take about
// 300 MiB.
inline constexpr std::int64_t octetsPageMax = std::int64_t{64} << 20;
inline constexpr std::int64_t octetsMax = std::int64_t{400} << 20;

// The helper's answers: its exit codes.
inline constexpr int fini = 0;
inline constexpr int illisible = 2;
inline constexpr int tropDePages = 3;

// The helper's file name.
QString nomProgramme();

// --- The helper's side ------------------------------------------------------------

// Renders the pages of the PDF file at `chemin` (150 dots per inch, at most
// 2400 pixels on the longer side, on white, as PNG) onto `sortie`: first the
// page count, then each page as it is done, every number 4 bytes
// little-endian, each picture preceded by its length. Returns an exit code
// above; a document of more than pagesMax pages gets its count alone.
int rendre(const QString& chemin, QIODevice& sortie);

// --- The program's side ------------------------------------------------------------

// What the helper wrote, read as it comes, within the bounds above.
class FluxPages {
 public:
  // Takes the bytes received; false when they break the protocol or a bound.
  bool recevoir(QByteArrayView octets);
  // The page count, once told.
  std::optional<std::int64_t> nombre() const { return nombre_; }
  const QList<QByteArray>& pages() const { return pages_; }
  // All the pages told have come, and nothing after them.
  bool complet() const;

 private:
  QByteArray tampon_;
  std::optional<std::int64_t> nombre_;
  QList<QByteArray> pages_;
  std::int64_t recus_ = 0;
  bool rompu_ = false;
};

// The pages of `pdf` as PNG pictures, in page order, rendered by the helper
// `programme` (an absolute path) from a private copy in `dossierTemporaire`,
// removed at the end. Throws ErreurAppareil: pdfTropDePages with the count
// for more than pagesMax pages, pdfTropLourd for a helper stopped at its
// memory or time (or ended otherwise than by one of its answers), or whose
// pictures pass their bounds, pdfIllisible with the page for a
// document or page that cannot be read, and for a helper that cannot start.
QCoro::Task<QList<QByteArray>> pagesHorsProcessus(QString programme, QByteArray pdf, QString dossierTemporaire);

}  // namespace tessamuro::pages_pdf
