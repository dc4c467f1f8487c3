// A cross table of two variables over 100,000 respondents, from the project
// file to the blocks of the cross-table view, the way the analysis step goes:
// the data state reads the table, the two variables are coded, the request is
// written, the engine computes, its reply is read back, and the view lays the
// table, notes and test card out. Each stage is timed apart (counters in
// milliseconds per pass: lecture, codage, requete, moteur, reponse, vue)
// beside the whole pass, which should take well under a second.
#include "features/analyse/analyse_vue.h"
#include "features/donnees/donnees_etat.h"
#include "moteur/atelier.h"
#include "projet/fichier_projet.h"

#include <benchmark/benchmark.h>

#include <QLibrary>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

using namespace tessamuro;

namespace {

constexpr int kRepondants = 100'000;

QList<Modalite> modalites(int n) {
  QList<Modalite> m;
  for (int i = 1; i <= n; ++i) m.append({QString::number(i), QStringLiteral("Réponse %1").arg(i), false});
  m.append({QStringLiteral("9"), QStringLiteral("Ne sait pas"), true});
  return m;
}

// Built once for the whole run: a region of six categories and an age band of
// four, with missing answers and non-responses.
const QString& projet() {
  static QTemporaryDir dossier;
  static const QString chemin = [] {
    const QString p = dossier.filePath(QStringLiteral("croise.tessamuro"));
    QList<QList<Json>> lignes;
    lignes.reserve(kRepondants);
    for (int r = 0; r < kRepondants; ++r) {
      QList<Json> l;
      l.append(r % 50 == 0 ? Json() : Json(std::to_string(r % 30 == 0 ? 9 : 1 + (r * 7) % 6)));
      l.append(Json(std::to_string(1 + (r * 13) % 4)));
      lignes.append(std::move(l));
    }
    FichierProjet f = FichierProjet::creer(p, QStringLiteral("Banc"));
    f.importerDonnees({{std::nullopt, QStringLiteral("region"), QStringLiteral("choix_unique"), {}, modalites(6)},
                       {std::nullopt, QStringLiteral("tranche"), QStringLiteral("choix_unique"), {}, modalites(4)}},
                      QByteArray("source"), lignes, QStringLiteral("croise.csv"));
    f.fermer();
    // The first opening in a process checks the whole file's integrity.
    FichierProjet::ouvrir(p).fermer();
    return p;
  }();
  return chemin;
}

double ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_CroiseDuFichierALaVue(benchmark::State& etat) {
  // The engine's two C functions, bound as the application binds them, so
  // that its own time is told apart from reading its reply.
  QLibrary bibliotheque(moteur::cheminBibliotheque());
  const auto analyser = reinterpret_cast<char* (*)(const char*)>(bibliotheque.resolve("tessamuro_analyser"));
  const auto liberer = reinterpret_cast<void (*)(char*)>(bibliotheque.resolve("tessamuro_liberer"));
  const MoteurNatif* natif = Moteur::natif();
  if (!analyser || !liberer || !natif) {
    etat.SkipWithError("no engine library beside the program");
    return;
  }
  const QString& chemin = projet();
  double lecture = 0, codage = 0, requete = 0, calcul = 0, reponse = 0, vue = 0;
  using horloge = std::chrono::steady_clock;
  for (auto _ : etat) {
    const auto t0 = horloge::now();
    DonneesEtat donnees(chemin);
    const Tableau& t = *donnees.tableau();
    const auto t1 = horloge::now();
    const Variable& region = t.variables().at(0);
    const Variable& tranche = t.variables().at(1);
    const Atelier a(*natif, t);
    const Codes l = atelier::_codes(t, region, a.lignes());
    const Codes c = atelier::_codes(t, tranche, a.lignes());
    const auto t2 = horloge::now();
    const std::string texte = atelier::requeteCroisee("tableau_croise", l, c);
    const auto t3 = horloge::now();
    const std::unique_ptr<char, void (*)(char*)> brut(analyser(texte.c_str()), liberer);
    const auto t4 = horloge::now();
    Json lu = Json::parse(brut.get());
    const Resultat resultat{GenreResultat::croise, std::move(lu["resultat"]), l.libelles, c.libelles};
    const auto t5 = horloge::now();
    ContexteVue contexte;
    contexte.ligne = atelier::nomVariable(region);
    contexte.colonne = atelier::nomVariable(tranche);
    QList<QWidget*> blocs = AnalyseVue::_croise(contexte, resultat);
    blocs << AnalyseVue::_croisePondere(contexte, resultat);
    const auto t6 = horloge::now();
    etat.PauseTiming();
    if (blocs.size() < 3 || !resultat.objet("test")) etat.SkipWithError("no test card");
    qDeleteAll(blocs);
    etat.ResumeTiming();
    lecture += ms(t1 - t0);
    codage += ms(t2 - t1);
    requete += ms(t3 - t2);
    calcul += ms(t4 - t3);
    reponse += ms(t5 - t4);
    vue += ms(t6 - t5);
  }
  const double n = double(etat.iterations());
  etat.counters["lecture_ms"] = lecture / n;
  etat.counters["codage_ms"] = codage / n;
  etat.counters["requete_ms"] = requete / n;
  etat.counters["moteur_ms"] = calcul / n;
  etat.counters["reponse_ms"] = reponse / n;
  etat.counters["vue_ms"] = vue / n;
}
BENCHMARK(BM_CroiseDuFichierALaVue)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
