// The host's handlers of "tessamuro/audio" and "tessamuro/voix": what they
// answer, what they leave alone, and when the voice is chosen.
#include "canaux_hote.h"
#include "conversion_wav.h"

#include "appareil_reel.h"
#include "systeme/canaux.h"

#include "qt/attendre.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTest>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>
#include <QVariantMap>

#include <atomic>
#include <type_traits>

namespace tessamuro::hote {
namespace {

// What the fake synthesis was asked, on the voice's own thread; read by the
// test once an answer, or the end of a stop, has come back from that thread.
struct Journal {
  std::atomic<int> synthesesFaites = 0;
  QStringList voixChoisies;
  QStringList textes;
  std::atomic<int> arrets = 0;
  std::atomic<bool> prononceBien = true;
};

class SyntheseFactice : public Synthese {
 public:
  explicit SyntheseFactice(Journal& j) : j_(j) {}
  void choisirVoix(const QString& langue) override { j_.voixChoisies << langue; }
  bool prononcer(const QString& texte) override {
    j_.textes << texte;
    return j_.prononceBien;
  }
  void arreter() override { ++j_.arrets; }

 private:
  Journal& j_;
};

Voix voixFactice(Journal& j) {
  return Voix([&j]() -> std::unique_ptr<Synthese> {
    ++j.synthesesFaites;
    return std::make_unique<SyntheseFactice>(j);
  });
}

// A speech service that does not answer: each text waits at the gate until
// the test opens it (ten seconds at most, a bound against a hang). What it
// shares with the test outlives both, as its thread may outlive the voice.
struct Muet {
  Journal journal;
  QSemaphore porte;
};

class SyntheseBloquee : public SyntheseFactice {
 public:
  explicit SyntheseBloquee(std::shared_ptr<Muet> muet) : SyntheseFactice(muet->journal), muet_(std::move(muet)) {}
  bool prononcer(const QString& texte) override {
    // Once open, open for every text after it.
    if (muet_->porte.tryAcquire(1, 10000)) muet_->porte.release();
    return SyntheseFactice::prononcer(texte);
  }

