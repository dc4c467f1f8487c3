// The SPSS, Stata and SAS transport readers on a file of 1,000,000 rows, side
// by side with ReadStat's library parsing every value of the same file, and
// with the readstat command converting it to another format. The
// file is made at the first run by PSPP (a number, a labelled code with a
// missing value, a date, a text; uncompressed and bytecode-compressed) and
// converted to .dta and .xpt by the readstat command; both sides read it
// from the (cached) disk. The counter pic_mo is the peak of resident memory
// that one reading adds, measured in a child process.
// Then a national survey's width: 6,000 coded variables over 10,000 cases,
// as a bytecode-compressed .sav and a .dta of one-byte variables (made here
// with the tests' file makers, some 60 MB each), read by the program and by
// ReadStat's library, both sides' time and peak memory printed in one run.
#include "donnees/lecture_fichier.h"
#include "donnees/lecture_sas.h"
#include "donnees/lecture_spss.h"
#include "donnees/lecture_stata.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

#include <cstdio>
#include <cstring>

#ifdef TM_AVEC_READSTAT
#include <readstat.h>
#endif

#include "fabrique_spss.h"
#include "fabrique_stata.h"
#include "statut_noyau.h"

#include <QElapsedTimer>

using namespace tessamuro;

namespace {

constexpr int nombreLignes = 1000000;

const char* const syntaxe = R"(
SET SEED=20240101.
INPUT PROGRAM.
LOOP #i = 1 TO %1.
COMPUTE id = #i.
COMPUTE montant = RND(RV.NORMAL(1000, 250) * 100) / 100.
COMPUTE code = 1 + MOD(#i, 4).
COMPUTE jour = DATE.DMY(1 + MOD(#i, 28), 1 + MOD(#i, 12), 1990 + MOD(#i, 35)).
STRING ville (A12).
COMPUTE ville = CONCAT("ville ", LTRIM(STRING(MOD(#i, 997), F4.0))).
END CASE.
END LOOP.
END FILE.
END INPUT PROGRAM.
FORMATS id (F8.0) montant (F10.2) code (F1.0) jour (DATE11).
VARIABLE LABELS montant 'Montant' code 'Réponse' jour 'Date de collecte' ville 'Ville'.
VALUE LABELS code 1 'Oui' 2 'Non' 3 'Peut-être' 4 'Ne sait pas'.
MISSING VALUES code (4).
SAVE OUTFILE='%2/bench_u.sav' /UNCOMPRESSED.
SAVE OUTFILE='%2/bench_c.sav' /COMPRESSED.
)";

// The folder of the bench files, made once (PSPP, then readstat).
QString dossier() {
  static const QString d = [] {
    const QString chemin = QDir::temp().filePath(QStringLiteral("tessamuro-bench-lecteurs-%1").arg(nombreLignes));
    QDir().mkpath(chemin);
    const auto executer = [](const QString& programme, const QStringList& arguments) {
      QProcess p;
      p.start(programme, arguments);
      if (!p.waitForFinished(-1) || p.exitCode() != 0) qFatal("%s a échoué", qPrintable(programme));
    };
    if (!QFile::exists(chemin + "/bench.xpt")) {
      QFile sps(chemin + "/bench.sps");
      sps.open(QIODevice::WriteOnly);
      sps.write(QString::fromUtf8(syntaxe).arg(nombreLignes).arg(chemin).toUtf8());
      sps.close();
      executer("pspp", {"-o", chemin + "/pspp.txt", chemin + "/bench.sps"});
      executer("readstat", {chemin + "/bench_c.sav", chemin + "/bench.dta"});
      executer("readstat", {chemin + "/bench_c.sav", chemin + "/bench.xpt"});
    }
    return chemin;
  }();
  return d;
}

QString fichier(const char* nom) { return dossier() + u'/' + QString::fromLatin1(nom); }

FichierLu lire(const QString& chemin) {
  QFile f(chemin);
  f.open(QIODevice::ReadOnly);
  const QByteArray octets = f.readAll();
  if (chemin.endsWith(".dta")) return stata::lireDta(octets);
  if (chemin.endsWith(".xpt")) return sas_xpt::lireXpt(octets);
  if (chemin.endsWith(".csv")) return importation::lireFichier(QFileInfo(chemin).fileName(), octets);
  return importation::lireSpss(octets);
}

long champStatut(const char* champ) { return statut_noyau::ko(champ); }

// The peak of resident memory, in megabytes, that one reading adds: measured
// in a fresh process (this program run again with TM_MESURE_LECTURE set), so
// that no memory freed by earlier readings is reused.
double picMemoire(const QString& lecteur, const QString& chemin) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TM_MESURE_LECTURE"), lecteur + u'|' + chemin);
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("/proc/self/exe"), {});
  p.waitForFinished(-1);
  return p.readAllStandardOutput().trimmed().toDouble();
}

void BM_LireFichier(benchmark::State& etat, const char* nom) {
  const QString chemin = fichier(nom);
  for (auto _ : etat) {
    FichierLu lu = lire(chemin);
    if (lu.nombreLignes != nombreLignes) etat.SkipWithError("nombre de lignes inattendu");
    benchmark::DoNotOptimize(lu);
    // Freeing the table is the caller's business, not the reading's.
    etat.PauseTiming();
    lu = {};
    etat.ResumeTiming();
  }
  etat.counters["pic_mo"] = picMemoire(QStringLiteral("tessamuro"), chemin);
  etat.counters["octets_mo"] = double(QFileInfo(chemin).size()) / (1 << 20);
}
BENCHMARK_CAPTURE(BM_LireFichier, sav, "bench_u.sav")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_CAPTURE(BM_LireFichier, sav_compresse, "bench_c.sav")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_CAPTURE(BM_LireFichier, dta, "bench.dta")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_CAPTURE(BM_LireFichier, xpt, "bench.xpt")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

#ifdef TM_AVEC_READSTAT
// ReadStat parsing every value: numbers summed, texts' lengths summed.
struct Somme {
  double nombres = 0;
  long textes = 0;
  long valeurs = 0;
};

int surValeur(int, readstat_variable_t*, readstat_value_t valeur, void* ctx) {
  auto* s = static_cast<Somme*>(ctx);
  ++s->valeurs;
  if (readstat_value_type(valeur) == READSTAT_TYPE_STRING) {
    const char* t = readstat_string_value(valeur);
    if (t) s->textes += long(std::strlen(t));
  } else if (!readstat_value_is_system_missing(valeur)) {
    s->nombres += readstat_double_value(valeur);
  }
  return READSTAT_HANDLER_OK;
}

// ReadStat 1.1.8 needs these two handlers set before it reads an SPSS file.
int surMetadonnees(readstat_metadata_t*, void*) { return READSTAT_HANDLER_OK; }
int surVariable(int, readstat_variable_t*, const char*, void*) { return READSTAT_HANDLER_OK; }

Somme parserReadstat(const QString& chemin) {
  Somme s;
  readstat_parser_t* p = readstat_parser_init();
  readstat_set_metadata_handler(p, surMetadonnees);
  readstat_set_variable_handler(p, surVariable);
  readstat_set_value_handler(p, surValeur);
  const QByteArray c = chemin.toLocal8Bit();
  if (chemin.endsWith(".dta")) readstat_parse_dta(p, c.constData(), &s);
  else if (chemin.endsWith(".xpt")) readstat_parse_xport(p, c.constData(), &s);
  else readstat_parse_sav(p, c.constData(), &s);
  readstat_parser_free(p);
  return s;
}

void BM_Readstat(benchmark::State& etat, const char* nom) {
  const QString chemin = fichier(nom);
  for (auto _ : etat) {
    const Somme s = parserReadstat(chemin);
    if (s.valeurs != 5L * nombreLignes) etat.SkipWithError("nombre de valeurs inattendu");
    benchmark::DoNotOptimize(s);
  }
  etat.counters["pic_mo"] = picMemoire(QStringLiteral("readstat"), chemin);
}
BENCHMARK_CAPTURE(BM_Readstat, sav, "bench_u.sav")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_CAPTURE(BM_Readstat, sav_compresse, "bench_c.sav")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_CAPTURE(BM_Readstat, dta, "bench.dta")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_CAPTURE(BM_Readstat, xpt, "bench.xpt")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
#endif

// The readstat command converting the same file (SPSS to Stata, the others to
// SPSS): parsing, plus writing the copy.
void BM_CommandeReadstat(benchmark::State& etat, const char* nom) {
  const QString chemin = fichier(nom);
  const QString copie = dossier() + (chemin.endsWith(".dta") ? "/copie.sav" : "/copie.dta");
  for (auto _ : etat) {
    etat.PauseTiming();
    QFile::remove(copie);
    etat.ResumeTiming();
    QProcess p;
    p.start(QStringLiteral("readstat"), {chemin, copie});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) etat.SkipWithError("readstat a échoué");
  }
}
BENCHMARK_CAPTURE(BM_CommandeReadstat, sav, "bench_u.sav")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_CAPTURE(BM_CommandeReadstat, sav_compresse, "bench_c.sav")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_CAPTURE(BM_CommandeReadstat, dta, "bench.dta")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_CAPTURE(BM_CommandeReadstat, xpt, "bench.xpt")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// --- A national survey's width -------------------------------------------------

constexpr int kVariablesLarges = 6000;
constexpr int kCasLarges = 10000;

// The code of variable j for case i, 1 to 9.
int codeLarge(int i, int j) { return 1 + (i * 31 + j * 7 + (i ^ j) % 5) % 9; }

// The folder of the wide files, made once.
QString dossierLarge() {
  static const QString d = [] {
    const QString chemin = QDir::temp().filePath(QStringLiteral("tessamuro-bench-lecteurs-larges"));
    QDir().mkpath(chemin);
    if (!QFile::exists(chemin + "/large.dta")) {
      essais::FabriqueSav sav;
      sav.compression = 1;
      sav.nombreCas = kCasLarges;
      for (int j = 0; j < kVariablesLarges; ++j) sav.variable(0, "V" + QByteArray::number(j + 1), {}, 0x050100);
      QByteArray codes;
      codes.reserve(qsizetype(kVariablesLarges) * kCasLarges);
      for (int i = 0; i < kCasLarges; ++i)
        for (int j = 0; j < kVariablesLarges; ++j) codes += char(100 + codeLarge(i, j));
      sav.donnees = codes;  // 6,000 is a multiple of 8: each case ends its last block
      QFile f(chemin + "/large.sav");
      f.open(QIODevice::WriteOnly);
      f.write(sav.octets());
      f.close();

      essais::FabriqueDta dta;
      for (int j = 0; j < kVariablesLarges; ++j) dta.vars.append({65530, "v" + QByteArray::number(j + 1), "%8.0g", "", ""});
      for (char& c : codes) c = char(c - 100);
      // The data block as one cell: the maker writes cells one after the other.
      dta.lignes = {{codes}};
      dta.nombreLignes = kCasLarges;
      QFile g(chemin + "/large.dta.tmp");
      g.open(QIODevice::WriteOnly);
      g.write(dta.octets());
      g.close();
      QFile::rename(chemin + "/large.dta.tmp", chemin + "/large.dta");
    }
    return chemin;
  }();
  return d;
}

// Seconds and megabytes of one reading in a fresh process (this program run
// again): "secondes pic".
std::pair<double, double> lectureMesuree(const QString& lecteur, const QString& chemin) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TM_MESURE_LECTURE"), lecteur + u'|' + chemin);
  env.insert(QStringLiteral("TM_MESURE_TEMPS"), QStringLiteral("1"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("/proc/self/exe"), {});
  p.waitForFinished(-1);
  const QList<QByteArray> champs = p.readAllStandardOutput().trimmed().split(' ');
  if (champs.size() != 2) return {-1, -1};
  return {champs[0].toDouble(), champs[1].toDouble()};
}

void BM_LargeCommeReadstat(benchmark::State& etat, const char* nom) {
  const QString chemin = dossierLarge() + u'/' + QString::fromLatin1(nom);
  for (auto _ : etat) {
    const auto [secondesP, picP] = lectureMesuree(QStringLiteral("tessamuro"), chemin);
#ifdef TM_AVEC_READSTAT
    const auto [secondesR, picR] = lectureMesuree(QStringLiteral("readstat"), chemin);
#else
    const double secondesR = -1, picR = -1;
#endif
    if (secondesP < 0) etat.SkipWithError("the program's reading failed");
    std::printf("\n%s: %d variables x %d cases (%.1f MB)\n", nom, kVariablesLarges, kCasLarges,
                double(QFileInfo(chemin).size()) / 1048576.0);
    std::printf("%-24s %12s %12s %7s\n", "", "program", "ReadStat", "ratio");
    std::printf("%-24s %10.2f s %10.2f s %7.2f\n", "reading", secondesP, secondesR, secondesP / secondesR);
    std::printf("%-24s %9.0f MB %9.0f MB\n", "peak memory it adds", picP, picR);
    std::fflush(stdout);
    etat.counters["programme_s"] = secondesP;
    etat.counters["readstat_s"] = secondesR;
    etat.counters["programme_pic_mo"] = picP;
    etat.counters["readstat_pic_mo"] = picR;
  }
}
BENCHMARK_CAPTURE(BM_LargeCommeReadstat, sav, "large.sav")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_LargeCommeReadstat, dta, "large.dta")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Run again by picMemoire: one reading, then its peak, before main().
const bool mesure = [] {
  const QString demande = qEnvironmentVariable("TM_MESURE_LECTURE");
  if (demande.isEmpty()) return false;
  const QString lecteur = demande.section(u'|', 0, 0);
  const QString chemin = demande.section(u'|', 1);
  const long avant = champStatut("VmRSS:");
  QElapsedTimer chrono;
  chrono.start();
#ifdef TM_AVEC_READSTAT
  if (lecteur == QLatin1String("readstat")) benchmark::DoNotOptimize(parserReadstat(chemin));
#endif
  if (lecteur == QLatin1String("tessamuro")) benchmark::DoNotOptimize(lire(chemin));
  const double secondes = double(chrono.nsecsElapsed()) / 1e9;
  const double pic = double(champStatut("VmHWM:") - avant) / 1024.0;
  if (qEnvironmentVariableIsSet("TM_MESURE_TEMPS")) std::printf("%.3f %.1f\n", secondes, pic);
  else std::printf("%.1f\n", pic);
  std::fflush(stdout);
  _exit(0);
}();

}  // namespace
