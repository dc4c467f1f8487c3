// Composing a report that cites ten saved results (frequency, cross and
// summary tables, a comparison of means, a correlation, and charts) over
// 100,000 respondents, as the report screen does at every rebuild: each
// result computed again by the engine, its table or chart laid out. The whole
// should stay under a second; the counter `ms_par_resultat` gives the time
// per cited result.
#include "features/rapport/rapport_blocs.h"

#include "../support/moteur_banc.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace tessamuro;

namespace {

constexpr int repondants = 100'000;

// The codes run from "1" to `nombre`, and the generator in `Donnees` writes answers as 1 + x % n
// with the same n; change both together, or respondents will hold codes that the variable does not
// list.
QList<Modalite> categories(int nombre) {
  QList<Modalite> m;
  for (int i = 1; i <= nombre; ++i) m.append({QString::number(i), QStringLiteral("Modalité %1").arg(i), false});
  return m;
}

Variable variable(const char* id, const char* type, QList<Modalite> m = {}) {
  return Variable{QString::fromLatin1(id), QString::fromLatin1(id), {}, QString::fromLatin1(type), {}, {}, std::move(m)};
}

// The data table, the saved results and the report citing them. Nothing is drawn at random, so
// every run composes the same report.
struct Donnees {
  Tableau tableau;
  QList<Garde> gardes;
  Rapport rapport;

  Donnees() {
    const QList<Variable> variables{variable("region", "choix_unique", categories(6)), variable("sexe", "choix_unique", categories(2)),
                                    variable("age", "nombre"), variable("revenu", "nombre")};
    // Choices are stored as text codes and numbers as qint64. Respondent 1 gets region 1 + 7 % 6 =
    // 2, sexe 1 + (13 / 7) % 2 = 2, age 18 + 31 = 49 and revenu 100 + 17 + 31 = 148. The term (i *
    // 31) % 60 enters both age and revenu, which ties the two variables together for the
    // correlation.
    tableau = banc::tableauDe(variables, repondants, [](int i) {
      QHash<QString, ValeurDonnee> v;
      v.insert("region", QString::number(1 + (i * 7) % 6));
      v.insert("sexe", QString::number(1 + (i * 13 / 7) % 2));
      v.insert("age", qint64(18 + (i * 31) % 60));
      v.insert("revenu", qint64(100 + (i * 17) % 900 + (i * 31) % 60));
      return v;
    });
    const auto recette = [](Analyse a, QMap<QString, QString> roles, QStringList vars = {}) {
      return Recette{a, std::move(roles), std::move(vars), std::nullopt};
    };
    Reglages barres;
    barres.type = TypeGraphique::barres;
    Reglages histogramme;
    histogramme.type = TypeGraphique::histogramme;
    // Results 7 and 8 repeat the recipes of 1 and 3 with display settings added, so the same
    // analysis is composed in both forms.
    gardes = {{"1", recette(Analyse::tri, {{"variable", "region"}}), {}},
              {"2", recette(Analyse::tri, {{"variable", "sexe"}}), {}},
              {"3", recette(Analyse::croise, {{"ligne", "region"}, {"colonne", "sexe"}}), {}},
              {"4", recette(Analyse::tri, {{"variable", "age"}}), {}},
              {"5", recette(Analyse::moyennes, {{"mesure", "revenu"}, {"groupe", "region"}}), {}},
              {"6", recette(Analyse::correlations, {}, {"age", "revenu"}), {}},
              {"7", recette(Analyse::tri, {{"variable", "region"}}), barres},
              {"8", recette(Analyse::croise, {{"ligne", "region"}, {"colonne", "sexe"}}), Reglages{}},
              {"9", recette(Analyse::tri, {{"variable", "revenu"}}), histogramme},
              {"10", recette(Analyse::moyennes, {{"mesure", "age"}, {"groupe", "sexe"}}), Reglages{}}};
    // The report's single section cites results by id, in this order, so the ids are taken from
    // `gardes` rather than typed again.
    QStringList ids;
    for (const Garde& g : gardes) ids.append(g.id);
    rapport = Rapport{"memoire", {SectionRapport{"resultats", "Résultats", 0, "Texte.", ids, false, false}}};
  }
};

void BM_ComposerRapportDixResultats(benchmark::State& etat) {
  const MoteurNatif* moteur = banc::moteurOuArret(etat);
  if (!moteur) return;
  // Built once, after the engine check and before the loop, so making 100,000 respondents is not
  // timed. Being static, it also outlives the pointer to its table held by the composition below.
  static const Donnees d;
  const auto& m = app_localizations::lookupAppLocalizations(QLocale(QLocale::French));
  const rapport_blocs::Composition c{Atelier(*moteur, d.tableau), QDateTime::currentDateTime(), d.gardes, {}, "Banc", d.rapport,
                                     &d.tableau, {}};
  qsizetype nonCalcules = 0;
  double ms = 0;
  for (auto _ : etat) {
    // This clock stops before `r` is destroyed, whereas the benchmark's own time also includes
    // that destruction.
    const auto debut = std::chrono::steady_clock::now();
    RapportCompose r = rapport_blocs::composerRapport(m, c);
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count();
    nonCalcules = r.nonCalcules.size();
    benchmark::DoNotOptimize(r);
  }
  // A result that fails may cost less than one computed, so a round with failures must not pass
  // for a good time. The count is that of the last round.
  if (nonCalcules != 0) etat.SkipWithError("a cited result could not be computed");
  // The total is divided by rounds, then by cited results: 2,000 ms over 5 rounds of ten results
  // gives 40 ms each.
  etat.counters["ms_par_resultat"] = ms / double(etat.iterations()) / double(d.gardes.size());
}

}  // namespace

BENCHMARK(BM_ComposerRapportDixResultats)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
