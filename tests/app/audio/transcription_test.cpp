// On-device transcription through a stand-in library with the same C
// interface: loading by absolute path, the model's digest check, the segment
// filters and the time units, and the answers without library or model.
#include "appareil_reel.h"

#include "audio/onde.h"
#include "audio/transcription.h"
#include "systeme/canaux.h"

#include "qt/attendre.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantMap>

namespace tessamuro {
namespace {

using namespace transcription;

TEST(SegmentGarde, FiltersOfSoundLabelsAndCredits) {
  // A label in brackets, stars or music notes is rejected when it makes up the whole segment; with
  // speech after it the segment stays. Credits are recognised whatever their case, apostrophe or
  // final mark, but "Merci d'avoir" alone is not enough: "Merci d'avoir répondu" is kept.
  const std::pair<const char*, bool> cas[] = {
      {"  Bonjour à tous.  ", true},
      {"   ", false},
      {"[Musique]", false},
      {"(applaudissements)", false},
      {"♪ la la ♪", false},
      {"*rires*", false},
      {"[Musique] et puis la suite", true},
      {"Merci d’avoir regardé !", false},
      {"MERCI D'AVOIR REGARDÉ", false},
      {"Sous-titres réalisés par la communauté", false},
      {"Sous-titrage ST' 501", false},
      {"Thanks for watching!", false},
      {"Thank you for watching.", false},
      {"Sous-titres par amara.org", false},
      {"Merci d'avoir répondu", true},
  };
  for (const auto& [texte, garde] : cas) EXPECT_EQ(segmentGarde(QString::fromUtf8(texte)), garde) << texte;
}

TEST(Plier, LowerCaseWithoutFrenchAccents) {
  // "Œ" becomes two letters, so a folded text can be longer than its source and positions in one
  // do not hold in the other.
  EXPECT_EQ(plier(QStringLiteral("À Ça, Œuvre ÉTÉ où Noël, île, Über")), QStringLiteral("a ca, oeuvre ete ou noel, ile, uber"));
}

TEST(Assembler, TrimmedSentencesInMilliseconds) {
  // Segment times are in hundredths of a second and are multiplied by 10: 152 becomes 1520 ms. The
  // rejected label disappears from both the text and the sentences, and the gap it leaves, 1520 to
  // 3000, is not closed.
  const auto t = assembler({{0, 152, QStringLiteral("  Bonjour à tous.  ")}, {152, 300, QStringLiteral("[Musique]")},
                            {300, 451, QStringLiteral("Fin.")}});
  ASSERT_TRUE(t);
  EXPECT_EQ(t->texte, QStringLiteral("Bonjour à tous. Fin."));
  EXPECT_EQ(t->phrases, (QList<PhraseTranscrite>{{0, 1520, QStringLiteral("Bonjour à tous.")}, {3000, 4510, QStringLiteral("Fin.")}}));
  // When no segment is kept the answer is no value, not an empty transcription.
  EXPECT_FALSE(assembler({{0, 10, QStringLiteral("♪ ♪")}, {10, 20, QStringLiteral(" ")}}));
}

QByteArray wavUneSeconde(int frequence) {
  QByteArray w = onde::enteteWav(1, frequence, static_cast<std::uint32_t>(frequence * 2));
  // Two bytes a sample, low byte first, alternating -16 and 16, which matches the frequence * 2
  // bytes announced in the header. The length 2 must be explicit: "\x10\x00" contains a zero byte,
  // at which a plain C string would end.
  for (int i = 0; i < frequence; ++i) w.append(i % 2 ? "\x10\x00" : "\xf0\xff", 2);
  return w;
}

class TranscriptionAppareil : public ::testing::Test {
 protected:
  void SetUp() override {
    modeles = dossier.filePath(QStringLiteral("support/whisper_models"));
    QDir().mkpath(modeles);
    QFile modele(QDir(modeles).filePath(QLatin1String(nomModele)));
    ASSERT_TRUE(modele.open(QIODevice::WriteOnly));
    // A short text stands for the model, since most tests only need a file whose digest is known.
    // The digest below is taken from the same literal, and the two must change together.
    modele.write("un modele de test");
    modele.close();
    empreinte = QString::fromLatin1(QCryptographicHash::hash("un modele de test", QCryptographicHash::Sha256).toHex());
  }
  // The channel is reached by name, not owned by the fixture, so a handler left by a test that
  // stopped at an ASSERT could answer in the next one.
  void TearDown() override { CanalMethodes::nomme(QStringLiteral("tessamuro/audio")).retirer(); }

