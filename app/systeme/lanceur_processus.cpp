#include "systeme/lanceur_processus.h"

#include <QProcess>

#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorosignal.h>

namespace tessamuro {

namespace {

// Completes once the program has started or failed to: QCoro's own start()
// waits for the started signal alone, so a missing program would sit out its
// whole time-out (30 s) before being given up.
QCoro::Task<bool> demarrer(QProcess& processus) {
  processus.start();
  while (processus.state() == QProcess::Starting) co_await qCoro(&processus, &QProcess::stateChanged);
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
