// The collection figures of a project whose sampling plan has quotas: the
// reading walks every respondent and, for the quota groups, reads the whole
// data table. Measured just under the project page's respondent bound
// (1,999) on a wide survey shaped as the national one (6,000 variables, one
// cell in ten answered), without then with quotas: what the page's reading
// costs when it is made at once on the window's thread.
// TM_BANC_VARIABLES and TM_BANC_REMPLI change the width and the share answered;
// TM_BANC_PROJET makes the project at that path and keeps it.
#include "echantillon/etat_collecte.h"
#include "echantillon/plan.h"
#include "projet/fichier_projet.h"
#include "qt/grand_projet.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace tessamuro;

namespace {

constexpr int repondants = 1999;

int reglage(const char* nom, int defaut) {
  bool ok = false;
  const int n = qEnvironmentVariableIntValue(nom, &ok);
  return ok && n > 0 ? n : defaut;
}

struct Projet {
  QTemporaryDir dossier;
  QString chemin = qEnvironmentVariableIsSet("TM_BANC_PROJET") ? qEnvironmentVariable("TM_BANC_PROJET")
                                                               : dossier.filePath(QStringLiteral("collecte.tessamuro"));

  Projet() {
    essais::fabriquerGrandProjet(chemin, reglage("TM_BANC_VARIABLES", 6000), repondants,
                                 reglage("TM_BANC_REMPLI", 10));
    // Checked once, as the home's listing checks it: the readings skip it.
    FichierProjet::ouvrir(chemin).fermer();
  }

  // Quotas on the first variable, a single choice of five categories.
  void poserQuotas() {
    FichierProjet::avec(chemin, [](FichierProjet& f) {
      PlanEchantillon plan;
      plan.technique = Technique::quotas;
      plan.quotas = Quotas{f.variables().first().id, {{"1", 400}, {"2", 400}, {"3", 400}, {"4", 400}, {"5", 400}}};
      plan::enregistrerPlan(f, plan);
    });
  }
};

Projet& projet() {
  static Projet p;
  return p;
}

void lire(benchmark::State& etat) {
  const QString chemin = projet().chemin;  // made before the timing
  for (auto _ : etat) {
    const EtatCollecte e = EtatCollecte::lire(chemin);
    benchmark::DoNotOptimize(e.suivi.recues);
  }
}

void BM_CollecteSansQuotas(benchmark::State& etat) { lire(etat); }
BENCHMARK(BM_CollecteSansQuotas)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_CollecteAvecQuotas(benchmark::State& etat) {
  projet().poserQuotas();
  lire(etat);
}
BENCHMARK(BM_CollecteAvecQuotas)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
