#include "systeme/pages_pdf.h"

#include "systeme/achevement.h"
#include "systeme/document_pdf.h"
#include "systeme/dossier_temporaire.h"
#include "systeme/erreur_appareil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <algorithm>
#include <deque>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TM_SANS_LIMITE_MEMOIRE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define TM_SANS_LIMITE_MEMOIRE 1
#endif
#endif

namespace tessamuro::pages_pdf {

namespace {

// The whole document: 200 pages in 0.6 s each.
constexpr std::chrono::seconds delaiTotal{120};

bool ecrireNombre(QIODevice& sortie, std::uint32_t n) {
  char o[4];
  qToLittleEndian<quint32>(n, o);
  return sortie.write(o, 4) == 4;
}

}  // namespace

QString nomProgramme() {
#ifdef Q_OS_WIN
  return QStringLiteral("tessamuro_pages_pdf.exe");
#else
  return QStringLiteral("tessamuro_pages_pdf");
#endif
}

int rendre(const QString& chemin, QIODevice& sortie) {
  QPdfDocument document;
  if (document.load(chemin) != QPdfDocument::Error::None || document.pageCount() <= 0) return illisible;
  const int n = document.pageCount();
  if (!ecrireNombre(sortie, static_cast<std::uint32_t>(n))) return illisible;
  if (n > pagesMax) return tropDePages;
  // Encoding a page takes five times as long as rendering it: the pages are
  // rendered here one after another (Qt PDF serves one thread) and encoded
  // on a few workers, then written in their order.
  const auto enVol = static_cast<std::size_t>(std::clamp(QThread::idealThreadCount(), 1, 4));
  std::deque<QFuture<QByteArray>> encodages;
  const auto ecrireLaPremiere = [&] {
    const QByteArray png = encodages.front().result();
    encodages.pop_front();
    return !png.isEmpty() && ecrireNombre(sortie, static_cast<std::uint32_t>(png.size())) &&
           sortie.write(png) == png.size();
  };
  for (int i = 0; i < n; ++i) {
    QImage page;
    try {
      page = document_pdf::pageSurBlanc(document, i);
    } catch (const ErreurAppareil&) {
      page = QImage();
    }
    if (page.isNull()) {
      // The pages before it go out first, so that the one that failed is named.
      while (!encodages.empty())
        if (!ecrireLaPremiere()) return illisible;
      return illisible;
    }
    encodages.push_back(QtConcurrent::run([page = std::move(page), i] {
      try {
        return document_pdf::enPng(page, i + 1);
      } catch (const ErreurAppareil&) {
        return QByteArray();
      }
    }));
    while (encodages.size() >= enVol)
      if (!ecrireLaPremiere()) return illisible;
  }
  while (!encodages.empty())
    if (!ecrireLaPremiere()) return illisible;
  return fini;
}

bool FluxPages::recevoir(QByteArrayView octets) {
  if (rompu_) return false;
  tampon_.append(octets);
  const auto lireNombre = [this](std::int64_t& n) {
    if (tampon_.size() < 4) return false;
    n = qFromLittleEndian<quint32>(tampon_.constData());
    return true;
  };
  for (;;) {
    std::int64_t n = 0;
    if (!lireNombre(n)) return true;
    if (!nombre_) {
      nombre_ = n;
      tampon_.remove(0, 4);
      continue;
    }
    // Nothing after the last page, no page beyond its bounds.
    if (static_cast<std::int64_t>(pages_.size()) >= *nombre_ || *nombre_ > pagesMax || n > octetsPageMax ||
        recus_ + n > octetsMax) {
      rompu_ = true;
      return false;
    }
    if (tampon_.size() < 4 + n) return true;
    pages_.append(tampon_.mid(4, static_cast<qsizetype>(n)));
    tampon_.remove(0, static_cast<qsizetype>(4 + n));
    recus_ += n;
  }
}

bool FluxPages::complet() const {
  return !rompu_ && nombre_ && tampon_.isEmpty() && static_cast<std::int64_t>(pages_.size()) == *nombre_;
}

namespace {

// The private copy the helper reads, removed with this object.
class CopiePdf {
 public:
  CopiePdf(const QByteArray& pdf, const QString& dossier) {
    if (!dossier_temporaire::preparerDossierPrive(dossier)) return;
    const qint64 horloge = QDateTime::currentMSecsSinceEpoch();
    // Another operation may have taken this instant's name: try the next ones.
    for (int essai = 0; essai < 100 && chemin_.isEmpty(); ++essai) {
      const QString chemin = QDir(dossier).filePath(QStringLiteral("pages-%1.pdf").arg(horloge + essai));
      if (!QFile::exists(chemin) && dossier_temporaire::ecrireFichierPrive(chemin, pdf)) chemin_ = chemin;
    }
  }
  ~CopiePdf() {
    if (!chemin_.isEmpty()) QFile::remove(chemin_);
  }
  CopiePdf(const CopiePdf&) = delete;
  CopiePdf& operator=(const CopiePdf&) = delete;
  const QString& chemin() const { return chemin_; }

