// Importing a data file. First the reading of a CSV of 2,000,000 cells
// (100,000 rows of 20 columns, an identifier, codes, numbers with a decimal
// comma, dates, short texts, some 15 MB), cleaned and detected, beside
// Python's
// csv module reading the same file (counter python_s, measured once in a
// child process; the aim is within twice its time), with the peak resident
// memory of this process (pic_Mo). Then the preparation the import page runs
// on every keystroke: 100,000 rows by 20 columns (aim: under 0.3 s).
#include "donnees/lecture_fichier.h"
#include "donnees/preparation_import.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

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

}  // namespace
