#include "systeme/lanceur_processus.h"

#include <QProcess>

#include <qcoro/qcoroprocess.h>

#include <coroutine>

namespace tessamuro {

namespace {

// The next change of the process's state. QProcess's signals end with a
// private argument that the caller never passes; QCoro's signal awaiter takes
// every argument, and so binds a reference to nothing. The connection here
// takes the state alone, and is queued, as QCoro's, so that the wait resumes
// once QProcess has finished emitting.
class ChangementDEtat {
 public:
  explicit ChangementDEtat(QProcess& processus) : processus_(processus) {}

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> suite) {
    connexion_ = QObject::connect(
        &processus_, &QProcess::stateChanged, &processus_,
        [this, suite](QProcess::ProcessState) {
          QObject::disconnect(connexion_);
          suite.resume();
        },
        Qt::QueuedConnection);
  }
  void await_resume() const noexcept {}

 private:
  QProcess& processus_;
  QMetaObject::Connection connexion_;
};

// Completes once the program has started or failed to: QCoro's own start()
// waits for the started signal alone, so a missing program would sit out its
// whole time-out (30 s) before being given up.
QCoro::Task<bool> demarrer(QProcess& processus) {
  processus.start();
  while (processus.state() == QProcess::Starting) co_await ChangementDEtat(processus);
  co_return !(processus.state() == QProcess::NotRunning && processus.error() == QProcess::FailedToStart);
}

}  // namespace

QCoro::Task<FinProcessus> LanceurQProcess::executer(QString programme, QStringList arguments) {
  QProcess processus;
  processus.setProgram(programme);
  processus.setArguments(arguments);
  // Nothing is ever read from the user's terminal.
  processus.setStandardInputFile(QProcess::nullDevice());
  FinProcessus fin;
  if (!co_await demarrer(processus)) co_return fin;
  fin.demarre = true;
  if (!co_await qCoro(processus).waitForFinished(std::chrono::milliseconds(delaiMs_))) {
    processus.kill();
    processus.waitForFinished(1000);
    co_return fin;
  }
  fin.sortie = processus.readAllStandardOutput();
  if (processus.exitStatus() == QProcess::NormalExit) fin.code = processus.exitCode();
  co_return fin;
}

}  // namespace tessamuro
