#include "systeme/fichiers_recus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace tessamuro {

FichiersRecus::FichiersRecus(const QStringList& arguments, QObject* parent) : QObject(parent) {
  for (const QString& argument : arguments) {
    // The extension is taken from the last segment of the path only.
    const QString segment = argument.mid(std::max(argument.lastIndexOf(QLatin1Char('/')),
                                                  argument.lastIndexOf(QLatin1Char('\\'))) + 1);
    const qsizetype point = segment.lastIndexOf(QLatin1Char('.'));
    if (point < 0 || segment.mid(point).toLower() != QLatin1String(".tessamuro")) continue;
    if (!QFileInfo(argument).isFile()) {
      // The process's arguments are decoded as UTF-8: a name written in
      // another encoding arrives with U+FFFD for its bytes and no longer names
      // its file. Said, rather than dropped as a missing file is.
      if (segment.contains(QChar::ReplacementCharacter)) {
        nomsIllisibles_ << segment;
        emit changed();
      }
      continue;
    }
    chemins_ << argument;
    emit changed();
  }
}

QStringList FichiersRecus::prendre() { return std::exchange(chemins_, {}); }

QStringList FichiersRecus::prendreNomsIllisibles() { return std::exchange(nomsIllisibles_, {}); }

bool FichiersRecus::prendreRefusTropGros() { return std::exchange(refusTropGros_, 0) > 0; }

namespace fichiers_recus {

Programme programmeCourant() {
  return {.executable = QCoreApplication::applicationFilePath(),
          .dossierDonnees = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)};
}

bool installeParLeStore(const QString& executable) {
  return executable.toLower().contains(QLatin1String("\\windowsapps"));
}

bool dansUnBacASable(const QProcessEnvironment& environnement) {
  return !environnement.value(QStringLiteral("FLATPAK_ID")).isEmpty() ||
         !environnement.value(QStringLiteral("SNAP")).isEmpty();
}

namespace linux_bureau {

QString execCite(const QString& executable) {
  QString cite = QStringLiteral("\"");
  for (const QChar c : executable) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return {};
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      cite += QLatin1Char('\\');
    if (c == QLatin1Char('%')) cite += QLatin1Char('%');
    cite += c;
  }
  cite += QLatin1Char('"');
  // The string escape of desktop-entry values comes on top of the quoting.
  return cite.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}

QByteArray entreeBureau(const QString& executable) {
  // No menu entry: like the Windows file classes, this only tells the desktop
  // which program opens project files and links.
  const QString texte = QStringLiteral(
                            "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=Tessamuro\n"
                            "Comment=Projet Tessamuro\n"
                            "Comment[en]=Tessamuro project\n"
                            "Exec=%1 %u\n"
                            "Terminal=false\n"
                            "NoDisplay=true\n"
                            "MimeType=%2;%3;\n")
                            .arg(execCite(executable), QLatin1String(typeMime), QLatin1String(typeLien));
  return texte.toUtf8();
}

QByteArray paquetMime() {
  return QByteArrayLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"application/x-tessamuro\">\n"
      "    <comment>Projet Tessamuro</comment>\n"
      "    <comment xml:lang=\"en\">Tessamuro project</comment>\n"
      "    <glob pattern=\"*.tessamuro\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n");
}

}  // namespace linux_bureau

