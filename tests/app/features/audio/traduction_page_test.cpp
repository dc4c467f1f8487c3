// Audio sent to the AI: which pieces a recording becomes, the context lines,
// and the requests piece after piece with their retry and refusal rules.
#include "audio/onde.h"
#include "essai_audio.h"
#include "features/audio/traduction_page.h"
#include "projet/fichier_projet.h"
#include "qt/appareil_muet.h"
#include "qt/attendre.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <deque>
#include <variant>
#include <vector>

namespace tessamuro {
namespace {

using essais::IaScriptee;

using essais::attendre;

// A 16-bit PCM WAV of `secondes` of a quiet tone, at the given rate and channels.
QByteArray wavTon(int secondes, int frequence = 16000, int canaux = 1) {
  // `n` counts frames. Each takes 2 bytes per channel, so 30 seconds at 44,100 Hz in stereo make
  // 5,292,000 bytes of sound after the 44-byte header.
  const qint64 n = qint64(secondes) * frequence;
  QByteArray octets = onde::enteteWav(canaux, frequence, static_cast<std::uint32_t>(2 * n * canaux));
  octets.resize(44 + 2 * n * canaux);
  auto* s = reinterpret_cast<qint16*>(octets.data() + 44);
  // The same value goes to each channel, and the amplitude of 3000 stays well within 16 bits.
  for (qint64 i = 0; i < n; ++i)
    for (int c = 0; c < canaux; ++c) s[i * canaux + c] = qint16(3000 * std::sin(double(i) * 0.05));
  return octets;
}

// The same header marked as 32-bit float: a WAV the toolbox cannot convert.
QByteArray wavFlottant(qsizetype taille) {
  QByteArray octets = onde::enteteWav(1, 16000, static_cast<std::uint32_t>(taille - 44));
  // In a WAV header, byte 20 holds the sample format, where 3 means floating point, and byte 34
  // the bits per sample. The tests depend on this header and on the size, not on the samples.
  octets[20] = 3;
  octets[34] = 32;
  octets.resize(taille);
  return octets;
}

// A device whose conversion to WAV gives what the test sets, and counts calls.
class AppareilConversion : public essais::AppareilMuet {
 public:
  // Left empty, it makes the conversion fail.
  std::optional<QByteArray> wav;
  int conversions = 0;
  QCoro::Task<std::optional<QByteArray>> versWav(QByteArray, QString) override {
    ++conversions;
    std::optional<QByteArray> w = wav;
    co_return w;
  }
};

// Each row gives a file, what the device's conversion would return, and the piece expected: its
// name, its type, whether the bytes are the original ones, and how many times the device was asked
// to convert.
TEST(AudioPourIa, PiecesSelonLeFichier) {
  struct Cas {
    const char* nom;
    QByteArray octets;
    std::optional<QByteArray> conversion;
    QStringList noms;
    QString media;
    bool octetsInchanges;
    int conversions;
  };
  // The limit is 14,000,000 bytes. An MP3 of exactly that size goes as it is; one byte more and
  // the device is asked for a WAV, with the original sent if that fails. The other compressed
  // formats are submitted for conversion even when small, and also fall back to the original when
  // the result is missing or is not a WAV.
  const QByteArray mp3(14'000'000, 'm');
  const QByteArray mp3Lourd(14'000'001, 'm');
  const QByteArray m4a(5000, 'a');
  // Already 16 kHz mono, yet expected to come out with different bytes. WAV files are handled
  // without the device, hence no conversion counted for them.
  const QByteArray wav120 = wavTon(120);
  const QByteArray stereo = wavTon(30, 44100, 2);
  const QByteArray flottant = wavFlottant(2'000'000);
  const QByteArray flottantLourd = wavFlottant(14'000'100);
  const std::optional<QByteArray> aucune;
  const std::vector<Cas> cas = {
      {"Interview.MP3", mp3, aucune, {"Interview.MP3"}, "audio/mpeg", true, 0},
      {"Interview.MP3", mp3Lourd, wav120, {"audio.wav"}, "audio/wav", false, 1},
      {"Interview.MP3", mp3Lourd, aucune, {"Interview.MP3"}, "audio/mpeg", true, 1},
      {"voix.m4a", m4a, aucune, {"voix.m4a"}, "audio/mp4", true, 1},
      {"voix.opus", m4a, std::optional<QByteArray>(QByteArray("pas un wav")), {"voix.opus"}, "audio/ogg", true, 1},
      {"enquete.wav", wav120, aucune, {"audio.wav"}, "audio/wav", false, 0},
      {"stereo.wav", stereo, aucune, {"audio.wav"}, "audio/wav", false, 0},
      // Not 16-bit PCM: small ones are sent whole as converted, large ones as themselves, both as WAV.
      {"flottant.wav", flottant, aucune, {"audio.wav"}, "audio/wav", true, 0},
      {"flottant.WAV", flottantLourd, aucune, {"flottant.WAV"}, "audio/wav", true, 0},
  };
  for (const Cas& c : cas) {
    // The size is part of the trace because several rows share a file name.
    SCOPED_TRACE(c.nom + std::to_string(c.octets.size()));
    AppareilConversion appareil;
    appareil.wav = c.conversion;
    const QList<PieceIa> pieces = attendre(traduction_page::piecesAudioIa(appareil, c.octets, QString::fromUtf8(c.nom)));
    ASSERT_EQ(pieces.size(), c.noms.size());
    EXPECT_EQ(pieces[0].nom, c.noms[0]);
    EXPECT_EQ(pieces[0].media, c.media);
    EXPECT_TRUE(pieces[0].texte.isEmpty());
    ASSERT_TRUE(pieces[0].contenu);
    // Compares the equality with the expected answer, so a row can also require that the bytes
    // have changed.
    EXPECT_EQ(*pieces[0].contenu == c.octets, c.octetsInchanges);
    EXPECT_EQ(appareil.conversions, c.conversions);
    if (pieces[0].media == QStringLiteral("audio/wav") && !c.octetsInchanges) {
      // Converted: 16 kHz mono 16-bit.
      const QByteArray& w = *pieces[0].contenu;
      // Byte 22 of a WAV header holds the number of channels and byte 24 the sample rate, both
      // little-endian.
      EXPECT_EQ(qFromLittleEndian<quint16>(w.constData() + 22), 1);
      EXPECT_EQ(qFromLittleEndian<quint32>(w.constData() + 24), 16000u);
    }
  }
}

TEST(AudioPourIa, UnLongEnregistrementEnTroisMorceauxHorsInterface) {
  AppareilConversion appareil;
  // 700 seconds make about 22.4 MB, well above the size at which the work leaves the interface's
  // thread. With at most 300 seconds per piece, three is the fewest possible.
  QCoro::Task<QList<PieceIa>> tache = traduction_page::piecesAudioIa(appareil, wavTon(700), QStringLiteral("long.wav"));
  // Above 1 MiB the cutting runs in a worker: the coroutine is still waiting here.
  EXPECT_FALSE(tache.isReady());
  const QList<PieceIa> pieces = attendre(std::move(tache));
  ASSERT_EQ(pieces.size(), 3);
  qint64 total = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pieces[i].nom, QStringLiteral("audio-%1.wav").arg(i + 1));
    EXPECT_EQ(pieces[i].media, QStringLiteral("audio/wav"));
    const auto d = onde::dureeDuWav(*pieces[i].contenu);
    ASSERT_TRUE(d);
    EXPECT_LE(d->count(), 300'000'000);
    total += d->count();
  }
  // The pieces add up to the full length to the microsecond, so nothing is lost or repeated at the
  // cuts.
  EXPECT_EQ(total, 700'000'000);