 private:
  std::shared_ptr<Muet> muet_;
};

Voix::Fabrique fabriqueMuette(const std::shared_ptr<Muet>& muet) {
  return [muet]() -> std::unique_ptr<Synthese> { return std::make_unique<SyntheseBloquee>(muet); };
}

// The answer once given, the event loop running meanwhile (ten seconds at
// most); nothing when there was none.
QVariant donnee(const std::optional<QVariant>& reponse) {
  if (!reponse) return {};
  if (reponse->metaType() != QMetaType::fromType<ReponseDifferee>()) return *reponse;
  const ReponseDifferee plusTard = reponse->value<ReponseDifferee>();
  if (!QTest::qWaitFor([&] { return plusTard.isFinished(); }, 10000)) ADD_FAILURE() << "no answer";
  return plusTard.isFinished() && plusTard.resultCount() > 0 ? plusTard.result() : QVariant();
}

template <class T>
T donnee(QFuture<T> futur) {
  if (!QTest::qWaitFor([&] { return futur.isFinished(); }, 10000)) ADD_FAILURE() << "no answer";
  if constexpr (!std::is_void_v<T>) return futur.isFinished() && futur.resultCount() > 0 ? futur.result() : T{};
}

QVariantMap table(std::initializer_list<std::pair<QString, QVariant>> paires) {
  QVariantMap m;
  for (const auto& [cle, valeur] : paires) m.insert(cle, valeur);
  return m;
}

TEST(CanalAudio, AnswersOnlyVersWavWithAMap) {
  int conversions = 0;
  QStringList vus;
  const Convertisseur convertir = [&](const QString& e, const QString& s) {
    ++conversions;
    vus = {e, s};
    return true;
  };
  const QVariant bons = table({{"entree", "/t/a.ogg"}, {"sortie", "/t/a.wav"}});

  EXPECT_FALSE(repondreAudio(QStringLiteral("versMp3"), bons, convertir));
  EXPECT_FALSE(repondreAudio(QStringLiteral("versWav"), QVariantList{"/t/a.ogg", "/t/a.wav"}, convertir));
  const auto sansSortie = repondreAudio(QStringLiteral("versWav"), table({{"entree", "/t/a.ogg"}, {"sortie", ""}}), convertir);
  ASSERT_TRUE(sansSortie);
  EXPECT_EQ(*sansSortie, QVariant(false));
  // A path that is not a text counts as empty.
  const auto nombre = repondreAudio(QStringLiteral("versWav"), table({{"entree", 12}, {"sortie", "/t/a.wav"}}), convertir);
  EXPECT_EQ(nombre.value_or(QVariant()), QVariant(false));
  EXPECT_EQ(conversions, 0);

  EXPECT_EQ(repondreAudio(QStringLiteral("versWav"), bons, convertir).value_or(QVariant()), QVariant(true));
  EXPECT_EQ(vus, (QStringList{"/t/a.ogg", "/t/a.wav"}));
}

TEST(CanalVoix, StopBeforeAnySpeechMakesNoVoice) {
  Journal j;
  Voix voix = voixFactice(j);
  EXPECT_EQ(repondreVoix(QStringLiteral("arreter"), QVariant(), voix).value_or(QVariant()), QVariant(true));
  donnee(voix.arreter());
  EXPECT_EQ(j.synthesesFaites, 0);
}

TEST(CanalVoix, VoiceIsChosenAgainOnlyWhenTheLanguageChanges) {
  Journal j;
  Voix voix = voixFactice(j);
  const auto parler = [&](const char* texte, const char* langue) {
    return donnee(repondreVoix(QStringLiteral("parler"), table({{"texte", texte}, {"langue", langue}}), voix));
  };
  EXPECT_EQ(parler("Bonjour", "fr"), QVariant(true));
  EXPECT_EQ(parler("Au revoir", "fr"), QVariant(true));
  EXPECT_EQ(parler("Hello", "en"), QVariant(true));
  EXPECT_EQ(j.voixChoisies, (QStringList{"fr", "en"}));
  EXPECT_EQ(j.textes, (QStringList{"Bonjour", "Au revoir", "Hello"}));
  EXPECT_EQ(j.synthesesFaites, 1);

  j.prononceBien = false;
  EXPECT_EQ(parler("Encore", "en"), QVariant(false));
  EXPECT_EQ(repondreVoix(QStringLiteral("arreter"), QVariantList{}, voix).value_or(QVariant()), QVariant(true));
  donnee(voix.arreter());
  EXPECT_EQ(j.arrets, 2);
}

TEST(CanalVoix, OtherCallsAreNotImplemented) {
  Journal j;
  Voix voix = voixFactice(j);
  EXPECT_FALSE(repondreVoix(QStringLiteral("parler"), QStringLiteral("Bonjour"), voix));
  EXPECT_FALSE(repondreVoix(QStringLiteral("chanter"), table({{"texte", "la"}}), voix));
  donnee(voix.arreter());
  EXPECT_TRUE(j.textes.isEmpty());
}

TEST(CanalVoix, NoSpeechEngineAnswersFalseAndIsTriedAgain) {
  std::atomic<int> essais = 0;
  Voix voix([&]() -> std::unique_ptr<Synthese> {
    ++essais;
    return nullptr;
  });
  const QVariant arguments = table({{"texte", "Bonjour"}, {"langue", "fr"}});
  EXPECT_EQ(donnee(repondreVoix(QStringLiteral("parler"), arguments, voix)), QVariant(false));
  EXPECT_EQ(donnee(repondreVoix(QStringLiteral("parler"), arguments, voix)), QVariant(false));
  EXPECT_EQ(essais, 2);
}

// A speech service that does not answer holds neither the caller nor the
// texts that follow: "parler" returns at once and answers false once the
// delay has passed; a text given up while the service was busy is never
// said late; once the service answers again, the next text is spoken.
TEST(CanalVoix, UnServiceMuetEstAbandonneEtLaParoleSuivanteReessaie) {
  const auto muet = std::make_shared<Muet>();
  const Journal& j = muet->journal;
  Voix voix(fabriqueMuette(muet), std::chrono::milliseconds(300));
  const auto parler = [&](const char* texte) {
    return repondreVoix(QStringLiteral("parler"), table({{"texte", texte}, {"langue", "fr"}}), voix);
  };
  const auto premiere = parler("Bonjour");
  ASSERT_TRUE(premiere);
  ASSERT_EQ(premiere->metaType(), QMetaType::fromType<ReponseDifferee>());
  EXPECT_FALSE(premiere->value<ReponseDifferee>().isFinished());  // not answered while the service is silent
  EXPECT_EQ(donnee(premiere), QVariant(false));
  EXPECT_EQ(donnee(parler("Encore")), QVariant(false));
  // "arreter" is answered at once all the same.
  EXPECT_EQ(repondreVoix(QStringLiteral("arreter"), QVariant(), voix).value_or(QVariant()), QVariant(true));

  muet->porte.release();
  EXPECT_EQ(donnee(parler("Enfin")), QVariant(true));
  // "Bonjour" began after it was given up, and was stopped at once; "Encore" was never said.
  EXPECT_EQ(j.textes, (QStringList{"Bonjour", "Enfin"}));
  EXPECT_GE(j.arrets, 1);
}

// The voice goes away while its service is still silent: its calls are
// answered false, and it does not wait for the service longer than the delay.
TEST(CanalVoix, UneVoixQuiSEnVaNAttendPasLeService) {
  const auto muet = std::make_shared<Muet>();
  ReponseDifferee reponse;
  QElapsedTimer montre;
  {
    Voix voix(fabriqueMuette(muet), std::chrono::milliseconds(300));
    const auto r = repondreVoix(QStringLiteral("parler"), table({{"texte", "Bonjour"}, {"langue", "fr"}}), voix);
    ASSERT_TRUE(r);
    reponse = r->value<ReponseDifferee>();
    QTest::qWait(50);  // the service now holds the voice's thread
    montre.start();
  }
  EXPECT_LT(montre.elapsed(), 5000);  // the service holds it for ten seconds
  ASSERT_TRUE(QTest::qWaitFor([&] { return reponse.isFinished(); }, 2000));
  EXPECT_EQ(reponse.result(), QVariant(false));
  muet->porte.release();  // the thread left behind ends by itself, with its synthesis
  QTest::qWait(200);
}

TEST(CanauxAudio, InstalledHandlersAnswerOnTheNamedChannels) {
  Journal j;
  Voix voix = voixFactice(j);
  installerCanauxAudio(voix, [](const QString&, const QString&) { return false; });
  auto& audio = CanalMethodes::nomme(QStringLiteral("tessamuro/audio"));
  auto& parole = CanalMethodes::nomme(QStringLiteral("tessamuro/voix"));

  const ReponseCanal conversion =
      audio.appeler(QStringLiteral("versWav"), table({{"entree", "/t/a.ogg"}, {"sortie", "/t/a.wav"}}));
  EXPECT_EQ(conversion.genre, ReponseCanal::Genre::valeur);
  EXPECT_EQ(conversion.valeur, QVariant(false));
  EXPECT_EQ(audio.appeler(QStringLiteral("inconnue")).genre, ReponseCanal::Genre::nonImplemente);
  EXPECT_EQ(parole.appeler(QStringLiteral("arreter")).valeur, QVariant(true));

  audio.retirer();
  parole.retirer();
}

// The application's conversion, through the channel, with the system's decoders.
TEST(CanauxAudio, AnOggRecordingBecomesWavForTheApplication) {
  QTemporaryDir dossier;
  const QString ogg = dossier.filePath(QStringLiteral("entretien.ogg"));
  QProcess sox;
  sox.start(QStringLiteral("sox"), {"-n", "-r", "32000", "-c", "2", ogg, "synth", "1.5", "sine", "440"});
  ASSERT_TRUE(sox.waitForFinished(30000));
  QFile fichier(ogg);
  ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
  const QByteArray octets = fichier.readAll();

  Journal j;
  Voix voix = voixFactice(j);
  installerCanauxAudio(voix, convertirEnWav);
  const QString temporaire = dossier.filePath(QStringLiteral("tmp"));
  AppareilReel appareil(temporaire, QStringLiteral("id"));
  const auto wav = essais::attendre(appareil.versWav(octets, QStringLiteral("entretien.ogg")));
  ASSERT_TRUE(wav);
  EXPECT_EQ(qFromLittleEndian<quint16>(wav->constData() + 22), 2);
  EXPECT_EQ(qFromLittleEndian<quint32>(wav->constData() + 24), 32000u);
  EXPECT_NEAR((wav->size() - 44) / 4 / 32000.0, 1.5, 0.05);
  const auto onde = essais::attendre(appareil.ondeAudio(octets, QStringLiteral("entretien.ogg")));
  ASSERT_TRUE(onde);
  EXPECT_EQ(onde->size(), 120);
  EXPECT_TRUE(QDir(temporaire).entryList(QDir::Files).isEmpty());

  CanalMethodes::nomme(QStringLiteral("tessamuro/audio")).retirer();
  CanalMethodes::nomme(QStringLiteral("tessamuro/voix")).retirer();
}

}  // namespace
}  // namespace tessamuro::hote
