/*
 * Puts file dialogs, PDF printing and the opening of files or addresses behind coroutines. A
 * dialog is opened without blocking and the coroutine resumes on its `finished` signal, a QPointer
 * telling whether the dialog is still there. The two file dialogs share `dossier_`, the folder
 * they start in and update after a choice. Both kinds of opening go through `ouvrir`, which starts
 * the configured opener or, without one, asks Qt.
 */
#include "systeme/services_bureau.h"

#include "systeme/document_pdf.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorosignal.h>

#include <cmath>

namespace tessamuro {

namespace services_bureau {

Ouvreur ouvreurDuSysteme() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  // findExecutable gives an empty path when xdg-open is not found, and `ouvrir` then falls back on
  // QDesktopServices.
  return {QStandardPaths::findExecutable(QStringLiteral("xdg-open")), std::chrono::seconds(3)};
#else
  return {};
#endif
}

QString dossierDeDepart() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The system may name a folder that does not exist, hence the test on disk.
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
  return QDir::homePath();
}

QString filtreQt(const FiltreFichiers& filtre) {
  QStringList motifs;
  for (const QString& extension : filtre.extensions) {
    motifs << QStringLiteral("*.") + extension.toLower();
    // Both cases are listed for file systems where case counts: "pdf" gives "*.pdf *.PDF", while
    // "001", the same in both, is listed once.
    if (extension.toUpper() != extension.toLower()) motifs << QStringLiteral("*.") + extension.toUpper();
  }
  return filtre.libelle + QStringLiteral(" (") + motifs.join(QLatin1Char(' ')) + QLatin1Char(')');
}

bool imprimerPdfSur(QPrinter& imprimante, const QByteArray& pdf, const QString& dossierTemporaire) {
  DocumentPdf document(pdf, dossierTemporaire);
  if (!document.valide()) return false;
  QPainter peintre;
  for (int i = 0; i < document.document().pageCount(); ++i) {
    const QSizeF points = document.document().pagePointSize(i);
    const QRect zone = imprimante.pageLayout().paintRectPixels(imprimante.resolution());
    if (points.isEmpty() || zone.isEmpty()) return false;
    // The page as large as the printable area allows, proportions kept.
    const double echelle = std::min(zone.width() / points.width(), zone.height() / points.height());
    // A page of 600 x 800 points in a zone of 4800 x 7200 pixels has scales 8 and 9; the smaller
    // gives 4800 x 6400, drawn 400 pixels down.
    const QSize taille(static_cast<int>(std::lround(points.width() * echelle)),
                       static_cast<int>(std::lround(points.height() * echelle)));
    const QImage image = document.document().render(i, taille);
    if (image.isNull()) {
      // Drops the job with the pages already painted; on the first page the painter has not begun,
      // so there is none to drop.
      if (peintre.isActive()) imprimante.abort();
      return false;
    }
    // Begun only once the first page has rendered, so a document failing there starts no job.
    // begin() provides the first sheet, newPage() the later ones.
    if (i == 0) {
      if (!peintre.begin(&imprimante)) return false;
    } else if (!imprimante.newPage()) {
      return false;
    }
    peintre.drawImage(QPoint((zone.width() - taille.width()) / 2, (zone.height() - taille.height()) / 2), image);
  }
  return peintre.end();
}

}  // namespace services_bureau

namespace {

// Dialogs sit over the window in use, so that they stay in front of it.
QWidget* fenetreActive() { return QApplication::activeWindow(); }

}  // namespace

ServicesBureauQt::ServicesBureauQt(Ouvreur ouvreur, QString dossier)
    : ouvreur_(std::move(ouvreur)), dossier_(std::move(dossier)) {}

// Only the folder is tested, since a file about to be saved may not exist yet.
void ServicesBureauQt::retenirDossier(const QString& cheminChoisi) {
  const QString dossier = QFileInfo(cheminChoisi).absolutePath();
  if (QFileInfo(dossier).isDir()) dossier_ = dossier;
}

