// Project files named on the command line, kept until the home screen takes
// them, and the registration of the ".tessamuro" file type and the
// "tessamuro:" link protocol for the current user, pointing at the running
// executable.
// On Windows the registration writes the current user's classes with the
// "reg" program; on Linux it installs a shared-MIME-info package and a desktop
// entry in the user's data folder and updates the desktop's databases. Both
// run in the background, start programs only with argument lists (no shell),
// rewrite nothing while the registration still names this executable, and end
// silently on any error; the next start tries again.
#pragma once

#include "systeme/lanceur_processus.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace tessamuro {

class FichiersRecus : public QObject {
  Q_OBJECT
 public:
  // Keeps, in order, the arguments whose extension is ".tessamuro" (in any
  // case) and that name an existing file, and the names of project files
  // that could not be decoded (see prendreNomsIllisibles); the others are
  // dropped silently.
  explicit FichiersRecus(const QStringList& arguments, QObject* parent = nullptr);

  // The received paths, in order; the held list is emptied.
  QStringList prendre();
  // The file names (last segment, U+FFFD where bytes were not UTF-8) of
  // project files named with a name that is not UTF-8 and so cannot be
  // opened; the held list is emptied.
  QStringList prendreNomsIllisibles();
  // True when files were refused for their size since the last call; the
  // count goes back to 0. Nothing on this platform refuses a file named on
  // the command line, so it stays false.
  bool prendreRefusTropGros();

 signals:
  void changed();

 private:
  QStringList chemins_;
  QStringList nomsIllisibles_;
  int refusTropGros_ = 0;
};

namespace fichiers_recus {

// What the registration needs to know of the program and of where it runs.
struct Programme {
  QString executable;    // full path of the running executable
  QString dossierDonnees;  // Linux: the user's data folder ($XDG_DATA_HOME, ~/.local/share)
  QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
};

// The running program, as seen from the system.
Programme programmeCourant();

// True when the executable's full path, lower-cased, contains "\windowsapps"
// (installed from the store, which registers the program itself).
bool installeParLeStore(const QString& executable);

// True inside a Flatpak or Snap sandbox, whose own packaging registers the
// program: its desktop entry and MIME types come from there.
bool dansUnBacASable(const QProcessEnvironment& environnement);

// Both registrations are started at start-up and not awaited; `lanceur`
// must outlive them.
// Registers the project file type for the current user. On Linux the one
// desktop entry written here handles both the file type and the links.
QCoro::Task<> inscrireAssociation(LanceurProcessus& lanceur, Programme programme = programmeCourant());
// Registers the "tessamuro:" link protocol for the current user (on Linux the
// desktop entry of inscrireAssociation already does: nothing more to do).
QCoro::Task<> inscrireProtocole(LanceurProcessus& lanceur, Programme programme = programmeCourant());

// The Linux pieces, exposed for tests.
namespace linux_bureau {

inline constexpr char typeMime[] = "application/x-tessamuro";
inline constexpr char typeLien[] = "x-scheme-handler/tessamuro";
inline constexpr char nomEntree[] = "tessamuro.desktop";

// The executable quoted for the Exec key of a desktop entry: inside double
// quotes, with ", `, $ and \ escaped by a backslash, % doubled, then the
// string escape of the value (each backslash doubled). Empty for a path that
// cannot stand in a desktop entry (a line break or another control character).
QString execCite(const QString& executable);
// The whole desktop entry for the executable.
QByteArray entreeBureau(const QString& executable);
// The shared-MIME-info package for "*.tessamuro".
QByteArray paquetMime();

}  // namespace linux_bureau

}  // namespace fichiers_recus

}  // namespace tessamuro
