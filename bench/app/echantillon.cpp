// The entry screen asks plan::quotaAtteint at every answer; an answer to the
// quota question rebuilds the data table. Target: under 150 ms on a project
// of 10,000 finished interviews (12 variables here). Beside it, the draw of
// 1,000 units from a population of 10^9, whose memory must grow with the
// units drawn, not the population: its peak of bytes held is reported.
#include "compte_memoire.h"
#include "echantillon/plan.h"
#include "projet/fichier_projet.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace tessamuro;

namespace {

constexpr int entretiens = 10000;
constexpr int autres = 11;

struct ProjetQuotas {
  QTemporaryDir dossier;
  QString chemin = dossier.filePath(QStringLiteral("quotas.tessamuro"));

  ProjetQuotas() {
    FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Quotas"));
    const QList<Modalite> m{{QStringLiteral("1"), QStringLiteral("Homme"), false},
                            {QStringLiteral("2"), QStringLiteral("Femme"), false},
                            {QStringLiteral("9"), QStringLiteral("NSP"), true}};
    const QString sexe = f.ajouterVariable(QStringLiteral("sexe"), QStringLiteral("choix_unique"), {}, m).id;
    f.base().executer(QStringLiteral("UPDATE variable SET question = 'q_sexe' WHERE id = ?"), {sexe});
    QStringList ids;
    for (int k = 0; k < autres; ++k)
      ids.append(f.ajouterVariable(QStringLiteral("v%1").arg(k), QStringLiteral("choix_unique"), {}, m).id);
    f.transaction([&] {
      for (int i = 0; i < entretiens; ++i) {
        const Repondant r = f.ajouterRepondant(QStringLiteral("banc"), QStringLiteral("saisie"));
        f.definirReponses(r.id, sexe, {i % 2 ? "1" : "2"});
        for (const QString& id : ids) f.definirReponses(r.id, id, {Json(std::to_string(1 + i % 3))});
        f.terminerEntretien(r.id);
      }
    });
    plan::enregistrerPlan(f, PlanEchantillon::lire(Json::parse(
                                 R"({"quotas": {"variable": ")" + sexe.toStdString() + R"(", "cibles": {"1": 5000, "2": 6000}}})")));
    f.fermer();
  }
};

void BM_QuotaAtteint(benchmark::State& etat) {
  static ProjetQuotas projet;
  FichierProjet f = FichierProjet::ouvrir(projet.chemin);
  bool atteint = false;
  for (auto _ : etat) {
    atteint = plan::quotaAtteint(f, QStringLiteral("q_sexe"), "1").has_value();
    benchmark::DoNotOptimize(atteint);
  }
  etat.counters["atteint"] = atteint ? 1 : 0;
  etat.SetLabel("10,000 interviews x 12 variables, answer to the quota question");
}
BENCHMARK(BM_QuotaAtteint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Tirage(benchmark::State& etat) {
  const bool systematique = etat.range(0) == 1;
  std::size_t pointe = 0;
  for (auto _ : etat) {
    compte_memoire::marquer();
    benchmark::DoNotOptimize(plan::tirer(12345, 1'000'000'000, systematique, 1000));
    pointe = std::max(pointe, compte_memoire::pointe());
  }
  etat.counters["octets_pointe"] = double(pointe);
  etat.SetLabel(systematique ? "systematic, 1,000 of 10^9" : "without replacement, 1,000 of 10^9");
}
BENCHMARK(BM_Tirage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
