/*
 * Drives the sqlite3 command as a child process: the constructor starts it on the file, sends the
 * locking statements and waits for a marker printed after them; lacher, which the destructor also
 * calls, ends it.
 */
#include "qt/verrou_externe.h"

#include <QStandardPaths>

namespace tessamuro::essais {

QString VerrouExterne::commande() { return QStandardPaths::findExecutable(QStringLiteral("sqlite3")); }

VerrouExterne::VerrouExterne(const QString& chemin, const QString& prise) {
  const QString sqlite3 = commande();
  if (sqlite3.isEmpty()) return;
  processus_.start(sqlite3, {QStringLiteral("-batch"), chemin});
  if (!processus_.waitForStarted(30000)) return;
  processus_.write((prise + QStringLiteral("\nSELECT 'pret';\n")).toUtf8());
  QByteArray sortie;
  while (!sortie.contains("pret\n") && processus_.waitForReadyRead(30000)) sortie += processus_.readAllStandardOutput();
  tenu_ = sortie.contains("pret\n");
}

VerrouExterne::~VerrouExterne() { lacher(); }

void VerrouExterne::lacher() {
  // Covers a command that never started, and the destructor's call after the test has already let
  // go.
  if (processus_.state() == QProcess::NotRunning) return;
  // ROLLBACK ends any transaction the command opened; closing its input ends it.
  processus_.write("ROLLBACK;\n");
  processus_.closeWriteChannel();
  if (!processus_.waitForFinished(30000)) processus_.kill();
}

}  // namespace tessamuro::essais