 private:
  QString chemin_;
};

// The bounds the helper starts under: set in the child between fork and
// exec, so that it never runs a moment without them.
void borner(QProcess& processus) {
#ifdef TM_SANS_LIMITE_MEMOIRE
  // Under the sanitizers the helper is bounded by their allocator and by the
  // watchdogs alone: no address space can be set (their shadow memory needs
  // terabytes of it), and nothing runs between fork and exec, where their
  // intercepted calls could wait on a lock held by another thread. Its leaks
  // at exit, which would change its exit code, are not told.
  QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
  QString options = environnement.value(QStringLiteral("ASAN_OPTIONS"));
  options += QStringLiteral("%1detect_leaks=0:hard_rss_limit_mb=%2")
                 .arg(options.isEmpty() ? QString() : QStringLiteral(":"))
                 .arg(memoireMax >> 20);
  environnement.insert(QStringLiteral("ASAN_OPTIONS"), options);
  processus.setProcessEnvironment(environnement);
#elif defined(Q_OS_UNIX)
  processus.setChildProcessModifier([] {
    const auto limiter = [](int ressource, rlim_t valeur) {
      const rlimit l{valeur, valeur};
      setrlimit(ressource, &l);
    };
    limiter(RLIMIT_AS, static_cast<rlim_t>(memoireMax));
    limiter(RLIMIT_CPU, static_cast<rlim_t>(delaiTotal.count()));
    limiter(RLIMIT_CORE, 0);
  });
#else
  (void)processus;
#endif
}

#ifdef Q_OS_WIN
// On Windows the same bounds come from a job object, given the helper once
// it has started; closing the job ends the helper if it still runs.
class Travail {
 public:
  explicit Travail(const QProcess& processus) : job_(CreateJobObjectW(nullptr, nullptr)) {
    if (!job_) return;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION l{};
    l.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_PROCESS_TIME | JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    l.ProcessMemoryLimit = static_cast<SIZE_T>(memoireMax);
    l.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart = delaiTotal.count() * 10'000'000LL;
    SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &l, sizeof l);
    if (HANDLE aide = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(processus.processId()))) {
      AssignProcessToJobObject(job_, aide);
      CloseHandle(aide);
    }
  }
  ~Travail() {
    if (job_) CloseHandle(job_);
  }
  Travail(const Travail&) = delete;
  Travail& operator=(const Travail&) = delete;

 private:
  HANDLE job_;
};
#endif

}  // namespace

QCoro::Task<QList<QByteArray>> pagesHorsProcessus(QString programme, QByteArray pdf, QString dossierTemporaire) {
  const CopiePdf copie(pdf, dossierTemporaire);
  pdf = QByteArray();
  if (copie.chemin().isEmpty()) throw ErreurAppareil(RaisonErreurAppareil::pdfIllisible, QString());

  QProcess processus;
  processus.setProgram(programme);
  processus.setArguments({copie.chemin()});
  processus.setStandardInputFile(QProcess::nullDevice());
  processus.setStandardErrorFile(QProcess::nullDevice());
  borner(processus);

  FluxPages flux;
  bool rompu = false;
  bool hors = false;  // stopped at its time
  const std::shared_ptr<Achevement> fin = Achevement::nouveau();
  QTimer page, total;
  page.setSingleShot(true);
  total.setSingleShot(true);
  const auto arreter = [&processus, &hors] {
    hors = true;
    processus.kill();
  };
  QObject::connect(&page, &QTimer::timeout, &processus, arreter);
  QObject::connect(&total, &QTimer::timeout, &processus, arreter);
  QObject::connect(&processus, &QProcess::readyReadStandardOutput, &processus, [&] {
    const qsizetype avant = flux.pages().size();
    const bool compte = flux.nombre().has_value();
    if (!flux.recevoir(processus.readAllStandardOutput())) {
      rompu = true;
      processus.kill();
    } else if (flux.pages().size() > avant || (!compte && flux.nombre())) {
      page.start(delaiParPage);
    }
  });
  Achevement* a = fin.get();
  QObject::connect(&processus, &QProcess::finished, a, [a] { a->completer(true); });
  QObject::connect(&processus, &QProcess::errorOccurred, a, [a, &processus](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart && processus.state() == QProcess::NotRunning) a->completer(false);
  });
  processus.start();
#ifdef Q_OS_WIN
  const Travail travail(processus);
#endif
  page.start(delaiOuverture);
  total.start(delaiTotal);
  const bool demarre = co_await fin->attendre();
  page.stop();
  total.stop();
  if (!demarre) throw ErreurAppareil(RaisonErreurAppareil::pdfIllisible, QString());
  // What is left in the pipe once the helper has ended.
  if (!rompu && !flux.recevoir(processus.readAllStandardOutput())) rompu = true;

  const int lues = static_cast<int>(flux.pages().size());
  // The helper ends with one of its own codes; any other end (a signal, the
  // abort of memory that ran out, a sanitizer's bound) is a page it could
  // not finish.
  const int code = processus.exitCode();
  const bool aSaFin = processus.exitStatus() == QProcess::NormalExit &&
                      (code == fini || code == illisible || code == tropDePages);
  if (rompu || hors || !aSaFin) throw ErreurAppareil(RaisonErreurAppareil::pdfTropLourd, QString(), lues + 1);
  if (code == tropDePages && flux.nombre())
    throw ErreurAppareil(RaisonErreurAppareil::pdfTropDePages, QString(), static_cast<int>(*flux.nombre()));
  if (code != fini || !flux.complet())
    throw ErreurAppareil(RaisonErreurAppareil::pdfIllisible, QString(), flux.nombre() ? lues + 1 : 0);
  co_return flux.pages();
}

}  // namespace tessamuro::pages_pdf
