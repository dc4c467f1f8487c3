// A conversation of 200 requests and 200 answers (light markdown of a few
// paragraphs, a list and a table) opened on the assistant screen: from the
// reply of the backend to the list drawn at its end. The target is under
// 300 ms. The earlier messages are built afterwards, a few at a time.
#include "features/assistant/assistant_page.h"
#include "qt/appareil_muet.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace tessamuro;

namespace {

constexpr int reponses = 200;

ConversationIa conversation() {
  ConversationIa c;
  c.discussion = Discussion{.id = QStringLiteral("c-1"), .titre = QStringLiteral("Longue discussion")};
  for (int i = 0; i < reponses; ++i) {
    MessageAssistant question;
    question.personne = true;
    question.texte = QStringLiteral("Question %1 : que disent les données de la commune %1 ?").arg(i);
    question.pieces = {QStringLiteral("releve-%1.xlsx").arg(i)};
    c.messages.append(question);
    MessageAssistant reponse;
    reponse.texte = QStringLiteral(
                        "## Commune %1\n\nLes ménages interrogés déclarent un revenu **médian** stable, avec une "
                        "dispersion plus forte dans les quartiers périphériques.\n\n- Taux de réponse : 82 %\n- "
                        "Refus : 6 %\n- Absents : 12 %\n\n| Indicateur | Valeur |\n|---|---|\n| Ménages | 412 "
                        "|\n| Personnes | 2 031 |\n\nÀ vérifier avec le plan de sondage avant de conclure.")
                        .arg(i);
    c.messages.append(reponse);
  }
  return c;
}

void BM_OuvrirUneLongueDiscussion(benchmark::State& etat) {
  QTemporaryDir dossier;
  essais::AppareilMuet appareil;
  const ConversationIa lue = conversation();
  for (auto _ : etat) {
    etat.PauseTiming();
    EntreesAssistantPage e;
    e.appareil = &appareil;
    e.questionnaires = dossier.filePath(QStringLiteral("questionnaires"));
    AssistantPage page(std::move(e));
    page.resize(1280, 720);
    page.show();
    QCoreApplication::processEvents();
    etat.ResumeTiming();
    page.montrerConversation(lue);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(page.grab());
    etat.PauseTiming();
    auto* liste = page.findChild<QScrollArea*>(QStringLiteral("assistant-liste"));
    if (!liste || liste->verticalScrollBar()->maximum() == 0 ||
        liste->verticalScrollBar()->value() != liste->verticalScrollBar()->maximum())
      etat.SkipWithError("the end of the conversation is not shown");
    etat.ResumeTiming();
  }
}
BENCHMARK(BM_OuvrirUneLongueDiscussion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same until every earlier message is built above the end (not a
// target: the screen answers between the steps).
void BM_ToutLeFilConstruit(benchmark::State& etat) {
  QTemporaryDir dossier;
  essais::AppareilMuet appareil;
  const ConversationIa lue = conversation();
  for (auto _ : etat) {
    EntreesAssistantPage e;
    e.appareil = &appareil;
    e.questionnaires = dossier.filePath(QStringLiteral("questionnaires"));
    AssistantPage page(std::move(e));
    page.resize(1280, 720);
    page.show();
    page.montrerConversation(lue);
    while (!page.findChild<QWidget*>(QStringLiteral("reponse-1"))) QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_ToutLeFilConstruit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
