// Two costs of recordings. Cutting a one-hour 16 kHz mono WAV into pieces of
// at most 300 s for the AI: the target is well under a second (a search of
// the last 20 s of each piece, then a copy). Storing and reading back a
// transcription record of 120 passages on a password-protected project, as
// the editing screen does at every keystroke: the target is under 20 ms; and
// the same keystroke typed into the screen itself, which opens the file,
// stores the record, closes the file and refreshes what depends on the text.
#include "audio/onde.h"
#include "appareil_reel.h"
#include "features/audio/traduction_page.h"
#include "projet/audio_projet.h"
#include "projet/fichier_projet.h"

#include "boucle_mesuree.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>

using namespace tessamuro;

namespace {

// One hour of a tone whose loudness rises and falls every few seconds.
QByteArray uneHeure() {
  constexpr qint64 n = 3600LL * 16000;
  QByteArray wav = onde::enteteWav(1, 16000, static_cast<std::uint32_t>(2 * n));
  wav.resize(44 + 2 * n);
  for (qint64 i = 0; i < n; ++i) {
    const double enveloppe = 0.5 + 0.5 * std::sin(double(i) / 16000.0 * 1.7);
    const auto s = static_cast<qint16>(std::lround(9000 * enveloppe * std::sin(double(i) * 0.11)));
    qToLittleEndian<qint16>(s, wav.data() + 44 + 2 * i);
  }
  return wav;
}

void BM_DecouperUneHeure(benchmark::State& etat) {
  const QByteArray wav = uneHeure();
  qsizetype morceaux = 0;
  for (auto _ : etat) {
    const auto liste = onde::decouperWav(wav);
    morceaux = liste ? liste->size() : 0;
    benchmark::DoNotOptimize(liste);
  }
  etat.counters["morceaux"] = double(morceaux);
}
BENCHMARK(BM_DecouperUneHeure)->Unit(benchmark::kMillisecond);

// The same hour turned into pieces for the AI while the event loop ticks
// every 5 ms: the longest gap between two ticks is what a user would feel
// (the target is under 50 ms).
void BM_InterfacePendantLaDecoupe(benchmark::State& etat) {
  const QByteArray wav = uneHeure();
  QTemporaryDir dossier;
  AppareilReel appareil(dossier.path(), QStringLiteral("banc"));
  double pire = 0;
  qsizetype pieces = 0;
  for (auto _ : etat) {
    pire = std::max(pire, banc::attenteMaximale([&]() -> QCoro::Task<> {
      const QList<PieceIa> liste = co_await traduction_page::piecesAudioIa(appareil, wav, QStringLiteral("heure.wav"));
      pieces = liste.size();
    }));
  }
  etat.counters["attente_max_ms"] = pire;
  etat.counters["pieces"] = double(pieces);
}
BENCHMARK(BM_InterfacePendantLaDecoupe)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

TraductionAudio record120() {
  TraductionAudio t{.audio = QStringLiteral("a1"), .langue = QStringLiteral("bci"), .duree = 120 * 30'000};
  t.passages = traduction::decouper(t.duree);
  for (qsizetype i = 0; i < t.passages.size(); ++i) {
    Traduction v{.auteur = QStringLiteral("Awa Koné"),
                 .date = 1'700'000'000'000'000 + i * 1000,
                 .texte = QStringLiteral("Passage %1 : elle explique le prix du riz au marché, les trajets du matin "
                                         "et l'école des enfants, avec quelques mots en baoulé.").arg(i),
                 .relue = i % 3 == 0};
    Traduction ia = v;
    ia.auteur = QStringLiteral("IA");
    ia.automatique = true;
    ia.phrases = {{i * 30'000, i * 30'000 + 12'000, QStringLiteral("Première phrase du passage.")},
                  {i * 30'000 + 12'000, i * 30'000 + 29'000, QStringLiteral("Seconde phrase du passage.")}};
    t.passages[i].traductions = {v, ia};
  }
  return t;
}

void BM_EnregistrerEtRelireUnRecordProtege(benchmark::State& etat) {
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("enquete.tessamuro"));
  {
    FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Enquête"));
    f.proteger(QStringLiteral("mot de passe"));
  }
  FichierProjet f = FichierProjet::ouvrir(chemin, QStringLiteral("mot de passe"));
  TraductionAudio t = record120();
  traduction::enregistrerTraduction(f, t);
  int frappe = 0;
  for (auto _ : etat) {
    // A keystroke in the first passage's text.
    t.passages[0].traductions[0].texte += QChar(u'a' + frappe++ % 26);
    traduction::enregistrerTraduction(f, t);
    benchmark::DoNotOptimize(traduction::lireTraduction(f, t.audio));
  }
  etat.counters["octets"] = double(json_souple::versTexte(traduction::versJson(t)).toUtf8().size());
}
BENCHMARK(BM_EnregistrerEtRelireUnRecordProtege)->Unit(benchmark::kMillisecond);

void BM_FrappeDansLEcranProtege(benchmark::State& etat) {
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("enquete.tessamuro"));
  TraductionAudio t = record120();
  {
    FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Enquête"));
    f.proteger(QStringLiteral("mot de passe"));
  }
  {
    // Opening with the password once remembers it for the run, as the project page does.
    FichierProjet f = FichierProjet::ouvrir(chemin, QStringLiteral("mot de passe"));
    QByteArray wav = onde::enteteWav(1, 16000, 32000);
    wav.resize(44 + 32000);
    t.audio = f.ajouterPieceJointe(wav, QStringLiteral("audio"), QStringLiteral("a.wav"));
    traduction::enregistrerTraduction(f, t);
  }
  AppareilReel appareil(dossier.filePath(QStringLiteral("tmp")), QStringLiteral("banc"));
  TraductionPage page({.chemin = chemin, .audioId = t.audio, .titre = QStringLiteral("Entretien"),
                       .appareil = &appareil});
  page.resize(1280, 720);
  page.show();
  while (!page.traduction() && !page.erreur()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  QString texte = t.passages[0].traductions[0].texte;
  for (auto _ : etat) {
    texte += QChar(char16_t(u'a' + texte.size() % 26));
    page.texteChange(0, 0, texte);
  }
  etat.counters["stocke"] = page.traduction() && page.traduction()->passages[0].traductions[0].texte == texte;
}
BENCHMARK(BM_FrappeDansLEcranProtege)->Unit(benchmark::kMillisecond);

}  // namespace