  // The expected digest is passed separately from the model on disk, so that a test can make the
  // two disagree. The device takes ownership of the transcriber.
  std::unique_ptr<AppareilReel> appareil(const QString& bibliotheque, const QString& attendue) {
    auto a = std::make_unique<AppareilReel>(dossier.filePath(QStringLiteral("tmp")), QStringLiteral("id"));
    a->utiliserTranscripteur(std::make_unique<Transcripteur>(bibliotheque, modeles, SourceModele{.empreinte = attendue}));
    return a;
  }

  QTemporaryDir dossier;
  QString modeles;
  QString empreinte;
};

TEST_F(TranscriptionAppareil, WithoutTheLibraryNothingIsPossible) {
  const QString absente = dossier.filePath(QStringLiteral("libabsente.so"));
  // One absolute path to a file that does not exist, and one bare name, which is refused too. The
  // right model is on disk in both cases, yet it is reported absent, because without the library
  // it is of no use.
  for (const QString& chemin : {absente, QStringLiteral("libtessamuro_transcription.so")}) {
    const auto a = appareil(chemin, empreinte);
    EXPECT_FALSE(a->transcriptionPossible());
    EXPECT_FALSE(essais::attendre(a->modeleTranscriptionPresent()));
    EXPECT_FALSE(essais::attendre(a->telechargerModeleTranscription([](double) {})));
    EXPECT_FALSE(essais::attendre(a->transcrireAudio(wavUneSeconde(16000), QStringLiteral("a.wav"), QStringLiteral("fr"))));
  }
  AppareilReel sans(dossier.filePath(QStringLiteral("tmp")), QStringLiteral("id"));
  EXPECT_FALSE(sans.transcriptionPossible());
}

TEST_F(TranscriptionAppareil, StandInLibraryEndToEnd) {
  const auto a = appareil(QStringLiteral(TM_TRANSCRIPTION_FACTICE), empreinte);
  ASSERT_TRUE(a->transcriptionPossible());
  EXPECT_TRUE(essais::attendre(a->modeleTranscriptionPresent()));
  // 8 kHz audio is brought to 16 kHz first: one second is 16000 samples.
  const auto t = essais::attendre(a->transcrireAudio(wavUneSeconde(8000), QStringLiteral("a.wav"), QStringLiteral("fr")));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->texte, QStringLiteral("Bonjour à tous. Deuxième phrase."));
  EXPECT_EQ(t->phrases, (QList<PhraseTranscrite>{{0, 1520, QStringLiteral("Bonjour à tous.")},
                                                 {5300, 6300, QStringLiteral("Deuxième phrase.")}}));
  // Only music, a failed decoding, audio that is not 16-bit PCM: nothing.
  EXPECT_FALSE(essais::attendre(a->transcrireAudio(wavUneSeconde(16000), QStringLiteral("a.wav"), QStringLiteral("musique"))));
  EXPECT_FALSE(essais::attendre(a->transcrireAudio(wavUneSeconde(16000), QStringLiteral("a.wav"), QStringLiteral("xx"))));
  QByteArray huitBits = wavUneSeconde(16000);
  // Offset 34 of the WAV header holds the low byte of the bits per sample. Only the announced
  // format changes; the samples stay as they were.
  huitBits[34] = 8;
  EXPECT_FALSE(essais::attendre(a->transcrireAudio(huitBits, QStringLiteral("a.wav"), QStringLiteral("fr"))));
}

TEST_F(TranscriptionAppareil, OtherAudioIsConvertedByTheHostFirst) {
  CanalMethodes::nomme(QStringLiteral("tessamuro/audio"))
      .installer([](const QString&, const QVariant& arguments) -> std::optional<QVariant> {
        // The handler plays the host: it writes the converted WAV at the path received under
        // "sortie" and answers true. Its 22050 Hz also makes the result go through the change of
        // rate.
        QFile sortie(arguments.toMap().value(QStringLiteral("sortie")).toString());
        sortie.open(QIODevice::WriteOnly);
        sortie.write(wavUneSeconde(22050));
        return QVariant(true);
      });
  const auto a = appareil(QStringLiteral(TM_TRANSCRIPTION_FACTICE), empreinte);
  const auto t = essais::attendre(a->transcrireAudio(QByteArray("ID3 mp3"), QStringLiteral("note.mp3"), QStringLiteral("fr")));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->phrases.size(), 2);
  // With no handler to convert it, the same audio gives nothing.
  CanalMethodes::nomme(QStringLiteral("tessamuro/audio")).retirer();
  EXPECT_FALSE(essais::attendre(a->transcrireAudio(QByteArray("ID3 mp3"), QStringLiteral("note.mp3"), QStringLiteral("fr"))));
}