  // A small WAV is handled in place.
  QCoro::Task<QList<PieceIa>> petite = traduction_page::piecesAudioIa(appareil, wavTon(10), QStringLiteral("court.wav"));
  // 10 seconds are about 320 kB, under the limit, so the task has finished by the time the call
  // returns.
  EXPECT_TRUE(petite.isReady());
  EXPECT_EQ(attendre(std::move(petite)).size(), 1);
}

class ContexteAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    // The project is created here and not in the member's initializer, hence the optional. The
    // folder is declared before it and so is removed after the project has closed.
    f_.emplace(FichierProjet::creer(dossier_.filePath(QStringLiteral("p.tessamuro")), QStringLiteral("Essai")));
  }
  QTemporaryDir dossier_;
  std::optional<FichierProjet> f_;
};

TEST_F(ContexteAudio, LignesDansLOrdre) {
  // Outer spaces are removed from the project's name, as they are from the label of the third
  // variable.
  f_->definirInfo(QStringLiteral("nom"), QStringLiteral("  Enquête Bouaké  "));
  const QString age = f_->ajouterVariable(QStringLiteral("age"), QStringLiteral("nombre"), QStringLiteral("Âge"), {}).id;
  // Has no label, so it is left out of the list of questions, even when it is itself the recorded
  // question.
  const QString sans = f_->ajouterVariable(QStringLiteral("v2"), QStringLiteral("texte"), QString(), {}).id;
  f_->ajouterVariable(QStringLiteral("v3"), QStringLiteral("texte"), QStringLiteral(" Métier "), {});
  EXPECT_EQ(traduction_page::contexteAudioIa(*f_, QStringLiteral("bci"), age),
            QStringLiteral("Langue parlée indiquée : bci\nProjet : Enquête Bouaké\nQuestion enregistrée : Âge\n"
                           "Questions du questionnaire : Âge ; Métier"));
  // A question without label is named by its variable's name.
  EXPECT_EQ(traduction_page::contexteAudioIa(*f_, QString(), sans),
            QStringLiteral("Projet : Enquête Bouaké\nQuestion enregistrée : v2\nQuestions du questionnaire : Âge ; Métier"));
}

