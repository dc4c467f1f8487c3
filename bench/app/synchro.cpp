// Applying received interviews: 10,000 rows of 40 answers merged into a
// project file in one transaction, beside the same answers written straight
// through the store (one respondent, then one definirReponses per answer).
// The target is that the merge takes at most twice the straight write: what
// it adds (the strict cleaning of each map, the interview's element, the
// respondent's times and the marker) must stay small beside the rows written.
// Each run starts from a fresh file with the questionnaire published; the
// file's creation is not timed.
#include "collecte/synchro.h"

#include "questionnaire/modele.h"

#include "systeme/identifiants.h"
#include "systeme/json_souple.h"
#include "systeme/temps.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>

using namespace tessamuro;

namespace {

constexpr int nombreEntretiens = 10'000;
constexpr int nombreQuestions = 40;

// 20 short texts, 10 numbers and 10 single choices.
Questionnaire quarante() {
  Section s;
  for (int i = 0; i < nombreQuestions; ++i) {
    const QString type = i < 20 ? QStringLiteral("texte_court") : i < 30 ? QStringLiteral("nombre")
                                                                         : QStringLiteral("choix_unique");
    Question q{.id = QStringLiteral("q%1").arg(i), .type = type, .texte = {{"fr", QStringLiteral("Question %1").arg(i)}}};
    if (i >= 30) q.reponses = {{.code = "1", .libelle = {{"fr", "Oui"}}}, {.code = "2", .libelle = {{"fr", "Non"}}}};
    s.questions.push_back(q);
  }
  return {.sections = {s}};
}

Json valeur(int entretien, int question) {
  if (question < 20) return json_souple::utf8(QStringLiteral("Réponse %1 à la question %2").arg(entretien).arg(question));
  if (question < 30) return entretien % 97 + question;
  return (entretien + question) % 2 ? "1" : "2";
}

QList<EntretienServeur> lignesRecues(qint64 debut) {
  QList<EntretienServeur> lignes;
  lignes.reserve(nombreEntretiens);
  for (int i = 0; i < nombreEntretiens; ++i) {
    Json reponses = Json::object();
    for (int q = 0; q < nombreQuestions; ++q) reponses[json_souple::utf8(QStringLiteral("q%1").arg(q))] = valeur(i, q);
    lignes.append({.id = identifiants::nouvelIdentifiant(),
                   .origine = QStringLiteral("mobile"),
                   .version = 1,
                   .appareil = QStringLiteral("telephone-1"),
                   .contenu = Json{{"format", 1}, {"langue", "fr"}, {"enqueteur", "Awa"}, {"reponses", reponses}},
                   .modifieLe = debut + i,
                   .recuLe = debut + i});
  }
  return lignes;
}

struct Fichier {
  QTemporaryDir dossier;
  std::unique_ptr<FichierProjet> f;
  Fichier() {
    f = std::make_unique<FichierProjet>(
        FichierProjet::creer(dossier.filePath(QStringLiteral("banc.tessamuro")), QStringLiteral("Banc")));
    f->enregistrerQuestionnaire(quarante());
    f->publierQuestionnaire();
  }
};

void BM_AppliquerRecus(benchmark::State& etat) {
  const QList<EntretienServeur> lignes = lignesRecues(temps::instant() - 3'600'000'000);
  for (auto _ : etat) {
    etat.PauseTiming();
    auto fichier = std::make_unique<Fichier>();
    etat.ResumeTiming();
    const BilanSynchro bilan = synchro::appliquer(*fichier->f, QStringLiteral("bureau"), true, lignes);
    etat.PauseTiming();
    if (bilan.recus != nombreEntretiens || bilan.rejets != 0) etat.SkipWithError("rows not all applied");
    fichier.reset();
    etat.ResumeTiming();
  }
  etat.counters["entretiens"] = nombreEntretiens;
}
BENCHMARK(BM_AppliquerRecus)->Unit(benchmark::kSecond)->Iterations(1);

void BM_EcrireDirectement(benchmark::State& etat) {
  for (auto _ : etat) {
    etat.PauseTiming();
    auto fichier = std::make_unique<Fichier>();
    FichierProjet& f = *fichier->f;
    const QHash<QString, QString> variables = f.variablesParQuestion();
    etat.ResumeTiming();
    f.transaction([&] {
      for (int i = 0; i < nombreEntretiens; ++i) {
        const Repondant r = f.ajouterRepondant(QStringLiteral("telephone-1"), QStringLiteral("mobile"));
        for (int q = 0; q < nombreQuestions; ++q)
          f.definirReponses(r.id, variables.value(QStringLiteral("q%1").arg(q)), {valeur(i, q)});
      }
    });
    etat.PauseTiming();
    fichier.reset();
    etat.ResumeTiming();
  }
  etat.counters["entretiens"] = nombreEntretiens;
}
BENCHMARK(BM_EcrireDirectement)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