QCoro::Task<QStringList> ServicesBureauQt::choisirFichiers(FiltreFichiers filtre, bool plusieurs) {
  // The active window owns the dialog and may delete it during the wait; the QPointer is then null
  // and the list stays empty, as after a cancel.
  QPointer<QFileDialog> dialogue = new QFileDialog(fenetreActive(), {}, dossier_);
  dialogue->setAcceptMode(QFileDialog::AcceptOpen);
  dialogue->setFileMode(plusieurs ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialogue->setNameFilter(services_bureau::filtreQt(filtre));
  dialogue->setWindowModality(Qt::ApplicationModal);
  dialogue->open();
  const auto code = co_await qCoro(dialogue.data(), &QDialog::finished);
  QStringList chemins;
  if (dialogue) {
    if (code == QDialog::Accepted) chemins = dialogue->selectedFiles();
    // The coroutine may be resuming from inside the dialog's own signal, so the deletion is left
    // to the event loop.
    dialogue->deleteLater();
  }
  if (!chemins.isEmpty()) retenirDossier(chemins.first());
  co_return chemins;
}

QCoro::Task<QString> ServicesBureauQt::choisirEmplacement(FiltreFichiers filtre, QString nomPropose) {
  QPointer<QFileDialog> dialogue = new QFileDialog(fenetreActive(), {}, dossier_);
  dialogue->setAcceptMode(QFileDialog::AcceptSave);
  dialogue->setFileMode(QFileDialog::AnyFile);
  // Without extensions the filter would end in "()" with no pattern, so none is set.
  if (!filtre.extensions.isEmpty()) dialogue->setNameFilter(services_bureau::filtreQt(filtre));
  dialogue->selectFile(QDir(dossier_).filePath(nomPropose));
  dialogue->setWindowModality(Qt::ApplicationModal);
  dialogue->open();
  const auto code = co_await qCoro(dialogue.data(), &QDialog::finished);
  QString chemin;
  if (dialogue) {
    if (code == QDialog::Accepted && !dialogue->selectedFiles().isEmpty()) chemin = dialogue->selectedFiles().first();
    dialogue->deleteLater();
  }
  if (!chemin.isEmpty()) retenirDossier(chemin);
  co_return chemin;
}

QCoro::Task<bool> ServicesBureauQt::imprimerPdf(QByteArray pdf, QString nom, QString dossierTemporaire) {
  auto* imprimante = new QPrinter(QPrinter::HighResolution);
  imprimante->setDocName(nom);
  QPointer<QPrintDialog> dialogue = new QPrintDialog(imprimante, fenetreActive());
  // The dialog refers to the printer until it is itself deleted.
  QObject::connect(dialogue.data(), &QObject::destroyed, [imprimante] { delete imprimante; });
  dialogue->setWindowModality(Qt::ApplicationModal);
  dialogue->open();
  const auto code = co_await qCoro(dialogue.data(), &QDialog::finished);
  if (!dialogue) co_return false;
  dialogue->deleteLater();
  if (code != QDialog::Accepted) co_return false;
  // The printer dies with the dialog, whose deletion waits for the event loop. No co_await may
  // therefore come between deleteLater() and the end of printing.
  co_return services_bureau::imprimerPdfSur(*imprimante, pdf, dossierTemporaire);
}

QCoro::Task<bool> ServicesBureauQt::ouvrirFichier(QString chemin) {
  co_return co_await ouvrir(QUrl::fromLocalFile(chemin));
}

QCoro::Task<bool> ServicesBureauQt::ouvrirUrl(QUrl adresse) { co_return co_await ouvrir(adresse); }

QCoro::Task<bool> ServicesBureauQt::ouvrir(QUrl adresse) {
  // QDesktopServices answers true as soon as xdg-open starts, even when no
  // program takes the document: xdg-open's own exit status says it.
  if (ouvreur_.programme.isEmpty()) co_return QDesktopServices::openUrl(adresse);
  // Owned by the application, not by this call: a viewer still open when the
  // answer is given goes on after it.
  QPointer<QProcess> processus = new QProcess(QCoreApplication::instance());
  processus->setProgram(ouvreur_.programme);
  // A file goes as a plain path, "/tmp/a b.pdf" and not "a%20b.pdf"; as a single argument with no
  // shell between, its space needs no quotes.
  processus->setArguments({adresse.isLocalFile() ? adresse.toLocalFile() : adresse.toString(QUrl::FullyEncoded)});
  // The viewer may outlive this call, so it is given no pipe that this program would have to keep
  // reading.
  processus->setStandardInputFile(QProcess::nullDevice());
  processus->setStandardOutputFile(QProcess::nullDevice());
  processus->setStandardErrorFile(QProcess::nullDevice());
  processus->start(QIODevice::ReadOnly);
  // Only the exec is waited for here, a matter of milliseconds; a program
  // that cannot be started sends no signal to await.
  if (!processus->waitForStarted()) {
    processus->deleteLater();
    co_return false;
  }
  // An opener that exits within the patience is judged on its exit status; one still running after
  // it counts as having opened the document. With 3 seconds, an exit code of 4 after one second
  // gives false.
  const bool fini = co_await qCoro(processus.data()).waitForFinished(ouvreur_.patience);
  if (!processus) co_return false;
  if (!fini || processus->state() != QProcess::NotRunning) {
    // Nothing here waits for the process any more, so its own end frees it.
    QObject::connect(processus.data(), &QProcess::finished, processus.data(), &QObject::deleteLater);
    co_return true;
  }
  // The exit code means something only after a normal exit, so a crash is ruled out first.
  const bool ouvert = processus->exitStatus() == QProcess::NormalExit && processus->exitCode() == 0;
  processus->deleteLater();
  co_return ouvert;
}

}  // namespace tessamuro
