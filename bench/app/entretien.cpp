// The entry screen asks for the asked questions at every answer. On a
// questionnaire of 500 questions whose conditions form one chain (each shown
// when the one before got "1"), the target is under 5 ms for questionsPosees:
// read literally, the rule walks the questionnaire for each question and again
// for each link of its chain. Measured with the whole chain open (every answer
// "1") and cut in the middle; the writer's call on a real file, which deletes
// the 250 answers a cut hides, is measured beside it.
#include "collecte/carnet.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace tessamuro;

namespace {

constexpr int taille = 500;

Questionnaire chaine() {
  Section s;
  for (int i = 0; i < taille; ++i) {
    Question q{.id = QStringLiteral("q%1").arg(i), .type = QStringLiteral("choix_unique"),
               .texte = {{"fr", QStringLiteral("Question %1").arg(i)}}};
    q.reponses = {{.code = "1", .libelle = {{"fr", "Oui"}}}, {.code = "2", .libelle = {{"fr", "Non"}}}};
    if (i > 0) q.condition = Condition{.question = QStringLiteral("q%1").arg(i - 1), .code = "1"};
    s.questions.push_back(q);
  }
  return {.sections = {s}};
}

Entretien::Reponses toutOui() {
  Entretien::Reponses r;
  for (int i = 0; i < taille; ++i) r.insert(QStringLiteral("q%1").arg(i), "1");
  return r;
}

void BM_QuestionsPosees(benchmark::State& etat) {
  Entretien::Reponses reponses = toutOui();
  if (etat.range(0) == 1) reponses.insert(QStringLiteral("q%1").arg(taille / 2), "2");
  const Entretien e(chaine(), std::nullopt, reponses);
  std::size_t posees = 0;
  for (auto _ : etat) {
    posees = e.questionsPosees().size();
    benchmark::DoNotOptimize(posees);
  }
  etat.counters["posees"] = double(posees);
  etat.SetLabel(etat.range(0) == 1 ? "chain cut at 250" : "whole chain asked");
}
BENCHMARK(BM_QuestionsPosees)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EstPoseeDerniere(benchmark::State& etat) {
  const Entretien e(chaine(), std::nullopt, toutOui());
  const Question& derniere = e.questionnaire().sections[0].questions.back();
  for (auto _ : etat) benchmark::DoNotOptimize(e.estPosee(derniere));
}
BENCHMARK(BM_EstPoseeDerniere)->Unit(benchmark::kMillisecond);

void BM_RangEtPremiereErreur(benchmark::State& etat) {
  const Entretien e(chaine(), std::nullopt, toutOui());
  for (auto _ : etat) {
    benchmark::DoNotOptimize(e.rangDeReprise());
    benchmark::DoNotOptimize(e.premiereErreur());
  }
}
BENCHMARK(BM_RangEtPremiereErreur)->Unit(benchmark::kMillisecond);

// One answer that hides half the chain, written through the writer: the
// question's row and the deletion of the 250 hidden answers in one transaction.
void BM_EcrireCoupure(benchmark::State& etat) {
  QTemporaryDir dossier;
  FichierProjet f = FichierProjet::creer(dossier.filePath(QStringLiteral("chaine.tessamuro")), QStringLiteral("Banc"));
  f.enregistrerQuestionnaire(chaine());
  f.publierQuestionnaire();
  Carnet carnet(f, QStringLiteral("banc"));
  EntretienOuvert o = carnet.commencer();
  const auto& questions = o.entretien.questionnaire().sections[0].questions;
  f.transaction([&] {
    for (const Question& q : questions) {
      o.entretien.repondre(q, "1");
      carnet.ecrire(o, q);
    }
  });
  const Question& milieu = questions[taille / 2];
  for (auto _ : etat) {
    etat.PauseTiming();
    f.transaction([&] {
      for (int i = taille / 2; i < taille; ++i) {
        o.entretien.repondre(questions[std::size_t(i)], "1");
        carnet.ecrire(o, questions[std::size_t(i)]);
      }
    });
    o.entretien.repondre(milieu, "2");
    etat.ResumeTiming();
    carnet.ecrire(o, milieu);
  }
}
BENCHMARK(BM_EcrireCoupure)->Unit(benchmark::kMillisecond);

}  // namespace
