// The recordings screen's on-device bulk transcription through the real
// device services, with the stand-in speech-to-text library and a model
// file whose digest is the expected one.
#include "appareil_reel.h"
#include "audio/onde.h"
#include "audio/transcription.h"
#include "design/alerte.h"
#include "features/audio/audios_page.h"
#include "projet/audio_projet.h"
#include "projet/fichier_projet.h"
#include "qt/attendre.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

QByteArray wavUneSeconde() {
  QByteArray w = onde::enteteWav(1, 16000, 32000);
  for (int i = 0; i < 16000; ++i) w.append(i % 2 ? "\x10\x00" : "\xf0\xff", 2);
  return w;
}

TEST(AudiosAppareilReel, TranscriptionDeTousSurLAppareil) {
  essais::Langue francais(QLocale::French);
  QTemporaryDir dossier;
  const QString modeles = dossier.filePath(QStringLiteral("support/whisper_models"));
  QDir().mkpath(modeles);
  QFile modele(QDir(modeles).filePath(QLatin1String(transcription::nomModele)));
  ASSERT_TRUE(modele.open(QIODevice::WriteOnly));
  modele.write("un modele de test");
  modele.close();
  const QString empreinte =
      QString::fromLatin1(QCryptographicHash::hash("un modele de test", QCryptographicHash::Sha256).toHex());
  AppareilReel appareil(dossier.filePath(QStringLiteral("tmp")), QStringLiteral("id"));
  appareil.utiliserTranscripteur(std::make_unique<Transcripteur>(
      QStringLiteral(TM_TRANSCRIPTION_FACTICE), modeles, transcription::SourceModele{.empreinte = empreinte}));

  const QString chemin = dossier.filePath(QStringLiteral("enquete.tessamuro"));
  QStringList ids;
  FichierProjet::creer(chemin, QStringLiteral("Enquête")).fermer();
  FichierProjet::avec(chemin, [&](FichierProjet& f) {
                        for (const char* langue : {"fr", "en", "bci"}) {
                          const QString id = f.ajouterPieceJointe(wavUneSeconde(), "audio", "a.wav", std::nullopt,
                                                                  "audio/wav");
                          traduction::enregistrerTraduction(
                              f, TraductionAudio{.audio = id, .langue = QString::fromLatin1(langue), .duree = 1000});
                          ids << id;
                        }
                      });
  AudiosPage page({.chemin = chemin, .appareil = &appareil});
  page.resize(1280, 720);
  page.show();
  essais::attendreQue([&] { return page.modelePresent(); });
  ASSERT_TRUE(page.modelePresent());
  essais::attendre(page.transcrireTout());
  FichierProjet::avec(chemin, [&](FichierProjet& f) {
    for (int i = 0; i < 2; ++i) {
      const TraductionAudio t = traduction::lireTraduction(f, ids[i]);
      EXPECT_EQ(t.texte(), "Bonjour à tous. Deuxième phrase.") << i;
      EXPECT_EQ(t.passages.at(0).traductions.at(0).phrases.size(), 2) << i;
    }
    EXPECT_TRUE(traduction::lireTraduction(f, ids[2]).passages.isEmpty());
  });
  auto* avis = page.findChild<TmAlerte*>("avis");
  ASSERT_NE(avis, nullptr);
  EXPECT_EQ(avis->texte(), "2 audios transcrits sur 2, à relire.");
}

}  // namespace
}  // namespace tessamuro
