// The report step's read of a large report: 100 parts of 2,000 characters,
// 300 saved results, each part citing three, and a method log of 20,000
// entries (a long survey's imports, recodings and exports). Measured as the
// window's thread paid it when the step read at once (RapportEtat's
// synchronous read; a file held by another program added up to the store's
// 5 s wait), then as it pays it now, the state made with SurUnTravailleur:
// `tenu_ms` is the longest the window's thread is held, asking or taking
// the read, `mur_ms` the wall time until the read is taken.
#include "features/donnees/donnees_etat.h"
#include "features/rapport/rapport_etat.h"
#include "projet/fichier_projet.h"
#include "resultats/rapport.h"
#include "systeme/travailleurs.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>

#include <chrono>

using namespace tessamuro;

namespace {

struct Projet {
  QTemporaryDir dossier;
  QString chemin = dossier.filePath(QStringLiteral("rapport.tessamuro"));
  std::unique_ptr<DonneesEtat> donnees;

  Projet() {
    FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Banc"));
    const QString age = f.ajouterVariable(QStringLiteral("age"), QStringLiteral("nombre"), {}, {}).id;
    QStringList gardes;
    for (int i = 0; i < 300; ++i) {
      Reglages r;
      r.titre = QStringLiteral("Résultat %1").arg(i);
      gardes << rapport::garder(f, 0, QStringLiteral("r%1").arg(i),
                                Recette{Analyse::tri, {{"variable", age}}, {}, std::nullopt}, r);
    }
    Rapport rapport{"memoire", {}};
    const QString texte = QString(QStringLiteral("Texte de la partie, ")).repeated(100);
    for (int i = 0; i < 100; ++i)
      rapport.sections << SectionRapport{QStringLiteral("p%1").arg(i), QStringLiteral("Partie %1").arg(i), i % 2, texte,
                                         gardes.mid(i * 3, 3), false, false};
    rapport::enregistrerRapport(f, rapport);
    for (int i = 0; i < 20000; ++i)
      f.inscrireAuJournal(QStringLiteral("variable_recodee"), Json{{"variable", "age"}, {"rang", i}});
    f.fermer();
    FichierProjet::ouvrir(chemin).fermer();
    donnees = std::make_unique<DonneesEtat>(chemin);
  }
};

Projet& projet() {
  static Projet p;
  return p;
}

void BM_LectureSurLaFenetre(benchmark::State& etat) {
  DonneesEtat& d = *projet().donnees;
  for (auto _ : etat) {
    RapportEtat r(d);
    benchmark::DoNotOptimize(r.journal().size());
  }
}
BENCHMARK(BM_LectureSurLaFenetre)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_LectureSurUnTravailleur(benchmark::State& etat) {
  DonneesEtat& d = *projet().donnees;
  double tenu_total = 0, mur = 0;
  for (auto _ : etat) {
    const auto debut = std::chrono::steady_clock::now();
    RapportEtat r(d, RapportEtat::SurUnTravailleur{});
    const auto demande = std::chrono::steady_clock::now();
    double tenu = std::chrono::duration<double, std::milli>(demande - debut).count();
    while (r.chargement()) {
      travailleurs::pool()->waitForDone(1);
      const auto avant = std::chrono::steady_clock::now();
      QCoreApplication::processEvents();
      tenu = std::max(tenu, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - avant).count());
    }
    tenu_total += tenu;
    mur += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count();
  }
  etat.counters["tenu_ms"] = tenu_total / double(etat.iterations());
  etat.counters["mur_ms"] = mur / double(etat.iterations());
}
BENCHMARK(BM_LectureSurUnTravailleur)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
