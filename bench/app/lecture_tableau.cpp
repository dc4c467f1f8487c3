// Reading the data table of a large survey: 100,000 respondents by 50
// variables (codes, numbers, texts, a multiple choice, four derived
// variables). Beside the read, the floor it cannot beat: one bare scan of the
// same answer rows on one connection. Then the search: one more letter typed
// (no row matches, so every value of every row is looked at), after the first
// search of the table has prepared its folded texts. Then one data operation
// as the data screen runs it: a formula variable added through the data
// state (open, write, close, reread the whole table). Counters: the heap the
// table keeps (kilobytes, after the file is closed) and the processor time of
// all threads per read, beside the wall time. Last, the data screen over
// that survey: one search letter or one header tap, up to the first screen
// of rows painted.
#include "donnees/filtres.h"
#include "features/donnees/donnees_etat.h"
#include "features/donnees/donnees_vue.h"
#include "donnees/recettes.h"
#include "donnees/tableau.h"
#include "projet/fichier_projet.h"
#include "systeme/travailleurs.h"
#include "memoire_tas.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThreadPool>

#include <sys/resource.h>

#include <chrono>

using namespace tessamuro;

namespace {

constexpr int kRepondants = 100'000;

QList<Modalite> cinqModalites() {
  QList<Modalite> m;
  for (int i = 1; i <= 4; ++i) m.append({QString::number(i), QStringLiteral("Réponse %1").arg(i), false});
  m.append({QStringLiteral("9"), QStringLiteral("Ne sait pas"), true});
  return m;
}

// 20 single choices, 12 numbers, 2 scales, 11 texts, 1 multiple choice.
QList<ColonneImportee> colonnes() {
  QList<ColonneImportee> c;
  for (int v = 0; v < 20; ++v) c.append({std::nullopt, QStringLiteral("choix%1").arg(v), QStringLiteral("choix_unique"), {}, cinqModalites()});
  for (int v = 0; v < 12; ++v) c.append({std::nullopt, QStringLiteral("nombre%1").arg(v), QStringLiteral("nombre"), {}, {}});
  for (int v = 0; v < 2; ++v) c.append({std::nullopt, QStringLiteral("echelle%1").arg(v), QStringLiteral("echelle"), {}, {}});
  for (int v = 0; v < 11; ++v) c.append({std::nullopt, QStringLiteral("texte%1").arg(v), QStringLiteral("texte"), {}, {}});
  c.append({std::nullopt, QStringLiteral("multiple"), QStringLiteral("choix_multiple"), {}, cinqModalites()});
  return c;
}

QList<QList<Json>> lignes() {
  static const char* mots[] = {"eau potable", "école primaire", "santé", "marché", "route", "électricité"};
  QList<QList<Json>> l;
  l.reserve(kRepondants);
  for (int r = 0; r < kRepondants; ++r) {
    QList<Json> ligne;
    for (int v = 0; v < 20; ++v) ligne.append(Json(std::to_string(1 + (r * 7 + v) % 5 == 5 ? 9 : 1 + (r * 7 + v) % 5)));
    for (int v = 0; v < 12; ++v) ligne.append(v % 2 ? Json(r % 90 + v) : Json(r * 0.25 + v));
    for (int v = 0; v < 2; ++v) ligne.append(Json(1 + (r + v) % 10));
    for (int v = 0; v < 11; ++v)
      ligne.append(Json(std::string(mots[(r + v) % 6]) + " " + std::to_string((r * 31 + v) % 1000)));
    ligne.append(Json::array({std::to_string(1 + r % 4), std::to_string(1 + (r + 1) % 4)}));
    l.append(std::move(ligne));
  }
  return l;
}

// Built once for the whole run.
const QString& projet() {
  static QTemporaryDir dossier;
  static const QString chemin = [] {
    const QString p = dossier.filePath(QStringLiteral("grand.tessamuro"));
    FichierProjet f = FichierProjet::creer(p, QStringLiteral("Banc"));
    f.importerDonnees(colonnes(), QByteArray("source"), lignes(), QStringLiteral("grand.csv"));
    // Collected interviews carry their start and end.
    f.base().executer(QStringLiteral("UPDATE repondant SET debut = cree_le, fin = cree_le"));
    const QList<Variable> vs = f.variables();
    const auto ajouter = [&](const QString& nom, const QString& type, const Json& recette) {
      const Variable v = f.ajouterVariable(nom, type, {}, {});
      f.enregistrerElement(recette, QStringLiteral("recette"), recettes::idRecette(v.id), nom);
    };
    ajouter(QStringLiteral("regroupe"), QStringLiteral("choix_unique"),
            Recodage(vs.at(0).id, {{"1", "1"}, {"2", "1"}, {"3", "2"}, {"4", "2"}}, false).versJson());
    ajouter(QStringLiteral("classes"), QStringLiteral("choix_unique"), Decoupage(vs.at(20).id, {100, 1000, 10000}).versJson());
    ajouter(QStringLiteral("somme"), QStringLiteral("nombre"),
            Calcul(QString(), formule::analyser(QStringLiteral("[%1] + [%2] * 2").arg(vs.at(20).id, vs.at(21).id))).versJson());
    ajouter(QStringLiteral("ratio"), QStringLiteral("nombre"),
            Json{{"genre", "calcul"}, {"formule", json_souple::utf8(QStringLiteral("[%1] / ([%2] - 5)").arg(vs.at(22).id, vs.at(23).id))}});
    f.fermer();
    // The first opening in a process checks the whole file's integrity; the
    // data state's openings come after it.
    FichierProjet::ouvrir(p).fermer();
    return p;
  }();
  return chemin;
}

// The processor time of the whole process (every thread), in milliseconds.
double processeurMs() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

void BM_BalayageNu(benchmark::State& etat) {
  const QString chemin = projet();
  const double debut = processeurMs();
  for (auto _ : etat) {
    auto base = sqlite::Connexion::ouvrir(chemin, sqlite::ModeOuverture::lecture);
    auto r = base.preparer(QStringLiteral("SELECT repondant_id, variable_id, valeur FROM reponse"));
    qint64 lues = 0;
    while (r.suivante()) {
      benchmark::DoNotOptimize(r.colonne(2));
      ++lues;
    }
    benchmark::DoNotOptimize(lues);
  }
  etat.counters["processeur_ms"] = (processeurMs() - debut) / double(etat.iterations());
}
BENCHMARK(BM_BalayageNu)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_LireTableau(benchmark::State& etat) {
  const QString chemin = projet();
  long memoire = -1;  // the heap the first table keeps; counting it walks the heap, so once
  double processeur = 0;
  for (auto _ : etat) {
    etat.PauseTiming();
    const long avant = memoire < 0 ? memoireEnUsageKo() : 0;
    etat.ResumeTiming();
    const double debut = processeurMs();
    FichierProjet f = FichierProjet::ouvrir(chemin);
    Tableau t = Tableau::lire(f);
    f.fermer();
    processeur += processeurMs() - debut;
    etat.PauseTiming();
    if (t.lignes().size() != std::size_t(kRepondants) || t.variables().size() != 50)
      etat.SkipWithError("table incomplete");
    if (memoire < 0) memoire = memoireEnUsageKo() - avant;
    // The table is let go and freed by a worker before the next read, as a
    // reread after a change of the data finds it.
    t = Tableau();
    travailleurs::pool()->waitForDone();
    etat.ResumeTiming();
  }
  etat.counters["memoire_ko"] = double(memoire);
  etat.counters["processeur_ms"] = processeur / double(etat.iterations());
}
BENCHMARK(BM_LireTableau)->Unit(benchmark::kMillisecond)->MinTime(3);

Tableau tableauLu() {
  FichierProjet f = FichierProjet::ouvrir(projet());
  Tableau t = Tableau::lire(f);
  f.fermer();
  return t;
}

// The first letter typed in a table just read: the folded texts are made.
// Counter: the heap they take.
void BM_PremiereRecherche(benchmark::State& etat) {
  long memoire = -1;
  for (auto _ : etat) {
    etat.PauseTiming();
    Tableau t = tableauLu();
    const long avant = memoire < 0 ? memoireEnUsageKo() : 0;
    etat.ResumeTiming();
    benchmark::DoNotOptimize(t.vue({}, {.recherche = QStringLiteral("z")}));
    etat.PauseTiming();
    if (memoire < 0) memoire = memoireEnUsageKo() - avant;
    t = Tableau();
    travailleurs::pool()->waitForDone();
    etat.ResumeTiming();
  }
  etat.counters["memoire_ko"] = double(memoire);
}
BENCHMARK(BM_PremiereRecherche)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UneLettreDePlus(benchmark::State& etat) {
  const Tableau t = tableauLu();
  t.vue({}, {.recherche = QStringLiteral("zz")});
  for (auto _ : etat) {
    const auto lignes = t.vue({}, {.recherche = QStringLiteral("zzq")});
    if (!lignes.isEmpty()) etat.SkipWithError("a row matched");
    benchmark::DoNotOptimize(lignes);
  }
}
BENCHMARK(BM_UneLettreDePlus)->Unit(benchmark::kMillisecond);

// Sorting by a text column, with a filter on a single choice.
void BM_FiltrerEtTrier(benchmark::State& etat) {
  const Tableau t = tableauLu();
  const QList<FiltrePtr> filtres = {std::make_shared<FiltreModalites>(t.variables().at(0).id, QStringList{"1", "2"})};
  for (auto _ : etat) {
    const auto lignes = t.vue(filtres, {.trierPar = t.variables().at(34).id});
    benchmark::DoNotOptimize(lignes);
  }
}
BENCHMARK(BM_FiltrerEtTrier)->Unit(benchmark::kMillisecond);

// A copy of the survey, which the operations below change.
QString copieDuProjet() {
  static QTemporaryDir dossier;
  static int n = 0;
  const QString c = dossier.filePath(QStringLiteral("copie%1.tessamuro").arg(++n));
  QFile::copy(projet(), c);
  FichierProjet::ouvrir(c).fermer();
  return c;
}

// One formula variable added, then the reread: what a user waits for after
// "Create" in the new-variable dialog. Each iteration adds one more variable.
void BM_OpererUneFormule(benchmark::State& etat) {
  DonneesEtat donnees(copieDuProjet());
  const QString source = donnees.tableau()->variables().at(20).nom;
  int n = 0;
  for (auto _ : etat) {
    const Variable v = donnees.operer([&](Donnees& d) {
      return d.calculer(source + QStringLiteral(" * 2 + 1"), QStringLiteral("calcul%1").arg(++n), {}, {});
    });
    if (!donnees.tableau() || !donnees.tableau()->variable(v.id) || donnees.lignes().size() != kRepondants)
      etat.SkipWithError("the new variable is not in the table");
    // The old table is freed by a worker meanwhile, outside the measure.
    etat.PauseTiming();
    travailleurs::pool()->waitForDone();
    etat.ResumeTiming();
  }
}
BENCHMARK(BM_OpererUneFormule)->Unit(benchmark::kMillisecond)->Iterations(8);

// The operation alone, the file opened and closed around it: what `operer`
// adds to the reread.
void BM_UneFormuleSansRelire(benchmark::State& etat) {
  const QString chemin = copieDuProjet();
  const QString source = DonneesEtat(chemin).tableau()->variables().at(20).nom;
  int n = 0;
  for (auto _ : etat) {
    FichierProjet::avec(chemin, [&](FichierProjet& f) {
      Donnees(f).calculer(source + QStringLiteral(" * 2 + 1"), QStringLiteral("calcul%1").arg(++n), {}, {});
    });
  }
}
BENCHMARK(BM_UneFormuleSansRelire)->Unit(benchmark::kMillisecond)->Iterations(8);

// The reread alone, as the workspace does when the data step is shown again.
void BM_RelireLEtat(benchmark::State& etat) {
  DonneesEtat donnees(copieDuProjet());
  for (auto _ : etat) {
    donnees.relire();
    etat.PauseTiming();
    travailleurs::pool()->waitForDone();
    etat.ResumeTiming();
  }
}
BENCHMARK(BM_RelireLEtat)->Unit(benchmark::kMillisecond)->Iterations(8);

// The data screen after one notification of its state, up to the first
// screen of rows painted: `changer` notifies, the screen follows, then it is
// grabbed. The time of the rows shown themselves (Tableau::vue with the same
// search and sort) is measured apart, so that the counter "ecran_ms" is what
// the screen adds to the view.
template <typename Changer>
void mesurerEcran(benchmark::State& etat, Changer changer) {
  static const QString chemin = copieDuProjet();
  DonneesEtat donnees(chemin);
  DonneesVue vue(donnees, false, {});
  vue.resize(1280, 720);
  vue.show();
  donnees.chercher(QStringLiteral("x"));  // the folded texts are made once, outside the measure
  donnees.chercher(QString());
  vue.grab();
  double total = 0, propre = 0;
  int n = 0;
  for (auto _ : etat) {
    const auto debut = std::chrono::steady_clock::now();
    changer(donnees, n++);
    QPixmap image = vue.grab();
    benchmark::DoNotOptimize(image);
    const auto milieu = std::chrono::steady_clock::now();
    OptionsVue options{donnees.recherche(), std::nullopt, donnees.tri() != TmTri::decroissant};
    if (donnees.tri() != TmTri::aucun) options.trierPar = donnees.idChoisi();
    benchmark::DoNotOptimize(donnees.tableau()->vue(donnees.filtres(), options));
    const auto fin = std::chrono::steady_clock::now();
    total += std::chrono::duration<double, std::milli>(milieu - debut).count();
    propre += std::chrono::duration<double, std::milli>(fin - milieu).count();
  }
  etat.counters["vue_ms"] = propre / double(etat.iterations());
  etat.counters["ecran_ms"] = (total - propre) / double(etat.iterations());
}

// One letter more or less in the search box.
void BM_EcranUneLettre(benchmark::State& etat) {
  mesurerEcran(etat, [](DonneesEtat& d, int n) { d.chercher(n % 2 ? QStringLiteral("école 1") : QStringLiteral("école 12")); });
}
BENCHMARK(BM_EcranUneLettre)->Unit(benchmark::kMillisecond)->Iterations(20);

// A tap on a number column's header: chosen, ascending, descending, unsorted.
void BM_EcranToucherEnTete(benchmark::State& etat) {
  mesurerEcran(etat, [](DonneesEtat& d, int) { d.toucherColonne(d.tableau()->variables().at(21).id); });
}
BENCHMARK(BM_EcranToucherEnTete)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
