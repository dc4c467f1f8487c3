// Writing and reading back a large survey: 100,000 respondents with 50
// answers each, written as one data import (one transaction, undo triggers
// included) and read back as the data table reads it.
#include "projet/fichier_projet.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace tessamuro;

namespace {

constexpr int repondants = 100'000;
constexpr int variables = 50;

QList<ColonneImportee> colonnes() {
  QList<ColonneImportee> c;
  for (int v = 0; v < variables; ++v)
    c.append({std::nullopt, QStringLiteral("v%1").arg(v), v % 5 == 0 ? QStringLiteral("texte") : QStringLiteral("nombre"), {}, {}});
  return c;
}

QList<QList<Json>> lignes() {
  QList<QList<Json>> l;
  l.reserve(repondants);
  for (int r = 0; r < repondants; ++r) {
    QList<Json> ligne;
    ligne.reserve(variables);
    for (int v = 0; v < variables; ++v) {
      if (v % 5 == 0)
        ligne.append(Json("réponse " + std::to_string(r % 97)));
      else
        ligne.append(Json(r * 0.25 + v));
    }
    l.append(std::move(ligne));
  }
  return l;
}

void BM_EcrireEtRelire100000Repondants(benchmark::State& etat) {
  const auto c = colonnes();
  const auto l = lignes();
  QTemporaryDir dossier;
  int tour = 0;
  for (auto _ : etat) {
    const QString chemin = dossier.filePath(QStringLiteral("p%1.tessamuro").arg(tour++));
    FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Banc"));
    f.importerDonnees(c, QByteArray("source"), l, QStringLiteral("grand.csv"));
    const auto toutes = f.toutesLesReponses();
    if (toutes.size() != repondants) etat.SkipWithError("respondents missing");
    benchmark::DoNotOptimize(toutes);
  }
}
BENCHMARK(BM_EcrireEtRelire100000Repondants)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
