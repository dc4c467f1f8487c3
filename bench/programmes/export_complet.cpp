// The full export of large projects beside `zip -r` of the same files: N
// complete interviews (10,000 and 100,000 unless TM_BANC_REPONDANTS, a list
// separated by commas, says otherwise) of 20 answers (10 single choices, 5
// numbers, 5 texts), each with one attachment of 20 KB of random bytes (as
// incompressible as a photo). Printed in one run for each size, each in a
// child process of its own so that its peak memory is its own:
//   - the ZIP written to its file as the home screen writes it, wall and
//     processor seconds, peak resident memory;
//   - the data export alone (the table read, planned and written as XLSX
//     and CSV), whose peak the full export is held to (at most 300 MB
//     above it);
//   - the archive unpacked, then `zip -r` of those same files, timed;
//   - the PDF form, for the record, up to 10,000 interviews (it holds every
//     page of its one document in memory: about 2 GB at 10,000).
// TM_BANC_DOSSIER names a folder where the projects are kept between runs
// (made there when absent), for profiling the children alone.
#include "donnees/export.h"
#include "donnees/export_complet.h"
#include "donnees/tableau.h"
#include "projet/fichier_projet.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include <sys/resource.h>

using namespace tessamuro;

namespace {

constexpr qsizetype kOctetsPiece = 20 * 1000;

constexpr int pdfJusqua = 10'000;

QList<int> nombresDeRepondants() {
  QList<int> n;
  for (const QString& t : qEnvironmentVariable("TM_BANC_REPONDANTS").split(QLatin1Char(','), Qt::SkipEmptyParts))
    if (const int v = t.trimmed().toInt(); v > 0) n.append(v);
  return n.isEmpty() ? QList<int>{10'000, 100'000} : n;
}

double processeur(int qui) {
  rusage u{};
  getrusage(qui, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double picMo() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024;
}

QByteArray police(const char* nom) {
  QFile f(QStringLiteral(":/polices/") + QLatin1String(nom));
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

MotsExportComplet mots() {
  MotsExportComplet m;
  m.entretienNumero = QStringLiteral("Entretien n°");
  m.enqueteur = QStringLiteral("Enquêteur");
  m.origine = QStringLiteral("Origine");
  m.positionGps = QStringLiteral("Position GPS");
  m.donnees = MotsExport::francais();
  return m;
}

// The answers go in as one import; the interviewers, positions and
// attachments in one transaction after it.
void creerProjet(const QString& chemin, int repondants) {
  FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Enquête ménages 2024"));
  QList<Modalite> cinq;
  for (int i = 1; i <= 5; ++i) cinq.append({QString::number(i), QStringLiteral("Réponse %1").arg(i), false});
  QList<ColonneImportee> colonnes;
  for (int v = 0; v < 10; ++v)
    colonnes.append({std::nullopt, QStringLiteral("choix%1").arg(v), QStringLiteral("choix_unique"),
                     QStringLiteral("Choix %1").arg(v), cinq});
  for (int v = 0; v < 5; ++v)
    colonnes.append({std::nullopt, QStringLiteral("nombre%1").arg(v), QStringLiteral("nombre"),
                     QStringLiteral("Nombre %1").arg(v), {}});
  for (int v = 0; v < 5; ++v)
    colonnes.append({std::nullopt, QStringLiteral("texte%1").arg(v), QStringLiteral("texte"),
                     QStringLiteral("Texte %1").arg(v), {}});
  QList<QList<Json>> lignes;
  for (int r = 0; r < repondants; ++r) {
    QList<Json> l;
    for (int v = 0; v < 20; ++v)
      l.append(v < 10 ? Json(std::to_string(1 + (r + v) % 5))
               : v < 15 ? Json(r % 90 + v)
                        : Json("Réponse libre assez longue de l'entretien " + std::to_string(r)));
    lignes.append(std::move(l));
  }
  f.importerDonnees(colonnes, QByteArray("source"), lignes, QStringLiteral("menages.csv"));
  QRandomGenerator graine(11);
  QByteArray photo(kOctetsPiece, Qt::Uninitialized);
  const QList<Repondant> tous = f.repondants();
  f.transaction([&] {
    for (qsizetype r = 0; r < tous.size(); ++r) {
      f.modifierRepondant(tous[r].id, QStringLiteral("enqueteur = ?, latitude = ?, longitude = ?"),
                          {QStringLiteral("Enquêteur %1").arg(r % 12), 5.3 + double(r) * 1e-4, -4.0 - double(r) * 1e-4});
      graine.fillRange(reinterpret_cast<quint32*>(photo.data()), photo.size() / 4);
      f.ajouterPieceJointe(photo, QStringLiteral("image"), QStringLiteral("photo.jpg"), tous[r].id,
                           QStringLiteral("image/jpeg"));
    }
  });
  f.fermer();
}

// --- The child: one measured run --------------------------------------------------------

int enfant(int argc, char** argv, const std::string& quoi, const QString& projet, const QString& cible) {
  QGuiApplication application(argc, argv);
  const QByteArray grasse = police("Inter-Bold.otf");
  const QByteArray normale = police("Inter-Regular.otf");
  const double processeurAvant = processeur(RUSAGE_SELF);
  QElapsedTimer chrono;
  chrono.start();
  FichierProjet f = FichierProjet::ouvrir(projet);
  if (quoi == "zip") {
    export_complet::ecrireProjetComplet(f, mots(), grasse, normale, {}, cible);
  } else if (quoi == "pdf") {
    export_complet::ecrireProjetPdf(f, mots(), grasse, normale, cible);
  } else {
    const PlanExport plan = exportation::planifierExport(Tableau::lire(f), MotsExport::francais());
    exportation::OptionsExport options;
    options.mots = MotsExport::francais();
    QFile sortie(cible);
    sortie.open(QIODevice::WriteOnly);
    sortie.write(exportation::exporter(plan, FormatExport::excel, options));
    sortie.write(exportation::exporter(plan, FormatExport::csv));
  }
  f.fermer();
  QJsonObject o;
  o["secondes"] = double(chrono.nsecsElapsed()) / 1e9;
  o["processeur"] = processeur(RUSAGE_SELF) - processeurAvant;
  o["pic_mo"] = picMo();
  std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
  return 0;
}

// --- The parent -----------------------------------------------------------------------

struct Mesure {
  double secondes = -1, processeur = -1, pic = -1;
};

Mesure mesurer(const char* quoi, const QString& projet, const QString& cible) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--enfant"), QString::fromLatin1(quoi), projet, cible});
  p.waitForFinished(-1);
  const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput().trimmed().split('\n').last()).object();
  return {o["secondes"].toDouble(-1), o["processeur"].toDouble(-1), o["pic_mo"].toDouble(-1)};
}

Mesure commande(const QString& programme, const QStringList& arguments, const QString& dossier) {
  QProcess p;
  p.setWorkingDirectory(dossier);
  const double avant = processeur(RUSAGE_CHILDREN);
  QElapsedTimer chrono;
  chrono.start();
  p.start(programme, arguments);
  p.waitForFinished(-1);
  return {double(chrono.nsecsElapsed()) / 1e9, processeur(RUSAGE_CHILDREN) - avant, -1};
}

double mo(const QString& chemin) { return double(QFileInfo(chemin).size()) / (1024.0 * 1024.0); }

// One size: its project, the four measures, their lines.
void mesurerTaille(int n, const QString& zip, const QString& unzip) {
  QTemporaryDir dossier;
  const QString garde = qEnvironmentVariable("TM_BANC_DOSSIER");
  const QString projet = (garde.isEmpty() ? dossier.path() : garde) + QStringLiteral("/grand-%1.tessamuro").arg(n);
  QElapsedTimer chrono;
  chrono.start();
  if (!QFileInfo::exists(projet)) creerProjet(projet, n);
  std::printf("\n%d respondents x 20 answers, one attachment of %lld KB each (project made in %.0f s, %.0f MiB)\n", n,
              qlonglong(kOctetsPiece / 1000), chrono.elapsed() / 1000.0, mo(projet));

  const QString archive = dossier.filePath(QStringLiteral("export.zip"));
  const Mesure exportZip = mesurer("zip", projet, archive);
  const Mesure donnees = mesurer("donnees", projet, dossier.filePath(QStringLiteral("donnees.bin")));
  const QString deballe = dossier.filePath(QStringLiteral("deballe"));
  QDir().mkpath(deballe);
  commande(unzip, {QStringLiteral("-q"), archive}, deballe);
  const QString racine = QDir(deballe).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
  const Mesure zipR = commande(zip, {QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("../zip-r.zip"), racine},
                               deballe);
  // The unpacked copy goes before the PDF form is measured.
  QDir(deballe).removeRecursively();
  const Mesure exportPdf =
      n <= pdfJusqua ? mesurer("pdf", projet, dossier.filePath(QStringLiteral("export.pdf"))) : Mesure{};

  std::printf("wall seconds (processor seconds), peak resident MiB\n");
  std::printf("%-34s %8.2f s (%7.2f) %8.0f MiB  %8.1f MiB written\n", "full export (zip, to its file)",
              exportZip.secondes, exportZip.processeur, exportZip.pic, mo(archive));
  std::printf("%-34s %8.2f s (%7.2f) %8s      %8.1f MiB written\n", "zip -r of the same files", zipR.secondes,
              zipR.processeur, "", mo(dossier.filePath(QStringLiteral("zip-r.zip"))));
  std::printf("%-34s %8.2f  (target at most 3)\n", "full export / zip -r", exportZip.secondes / zipR.secondes);
  std::printf("%-34s %8.2f s (%7.2f) %8.0f MiB\n", "data export alone (xlsx + csv)", donnees.secondes,
              donnees.processeur, donnees.pic);
  std::printf("%-34s %8.0f MiB  (target at most 300)\n", "peak above the data export's", exportZip.pic - donnees.pic);
  if (n <= pdfJusqua)
    std::printf("%-34s %8.2f s (%7.2f) %8.0f MiB\n", "PDF form (one document)", exportPdf.secondes,
                exportPdf.processeur, exportPdf.pic);
  else
    std::printf("%-34s not measured beyond %d interviews\n", "PDF form (one document)", pdfJusqua);
  std::fflush(stdout);
}

int parent(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
  const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
  if (zip.isEmpty() || unzip.isEmpty()) {
    std::fprintf(stderr, "zip and unzip are needed\n");
    return 1;
  }
  for (const int n : nombresDeRepondants()) mesurerTaille(n, zip, unzip);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::string(argv[1]) == "--enfant") {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return enfant(argc, argv, argv[2], QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
  }
  return parent(argc, argv);
}
