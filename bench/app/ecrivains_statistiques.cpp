// Writing the statistical formats from an export plan held in memory:
// .sav and .dta for 1,000,000 rows × 10 columns (the row number, two reals,
// a labelled code with a missing code, a 0/1 column, a date, a coded text,
// two free texts, an integer), measured beside the `readstat` command
// converting our own .sav of the same plan to .dta; and the R and SAS
// bundles for 100,000 rows × 50 columns. Counter: the file's size.
#include "donnees/ecriture_spss.h"
#include "donnees/ecriture_stata.h"
#include "donnees/scripts.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tessamuro;

namespace {

ColonneExport colonne(const QString& nom, GenreColonne genre) {
  ColonneExport c;
  c.nom = nom;
  c.libelle = QStringLiteral("Libellé de ") + nom;
  c.genre = genre;
  return c;
}

// Ten kinds of column, repeated to `largeur` columns.
PlanExport plan(qsizetype lignes, int largeur) {
  static const QString mots[] = {QStringLiteral("eau potable"), QStringLiteral("école primaire"),
                                 QStringLiteral("santé, éducation"), QStringLiteral("marché"),
                                 QStringLiteral("- rien"), QStringLiteral("électricité")};
  static const QString codes[] = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                                  QStringLiteral("NSP")};
  PlanExport p;
  p.nombreLignes = lignes;
  // Every branch must append exactly `lignes` values, since nombreLignes is set apart from them.
  // With a width of 50 each branch runs five times; only column 0 is called "numero", and column
  // 10 holds the row numbers again as "v10".
  for (int k = 0; k < largeur; ++k) {
    const QString n = QStringLiteral("v%1").arg(k);
    ColonneExport c;
    switch (k % 10) {
      case 0:
        c = colonne(k == 0 ? QStringLiteral("numero") : n, GenreColonne::nombre);
        for (qsizetype r = 0; r < lignes; ++r) c.valeurs << qint64(r + 1);
        break;
      case 1:
      case 2:
        c = colonne(n, GenreColonne::nombre);
        // Every seventh row, from row 0 on, gets a default-made ValeurExport instead of a number.
        // The others take eighths, which a double holds exactly: rows 9 and 1,009 both give 9 /
        // 8.0 = 1.125. Both branches are wrapped because `?:` needs one common type.
        for (qsizetype r = 0; r < lignes; ++r) c.valeurs << (r % 7 ? ValeurExport((r % 1000) / 8.0) : ValeurExport());
        break;
      case 3:
        c = colonne(n, GenreColonne::nombre);
        c.libelles = {{qint64(1), QStringLiteral("Oui")}, {qint64(2), QStringLiteral("Non")},
                      {qint64(9), QStringLiteral("Ne sait pas")}};
        c.manquantes = {qint64(9)};
        // Rows 0, 1 and 2 give 1, 2 and 9, so about a third of the cells carry the code declared
        // missing just above.
        for (qsizetype r = 0; r < lignes; ++r) c.valeurs << qint64(r % 3 == 2 ? 9 : 1 + r % 3);
        break;
      case 4:
        c = colonne(n, GenreColonne::nombre);
        c.libelles = {{qint64(0), QStringLiteral("Non")}, {qint64(1), QStringLiteral("Oui")}};
        for (qsizetype r = 0; r < lignes; ++r) c.valeurs << qint64(r % 2);
        break;
      case 5:
        c = colonne(n, GenreColonne::date);
        // The days start over after 400: offset 399 is 3 February 2025, 2024 being a leap year,
        // and row 400 is back on 1 January 2024.
        for (qsizetype r = 0; r < lignes; ++r) c.valeurs << QDate(2024, 1, 1).addDays(r % 400);
        break;
      case 6:
        c = colonne(n, GenreColonne::texte);
        c.libelles = {{codes[0], QStringLiteral("Abidjan")}, {codes[1], QStringLiteral("Bouaké")},
                      {codes[2], QStringLiteral("Yamoussoukro")}, {codes[3], QStringLiteral("Ne sait pas")}};
        c.manquantes = {codes[3]};
        for (qsizetype r = 0; r < lignes; ++r) c.valeurs << codes[r % 4];
        break;
      case 7:
      case 8:
        c = colonne(n, GenreColonne::texte);
        // Adding k shifts the cycle between columns: row 0 holds the second text in column 7 and
        // the third in column 8.
        for (qsizetype r = 0; r < lignes; ++r) c.valeurs << mots[(r + k) % 6];
        break;
      default:
        c = colonne(n, GenreColonne::nombre);
        for (qsizetype r = 0; r < lignes; ++r) c.valeurs << qint64(r % 90);
    }
    p.colonnes << std::move(c);
  }
  return p;
}

