// The coding screen over one long interview: a document of 100,000
// characters holding 2,000 coded passages under 30 codes. A tap on a passage
// and a coding of the selection each rebuild the screen; from the gesture to
// the next picture both should stay under 100 ms.
#include "features/codage/codage_etat.h"
#include "features/codage/codage_page.h"
#include "features/codage/codage_vue.h"
#include "design/composants_qualitatif.h"
#include "design/dialogue.h"
#include "projet/fichier_projet.h"
#include "projet/projet_qda.h"
#include "qt/appareil_muet.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <map>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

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

namespace {

// The three ways a corpus grows, as a REFI-QDA import leaves them:
// - a code book of `codes` codes (a hundred themes holding the others), each
//   coding one passage of a hundred interviews of 10,000 characters;
// - `documents` short answers, each coded once;
// - `passages` passages of two codes in one text of a million characters.
struct GrandProjet {
  QTemporaryDir dossier;
  QString chemin = dossier.filePath(QStringLiteral("grand.tessamuro"));

  GrandProjet(qsizetype codes, qsizetype documents, qsizetype passages) {
    ProjetQda p;
    for (qsizetype t = 0; t < std::min<qsizetype>(codes, 100); ++t)
      p.codes.append({.guid = QStringLiteral("c%1").arg(t), .nom = QStringLiteral("Thème %1").arg(t)});
    for (qsizetype k = 100; k < codes; ++k)
      p.codes.append({.guid = QStringLiteral("c%1").arg(k), .nom = QStringLiteral("Code %1").arg(k),
                      .parentGuid = QStringLiteral("c%1").arg(k % 100)});
    if (codes > 0) {
      for (int e = 0; e < 100; ++e) {
        SourceQda s{.nom = QStringLiteral("Entretien %1").arg(e),
                    .texte = QStringLiteral("Un entretien assez long. ").repeated(400)};
        for (qsizetype k = e; k < codes; k += 100)
          s.selections.append({.debut = (k / 100) * 9 % 9'900, .fin = (k / 100) * 9 % 9'900 + 24,
                               .codes = {QStringLiteral("c%1").arg(k)}});
        p.sources.append(s);
      }
    }
    if (codes == 0) {
      p.codes.append({.guid = QStringLiteral("a"), .nom = QStringLiteral("A")});
      p.codes.append({.guid = QStringLiteral("b"), .nom = QStringLiteral("B")});
    }
    for (qsizetype k = 0; k < documents; ++k)
      p.sources.append({.nom = QStringLiteral("Réponse %1").arg(k),
                        .texte = QStringLiteral("Réponse ouverte numéro %1").arg(k),
                        .selections = {{.debut = 0, .fin = 7, .codes = {QStringLiteral("a")}}}});
    if (passages > 0) {
      SourceQda s{.nom = QStringLiteral("Long"), .texte = QStringLiteral("un texte ").repeated(1'000'000 / 9 + 1)};
      for (qsizetype k = 0; k < passages; ++k)
        s.selections.append({.debut = k * 9, .fin = k * 9 + 8, .codes = {k % 2 ? QStringLiteral("a") : QStringLiteral("b")}});
      p.sources.append(s);
    }
    FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Banc"));
    f.importerQda(p);
    f.fermer();
  }
};

GrandProjet& grandProjet(const benchmark::State& etat) {
  static std::map<std::tuple<qsizetype, qsizetype, qsizetype>, std::unique_ptr<GrandProjet>> projets;
  auto& p = projets[{etat.range(0), etat.range(1), etat.range(2)}];
  if (!p) p = std::make_unique<GrandProjet>(etat.range(0), etat.range(1), etat.range(2));
  return *p;
}

void cas(benchmark::internal::Benchmark* b) {
  b->ArgNames({"codes", "documents", "passages"});
  b->Args({10'000, 0, 0})->Args({100'000, 0, 0})->Args({0, 10'000, 0})->Args({0, 100'000, 0})->Args({0, 0, 100'000});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

struct GrandEcran {
  essais::AppareilMuet appareil;
  CodageEtat etat;
  CodageVue vue;

  explicit GrandEcran(const QString& chemin)
      : etat(chemin), vue(CodageVue::Parametres{.etat = &etat, .appareil = &appareil, .nomProjet = QStringLiteral("Banc")}) {
    vue.resize(1280, 720);
    vue.show();
    QCoreApplication::processEvents();
  }
  // The events the change left, then what the window paints: its exposed
  // region, through its backing store.
  void peindre() {
    QCoreApplication::processEvents();
    vue.repaint();
  }
  QScrollBar* barre(const QString& panneau) const {
    for (auto* z : vue.findChildren<QScrollArea*>())
      if (z->isVisible() && z->property("defilement") == panneau) return z->verticalScrollBar();
    return nullptr;
  }
};

// The corpus read as the coding view opens on a project of that size.
void BM_GrandLecture(benchmark::State& etat) {
  GrandProjet& p = grandProjet(etat);
  for (auto _ : etat) {
    CodageEtat lu(p.chemin);
    benchmark::DoNotOptimize(lu.codes().size());
  }
}
BENCHMARK(BM_GrandLecture)->Apply(cas)->Iterations(3);

// The window's part as the view opens with its corpus read on a worker: the
// state, the view and the picture of its loading; the reading itself is
// waited for outside the measure.
void BM_GrandOuverture(benchmark::State& etat) {
  GrandProjet& p = grandProjet(etat);
  essais::AppareilMuet appareil;
  for (auto _ : etat) {
    auto lu = std::make_unique<CodageEtat>(p.chemin, CodageEtat::SurUnTravailleur{});
    auto vue = std::make_unique<CodageVue>(
        CodageVue::Parametres{.etat = lu.get(), .appareil = &appareil, .nomProjet = QStringLiteral("Banc")});
    vue->resize(1280, 720);
    vue->show();
    QCoreApplication::processEvents();
    vue->repaint();
    etat.PauseTiming();
    while (lu->chargement()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    vue.reset();
    lu.reset();
    etat.ResumeTiming();
  }
}
BENCHMARK(BM_GrandOuverture)->Apply(cas)->Iterations(3);

// From the lists read to the first picture: the window's part when an
// import that read them on a worker ends, or when the view opens.
void BM_GrandPremierAffichage(benchmark::State& etat) {
  GrandProjet& p = grandProjet(etat);
  essais::AppareilMuet appareil;
  for (auto _ : etat) {
    etat.PauseTiming();
    {
      CodageEtat lu(p.chemin);
      etat.ResumeTiming();
      auto vue = std::make_unique<CodageVue>(
          CodageVue::Parametres{.etat = &lu, .appareil = &appareil, .nomProjet = QStringLiteral("Banc")});
      vue->resize(1280, 720);
      vue->show();
      QCoreApplication::processEvents();
      vue->repaint();
      etat.PauseTiming();
    }
    etat.ResumeTiming();
  }
}
BENCHMARK(BM_GrandPremierAffichage)->Apply(cas)->Iterations(3);

// One rebuild (a selection in the text) and its picture.
void BM_GrandSelection(benchmark::State& etat) {
  GrandEcran ecran(grandProjet(etat).chemin);
  ecran.peindre();
  int k = 0;
  for (auto _ : etat) {
    ecran.etat.selectionner(k % 20, k % 20 + 4);
    ++k;
    ecran.peindre();
  }
}
BENCHMARK(BM_GrandSelection)->Apply(cas)->Iterations(10);

// A page down in the codes and corpus panels, and the picture.
void BM_GrandDefilement(benchmark::State& etat) {
  GrandEcran ecran(grandProjet(etat).chemin);
  ecran.peindre();
  QScrollBar* codes = ecran.barre(QStringLiteral("codes"));
  QScrollBar* corpus = ecran.barre(QStringLiteral("corpus"));
  if (!codes || !corpus) {
    etat.SkipWithError("no panel");
    return;
  }
  int k = 0;
  for (auto _ : etat) {
    codes->setValue((k * 7919 * codes->pageStep()) % std::max(1, codes->maximum()));
    corpus->setValue((k * 7919 * corpus->pageStep()) % std::max(1, corpus->maximum()));
    ++k;
    ecran.peindre();
  }
}
BENCHMARK(BM_GrandDefilement)->Apply(cas)->Iterations(20);

// A tap on a passage of the chosen document, and the picture.
void BM_GrandToucher(benchmark::State& etat) {
  GrandEcran ecran(grandProjet(etat).chemin);
  ecran.peindre();
  const QList<Passage> passages = ecran.etat.passagesDuDocument();
  if (passages.isEmpty()) {
    etat.SkipWithError("no passage");
    return;
  }
  int k = 0;
  for (auto _ : etat) {
    ecran.vue.toucher(passages[(k++ * 97) % passages.size()].debut);
    ecran.peindre();
  }
}
BENCHMARK(BM_GrandToucher)->Apply(cas)->Iterations(10);

// The same tap as a person makes it: a click on a passage in sight, through
// the text's own handling of the mouse (the caret placed under the pointer),
// and the picture.
void BM_GrandToucherALaSouris(benchmark::State& etat) {
  GrandEcran ecran(grandProjet(etat).chemin);
  ecran.peindre();
  auto* texte = ecran.vue.findChild<TmTexteCode*>(QStringLiteral("texte"));
  if (!texte) {
    etat.SkipWithError("no text");
    return;
  }
  std::vector<QPoint> points;
  for (const Passage& p : ecran.etat.passagesDuDocument()) {
    QTextCursor c(texte->document());
    c.setPosition(int(p.debut) + 1);
    const QRect r = texte->cursorRect(c);
    if (r.bottom() < 600) points.push_back(r.center());
  }
  if (points.empty()) {
    etat.SkipWithError("no passage in sight");
    return;
  }
  size_t k = 0;
  for (auto _ : etat) {
    QTest::mouseClick(texte->viewport(), Qt::LeftButton, {}, points[(k++ * 97) % points.size()]);
    ecran.peindre();
  }
  if (!ecran.etat.passageMontre()) etat.SkipWithError("no passage shown");
}
BENCHMARK(BM_GrandToucherALaSouris)->Apply(cas)->Iterations(10);

// A selection coded with a code (the click on a proposed code), and the
// picture; the passage is taken back outside the measure.
void BM_GrandCodage(benchmark::State& etat) {
  GrandEcran ecran(grandProjet(etat).chemin);
  ecran.peindre();
  const QString code = ecran.etat.codes().last().id;
  const qint64 longueur = ecran.etat.document()->texte.size();
  int k = 0;
  for (auto _ : etat) {
    etat.PauseTiming();
    const qint64 a = (k++ * 131) % (longueur - 10);
    ecran.etat.selectionner(a, a + 5);
    ecran.peindre();
    etat.ResumeTiming();
    if (!ecran.etat.coderAvec(code)) etat.SkipWithError("coding failed");
    ecran.peindre();
    etat.PauseTiming();
    if (ecran.etat.passageMontre()) ecran.etat.decoder(*ecran.etat.passageMontre());
    ecran.peindre();
    etat.ResumeTiming();
  }
}
BENCHMARK(BM_GrandCodage)->Apply(cas)->Iterations(10);

// The "Code the passage" dialog opened on a selection, up to its picture,
// then closed outside the measure.
void BM_GrandDialogueCoder(benchmark::State& etat) {
  GrandEcran ecran(grandProjet(etat).chemin);
  ecran.peindre();
  ecran.etat.selectionner(0, 5);
  ecran.peindre();
  for (auto _ : etat) {
    QCoro::Task<> tache = codage_page::coderLePassage(&ecran.vue, ecran.etat);
    QCoreApplication::processEvents();
    auto* d = ecran.vue.findChild<TmDialogue*>(QStringLiteral("dialogue-coder"));
    if (!d) {
      etat.SkipWithError("no dialog");
      return;
    }
    d->repaint();
    etat.PauseTiming();
    d->reject();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    etat.ResumeTiming();
  }
}
BENCHMARK(BM_GrandDialogueCoder)->Apply(cas)->Iterations(5);

}  // namespace