namespace {

#ifndef Q_OS_WIN

bool ecrire(const QString& chemin, const QByteArray& octets) {
  if (!QDir().mkpath(QFileInfo(chemin).absolutePath())) return false;
  QSaveFile fichier(chemin);
  if (!fichier.open(QIODevice::WriteOnly)) return false;
  fichier.write(octets);
  return fichier.commit();
}

QByteArray lire(const QString& chemin) {
  QFile fichier(chemin);
  return fichier.open(QIODevice::ReadOnly) ? fichier.read(1 << 20) : QByteArray();
}

QCoro::Task<> inscrireBureauLinux(LanceurProcessus& lanceur, Programme programme) {
  if (dansUnBacASable(programme.environnement) || programme.dossierDonnees.isEmpty()) co_return;
  const QByteArray entree = linux_bureau::entreeBureau(programme.executable);
  if (linux_bureau::execCite(programme.executable).isEmpty()) co_return;
  const QDir donnees(programme.dossierDonnees);
  const QString cheminEntree = donnees.filePath(QStringLiteral("applications/") + linux_bureau::nomEntree);
  const QString cheminPaquet = donnees.filePath(QStringLiteral("mime/packages/tessamuro.xml"));
  // Current: the entry still names this executable, and the type is declared.
  if (lire(cheminEntree) == entree && QFileInfo::exists(cheminPaquet)) co_return;
  if (!ecrire(cheminPaquet, linux_bureau::paquetMime()) || !ecrire(cheminEntree, entree)) co_return;
  // Each tool is run even when another is missing (xdg-utils is not on every
  // desktop); exit codes are not examined, as with the Windows registration.
  const QList<QStringList> commandes{
      {QStringLiteral("update-mime-database"), donnees.filePath(QStringLiteral("mime"))},
      {QStringLiteral("update-desktop-database"), donnees.filePath(QStringLiteral("applications"))},
      {QStringLiteral("xdg-mime"), QStringLiteral("default"), QString::fromLatin1(linux_bureau::nomEntree),
       QString::fromLatin1(linux_bureau::typeMime), QString::fromLatin1(linux_bureau::typeLien)}};
  for (const QStringList& commande : commandes) co_await lanceur.executer(commande.first(), commande.mid(1));
}

#else

// The four "reg add" commands after the query, for the key `cle`: the given
// first two, then the icon (the executable's first one) and the open command
// (the quoted executable followed by the quoted "%1"). Built outside the
// coroutine: GCC 12 cannot keep string literals in a coroutine's frame.
struct CommandesReg {
  QString executable;
  QStringList requete;
  QList<QStringList> ajouts;
};

CommandesReg commandesReg(const QString& executable, const QString& cle, QList<QStringList> premiers) {
  const QString commande = cle + QStringLiteral("\\shell\\open\\command");
  const QString cite = QLatin1Char('"') + executable + QLatin1Char('"');
  CommandesReg c{executable, {QStringLiteral("query"), commande, QStringLiteral("/ve")}, std::move(premiers)};
  c.ajouts << QStringList{QStringLiteral("add"), cle + QStringLiteral("\\DefaultIcon"), QStringLiteral("/ve"),
                          QStringLiteral("/d"), cite + QStringLiteral(",0"), QStringLiteral("/f")};
  c.ajouts << QStringList{QStringLiteral("add"), commande, QStringLiteral("/ve"), QStringLiteral("/d"),
                          cite + QStringLiteral(" \"%1\""), QStringLiteral("/f")};
  return c;
}

QString programmeReg() { return QStringLiteral("reg"); }

// Rewrites the four entries unless the stored open command names this
// executable already; a "reg" that cannot be started ends it silently.
QCoro::Task<> inscrireReg(LanceurProcessus& lanceur, CommandesReg commandes) {
  if (installeParLeStore(commandes.executable)) co_return;
  const FinProcessus requete = co_await lanceur.executer(programmeReg(), commandes.requete);
  if (!requete.demarre) co_return;
  if (requete.code == 0 && QString::fromLocal8Bit(requete.sortie).contains(commandes.executable)) co_return;
  for (const QStringList& arguments : commandes.ajouts) {
    const FinProcessus fin = co_await lanceur.executer(programmeReg(), arguments);
    if (!fin.demarre) co_return;
  }
}

CommandesReg commandesAssociation(const QString& executable) {
  const QString classes = QStringLiteral("HKCU\\Software\\Classes");
  const QString cle = classes + QStringLiteral("\\Tessamuro.Projet");
  return commandesReg(executable, cle,
                      {{"add", classes + "\\.tessamuro", "/ve", "/d", "Tessamuro.Projet", "/f"},
                       {"add", cle, "/ve", "/d", "Projet Tessamuro", "/f"}});
}

CommandesReg commandesProtocole(const QString& executable) {
  const QString cle = QStringLiteral("HKCU\\Software\\Classes\\tessamuro");
  return commandesReg(executable, cle,
                      {{"add", cle, "/ve", "/d", "URL:Tessamuro", "/f"},
                       {"add", cle, "/v", "URL Protocol", "/d", "", "/f"}});
}

#endif

}  // namespace

QCoro::Task<> inscrireAssociation(LanceurProcessus& lanceur, Programme programme) {
#ifdef Q_OS_WIN
  co_await inscrireReg(lanceur, commandesAssociation(QDir::toNativeSeparators(programme.executable)));
#else
  co_await inscrireBureauLinux(lanceur, std::move(programme));
#endif
}

QCoro::Task<> inscrireProtocole(LanceurProcessus& lanceur, Programme programme) {
#ifdef Q_OS_WIN
  co_await inscrireReg(lanceur, commandesProtocole(QDir::toNativeSeparators(programme.executable)));
#else
  Q_UNUSED(lanceur);
  Q_UNUSED(programme);
  co_return;
#endif
}

}  // namespace fichiers_recus

}  // namespace tessamuro
