// "Transcribe with AI" of the transcription screen through the real AI task
// client and the stand-in backend: what reaches the server function for each
// piece (task, project, context with the tail of the previous answer, the
// 16 kHz mono WAV that soxi reads, the instruction), and what is stored, also
// when the second piece is refused.
#include "essai_audio.h"
#include "features/audio/traduction_page.h"
#include "l10n/app_localizations.h"
#include "qt/attendre.h"
#include "qt/banc_tables.h"
#include "qt/vues_essais.h"
#include "serveur/ia_supabase.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryFile>

#include <deque>

namespace tessamuro {
namespace {

using namespace essais;
using namespace std::chrono_literals;

// Used both to choose which requests get a scripted reply and to pick out those to examine.
const QString fonctionIa = QStringLiteral("/functions/v1/ia");

// What soxi says of the WAV, one option at a time ("-r" rate, "-c" channels).
QString soxi(const QByteArray& wav, const char* option) {
  // Any failure, from the file to the program, ends in an empty string, which then fails the
  // caller's comparison.
  QTemporaryFile f(QStringLiteral("XXXXXX.wav"));
  if (!f.open()) return {};
  f.write(wav);
  // Another process reads the file, so the bytes must leave Qt's buffer before it starts.
  f.flush();
  QProcess p;
  p.start(QStringLiteral("soxi"), {QString::fromLatin1(option), f.fileName()});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Speech read by espeak-ng, as a WAV of its own rate.
QByteArray parole() {
  // Opening the file is what gives it a name to hand to espeak-ng. Nothing is read or written
  // through this handle meanwhile, so it is still at the start when `readAll()` collects the
  // result.
  QTemporaryFile f(QStringLiteral("XXXXXX.wav"));
  if (!f.open()) return {};
  QProcess p;
  p.start(QStringLiteral("espeak-ng"), {"-v", "fr", "-w", f.fileName(), "Le prix du riz a doublé depuis janvier."});
  p.waitForFinished(30000);
  return f.readAll();
}

// Signs an account in to the backend, then drives the page with the real client, so that the tests
// can examine the requests as the server received them. Replies must be queued in `reponses_`
// before `transcrire()`.
class IaParLeServeur : public ::testing::Test {
 protected:
  // TLS is prepared once for the whole suite. The reason for a failure is kept so that each test's
  // `SetUp` can report it.
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }
  void SetUp() override {
    ASSERT_TRUE(tlsPret_) << raison_.toStdString();
    backend_.ajouterUtilisateur(QStringLiteral("awa@exemple.org"), QStringLiteral("secret-123"), QStringLiteral("u-awa"));
    // Takes over just the calls to the AI function, and just while replies are queued, using them
    // in order. Returning nothing leaves other requests, such as the sign-in below, to the
    // backend.
    backend_.intercepter = [this](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
      if (r.chemin != fonctionIa || reponses_.empty()) return std::nullopt;
      banc::ReponseScriptee reponse = reponses_.front();
      reponses_.pop_front();
      return reponse;
    };
    ASSERT_TRUE(compte_.connecter(QStringLiteral("awa@exemple.org"), QStringLiteral("secret-123")));
  }
  // Opens the screen on a recording in Baoulé, the AI asked to transcribe it.
  void transcrire(const QByteArray& octets) {
    audio_ = projet_.audio(octets, QStringLiteral("entretien.wav"));
    // Stored before the page opens, so that it loads with the language set. The entry has no
    // passages; the answer's passage is made by the page.
    projet_.garder(TraductionAudio{.audio = audio_, .langue = "bci", .duree = 1000});
    page_ = std::make_unique<TraductionPage>(TraductionPage::Entrees{.chemin = projet_.chemin,
                                                                     .audioId = audio_,
                                                                     .titre = QStringLiteral("Entretien n° 3"),
                                                                     .appareil = &appareil_,
                                                                     .ia = &client_,
                                                                     .projetId = QStringLiteral("p-42")});
    page_->resize(1280, 720);
    page_->show();
    attendreQue([&] { return page_->traduction().has_value() || page_->erreur(); });
    attendre(page_->demanderIa(TacheIa::transcription));
  }
  // The JSON bodies of the AI requests, one per request received.
  QList<Json> corps() {
    QList<Json> r;
    for (const banc::RequeteRecue& q : backend_.serveur().sur(fonctionIa)) r << q.json();
    return r;
  }
  // The audio is the first piece of the first message, sent as base64 text inside the JSON.
  static QByteArray audioEnvoye(const Json& c) {
    return QByteArray::fromBase64(QByteArray::fromStdString(c["messages"][0]["pieces"][0]["donnees"].get<std::string>()));
  }

  static inline bool tlsPret_ = false;
  static inline QString raison_;
  Langue francais_{QLocale::French};
  banc::BackendFactice backend_;
  banc::CompteFactice compte_{backend_};
  // The members form a chain, the client using the account and the account the backend.
  // Destruction runs in reverse order, so keep each one after what it uses.
  ServiceIaSupabase client_{compte_.compte(), 20s};
  std::deque<banc::ReponseScriptee> reponses_;
  ProjetAudio projet_;
  QString audio_;
  AppareilTranscripteur appareil_;
  std::unique_ptr<TraductionPage> page_;
};

TEST_F(IaParLeServeur, UnePieceDeParoleEnWavSeizeKilohertzMono) {
  const QByteArray voix = parole();
  // Makes sure the source is not at 16,000 Hz already; otherwise the rate check further down would
  // prove no conversion.
  ASSERT_EQ(soxi(voix, "-r"), "22050");
  reponses_ = {banc::json(200, Json{{"texte", " Le prix du riz a doublé. "}})};
  transcrire(voix);
  const QList<Json> envoyes = corps();
  ASSERT_EQ(envoyes.size(), 1);
  const Json& c = envoyes[0];
  EXPECT_EQ(c["tache"], "transcription");
  EXPECT_EQ(c["projet"], "p-42");
  // A recording sent in one piece gets no line about pieces, just the language and the project.
  EXPECT_EQ(c["contexte"], "Langue parlée indiquée : bci\nProjet : Enquête au marché");
  const Json& pieces = c["messages"][0]["pieces"];
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0]["type"], "audio");
  EXPECT_EQ(pieces[0]["media"], "audio/wav");
  EXPECT_EQ(pieces[0]["nom"], "audio.wav");
  EXPECT_EQ(pieces[1]["texte"], "Transcris fidèlement cet enregistrement, mot à mot.");
  const QByteArray wav = audioEnvoye(c);
  EXPECT_EQ(soxi(wav, "-r"), "16000");
  EXPECT_EQ(soxi(wav, "-c"), "1");
  EXPECT_EQ(soxi(wav, "-b"), "16");

