// The screens over a project of 6,000 variables (a Demographic and Health
// Survey's size), in one run:
//   - the data screen's first paint: from making the screen over the data
//     state already read to its first picture (the grid of 6,002 columns);
//     the reading of the state is printed beside it (a counter, seconds);
//   - the analysis screen's first paint (its pickers over 6,000 candidates,
//     its list of variables);
//   - one keystroke of a variable search over the 6,000 names of the
//     analysis screen's list: from the key to the list shown again and
//     painted (a letter typed, then rubbed out, by turns);
//   - the same keystroke in the data screen's search box, which searches the
//     rows' values.
// The project has 100 respondents unless TM_BANC_REPONDANTS says otherwise;
// TM_BANC_PROJET names a project file to reuse (made there when absent).
#include "design/champ.h"
#include "design/theme.h"
#include "features/analyse/analyse_choix.h"
#include "features/analyse/analyse_etat.h"
#include "features/analyse/analyse_vue.h"
#include "features/donnees/donnees_etat.h"
#include "features/donnees/donnees_vue.h"
#include "qt/attendre.h"
#include "qt/grand_projet.h"
#include "statut_noyau.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tessamuro;

namespace {

constexpr int variables = 6000;

long memoireResidenteKo() { return statut_noyau::ko("VmRSS:"); }

// The project and its data state, made once for the whole run.
struct Projet {
  QTemporaryDir dossier;
  QString chemin;
  std::unique_ptr<DonneesEtat> etat;
  double lecture = 0;  // seconds to read the data state

  static Projet& de() {
    // Let go with the application, while its thread pool, which frees a
    // large table, still runs.
    static Projet* projet = [] {
      auto* q = new Projet;
      qAddPostRoutine([] { delete projet; });
      return q;
    }();
    Projet& p = *projet;
    if (p.etat) return p;
    p.chemin = qEnvironmentVariable("TM_BANC_PROJET");
    if (p.chemin.isEmpty()) p.chemin = p.dossier.filePath(QStringLiteral("dhs.tessamuro"));
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TM_BANC_REPONDANTS", &ok);
    if (!QFileInfo::exists(p.chemin)) essais::fabriquerGrandProjet(p.chemin, variables, ok && n > 0 ? n : 100);
    QElapsedTimer montre;
    montre.start();
    p.etat = std::make_unique<DonneesEtat>(p.chemin);
    p.lecture = double(montre.nsecsElapsed()) / 1e9;
    return p;
  }
};

// The program's window as the project page holds a screen: themed, 1280 × 800.
std::unique_ptr<QWidget> fenetre() {
  auto f = std::make_unique<QWidget>();
  TmTheme::appliquer(f.get(), TmTheme::clair());
  f->resize(1280, 800);
  return f;
}

QLineEdit* editeur(QWidget& racine, const char* nom) {
  for (auto* c : racine.findChildren<TmChamp*>(QLatin1String(nom)))
    if (auto* l = qobject_cast<QLineEdit*>(c->editeur())) return l;
  return nullptr;
}

// One key given to the focused field, then everything it started, until the
// window's thread is free: the rebuilds it queued and the paint.
void frappe(QWidget& cible, QWidget& fenetre, bool effacer) {
  if (effacer) QTest::keyClick(&cible, Qt::Key_Backspace);
  else QTest::keyClicks(&cible, QStringLiteral("7"));
  essais::tourner();
  fenetre.repaint();
}

void BM_PremierAffichageDonnees(benchmark::State& etat) {
  Projet& p = Projet::de();
  static long premiere = -1;  // the first screen's growth in the process
  for (auto _ : etat) {
    const long avant = memoireResidenteKo();
    auto f = fenetre();
    auto* vue = new DonneesVue(*p.etat, false, {}, f.get());
    vue->setGeometry(f->rect());
    f->show();
    QPixmap image = f->grab();
    benchmark::DoNotOptimize(image);
    if (premiere < 0) premiere = memoireResidenteKo() - avant;
    etat.PauseTiming();
    f.reset();
    essais::tourner();
    etat.ResumeTiming();
  }
  etat.counters["lecture_s"] = p.lecture;
  etat.counters["memoire_ko"] = double(premiere);
  etat.counters["variables"] = double(p.etat->tableau()->variables().size());
  etat.counters["lignes"] = double(p.etat->tableau()->lignes().size());
}
BENCHMARK(BM_PremierAffichageDonnees)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PremierAffichageAnalyse(benchmark::State& etat) {
  Projet& p = Projet::de();
  for (auto _ : etat) {
    AnalyseEtat analyse(*p.etat);
    auto f = fenetre();
    auto* vue = new AnalyseVue(analyse, false, false, {}, f.get());
    vue->setGeometry(f->rect());
    f->show();
    QPixmap image = f->grab();
    benchmark::DoNotOptimize(image);
    etat.PauseTiming();
    f.reset();
    essais::tourner();
    etat.ResumeTiming();
  }
}
BENCHMARK(BM_PremierAffichageAnalyse)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrappeRechercheVariable(benchmark::State& etat) {
  Projet& p = Projet::de();
  AnalyseEtat analyse(*p.etat);
  auto f = fenetre();
  auto* vue = new AnalyseVue(analyse, false, false, {}, f.get());
  vue->setGeometry(f->rect());
  f->show();
  essais::tourner();
  QLineEdit* champ = editeur(*vue, "recherche");
  if (!champ) {
    etat.SkipWithError("no search field");
    return;
  }
  champ->setFocus();
  bool effacer = false;
  for (auto _ : etat) {
    frappe(*champ, *f, effacer);
    effacer = !effacer;
  }
  etat.counters["noms"] = double(p.etat->tableau()->variables().size());
}
BENCHMARK(BM_FrappeRechercheVariable)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrappeRechercheDonnees(benchmark::State& etat) {
  Projet& p = Projet::de();
  auto f = fenetre();
  auto* vue = new DonneesVue(*p.etat, false, {}, f.get());
  vue->setGeometry(f->rect());
  f->show();
  essais::tourner();
  QLineEdit* champ = editeur(*vue, "recherche");
  if (!champ) {
    etat.SkipWithError("no search field");
    return;
  }
  champ->setFocus();
  bool effacer = false;
  for (auto _ : etat) {
    frappe(*champ, *f, effacer);
    effacer = !effacer;
  }
  p.etat->chercher({});
  etat.counters["lignes"] = double(p.etat->tableau()->lignes().size());
}
BENCHMARK(BM_FrappeRechercheDonnees)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
