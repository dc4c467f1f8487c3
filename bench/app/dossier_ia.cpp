// The project bundle sent to the AI, rebuilt and fingerprinted at every
// request that names a project: 5,000 finished interviews of 50 answers
// (numbers, texts, multiple choices), built from the open project file and
// hashed. Target: under a second for the two together.
#include "projet/fichier_projet.h"
#include "serveur/dossier_ia.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace tessamuro;

namespace {

constexpr int kRepondants = 5000;
constexpr int kVariables = 50;

QString typeDe(int v) {
  if (v % 10 == 0) return QStringLiteral("texte");
  if (v % 10 == 1) return QStringLiteral("choix_multiple");
  return QStringLiteral("nombre");
}

// A project of kRepondants imported interviews, made once for the run.
FichierProjet& projet() {
  static QTemporaryDir dossier;
  static FichierProjet fichier = [] {
    FichierProjet f = FichierProjet::creer(dossier.filePath(QStringLiteral("banc.tessamuro")), QStringLiteral("Banc"));
    QList<ColonneImportee> colonnes;
    for (int v = 0; v < kVariables; ++v) {
      QList<Modalite> modalites;
      if (typeDe(v) == QLatin1String("choix_multiple"))
        for (int c = 1; c <= 5; ++c) modalites.append({QString::number(c), QStringLiteral("Choix %1").arg(c), false});
      colonnes.append({std::nullopt, QStringLiteral("v%1").arg(v), typeDe(v), QStringLiteral("Question %1").arg(v),
                       modalites});
    }
    QList<QList<Json>> lignes;
    for (int r = 0; r < kRepondants; ++r) {
      QList<Json> ligne;
      for (int v = 0; v < kVariables; ++v) {
        if (typeDe(v) == QLatin1String("texte"))
          ligne.append(Json("Une réponse ouverte de la personne " + std::to_string(r)));
        else if (typeDe(v) == QLatin1String("choix_multiple"))
          ligne.append(Json(std::to_string(1 + r % 5)));
        else
          ligne.append(Json(r * 0.5 + v));
      }
      lignes.append(std::move(ligne));
    }
    f.importerDonnees(colonnes, QByteArray("banc"), lignes, QStringLiteral("banc.csv"));
    return f;
  }();
  return fichier;
}

void DossierEtEmpreinte(benchmark::State& etat) {
  FichierProjet& f = projet();
  std::size_t entretiens = 0;
  for (auto _ : etat) {
    const Json dossier = dossier_ia::dossierPourIa(f, QStringLiteral("Banc"));
    benchmark::DoNotOptimize(dossier_ia::empreinteDossier(dossier));
    entretiens = dossier["entretiens"].size();
  }
  etat.counters["entretiens"] = double(entretiens);
}
BENCHMARK(DossierEtEmpreinte)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
