// Fuzz target over the pages of a PDF as the paper screen gets them: the
// bytes handed to the helper program (tessamuro_pages_pdf, beside this one)
// in its bounded process, and what it writes read back by the program. Each
// call gives pages or an ErreurAppareil, never another exception nor a wait
// past the helper's bounds, and the pages stay within them: at most 200,
// each a PNG picture, together within what is kept of a document.
#include "systeme/erreur_appareil.h"
#include "systeme/pages_pdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

using namespace tessamuro;

void verifier(bool condition) {
  if (!condition) std::abort();
}

// Alive until the process ends, never destroyed: libFuzzer leaves through
// exit(), after Qt's own statics are gone.
QTemporaryDir* dossier = nullptr;

// The pages, or none when refused: QCoro::waitFor never returns when the
// awaited task throws, so the refusal is caught inside a coroutine.
std::optional<QList<QByteArray>> pages(const QString& programme, const QByteArray& octets) {
  auto enveloppe = [&]() -> QCoro::Task<std::optional<QList<QByteArray>>> {
    try {
      co_return co_await pages_pdf::pagesHorsProcessus(programme, octets, dossier->filePath(QStringLiteral("tmp")));
    } catch (const ErreurAppareil&) {
      co_return std::nullopt;
    }
  };
  return QCoro::waitFor(enveloppe());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  new QCoreApplication(*argc, *argv);
  dossier = new QTemporaryDir;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const QByteArray octets(reinterpret_cast<const char*>(donnees), static_cast<qsizetype>(taille));
  const QString programme = QDir(QCoreApplication::applicationDirPath()).filePath(pages_pdf::nomProgramme());
  if (const auto lues = pages(programme, octets)) {
    verifier(!lues->isEmpty() && lues->size() <= pages_pdf::pagesMax);
    std::int64_t total = 0;
    for (const QByteArray& png : *lues) {
      verifier(png.startsWith("\x89PNG\r\n\x1a\n"));
      total += png.size();
    }
    verifier(total <= pages_pdf::octetsMax);
  }
  // The private copy is gone whatever the answer.
  verifier(QDir(dossier->filePath(QStringLiteral("tmp"))).isEmpty());
  return 0;
}