TEST_F(ContexteAudio, ListeCoupeeEtLignesAbsentes) {
  // With a blank name, an unknown variable and no questions, every line drops out and the result
  // is an empty string, not a set of headings without values.
  f_->definirInfo(QStringLiteral("nom"), QStringLiteral("   "));
  EXPECT_EQ(traduction_page::contexteAudioIa(*f_, QString(), QStringLiteral("inconnue")), QString());
  QStringList libelles;
  for (int i = 0; i < 50; ++i) {
    // Each label has 98 characters. Fifty of them with 49 separators of 3 make 5,047, well over
    // the 3,000 at which the list is cut and given an ellipsis. The cut may fall inside a label.
    const QString l = QStringLiteral("Q%1").arg(i, 2, 10, QLatin1Char('0')) + QString(95, u'x');
    libelles.append(l);
    f_->ajouterVariable(QStringLiteral("v%1").arg(i), QStringLiteral("texte"), l, {});
  }
  const QString liste = libelles.join(QStringLiteral(" ; "));
  ASSERT_GT(liste.size(), 5000);
  EXPECT_EQ(traduction_page::contexteAudioIa(*f_, QString(), QStringLiteral("inconnue")),
            QStringLiteral("Questions du questionnaire : ") + liste.left(3000) + QStringLiteral("…"));
}