  const TraductionAudio t = projet_.lire(audio_);
  ASSERT_EQ(t.passages.size(), 1);
  ASSERT_EQ(t.passages[0].traductions.size(), 1);
  // The reply had a space at each end, which is removed before storing.
  EXPECT_EQ(t.passages[0].traductions[0].texte, "Le prix du riz a doublé.");
  EXPECT_EQ(t.passages[0].traductions[0].auteur, "Assistant Tessamuro");
  EXPECT_EQ(page_->message()->first, "Texte de l'IA placé ci-dessous : relisez-le.");
}

// Two pieces: the second carries the first's answer as context; refused, it
// leaves the first answer placed and the refusal's sentence shown.
TEST_F(IaParLeServeur, LeSecondMorceauRefuseGardeLePremier) {
  // 20 times 22 characters, less the final space, makes 439: more than the 300 carried over, so
  // the cut is really exercised. It falls inside a word, at "rle du marché".
  const QString premier = QString(QStringLiteral("Elle parle du marché. ")).repeated(20).trimmed();
  reponses_ = {banc::json(200, Json{{"texte", json_souple::utf8(premier)}}),
               banc::json(503, Json{{"erreur", "ia_indisponible"}})};
  // 310 seconds exceed what one piece may hold, so two requests are made, one for each queued
  // reply.
  transcrire(wavTon(310));
  const QList<Json> envoyes = corps();
  ASSERT_EQ(envoyes.size(), 2);
  EXPECT_EQ(envoyes[0]["messages"][0]["pieces"][0]["nom"], "audio-1.wav");
  EXPECT_EQ(envoyes[1]["messages"][0]["pieces"][0]["nom"], "audio-2.wav");
  // Skips the language and project lines. The first piece has nothing before it, so the line on
  // its position is the last.
  EXPECT_EQ(json_souple::depuisUtf8(envoyes[0]["contexte"].get<std::string>()).section('\n', 2),
            "Morceau 1 sur 2 d'un même entretien, coupé dans un silence : transcris seulement ce morceau, en entier.");
  const QStringList second = json_souple::depuisUtf8(envoyes[1]["contexte"].get<std::string>()).split('\n');
  ASSERT_EQ(second.size(), 4);
  EXPECT_EQ(second[2],
            "Morceau 2 sur 2 d'un même entretien, coupé dans un silence : transcris seulement ce morceau, en entier.");
  EXPECT_EQ(second[3], QStringLiteral("Fin du texte du morceau précédent (pour la suite des phrases, à ne pas "
                                      "réécrire) : « %1 »")
                           .arg(premier.right(300).trimmed()));
  // Adds up the pieces in microseconds. Exactly 310 seconds means the cut neither lost nor
  // repeated sound; a piece that is not a readable WAV counts for zero and spoils the total.
  qint64 duree = 0;
  for (const Json& c : envoyes) duree += onde::dureeDuWav(audioEnvoye(c)).value_or(0us).count();
  EXPECT_EQ(duree, 310'000'000);

  // The refusal of the second piece is reported, yet the first answer is stored as the text.
  EXPECT_EQ(projet_.lire(audio_).texte(), premier);
  EXPECT_EQ(page_->erreurIa(), ia_commun::texteRefusIa(AppLocalizations::of(), RefusIa::indisponible));
  EXPECT_FALSE(page_->iaOccupee());
}

}  // namespace
}  // namespace tessamuro
