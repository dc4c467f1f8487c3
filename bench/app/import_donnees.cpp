// Importing a data file. First the reading of a CSV of 2,000,000 cells
// (100,000 rows of 20 columns, an identifier, codes, numbers with a decimal
// comma, dates, short texts, some 15 MB), cleaned and detected, beside
// Python's
// csv module reading the same file (counter python_s, measured once in a
// child process; the aim is within twice its time), with the peak resident
// memory of this process (pic_Mo). Then the preparation the import page runs
// on every keystroke: 100,000 rows by 20 columns (aim: under 0.3 s).
// Last, a national survey's CSV of 100,000 respondents by 50 numeric answers
// read, prepared and imported into a project, beside the sqlite3 command's
// .import of the same file into the same project schema (its triggers
// included): both sides' time and peak memory printed in one run.
#include "donnees/donnees.h"
#include "donnees/lecture_fichier.h"
#include "donnees/preparation_import.h"
#include "processus_enfant.h"
#include "projet/fichier_projet.h"
#include "statut_noyau.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <string>

using namespace tessamuro;

namespace {

const char* const regions[] = {"Abidjan", "Bouaké", "Daloa", "Korhogo", "San-Pédro", "Yamoussoukro"};
const char* const mots[] = {"eau potable", "école", "santé", "marché", "route", "électricité", "emploi"};

// One row of the 20 columns, the same for the same index.
QByteArray ligne(qint64 i) {
  std::uint64_t x = static_cast<std::uint64_t>(i) * 6364136223846793005ull + 1442695040888963407ull;
  const auto tirer = [&x](int n) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 29;
    return static_cast<int>(x % static_cast<std::uint64_t>(n));
  };
  QByteArray l = QByteArray::number(i + 1);
  l += ';';
  l += tirer(2) ? "Femme" : "Homme";
  l += ';';
  l += regions[tirer(6)];
  for (int c = 0; c < 3; ++c) l += ';' + QByteArray::number(1 + tirer(5));
  for (int c = 0; c < 4; ++c) l += ';' + QByteArray::number(tirer(100000)) + ',' + QByteArray::number(tirer(100));
  for (int c = 0; c < 2; ++c) l += ';' + QByteArray::number(18 + tirer(70));
  for (int c = 0; c < 2; ++c)
    l += ';' + QByteArray::number(1 + tirer(28)).rightJustified(2, '0') + '/' +
         QByteArray::number(1 + tirer(12)).rightJustified(2, '0') + "/2024";
  for (int c = 0; c < 6; ++c) l += ';' + QByteArray(mots[tirer(7)]) + ' ' + QByteArray::number(tirer(1000));
  l += '\n';
  return l;
}

QByteArray entete() {
  QByteArray e = "id;Sexe;Région";
  for (int c = 0; c < 3; ++c) e += ";Note " + QByteArray::number(c + 1);
  for (int c = 0; c < 4; ++c) e += ";Montant " + QByteArray::number(c + 1);
  for (int c = 0; c < 2; ++c) e += ";Âge " + QByteArray::number(c + 1);
  for (int c = 0; c < 2; ++c) e += ";Date " + QByteArray::number(c + 1);
  for (int c = 0; c < 6; ++c) e += ";Texte " + QByteArray::number(c + 1);
  return e + '\n';
}

// 100,000 rows of the 20 columns.
const QByteArray& grandCsv() {
  static const QByteArray octets = [] {
    QByteArray t = entete();
    for (qint64 i = 0; i < 100'000; ++i) t += ligne(i);
    return t;
  }();
  return octets;
}

double picMo() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_maxrss) / 1024.0;
}