TEST(AudioPourIa, ContexteDUnMorceau) {
  const QString morceau2 =
      QStringLiteral("Morceau 2 sur 3 d'un même entretien, coupé dans un silence : transcris seulement ce morceau, en entier.");
  // 100 letters a, then 300 letters b: if the tail were one character too long, an a would appear
  // in it.
  const QString longue = QString(100, u'a') + QString(300, u'b');
  const QString fin = QStringLiteral("Fin du texte du morceau précédent (pour la suite des phrases, à ne pas réécrire) : « %1 »");
  struct Cas {
    QString base;
    int index, nombre;
    QString precedent, attendu;
  };
  // The index counts from zero, so 1 out of 3 reads "Morceau 2 sur 3". A single piece leaves the
  // base as it is. An empty base adds no blank line, and a previous text made of spaces gives no
  // line about it.
  const Cas cas[] = {
      {QStringLiteral("Base"), 0, 1, QString(), QStringLiteral("Base")},
      {QString(), 0, 1, QString(), QString()},
      {QStringLiteral("Base"), 1, 3, longue, QStringLiteral("Base\n") + morceau2 + u'\n' + fin.arg(QString(300, u'b'))},
      {QString(), 1, 3, QStringLiteral("  fin.  "), morceau2 + u'\n' + fin.arg(QStringLiteral("fin."))},
      {QString(), 1, 3, QStringLiteral("   "), morceau2},
  };
  for (const Cas& c : cas) EXPECT_EQ(traduction_page::contexteMorceauIa(c.base, c.index, c.nombre, c.precedent), c.attendu);
}

QList<PieceIa> troisPieces() {
  QList<PieceIa> p;
  // Each piece holds one byte of its own value, enough to be a content without being real audio.
  for (int i = 1; i <= 3; ++i)
    p.append(PieceIa{.texte = {}, .media = "audio/wav", .contenu = QByteArray(1, char(i)), .nom = QStringLiteral("audio-%1.wav").arg(i)});
  return p;
}

// Pieces are sent in order and their answers joined by line breaks, a blank one adding none. Being
// offline is retried once for the piece concerned; another refusal, or a second failure, stops the
// sequence and keeps the text received so far.
TEST(AudioPourIa, DemandesMorceauParMorceau) {
  using R = std::variant<QString, RefusIa>;
  struct Cas {
    const char* nom;
    std::deque<R> reponses;
    QString texte;
    std::optional<RefusIa> erreur;
    // Counts the retries too: in "hors ligne une fois" three pieces take four requests, and in
    // "hors ligne deux fois" the first piece takes one and the second takes two.
    int demandes;
  };
  // Removes the wait before a retry, so the test does not spend real time on it.
  const std::chrono::milliseconds sansPause(0);
  const Cas cas[] = {
      {"toutes", {R(QStringLiteral(" un ")), R(QStringLiteral("deux")), R(QStringLiteral("trois"))}, "un\ndeux\ntrois", {}, 3},
      {"premiere vide", {R(QStringLiteral("  ")), R(QStringLiteral("deux")), R(QStringLiteral("trois"))}, "deux\ntrois", {}, 3},
      {"hors ligne une fois", {R(RefusIa::horsLigne), R(QStringLiteral("un")), R(QStringLiteral("deux")), R(QStringLiteral("trois"))},
       "un\ndeux\ntrois", {}, 4},
      {"hors ligne deux fois", {R(QStringLiteral("un")), R(RefusIa::horsLigne), R(RefusIa::horsLigne)}, "un", RefusIa::horsLigne, 3},
      {"hors ligne puis refus", {R(RefusIa::horsLigne), R(RefusIa::fermee)}, "", RefusIa::fermee, 2},
      {"refus au deuxieme", {R(QStringLiteral("un")), R(RefusIa::tropLong)}, "un", RefusIa::tropLong, 2},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    IaScriptee ia;
    ia.reponses = c.reponses;
    const auto r = attendre(traduction_page::demanderAudioIa(ia, QStringLiteral("Consigne"), QStringLiteral("Base"),
                                                             troisPieces(), QStringLiteral("p-1"), TacheIa::transcription,
                                                             sansPause));
    EXPECT_EQ(r.texte, c.texte);
    // Compares presence first, as the refusal can be read just when both sides have one.
    EXPECT_EQ(r.erreur.has_value(), c.erreur.has_value());
    if (r.erreur && c.erreur) {
      EXPECT_EQ(r.erreur->refus(), *c.erreur);
    }
    EXPECT_EQ(ia.demandes.size(), c.demandes);
    // Retries must satisfy this as well: each request stands alone, with one message made of the
    // audio followed by the instruction, and no earlier exchange repeated in it.
    for (const auto& d : ia.demandes) {
      ASSERT_EQ(d.messages.size(), 1);
      ASSERT_EQ(d.messages[0].pieces.size(), 2);
      EXPECT_TRUE(d.messages[0].personne);
      EXPECT_TRUE(d.messages[0].pieces[0].contenu);
      EXPECT_EQ(d.messages[0].pieces[1].texte, QStringLiteral("Consigne"));
      EXPECT_EQ(d.projet, QStringLiteral("p-1"));
      EXPECT_EQ(d.tache, TacheIa::transcription);
    }
  }
}

