// One answer written by the entry screen on a project of 10,000 finished
// interviews of 12 answers each, without quotas: the quota check (the plan
// read, no group), the interview in memory and the writer's transaction. The
// target is under 10 ms. The view's rebuild, which waits for the event loop,
// is not part of the write.
#include "features/collecte/saisie_page.h"
#include "qt/appareil_muet.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace tessamuro;

namespace {

constexpr int entretiens = 10000;
constexpr int questions = 12;

Questionnaire questionnaire() {
  Section s;
  for (int i = 0; i < questions; ++i) {
    Question q{.id = QStringLiteral("q%1").arg(i), .type = QStringLiteral("choix_unique"),
               .texte = {{"fr", QStringLiteral("Question %1").arg(i)}}};
    q.reponses = {{.code = "1", .libelle = {{"fr", "Oui"}}}, {.code = "2", .libelle = {{"fr", "Non"}}}};
    s.questions.push_back(q);
  }
  return {.sections = {s}};
}

QString projet(const QTemporaryDir& dossier) {
  const QString chemin = dossier.filePath(QStringLiteral("grand.tessamuro"));
  FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Grand"));
  f.enregistrerQuestionnaire(questionnaire());
  f.publierQuestionnaire();
  const QHash<QString, QString> variables = f.variablesParQuestion();
  f.transaction([&] {
    for (int n = 0; n < entretiens; ++n) {
      const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
      for (int i = 0; i < questions; ++i)
        f.definirReponses(r.id, variables.value(QStringLiteral("q%1").arg(i)), {(n + i) % 2 ? "1" : "2"});
      f.terminerEntretien(r.id);
    }
  });
  f.fermer();
  return chemin;
}

void BM_EcrireUneReponse(benchmark::State& etat) {
  QTemporaryDir dossier;
  const QString chemin = projet(dossier);
  essais::AppareilMuet appareil;
  SaisiePage page(chemin, appareil, QStringLiteral("tablette-1"));
  const Question* q = page.questionCourante();
  int tour = 0;
  for (auto _ : etat) {
    page.repondre(*q, ++tour % 2 ? "1" : "2");
  }
  etat.counters["repondants"] = double(page.ouvert()->repondant.numero);
  if (page.message()) etat.SkipWithError("write failed");
}
BENCHMARK(BM_EcrireUneReponse)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
