// The corpus of the coding screen at its largest expected size, 10 MB of
// interview text in 200 documents: a search (run at each keystroke) and the
// state's reread (after every change) should stay under 100 ms, the word
// counts under a second; writing a REFI-QDA project of 20,000 coded passages
// under 2 s.
#include "features/codage/codage_etat.h"
#include "projet/fichier_projet.h"
#include "qualitatif/analyse_corpus.h"
#include "qualitatif/refi_qda.h"

#include <benchmark/benchmark.h>

#include <QStringList>
#include <QTemporaryDir>

#include <random>
#include <vector>

using namespace tessamuro;

namespace {

constexpr int nombreDocuments = 200;
constexpr qsizetype taille = 50'000;  // units per document: 10 MB in all
constexpr int nombrePassages = 20'000;

// Interview text: words drawn from a vocabulary of 30,000 forms made of
// French syllables (accents included), by Zipf's law as in natural language,
// in sentences opened by speaker labels.
QString texteEntretien(std::mt19937& alea) {
  static const QStringList syllabes = {"la", "ré", "tion", "con", "mè", "ni", "pro", "è", "ça", "vi", "dé",
                                       "men", "ter", "sa", "ou", "ble", "cœ", "ti", "pa", "gé", "ra", "lo"};
  static const QStringList locuteurs = {"Enquêteur : ", "Awa : ", "Moussa : "};
  // Built on the first call from its own generator, so the vocabulary does not depend on the state
  // of `alea`. Entries can repeat: about a quarter have one syllable, and there are only 22
  // syllables.
  static const auto vocabulaire = [] {
    std::mt19937 a(3);
    std::uniform_int_distribution<int> syllabe(0, static_cast<int>(syllabes.size()) - 1);
    std::uniform_int_distribution<int> longueur(1, 4);
    QStringList mots;
    for (int k = 0; k < 30'000; ++k) {
      QString m;
      for (int s = longueur(a); s > 0; --s) m += syllabes[syllabe(a)];
      mots.append(m);
    }
    return mots;
  }();
  // Entry k - 1 has weight 1 / k, so the first word comes up about twice as often as the second
  // and three times as often as the third. There must be no more weights than words, since the
  // drawn number indexes `vocabulaire` directly.
  static std::discrete_distribution<int> zipf = [] {
    std::vector<double> poids;
    for (int k = 1; k <= 30'000; ++k) poids.push_back(1.0 / k);
    return std::discrete_distribution<int>(poids.begin(), poids.end());
  }();
  QString t;
  t.reserve(taille + 64);
  std::uniform_int_distribution<int> phrase(8, 30);
  // The last sentence is finished rather than cut, so a text is at least `taille` units long and
  // usually a little more.
  while (t.size() < taille) {
    t += locuteurs[static_cast<qsizetype>(alea() % locuteurs.size())];
    for (int m = phrase(alea); m > 0; --m) {
      t += vocabulaire[zipf(alea)];
      t += m == 1 ? QStringLiteral(".\n") : QStringLiteral(" ");
    }
  }
  return t;
}

// The same corpus in two forms: a project file for the benchmark that opens one, and lists in
// memory for those that call the analysis and export functions directly. `dossier` must stay
// declared before `chemin`, whose initialiser uses it.
struct Corpus {
  QTemporaryDir dossier;
  QString chemin = dossier.filePath(QStringLiteral("corpus.tessamuro"));
  QList<DocumentCorpus> documents;
  QList<CodeTheme> codes;
  QList<Passage> passages;
  refi_qda::MemosCorpus memos;

  Corpus() {
    FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Banc"));
    std::mt19937 alea(7);
    f.transaction([&] {
      for (int d = 0; d < nombreDocuments; ++d)
        documents.append(f.ajouterDocument(texteEntretien(alea), QStringLiteral("Entretien %1").arg(d + 1)));
      for (int c = 0; c < 30; ++c)
        codes.append(f.ajouterCode(QStringLiteral("Code %1").arg(c), c < 6 ? std::nullopt : std::optional(codes[c % 6].id)));
      std::uniform_int_distribution<int> doc(0, nombreDocuments - 1);
      // The latest start is 49,600 and the greatest length 300, so a passage ends at 49,900 at
      // most, inside even the shortest document.
      std::uniform_int_distribution<qsizetype> debut(0, taille - 400);
      std::uniform_int_distribution<qsizetype> longueur(5, 300);
      for (int p = 0; p < nombrePassages; ++p) {
        const qsizetype a = debut(alea);
        const Passage passage = f.coder(codes[p % codes.size()].id, a, documents[doc(alea)].id, a + longueur(alea));
        // One passage in ten carries a memo, 2,000 in all, so the export has memos to write as
        // well.
        if (p % 10 == 0) f.definirMemo(QStringLiteral("codage"), passage.id, QStringLiteral("Mémo %1").arg(p));
      }
    });
    // Read back from the project, so these lists are what the file returns; the passages were not
    // collected while they were being coded.
    codes = f.codes();
    passages = f.passages();
    memos.passages = f.memos(QStringLiteral("codage"));
    f.fermer();
  }
};

// Made on the first call and shared by the benchmarks, each of which calls it before its loop to
// keep the building out of the measure.
Corpus& corpus() {
  static Corpus c;
  return c;
}

void BM_Rechercher(benchmark::State& etat) {
  const auto& documents = corpus().documents;
  // The generated text can hold this word only in lower case, from the syllables "mè" and "ni";
  // the query has a capital and an accent.
  for (auto _ : etat) benchmark::DoNotOptimize(corpus::rechercher(documents, QStringLiteral("Mèni")));
}
BENCHMARK(BM_Rechercher)->Unit(benchmark::kMillisecond);

void BM_Frequences(benchmark::State& etat) {
  const auto& documents = corpus().documents;
  for (auto _ : etat) benchmark::DoNotOptimize(corpus::frequences(documents));
}
BENCHMARK(BM_Frequences)->Unit(benchmark::kMillisecond);

void BM_Relire(benchmark::State& etat) {
  // Opened once outside the loop, so the rounds time the reread alone and not the first opening.
  CodageEtat codage(corpus().chemin);
  for (auto _ : etat) codage.relire();
  etat.counters["passages"] = static_cast<double>(codage.passages().size());
}
BENCHMARK(BM_Relire)->Unit(benchmark::kMillisecond);

void BM_Effectifs(benchmark::State& etat) {
  const Corpus& c = corpus();
  for (auto _ : etat) benchmark::DoNotOptimize(corpus::effectifsDesCodes(c.codes, c.passages));
}
BENCHMARK(BM_Effectifs)->Unit(benchmark::kMillisecond);

void BM_Exporter20000Passages(benchmark::State& etat) {
  const Corpus& c = corpus();
  qsizetype octets = 0;
  // Keeping the size uses the result of each export and also feeds the counter, which reports the
  // last archive written.
  for (auto _ : etat) octets = refi_qda::ecrireQdpx(c.codes, c.documents, c.memos, QStringLiteral("Banc"), c.passages).size();
  etat.counters["octets"] = static_cast<double>(octets);
}
BENCHMARK(BM_Exporter20000Passages)->Unit(benchmark::kMillisecond);

void BM_Lire20000Passages(benchmark::State& etat) {
  const Corpus& c = corpus();
  // The archive is written once before the loop, so only its reading is timed.
  const QByteArray qdpx = refi_qda::ecrireQdpx(c.codes, c.documents, c.memos, QStringLiteral("Banc"), c.passages);
  for (auto _ : etat) benchmark::DoNotOptimize(refi_qda::lireQdpx(qdpx));
}
BENCHMARK(BM_Lire20000Passages)->Unit(benchmark::kMillisecond);

}  // namespace
