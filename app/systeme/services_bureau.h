// What the device services ask of the desktop: file dialogs, the print
// dialog, and handing a file or a web address to the user's programs. Behind
// an interface so that tests (and any computer without a desktop) can stand
// in for the dialogs, the printer and the browser.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>

#include <qcoro/qcorotask.h>

class QPrinter;

namespace tessamuro {

// One filter of a file dialog: the label shown, the extensions it offers (no
// dot, lower case) and the matching MIME types for dialogs that filter by type.
struct FiltreFichiers {
  QString libelle;
  QStringList extensions;
  QStringList typesMime;

  bool operator==(const FiltreFichiers&) const = default;
};

class ServicesBureau {
 public:
  virtual ~ServicesBureau() = default;
  // The full paths chosen in an open dialog (one unless `plusieurs`); empty
  // when cancelled.
  virtual QCoro::Task<QStringList> choisirFichiers(FiltreFichiers filtre, bool plusieurs) = 0;
  // The full path chosen in a save dialog proposing `nomPropose`; empty when
  // cancelled. An empty filter offers every file.
  virtual QCoro::Task<QString> choisirEmplacement(FiltreFichiers filtre, QString nomPropose) = 0;
  // The print dialog for a document named `nom`, then the pages of `pdf`;
  // true when sent to a printer. `dossierTemporaire` holds the document
  // while it is read.
  virtual QCoro::Task<bool> imprimerPdf(QByteArray pdf, QString nom, QString dossierTemporaire) = 0;
  // Hands a local file to the program the desktop associates with its type.
  virtual QCoro::Task<bool> ouvrirFichier(QString chemin) = 0;
  // Hands a web address to the user's browser.
  virtual QCoro::Task<bool> ouvrirUrl(QUrl adresse) = 0;
};

// The program that hands a file or an address to the user's programs and
// tells by its exit status whether one took it (xdg-open on Linux), and how
// long it is given to say so: one that has not ended by then is showing the
// document (xdg-open waits for the viewer it starts).
struct Ouvreur {
  QString programme;
  std::chrono::milliseconds patience{3000};
};

namespace services_bureau {

// xdg-open where the system has it; none elsewhere (Windows answers through
// QDesktopServices whether a program took the document).
Ouvreur ouvreurDuSysteme();

// The user's Documents folder, or the home folder when there is none.
QString dossierDeDepart();

}  // namespace services_bureau

// The real desktop: Qt's file and print dialogs over the active window,
// started in the user's Documents folder and then in the last folder used,
// and the system's opener.
class ServicesBureauQt final : public ServicesBureau {
 public:
  explicit ServicesBureauQt(Ouvreur ouvreur = services_bureau::ouvreurDuSysteme(),
                            QString dossier = services_bureau::dossierDeDepart());

  // The folder the next file dialog starts in.
  const QString& dossier() const { return dossier_; }

  QCoro::Task<QStringList> choisirFichiers(FiltreFichiers filtre, bool plusieurs) override;
  QCoro::Task<QString> choisirEmplacement(FiltreFichiers filtre, QString nomPropose) override;
  QCoro::Task<bool> imprimerPdf(QByteArray pdf, QString nom, QString dossierTemporaire) override;
  QCoro::Task<bool> ouvrirFichier(QString chemin) override;
  QCoro::Task<bool> ouvrirUrl(QUrl adresse) override;

 private:
  void retenirDossier(const QString& cheminChoisi);
  QCoro::Task<bool> ouvrir(QUrl adresse);

  Ouvreur ouvreur_;
  QString dossier_;
};

namespace services_bureau {

// The name filter of a Qt dialog: "Images (*.png *.PNG *.jpg *.JPG)". Each
// extension is offered in both cases, since Linux file names are
// case-sensitive and cameras write "IMG.JPG".
QString filtreQt(const FiltreFichiers& filtre);

// Prints every page of `pdf` on `imprimante`, each scaled to fit the
// printable area at the printer's resolution, keeping its proportions. False
// when the PDF cannot be read or a page not rendered; nothing is printed then.
bool imprimerPdfSur(QPrinter& imprimante, const QByteArray& pdf, const QString& dossierTemporaire);

}  // namespace services_bureau

}  // namespace tessamuro
