// Exporting a large survey's data: the plan and then the file, built whole in
// memory, for 100,000 respondents by 50 variables (20 single choices, 13
// numbers, 2 scales, 12 texts, 2 dates, a multiple choice of five
// categories), labels written instead of codes. Counters: the file's size,
// the heap the table holds before the export, and the process's peak resident
// size once the export is done (table, plan and file together), in kilobytes.
#include "donnees/export.h"
#include "donnees/tableau.h"

#include "memoire_tas.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace tessamuro;

namespace {

constexpr int kRepondants = 100'000;

long picResidentKo() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

QList<Modalite> cinqModalites() {
  QList<Modalite> m;
  for (int i = 1; i <= 4; ++i) m.append({QString::number(i), QStringLiteral("Réponse %1").arg(i), false});
  m.append({QStringLiteral("9"), QStringLiteral("Ne sait pas"), true});
  return m;
}

const Tableau& tableau() {
  static const Tableau t = [] {
    QList<Variable> variables;
    auto ajouter = [&](const QString& nom, const char* type, QList<Modalite> m = {}) {
      variables.append(Variable{nom, nom, QStringLiteral("Libellé de ") + nom, QString::fromLatin1(type), {}, {}, m});
    };
    for (int v = 0; v < 20; ++v) ajouter(QStringLiteral("choix%1").arg(v), "choix_unique", cinqModalites());
    for (int v = 0; v < 13; ++v) ajouter(QStringLiteral("nombre%1").arg(v), "nombre");
    for (int v = 0; v < 2; ++v) ajouter(QStringLiteral("echelle%1").arg(v), "echelle");
    for (int v = 0; v < 12; ++v) ajouter(QStringLiteral("texte%1").arg(v), "texte");
    for (int v = 0; v < 2; ++v) ajouter(QStringLiteral("date%1").arg(v), "date");
    ajouter(QStringLiteral("multiple"), "choix_multiple", cinqModalites());
    static const char* mots[] = {"eau potable", "école primaire", "santé, éducation", "marché", "=route", "électricité"};
    QList<Tableau::LigneDonnee> lignes;
    lignes.reserve(kRepondants);
    for (int r = 0; r < kRepondants; ++r) {
      Tableau::LigneDonnee l;
      l.repondant.id = QStringLiteral("r%1").arg(r);
      l.repondant.numero = r + 1;
      l.repondant.statut = QStringLiteral("complet");
      int v = 0;
      for (; v < 20; ++v) l.valeurs.insert(variables[v].id, QString::number(1 + (r + v) % 5 == 5 ? 9 : 1 + (r + v) % 5));
      for (; v < 33; ++v) l.valeurs.insert(variables[v].id, (r * 7 + v) % 3 ? ValeurDonnee(qint64(r % 90)) : ValeurDonnee((r % 1000) / 8.0));
      for (; v < 35; ++v) l.valeurs.insert(variables[v].id, qint64(1 + r % 10));
      for (; v < 47; ++v) l.valeurs.insert(variables[v].id, QString::fromUtf8(mots[(r + v) % 6]));
      for (; v < 49; ++v) l.valeurs.insert(variables[v].id, QStringLiteral("%1/%2/2024").arg(1 + r % 28).arg(1 + r % 12));
      l.valeurs.insert(variables[v].id, QStringList{QString::number(1 + r % 4), QString::number(1 + (r + 1) % 4)});
      lignes.append(std::move(l));
    }
    return Tableau(variables, lignes);
  }();
  return t;
}

void exporterEn(benchmark::State& etat, FormatExport format) {
  const Tableau& t = tableau();
  const long tableauKo = memoireEnUsageKo();
  qsizetype taille = 0;
  for (auto _ : etat) {
    const PlanExport plan = exportation::planifierExport(t, MotsExport::francais());
    const QByteArray octets = exportation::exporter(plan, format);
    taille = octets.size();
    benchmark::DoNotOptimize(octets.data());
  }
  etat.counters["fichier_ko"] = double(taille / 1024);
  etat.counters["tas_avant_ko"] = double(tableauKo);
  etat.counters["pic_resident_ko"] = double(picResidentKo());
}

void BM_PlanEtCsv(benchmark::State& etat) { exporterEn(etat, FormatExport::csv); }
void BM_PlanEtXlsx(benchmark::State& etat) { exporterEn(etat, FormatExport::excel); }
void BM_PlanSeul(benchmark::State& etat) {
  const Tableau& t = tableau();
  for (auto _ : etat) benchmark::DoNotOptimize(exportation::planifierExport(t, MotsExport::francais()).nombreLignes);
}

}  // namespace

// CSV first: the peak resident size grows with each benchmark of the process.
BENCHMARK(BM_PlanSeul)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlanEtCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlanEtXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);
