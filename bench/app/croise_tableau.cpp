// A cross table of two variables over 100,000 respondents, from the data
// table in memory to the Resultat, whole and by stage: coding the two
// variables, writing the request, the engine's call (its reading, the
// computation, the reply read back), and the whole operation. The whole
// should take well under a second.
#include "moteur/atelier.h"

#include "../support/moteur_banc.h"

#include <benchmark/benchmark.h>

using namespace tessamuro;

namespace {

constexpr int repondants = 100'000;

QList<Modalite> categories(int nombre, bool nonReponse) {
  QList<Modalite> m;
  for (int i = 1; i <= nombre; ++i) m.append({QString::number(i), QStringLiteral("Modalité %1").arg(i), false});
  if (nonReponse) m.append({QStringLiteral("9"), QStringLiteral("Ne sait pas"), true});
  return m;
}

struct Donnees {
  Variable region{QStringLiteral("region"), QStringLiteral("region"), {}, QStringLiteral("choix_unique"), {}, {},
                  categories(6, true)};
  Variable age{QStringLiteral("tranche"), QStringLiteral("tranche"), {}, QStringLiteral("choix_unique"), {}, {},
               categories(4, false)};
  Tableau tableau;

  Donnees() {
    tableau = banc::tableauDe({region, age}, repondants, [this](int i) {
      QHash<QString, ValeurDonnee> valeurs;
      // A missing answer in fifty, a non-response in thirty, an unlisted code in a thousand.
      if (i % 50 != 0)
        valeurs.insert(region.id, QString::number(i % 30 == 0 ? 9 : i % 1000 == 7 ? 8 : 1 + (i * 7) % 6));
      valeurs.insert(age.id, QString::number(1 + (i * 13) % 4));
      return valeurs;
    });
  }
};

const Donnees& donnees() {
  static const Donnees d;
  return d;
}

void BM_CroiseCoderDeuxVariables(benchmark::State& etat) {
  const MoteurNatif* moteur = banc::moteurOuArret(etat);
  if (!moteur) return;
  const Donnees& d = donnees();
  const Atelier a(*moteur, d.tableau);
  for (auto _ : etat) {
    Codes l = atelier::_codes(d.tableau, d.region, a.lignes());
    Codes c = atelier::_codes(d.tableau, d.age, a.lignes());
    benchmark::DoNotOptimize(l);
    benchmark::DoNotOptimize(c);
  }
}

void BM_CroiseEcrireRequete(benchmark::State& etat) {
  const MoteurNatif* moteur = banc::moteurOuArret(etat);
  if (!moteur) return;
  const Donnees& d = donnees();
  const Atelier a(*moteur, d.tableau);
  const Codes l = atelier::_codes(d.tableau, d.region, a.lignes());
  const Codes c = atelier::_codes(d.tableau, d.age, a.lignes());
  for (auto _ : etat) {
    std::string texte = atelier::requeteCroisee("tableau_croise", l, c);
    benchmark::DoNotOptimize(texte);
  }
}

void BM_CroiseAppelMoteur(benchmark::State& etat) {
  const MoteurNatif* moteur = banc::moteurOuArret(etat);
  if (!moteur) return;
  const Donnees& d = donnees();
  const Atelier a(*moteur, d.tableau);
  const std::string texte = atelier::requeteCroisee("tableau_croise", atelier::_codes(d.tableau, d.region, a.lignes()),
                                                    atelier::_codes(d.tableau, d.age, a.lignes()));
  banc::timerAppels(etat, *moteur, texte);
}

void BM_CroiseEntier(benchmark::State& etat) {
  const MoteurNatif* moteur = banc::moteurOuArret(etat);
  if (!moteur) return;
  const Donnees& d = donnees();
  const Atelier a(*moteur, d.tableau);
  for (auto _ : etat) {
    Resultat r = a.croiser(d.region, d.age);
    benchmark::DoNotOptimize(r);
  }
}

BENCHMARK(BM_CroiseCoderDeuxVariables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CroiseEcrireRequete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CroiseAppelMoteur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CroiseEntier)->Unit(benchmark::kMillisecond);

}  // namespace