TEST(AudioPourIa, LeContexteSuitLesReponses) {
  IaScriptee ia;
  // An empty answer, one longer than the 300 characters carried over, then a short one. Each
  // shapes the context of the request that follows it.
  ia.reponses = {QString(), QString(400, u'z'), QStringLiteral("fin")};
  const auto r = attendre(traduction_page::demanderAudioIa(ia, traduction_page::consigneStandard(TacheIa::traduction),
                                                           QString(), troisPieces(), std::nullopt, TacheIa::traduction,
                                                           std::chrono::milliseconds(0)));
  ASSERT_EQ(ia.demandes.size(), 3);
  // An empty first answer gives the second piece no previous-text line.
  EXPECT_EQ(ia.demandes[1].contexte, traduction_page::contexteMorceauIa(QString(), 1, 3, QString()));
  EXPECT_FALSE(ia.demandes[1].contexte->contains(QStringLiteral("Fin du texte")));
  // Just 300 of the 400 letters are carried over, while the final text keeps them all.
  EXPECT_TRUE(ia.demandes[2].contexte->contains(QStringLiteral("« ") + QString(300, u'z') + QStringLiteral(" »")));
  EXPECT_EQ(ia.demandes[0].messages[0].pieces[0].nom, QStringLiteral("audio-1.wav"));
  EXPECT_EQ(ia.demandes[2].messages[0].pieces[0].nom, QStringLiteral("audio-3.wav"));
  EXPECT_EQ(ia.demandes[0].messages[0].pieces[1].texte, QStringLiteral("Traduis fidèlement cet enregistrement en français."));
  EXPECT_EQ(r.texte, QString(400, u'z') + QStringLiteral("\nfin"));

  // One piece and no base context: no context at all.
  IaScriptee seule;
  seule.reponses = {QStringLiteral("texte")};
  attendre(traduction_page::demanderAudioIa(seule, QStringLiteral("c"), QString(), {troisPieces()[0]}, std::nullopt,
                                            TacheIa::transcription, std::chrono::milliseconds(0)));
  ASSERT_EQ(seule.demandes.size(), 1);
  // The context is absent here, not an empty string.
  EXPECT_FALSE(seule.demandes[0].contexte);
}

TEST(AudioPourIa, DureesEcrites) {
  // Rounding is to the nearest second with halves going up: 499 gives 0:00 and 500 gives 0:01,
  // while 90,500 becomes 91 seconds, so 1:31. Minutes run past 59 without turning into hours,
  // hence 60:00.
  const std::pair<qint64, const char*> cas[] = {{0, "0:00"},      {499, "0:00"},     {500, "0:01"}, {30'000, "0:30"},
                                                {90'500, "1:31"}, {65'000, "1:05"}, {3'600'000, "60:00"}};
  for (const auto& [ms, texte] : cas) EXPECT_EQ(traduction_page::ecrireDuree(ms), QString::fromUtf8(texte)) << ms;
}

}  // namespace
}  // namespace tessamuro