// Built on the first call and kept until the process ends. Callers fetch it before their timed
// loop, so that the building is not measured.
const PlanExport& grand() {
  static const PlanExport p = plan(1'000'000, 10);
  return p;
}

const PlanExport& large() {
  static const PlanExport p = plan(100'000, 50);
  return p;
}

// Times `ecrire` together with the freeing of its result, as `octets` dies at the end of each
// turn. The size reported is the last turn's, so `ecrire` should give the same bytes every time.
template <typename Ecrire>
void mesurer(benchmark::State& etat, Ecrire&& ecrire) {
  qsizetype taille = 0;
  for (auto _ : etat) {
    const QByteArray octets = ecrire();
    taille = octets.size();
    benchmark::DoNotOptimize(octets.constData());
  }
  etat.counters["octets"] = double(taille);
}

void BM_Sav(benchmark::State& etat) {
  const PlanExport& p = grand();
  mesurer(etat, [&] { return exportation::exporterSav(p, QStringLiteral("Enquête")); });
}

void BM_Dta(benchmark::State& etat) {
  const PlanExport& p = grand();
  mesurer(etat, [&] { return stata::exporterDta(p, QStringLiteral("Enquête")); });
}

// The outside yardstick: `readstat x.sav y.dta` on our .sav of the same plan.
void BM_ReadstatSavVersDta(benchmark::State& etat) {
  QTemporaryDir dossier;
  QFile f(dossier.filePath(QStringLiteral("x.sav")));
  if (!f.open(QIODevice::WriteOnly)) {
    etat.SkipWithError("dossier temporaire");
    return;
  }
  f.write(exportation::exporterSav(grand(), QStringLiteral("Enquête")));
  // Closing flushes what QFile still buffers; without it readstat could read a cut file.
  f.close();
  for (auto _ : etat) {
    QFile::remove(dossier.filePath(QStringLiteral("y.dta")));
    QProcess p;
    p.start(QStringLiteral("readstat"), {f.fileName(), dossier.filePath(QStringLiteral("y.dta"))});
    // waitForFinished gives up after 30 seconds by default, and -1 lifts that limit for a long
    // conversion. A command that cannot start, or a non-zero exit code, ends the benchmark with an
    // error instead of a time.
    if (!p.waitForStarted() || !p.waitForFinished(-1) || p.exitCode() != 0) {
      etat.SkipWithError("readstat");
      return;
    }
  }
}

void BM_PaquetR(benchmark::State& etat) {
  const PlanExport& p = large();
  mesurer(etat, [&] { return scripts::exporterR(p, QStringLiteral("Enquête")); });
}

void BM_PaquetSas(benchmark::State& etat) {
  const PlanExport& p = large();
  mesurer(etat, [&] { return scripts::exporterSas(p, QStringLiteral("Enquête")); });
}

}  // namespace

BENCHMARK(BM_Sav)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dta)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall time is needed here: the conversion runs in a child process, whose work does not show in
// this process's own CPU time.
BENCHMARK(BM_ReadstatSavVersDta)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PaquetR)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PaquetSas)->Unit(benchmark::kMillisecond)->UseRealTime();