TEST_F(TranscriptionAppareil, AModelWithAnotherDigestIsNeverUsed) {
  // 64 characters is the length of a SHA-256 in hexadecimal, so the refusal comes from comparing
  // the digests and not from a malformed one.
  const auto a = appareil(QStringLiteral(TM_TRANSCRIPTION_FACTICE), QString(64, QLatin1Char('0')));
  EXPECT_FALSE(essais::attendre(a->modeleTranscriptionPresent()));
  EXPECT_FALSE(essais::attendre(a->transcrireAudio(wavUneSeconde(16000), QStringLiteral("a.wav"), QStringLiteral("fr"))));

  // A model replaced on disk after a good check is checked again.
  const auto b = appareil(QStringLiteral(TM_TRANSCRIPTION_FACTICE), empreinte);
  EXPECT_TRUE(essais::attendre(b->modeleTranscriptionPresent()));
  QFile modele(QDir(modeles).filePath(QLatin1String(nomModele)));
  ASSERT_TRUE(modele.open(QIODevice::WriteOnly | QIODevice::Truncate));
  modele.write("un autre modele, plus long");
  modele.close();
  // The same object answered true just before, so an earlier good result must not outlive a change
  // of the file, nor its removal below.
  EXPECT_FALSE(essais::attendre(b->modeleTranscriptionPresent()));
  QFile::remove(modele.fileName());
  EXPECT_FALSE(essais::attendre(b->modeleTranscriptionPresent()));
}

#ifdef TM_TRANSCRIPTION_REELLE
// The library built from whisper.cpp, with whisper.cpp's test model in place
// of the base model (its digest given as the fixed one): speech decodes to
// its end and, the weights being random, says nothing, which completes with
// nothing; a damaged model whose digest was taken as it is gives nothing
// too; and a model of the right name with another digest is never loaded.
TEST_F(TranscriptionAppareil, TheRealLibraryOnWhisperCppsTestModel) {
  // QFile::copy does not overwrite, so the file written by SetUp has to go first.
  QFile::remove(QDir(modeles).filePath(QLatin1String(nomModele)));
  ASSERT_TRUE(QFile::copy(QStringLiteral(TM_MODELE_ESSAI), QDir(modeles).filePath(QLatin1String(nomModele))));
  QFile source(QStringLiteral(TM_MODELE_ESSAI));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QByteArray octets = source.readAll();
  const QString empreinteEssai = QString::fromLatin1(QCryptographicHash::hash(octets, QCryptographicHash::Sha256).toHex());
  QFile jfk(QStringLiteral(TM_ECHANTILLON_ESSAI));
  ASSERT_TRUE(jfk.open(QIODevice::ReadOnly));
  const QByteArray parole = jfk.readAll();

  const auto a = appareil(QStringLiteral(TM_TRANSCRIPTION_REELLE), empreinteEssai);
  ASSERT_TRUE(a->transcriptionPossible());
  EXPECT_TRUE(essais::attendre(a->modeleTranscriptionPresent()));
  EXPECT_FALSE(essais::attendre(a->transcrireAudio(parole, QStringLiteral("jfk.wav"), QStringLiteral("en"))));
  EXPECT_FALSE(essais::attendre(a->transcrireAudio(onde::enteteWav(1, 16000, 0), QStringLiteral("vide.wav"),
                                                   QStringLiteral("fr"))));

  // Cut in its vocabulary, and taken as valid: whisper.cpp alone would load it as a model without weights.
  QFile modele(QDir(modeles).filePath(QLatin1String(nomModele)));
  ASSERT_TRUE(modele.open(QIODevice::WriteOnly | QIODevice::Truncate));
  modele.write(octets.left(300000));
  modele.close();
  // The digest is taken over the cut bytes, so the digest check passes and the refusal has to come
  // from loading the model.
  const QString empreinteCoupee =
      QString::fromLatin1(QCryptographicHash::hash(octets.left(300000), QCryptographicHash::Sha256).toHex());
  const auto b = appareil(QStringLiteral(TM_TRANSCRIPTION_REELLE), empreinteCoupee);
  EXPECT_TRUE(essais::attendre(b->modeleTranscriptionPresent()));
  EXPECT_FALSE(essais::attendre(b->transcrireAudio(parole, QStringLiteral("jfk.wav"), QStringLiteral("en"))));

  // The fixed digest of the base model guards what is loaded.
  const auto c = appareil(QStringLiteral(TM_TRANSCRIPTION_REELLE), empreinteModele());
  EXPECT_FALSE(essais::attendre(c->modeleTranscriptionPresent()));
  EXPECT_FALSE(essais::attendre(c->transcrireAudio(parole, QStringLiteral("jfk.wav"), QStringLiteral("en"))));
}
#endif

}  // namespace
}  // namespace tessamuro
