// The reread of the data table after a write, at a survey's width: 6,000
// variables (24,000 categories, labels as a questionnaire's) over 200
// respondents, so that what is timed is what the reread does whatever the
// rows: the variables, categories, recipes and levels read again. Each
// iteration opens the file anew, as each data operation does, outside the
// timing; first with nothing changed since the table before was read, then
// after one variable was corrected. Beside it, the variables and categories
// alone, read whole and read against the list before.
#include "donnees/tableau.h"
#include "projet/fichier_projet.h"
#include "projet/variables.h"
#include "qt/grand_projet.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

using namespace tessamuro;

namespace {

constexpr int kVariables = 6000;

// Made in a temporary folder, or kept at TM_RELECTURE_PROJET (made there
// when absent), so that a profile of several runs leaves its making out.
const QString& projet() {
  static QTemporaryDir dossier;
  static const QString chemin = [] {
    const QString garde = qEnvironmentVariable("TM_RELECTURE_PROJET");
    const QString c = garde.isEmpty() ? dossier.filePath(QStringLiteral("large.tessamuro")) : garde;
    if (!QFileInfo::exists(c)) essais::fabriquerGrandProjet(c, kVariables, 200, 10);
    return c;
  }();
  return chemin;
}

// Runs `mesurer` on the file opened anew at each iteration.
template <typename Mesurer>
void surUneConnexionNeuve(benchmark::State& etat, Mesurer mesurer) {
  for (auto _ : etat) {
    etat.PauseTiming();
    FichierProjet f = FichierProjet::ouvrir(projet());
    etat.ResumeTiming();
    mesurer(f);
    etat.PauseTiming();
    f.fermer();
    etat.ResumeTiming();
  }
}

void BM_RelireLeTableau(benchmark::State& etat) {
  std::optional<Tableau> avant;
  FichierProjet::avec(projet(), [&](FichierProjet& f) { avant = Tableau::lire(f); });
  surUneConnexionNeuve(etat, [&](FichierProjet& f) { benchmark::DoNotOptimize(Tableau::relire(f, *avant)); });
}
BENCHMARK(BM_RelireLeTableau)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same after one variable's label was corrected since the table before
// was read: that variable alone is read again.
void BM_RelireApresUneCorrection(benchmark::State& etat) {
  std::optional<Tableau> avant;
  FichierProjet::avec(projet(), [&](FichierProjet& f) {
    avant = Tableau::lire(f);
    const Variable& v = avant->variables().at(kVariables / 2);
    f.modifierVariable(v.id, v.libelle + QStringLiteral(" (corrigé)"), std::nullopt);
  });
  surUneConnexionNeuve(etat, [&](FichierProjet& f) { benchmark::DoNotOptimize(Tableau::relire(f, *avant)); });
}
BENCHMARK(BM_RelireApresUneCorrection)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LesVariablesEnEntier(benchmark::State& etat) {
  surUneConnexionNeuve(etat, [](FichierProjet& f) { benchmark::DoNotOptimize(f.variables()); });
}
BENCHMARK(BM_LesVariablesEnEntier)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LesVariablesContreCellesDAvant(benchmark::State& etat) {
  QList<Variable> avant;
  FichierProjet::avec(projet(), [&](FichierProjet& f) { avant = f.variables(); });
  surUneConnexionNeuve(etat, [&](FichierProjet& f) { benchmark::DoNotOptimize(Variables(f).variables(avant)); });
}
BENCHMARK(BM_LesVariablesContreCellesDAvant)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
