// The coding screen over one long interview: a document of 100,000
// characters holding 2,000 coded passages under 30 codes. A tap on a passage
// and a coding of the selection each rebuild the screen; from the gesture to
// the next picture both should stay under 100 ms.
#include "features/codage/codage_etat.h"
#include "features/codage/codage_vue.h"
#include "projet/fichier_projet.h"
#include "qt/appareil_muet.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <random>

using namespace tessamuro;

namespace {

constexpr qsizetype taille = 100'000;
constexpr int nombrePassages = 2'000;

QString texte() {
  static const QStringList mots = {"la", "récolte", "de", "cacao", "a", "été", "bonne", "mais", "les",
                                   "prix", "ont", "baissé", "et", "nous", "attendons", "la", "pluie"};
  std::mt19937 alea(11);
  QString t;
  t.reserve(taille + 32);
  while (t.size() < taille) {
    t += QStringLiteral("Awa : ");
    for (int m = 0; m < 15; ++m) t += mots[static_cast<qsizetype>(alea() % mots.size())] + QLatin1Char(' ');
    t += QStringLiteral("fin.\n");
  }
  t.truncate(taille);
  return t;
}

struct Projet {
  QTemporaryDir dossier;
  QString chemin = dossier.filePath(QStringLiteral("codage.tessamuro"));
  QString documentId;
  QList<QString> codes;
  QList<qint64> debuts;

  Projet() {
    FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Banc"));
    std::mt19937 alea(5);
    f.transaction([&] {
      documentId = f.ajouterDocument(texte(), QStringLiteral("Entretien long")).id;
      for (int c = 0; c < 30; ++c)
        codes.append(f.ajouterCode(QStringLiteral("Code %1").arg(c), c < 6 ? std::nullopt : std::optional(codes[c % 6])).id);
      std::uniform_int_distribution<qint64> debut(0, taille - 400);
      std::uniform_int_distribution<qint64> longueur(5, 300);
      for (int p = 0; p < nombrePassages; ++p) {
        const qint64 a = debut(alea);
        f.coder(codes[p % codes.size()], a, documentId, a + longueur(alea));
        debuts.append(a);
      }
    });
    f.fermer();
  }
};

Projet& projet() {
  static Projet p;
  return p;
}

struct Ecran {
  essais::AppareilMuet appareil;
  CodageEtat etat{projet().chemin};
  CodageVue vue{CodageVue::Parametres{.etat = &etat, .appareil = &appareil, .nomProjet = QStringLiteral("Banc")}};

  Ecran() {
    etat.choisir(projet().documentId);
    vue.resize(1280, 720);
    vue.show();
    QCoreApplication::processEvents();
  }
  void peindre() {
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(vue.grab());
  }
};

void BM_ToucherUnPassage(benchmark::State& etat) {
  Ecran ecran;
  const QList<qint64>& debuts = projet().debuts;
  int k = 0;
  for (auto _ : etat) {
    ecran.vue.toucher(debuts[k++ % debuts.size()] + 2);
    ecran.peindre();
  }
  if (!ecran.etat.passageMontre()) etat.SkipWithError("no passage shown");
  etat.counters["passages"] = static_cast<double>(ecran.etat.passages().size());
}
BENCHMARK(BM_ToucherUnPassage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The coding is measured from the tap on the code to the picture; taking it
// back again is left out of the measure so that every round starts alike.
void BM_CoderLaSelection(benchmark::State& etat) {
  Ecran ecran;
  const QString code = projet().codes.value(7);
  int k = 0;
  for (auto _ : etat) {
    etat.PauseTiming();
    const qint64 a = 1'000 + (k++ % 90) * 1'000;
    ecran.etat.selectionner(a, a + 120);
    ecran.peindre();
    etat.ResumeTiming();
    if (!ecran.etat.coderAvec(code)) etat.SkipWithError("coding failed");
    ecran.peindre();
    etat.PauseTiming();
    for (const Passage& p : ecran.etat.passages())
      if (p.codeId == code && p.debut == a && p.fin == a + 120) ecran.etat.decoder(p.id);
    ecran.peindre();
    etat.ResumeTiming();
  }
  etat.counters["passages"] = static_cast<double>(ecran.etat.passages().size());
}
BENCHMARK(BM_CoderLaSelection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

}  // namespace
