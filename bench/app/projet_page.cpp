// The project page opened on a project of 10,000 finished interviews of 12
// answers each, plain and protected by a password: from making the page to
// its first picture of the collection step (the summary, the role, the
// questionnaire editor, the published version and the expected responses
// read, the step drawn). The target is under 0.5 s. A protected project's
// key is derived once per session, when its password is checked, before the
// page opens.
#include "features/projet/projet_page.h"
#include "projet/fichier_projet.h"
#include "qt/appareil_muet.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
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

QString projet(const QTemporaryDir& dossier, bool protege) {
  const QString chemin = dossier.filePath(QStringLiteral("grand.tessamuro"));
  FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Grand"));
  f.enregistrerQuestionnaire(questionnaire());
  f.publierQuestionnaire();
  f.definirInfo(QStringLiteral("reponses_attendues"), QStringLiteral("12000"));
  const QHash<QString, QString> variables = f.variablesParQuestion();
  f.transaction([&] {
    for (int n = 0; n < entretiens; ++n) {
      const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
      for (int i = 0; i < questions; ++i)
        f.definirReponses(r.id, variables.value(QStringLiteral("q%1").arg(i)), {(n + i) % 2 ? "1" : "2"});
      f.terminerEntretien(r.id);
    }
  });
  // The page opens a protected file with the password this run remembers.
  if (protege) f.proteger(QStringLiteral("mot de passe"));
  f.fermer();
  if (protege) ClesProjets::retenir(chemin, QStringLiteral("mot de passe"));
  return chemin;
}

void BM_PremiereImageDeLaCollecte(benchmark::State& etat) {
  QTemporaryDir dossier;
  const QString chemin = projet(dossier, etat.range(0) != 0);
  // The password was checked when the project was unlocked, which derived
  // its key once for the session; the page is measured from there.
  FichierProjet::avec(chemin, [](FichierProjet&) {});
  essais::AppareilMuet appareil;
  for (auto _ : etat) {
    EntreesProjetPage e{chemin, false, false, {}};
    e.appareil = &appareil;
    ProjetPage page(std::move(e), [] {});
    page.resize(1280, 720);
    page.montrerEtape(1);
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(page.grab());
    if (page.etape() != 1 || page.versionPubliee() != 1) etat.SkipWithError("collection step not shown");
  }
}
BENCHMARK(BM_PremiereImageDeLaCollecte)->ArgName("protege")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