// Seconds Python's csv module takes to read the file into a list of rows.
double tempsPython(const QByteArray& octets) {
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (python.isEmpty()) return -1;
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("grand.csv"));
  QFile f(chemin);
  if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size()) return -1;
  f.close();
  QProcess p;
  p.start(python, {QStringLiteral("-c"),
                   QStringLiteral("import csv, sys, time\n"
                                  "t = time.perf_counter()\n"
                                  "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                  "    rows = list(csv.reader(f, delimiter=';'))\n"
                                  "print(time.perf_counter() - t)\n"),
                   chemin});
  if (!p.waitForFinished(600000)) return -1;
  return p.readAllStandardOutput().trimmed().toDouble();
}

void BM_LireNettoyerDetecter(benchmark::State& etat) {
  const QByteArray& octets = grandCsv();
  qsizetype lignes = 0;
  for (auto _ : etat) {
    FichierLu lu = importation::lireFichier(QStringLiteral("grand.csv"), octets);
    const auto colonnes = importation::detecterColonnes(lu, {}, {});
    lignes = lu.nombreLignes;
    benchmark::DoNotOptimize(colonnes);
  }
  etat.counters["lignes"] = static_cast<double>(lignes);
  etat.counters["Mo"] = static_cast<double>(octets.size()) / 1048576.0;
  etat.counters["pic_Mo"] = picMo();
  static const double python = tempsPython(octets);
  etat.counters["python_s"] = python;
}
BENCHMARK(BM_LireNettoyerDetecter)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PreparerImport(benchmark::State& etat) {
  QByteArray t = entete();
  for (qint64 i = 0; i < 100'000; ++i) t += ligne(i);
  const FichierLu lu = importation::lireFichier(QStringLiteral("cent_mille.csv"), t);
  QList<importation::ChoixColonne> choix;
  for (const auto& c : importation::detecterColonnes(lu, {}, {}))
    choix.append({true, c.nom, c.type, c.libelle, c.existante});
  for (auto _ : etat) {
    ImportPrepare p = importation::preparerImport(lu, choix);
    benchmark::DoNotOptimize(p);
  }
  etat.counters["lignes"] = static_cast<double>(lu.nombreLignes);
  etat.counters["colonnes"] = static_cast<double>(choix.size());
}
BENCHMARK(BM_PreparerImport)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- A national survey's CSV imported, beside sqlite3's .import -------------

constexpr int kRepondants = 100'000;
constexpr int kQuestions = 50;

// 100,000 rows of 50 numbers: codes of one digit, ages, amounts with two
// decimals, about 26 MB.
QByteArray csvNational() {
  QByteArray t;
  for (int q = 1; q <= kQuestions; ++q) t += (q > 1 ? ",q" : "q") + QByteArray::number(q);
  t += '\n';
  std::uint64_t x = 20240101;
  for (int r = 0; r < kRepondants; ++r) {
    for (int q = 0; q < kQuestions; ++q) {
      x = x * 6364136223846793005ull + 1442695040888963407ull;
      const auto v = static_cast<int>(x >> 33);
      if (q > 0) t += ',';
      if (q % 10 >= 5) t += QByteArray::number(v % 100000) + '.' + QByteArray::number(10 + v % 90);
      else if (q % 10 == 4) t += QByteArray::number(15 + v % 80);
      else t += QByteArray::number(1 + v % 9);
    }
    t += '\n';
  }
  return t;
}

long champStatut(const char* champ) { return statut_noyau::ko(champ); }

// What the program does from the file's bytes to the import's end, with its
// own defaults for every column; the peak of resident memory, in kilobytes,
// after the reading, the preparation and the import.
std::string importerProgramme(const QString& csv, const QString& projet) {
  QFile f(csv);
  f.open(QIODevice::ReadOnly);
  const QByteArray octets = f.readAll();
  const FichierLu lu = importation::lireFichier(QStringLiteral("national.csv"), octets);
  const long lecture = champStatut("VmHWM:");
  QList<importation::ChoixColonne> choix;
  for (const auto& c : importation::detecterColonnes(lu, {}, {}))
    choix.append({true, c.nom, c.type, c.libelle, c.existante});
  const ImportPrepare prepare = importation::preparerImport(lu, choix);
  const long preparation = champStatut("VmHWM:");
  FichierProjet fichier = FichierProjet::creer(projet, QStringLiteral("Banc"));
  Donnees(fichier).importer(octets, QStringLiteral("national.csv"), prepare);
  fichier.fermer();
  return std::to_string(lecture) + ' ' + std::to_string(preparation) + ' ' + std::to_string(champStatut("VmHWM:"));
}

// The same import by the command: the file's rows into a temporary table by
// .import, then, in one transaction, the source, the variables, the
// respondents and their answers into the project's own tables (the undo
// triggers fire on each), the method log and the modification time.
QByteArray scriptSqlite(const QString& csv) {
  const QByteArray t = fichier_projet::entreApostrophes(fichier_projet::maintenant()).toUtf8();
  const QByteArray chemin = fichier_projet::entreApostrophes(csv).toUtf8();
  QByteArray s = "PRAGMA foreign_keys = ON;\nPRAGMA cache_size = -65536;\nCREATE TEMP TABLE brut (";
  QByteArray cas = "CASE v.k";
  for (int q = 1; q <= kQuestions; ++q) {
    s += (q > 1 ? ", c" : "c") + QByteArray::number(q) + " REAL";
    cas += " WHEN " + QByteArray::number(q) + " THEN b.c" + QByteArray::number(q);
  }
  cas += " END";
  s += ");\nCREATE TEMP TABLE vars (k INTEGER PRIMARY KEY, id TEXT);\n.mode csv\n.import --skip 1 " +
       csv.toUtf8() + " brut\nBEGIN;\n";
  s += "INSERT INTO piece_jointe (id, genre, nom_fichier, type_mime, contenu, cree_le) VALUES (" +
       fichier_projet::entreApostrophes(fichier_projet::nouvelIdentifiant()).toUtf8() +
       ", 'source', 'national.csv', 'text/csv', readfile(" + chemin + "), " + t + ");\n";
  for (int q = 1; q <= kQuestions; ++q) {
    const QByteArray id = fichier_projet::entreApostrophes(fichier_projet::nouvelIdentifiant()).toUtf8();
    s += "INSERT INTO temp.vars VALUES (" + QByteArray::number(q) + ", " + id + ");\n";
    s += "INSERT INTO variable (id, nom, libelle, type, unite, question, position, modifie_le) VALUES (" + id +
         ", 'q" + QByteArray::number(q) + "', '', 'nombre', '', '', " + QByteArray::number(q) + ", " + t + ");\n";
  }
  // Random identifiers as the program's, the answers written in their order.
  s += "CREATE TEMP TABLE ids (id TEXT PRIMARY KEY, n INTEGER) WITHOUT ROWID;\n"
       "INSERT INTO temp.ids SELECT lower(hex(randomblob(16))), rowid FROM brut;\n";
  s += "INSERT INTO repondant (id, numero, origine, statut, cree_le, modifie_le) SELECT id, n, 'import', 'complet', " +
       t + ", " + t + " FROM temp.ids ORDER BY n;\n";
  s += "INSERT INTO reponse (repondant_id, variable_id, rang, valeur, appareil, modifie_le) SELECT i.id, v.id, 0, " +
       cas + ", '', " + t +
       " FROM temp.ids AS i CROSS JOIN brut AS b CROSS JOIN temp.vars AS v WHERE b.rowid = i.n ORDER BY i.id, v.k;\n";
  s += "INSERT INTO journal (date, action, detail, logiciel) VALUES (" + t + ", 'import', '{}', '0.2.0');\n";
  s += "UPDATE projet SET valeur = " + t + " WHERE cle = 'modifie_le';\nCOMMIT;\n";
  return s;
}

double secondes(const QElapsedTimer& chrono) { return double(chrono.nsecsElapsed()) / 1e9; }

void BM_ImporterCsvNationalCommeSqlite(benchmark::State& etat) {
  const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  const QString temps = QStringLiteral("/usr/bin/time");
  if (sqlite3.isEmpty() || !QFile::exists(temps)) {
    etat.SkipWithError("sqlite3 or /usr/bin/time missing");
    return;
  }
  QTemporaryDir dossier;
  const QString csv = dossier.filePath(QStringLiteral("national.csv"));
  {
    const QByteArray octets = csvNational();
    QFile f(csv);
    f.open(QIODevice::WriteOnly);
    f.write(octets);
    etat.counters["fichier_Mo"] = double(octets.size()) / 1048576.0;
  }
  for (auto _ : etat) {
    // The program, in a child of its own: its peak is its own, above what
    // a child that does nothing holds.
    const QString projet = dossier.filePath(QStringLiteral("programme.tessamuro"));
    QFile::remove(projet);
    const auto repos = processus_enfant::executer([] { return std::to_string(champStatut("VmHWM:")); }, 60,
                                                  RLIM_INFINITY);
    const auto importP = processus_enfant::executer(
        [&] {
          QElapsedTimer chrono;
          chrono.start();
          const std::string pics = importerProgramme(csv, projet);
          return std::to_string(secondes(chrono)) + ' ' + pics;
        },
        600, RLIM_INFINITY);
    if (importP.texte.empty()) etat.SkipWithError("the program's import failed");
    double secondesP = 0;
    long lecture = 0, preparation = 0, import = 0;
    std::sscanf(importP.texte.c_str(), "%lf %ld %ld %ld", &secondesP, &lecture, &preparation, &import);
    const long inactif = std::atol(repos.texte.c_str());
    const auto audessus = [inactif](long ko) { return double(ko - inactif) / 1024.0; };
    const double picP = audessus(import);

    // The command, on an empty project the program made.
    const QString temoin = dossier.filePath(QStringLiteral("sqlite.tessamuro"));
    QFile::remove(temoin);
    FichierProjet::creer(temoin, QStringLiteral("Banc")).fermer();
    const QString script = dossier.filePath(QStringLiteral("import.sql"));
    {
      QFile f(script);
      f.open(QIODevice::WriteOnly);
      f.write(scriptSqlite(csv));
    }
    QProcess p;
    QElapsedTimer chrono;
    chrono.start();
    p.start(temps, {QStringLiteral("-f"), QStringLiteral("%M"), sqlite3, QStringLiteral("-batch"), temoin,
                    QStringLiteral(".read ") + script});
    p.waitForFinished(-1);
    const double secondesS = secondes(chrono);
    const QByteArray erreurs = p.readAllStandardError().trimmed();
    const QList<QByteArray> lignesErreur = erreurs.split('\n');
    if (p.exitCode() != 0 || lignesErreur.size() != 1) {
      std::fprintf(stderr, "%s\n", erreurs.constData());
      etat.SkipWithError("sqlite3 failed");
    }
    const double picS = lignesErreur.last().toDouble() / 1024.0;

    std::printf("\n%d respondents x %d numeric answers (%.1f MB)\n", kRepondants, kQuestions,
                etat.counters["fichier_Mo"].value);
    std::printf("%-30s %12s %12s %7s\n", "", "program", "sqlite3", "ratio");
    std::printf("%-30s %10.2f s %10.2f s %7.2f\n", "read and import", secondesP, secondesS, secondesP / secondesS);
    std::printf("%-30s %9.0f MB %9.0f MB\n", "peak memory (program: above idle)", picP, picS);
    std::printf("%-30s %9.0f MB\n", "  after reading", audessus(lecture));
    std::printf("%-30s %9.0f MB\n", "  after preparing", audessus(preparation));
    std::fflush(stdout);
    etat.counters["programme_s"] = secondesP;
    etat.counters["sqlite_s"] = secondesS;
    etat.counters["ratio"] = secondesP / secondesS;
    etat.counters["programme_pic_Mo"] = picP;
    etat.counters["sqlite_pic_Mo"] = picS;
  }
}
BENCHMARK(BM_ImporterCsvNationalCommeSqlite)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
