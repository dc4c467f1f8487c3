// The AI task client against the stand-in backend: the exact body sent to the
// server function "ia" (keys, pieces, old attachments left out, Base64 that
// decodes back to the bytes), the reading of the answer, and every failure
// turned into its refusal and sentence, by this client and by the assistant's.
#include "serveur/ia_supabase.h"

#include "serveur/assistant_supabase.h"

#include "l10n/app_localizations.h"
#include "qt/banc_tables.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace tessamuro {
namespace {

using banc::attendre;
using namespace std::chrono_literals;

// Both the interceptor of the fixture and envoyees() compare against this path, so a change of the
// server function's address has to be made here once.
const QString chemin = QStringLiteral("/functions/v1/ia");
const QString cheminAssistant = QStringLiteral("/functions/v1/assistant");

// Builds a piece from raw bytes. The media type given here is all that decides the "type" written
// in the body, as the case "type_selon_le_media" shows; text pieces are made with PieceIa::deTexte
// instead.
PieceIa fichier(const QString& media, QByteArray octets, const QString& nom) {
  return PieceIa{.media = media, .contenu = std::move(octets), .nom = nom};
}

// Leaves the role at its default, which is why each message in the expected bodies carries
// "role":"personne".
MessageIa message(QList<PieceIa> pieces) { return MessageIa{.pieces = std::move(pieces)}; }

// Runs a request to its end; the answer, or the refusal, or the other failure.
struct Resultat {
  // At most one of the three fields is filled. When none is, the request did not end in time, and
  // demander() has already recorded that failure.
  std::optional<QString> texte;
  std::optional<RefusIa> refus;
  bool autre = false;
};

// Takes the task by value so that the coroutine owns it while it waits. The co_await has to stay
// inside the try block: that is where an exception of the request comes out, to be turned into a
// value that a test can compare.
QCoro::Task<Resultat> essayer(QCoro::Task<ReponseIa> tache) {
  Resultat r;
  try {
    r.texte = (co_await tache).texte;
  } catch (const ErreurIa& e) {
    r.refus = e.refus();
  } catch (...) {
    r.autre = true;
  }
  co_return r;
}

class ClientIa : public ::testing::Test {
 protected:
  // Runs once for the whole suite. A failure cannot be asserted usefully for each test from here,
  // so the result and its reason are kept in static fields and SetUp() checks them before each
  // test.
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }
  void SetUp() override {
    ASSERT_TRUE(tlsPret_) << raison_.toStdString();
    backend_ = std::make_unique<banc::BackendFactice>();
    backend_->ajouterUtilisateur(QStringLiteral("awa@exemple.org"), QStringLiteral("secret-123"), QStringLiteral("u-awa"));
    backend_->intercepter = [this](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
      if (r.chemin != chemin && r.chemin != cheminAssistant) return std::nullopt;
      return reponse;
    };
    appareil_ = std::make_unique<banc::CompteFactice>(*backend_);
    // Two seconds is the time limit given to both clients; the test of the expired delay replaces
    // this one with a client limited to 200 ms.
    client_ = std::make_unique<ServiceIaSupabase>(appareil_->compte(), 2s);
    assistant_ = std::make_unique<AssistantSupabase>(appareil_->compte(), 2s);
  }
  // Signing in is left out of SetUp() on purpose for the tests: one of them needs an account with
  // nobody signed in.
  void connecter() { ASSERT_TRUE(appareil_->connecter(QStringLiteral("awa@exemple.org"), QStringLiteral("secret-123"))); }
  // Waits for the request through essayer(), so refusals arrive as data. It uses EXPECT and not
  // ASSERT because an ASSERT may only stand in a function returning void; a request without an end
  // gives an empty Resultat.
  Resultat demander(QList<MessageIa> messages, TacheIa tache = TacheIa::redaction,
                    std::optional<QString> projet = std::nullopt, std::optional<QString> contexte = std::nullopt) {
    auto issue = attendre(essayer(client_->demander(std::move(messages), tache, std::move(projet), std::move(contexte))));
    EXPECT_TRUE(issue.valeur) << "no end";
    return issue.valeur.value_or(Resultat{});
  }
  // Keeps only the requests on the task path, so counts made with it ignore whatever else the
  // account sends.
  QList<banc::RequeteRecue> envoyees() const { return backend_->serveur().sur(chemin); }

  static inline bool tlsPret_ = false;
  static inline QString raison_;
  banc::ReponseScriptee reponse = banc::json(200, Json{{"texte", "Bonjour."}});
  // The order of these fields matters: they are destroyed from the last to the first, so the
  // clients go before the account they were built on, and the account before its backend.
  std::unique_ptr<banc::BackendFactice> backend_;
  std::unique_ptr<banc::CompteFactice> appareil_;
  std::unique_ptr<ServiceIaSupabase> client_;
  std::unique_ptr<AssistantSupabase> assistant_;
};

// The expected body is kept as text and not as JSON, because the order of the keys is part of what
// is checked.
struct CasRequete {
  const char* nom;
  QList<MessageIa> messages;
  TacheIa tache;
  std::optional<QString> projet;
  std::optional<QString> contexte;
  const char* corps;
};

TEST_F(ClientIa, LeCorpsEnvoyeEstExactementCeluiAttendu) {
  connecter();
  // The length is given because the bytes contain a zero, at which a plain C string would stop: 9
  // characters up to the line feed, then 3 bytes, make 12. Those last three encode to "AP/+",
  // which also proves the standard Base64 alphabet, with "/" and "+", is used.
  const QByteArray pdf("%PDF-1.7\n\x00\xff\xfe", 12);
  const PieceIa texte = PieceIa::deTexte(QStringLiteral("Résume « ceci »"));
  // With three messages, files survive only in the last two: a.pdf goes but its text "un" stays,
  // and b.pdf is sent. A message left with no piece is dropped whole instead of being sent empty.
  // A media type that is neither PDF nor audio is sent as "image", even application/octet-stream,
  // and an empty file keeps its place with empty "donnees". A project or context that is not given
  // has no key at all.
  const CasRequete cas[] = {
      {"seulement_tache_et_messages", {message({texte})}, TacheIa::redaction, {}, {},
       R"({"tache":"redaction","messages":[{"role":"personne","pieces":[{"type":"texte","texte":"Résume « ceci »"}]}]})"},
      {"projet_et_contexte_dans_cet_ordre", {message({PieceIa::deTexte("a")})}, TacheIa::lecture,
       QStringLiteral("p-1"), QStringLiteral("Enquête \"marché\""),
       R"({"tache":"lecture","messages":[{"role":"personne","pieces":[{"type":"texte","texte":"a"}]}],)"
       R"("projet":"p-1","contexte":"Enquête \"marché\""})"},
      {"fichiers_seulement_dans_les_deux_derniers",
       {message({PieceIa::deTexte("un"), fichier("application/pdf", pdf, "a.pdf")}),
        message({fichier("application/pdf", pdf, "b.pdf")}), message({PieceIa::deTexte("trois")})},
       TacheIa::lecture, {}, {},
       R"({"tache":"lecture","messages":[{"role":"personne","pieces":[{"type":"texte","texte":"un"}]},)"
       R"({"role":"personne","pieces":[{"type":"pdf","media":"application/pdf","donnees":"JVBERi0xLjcKAP/+","nom":"b.pdf"}]},)"
       R"({"role":"personne","pieces":[{"type":"texte","texte":"trois"}]}]})"},
      {"ancien_message_de_fichiers_retire",
       {message({fichier("image/png", "x", "x.png")}), message({PieceIa::deTexte("deux")}),
        message({PieceIa::deTexte("trois")})},
       TacheIa::redaction, {}, {},
       R"({"tache":"redaction","messages":[{"role":"personne","pieces":[{"type":"texte","texte":"deux"}]},)"
       R"({"role":"personne","pieces":[{"type":"texte","texte":"trois"}]}]})"},
      {"type_selon_le_media",
       {message({fichier("audio/ogg", "OggS", "n.ogg"), fichier("application/octet-stream", "ab", "x.bin"),
                 fichier("image/jpeg", "", "vide.jpg")})},
       TacheIa::transcription, {}, {},
       R"({"tache":"transcription","messages":[{"role":"personne","pieces":[)"
       R"({"type":"audio","media":"audio/ogg","donnees":"T2dnUw==","nom":"n.ogg"},)"
       R"({"type":"image","media":"application/octet-stream","donnees":"YWI=","nom":"x.bin"},)"
       R"({"type":"image","media":"image/jpeg","donnees":"","nom":"vide.jpg"}]}]})"},
      {"aucun_message", {}, TacheIa::traduction, {}, {}, R"({"tache":"traduction","messages":[]})"},
  };
  for (const CasRequete& c : cas) {
    SCOPED_TRACE(c.nom);
    // Without this the requests of the earlier cases would still be counted and the size of 1
    // below would fail from the second case on.
    backend_->serveur().recues.clear();
    const Resultat r = demander(c.messages, c.tache, c.projet, c.contexte);
    EXPECT_EQ(r.texte, QStringLiteral("Bonjour."));
    const QList<banc::RequeteRecue> recues = envoyees();
    ASSERT_EQ(recues.size(), 1);
    EXPECT_EQ(recues[0].methode, "POST");
    EXPECT_EQ(recues[0].entete("authorization"), "Bearer acces-1");
    // Compares the whole text, so spacing, key order and accents written as plain UTF-8 all count.
    EXPECT_EQ(QString::fromUtf8(recues[0].corps), QString::fromUtf8(c.corps));
  }
}

TEST_F(ClientIa, LesOctetsSeRelisentAvecBase64) {
  connecter();
  QByteArray octets;
  // As 7 and 256 share no factor, each run of 256 bytes holds every byte value once. 1000 is 3 ×
  // 333 + 1, so the encoded text must also end with the padding "==".
  for (int i = 0; i < 1000; ++i) octets.append(char(i * 7 % 256));
  demander({message({fichier("audio/wav", octets, "e.wav")})}, TacheIa::transcription);
  ASSERT_EQ(envoyees().size(), 1);
  const Json corps = envoyees()[0].json();
  const std::string donnees = corps["messages"][0]["pieces"][0]["donnees"].get<std::string>();
  // The system's base64 program does the decoding, so the encoder is checked against a tool that
  // shares no code with it.
  QProcess base64;
  base64.start(QStringLiteral("base64"), {QStringLiteral("-d")});
  ASSERT_TRUE(base64.waitForStarted());
  base64.write(QByteArray::fromStdString(donnees));
  // Closing the input tells the program that the data is complete; otherwise it would keep reading
  // and waitForFinished() would run out of time.
  base64.closeWriteChannel();
  ASSERT_TRUE(base64.waitForFinished());
  EXPECT_EQ(base64.exitCode(), 0);
  EXPECT_EQ(base64.readAllStandardOutput(), octets);
}

TEST_F(ClientIa, LaReponseDonneSonTexte) {
  connecter();
  // A number is read as its digits, so 12 gives "12". A null, a missing key, a list, an empty body
  // or a body that is not JSON gives an empty text and no refusal, as long as the status is 200.
  const struct {
    const char* nom;
    banc::ReponseScriptee reponse;
    QString texte;
  } cas[] = {
      {"texte", banc::json(200, Json{{"texte", "Voici."}, {"autre", 1}}), QStringLiteral("Voici.")},
      {"nombre", banc::json(200, Json{{"texte", 12}}), QStringLiteral("12")},
      {"nul", banc::json(200, Json{{"texte", nullptr}}), QString()},
      {"absent", banc::json(200, Json{{"reponse", "x"}}), QString()},
      {"liste", banc::json(200, Json::array({Json{{"texte", "x"}}})), QString()},
      {"corps_vide", {.statut = 200}, QString()},
      {"pas_du_json", {.statut = 200, .corps = "texte: oui"}, QString()},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    reponse = c.reponse;
    const Resultat r = demander({message({PieceIa::deTexte("?")})});
    EXPECT_FALSE(r.refus);
    // The text must be present even when empty: a missing optional does not equal an empty
    // QString, so a request that failed cannot pass for an empty answer.
    EXPECT_EQ(r.texte, c.texte);
  }
}

// One table of error replies; each row gives the refusal of each client.
struct CasRefus {
  const char* nom;
  int statut;
  Json corps;
  RefusIa tache;
  RefusIa assistant;
};

TEST_F(ClientIa, ChaqueReponseDErreurDonneSonRefus) {
  connecter();
  // Codes are found in "erreur", "code", "message" or "error_description", even among other words,
  // as in "demande trop_long". When two codes are present the order of the checks decides, not
  // their place in the text: "trop_long tache_fermee" gives fermee, and "dossiers_pleins
  // travail_en_cours" gives occupee. The two clients part ways on format_non_lu and on the 409
  // codes, which only the assistant's turns into occupee or pleine.
  const CasRefus cas[] = {
      {"indisponible", 503, {{"erreur", "ia_indisponible"}}, RefusIa::indisponible, RefusIa::indisponible},
      {"fermee_par_code", 403, {{"code", "ia_fermee"}, {"message", "non"}}, RefusIa::fermee, RefusIa::fermee},
      {"deux_codes_le_premier_gagne", 400, {{"erreur", "trop_long tache_fermee"}}, RefusIa::fermee, RefusIa::fermee},
      {"trop_long", 400, {{"message", "demande trop_long"}}, RefusIa::tropLong, RefusIa::tropLong},
      {"trop_lourd", 413, {{"erreur", "pieces_trop_lourdes"}}, RefusIa::tropLourd, RefusIa::tropLourd},
      {"format_non_lu", 422, {{"error_description", "format_non_lu"}}, RefusIa::indisponible, RefusIa::autre},
      {"travail_en_cours", 409, {{"erreur", "travail_en_cours"}}, RefusIa::autre, RefusIa::occupee},
      {"dossiers_pleins", 409, {{"erreur", "dossiers_pleins"}}, RefusIa::autre, RefusIa::pleine},
      {"trop_de_conversations", 409, {{"erreur", "trop_de_conversations"}}, RefusIa::autre, RefusIa::pleine},
      {"occupee_avant_pleine", 409, {{"erreur", "dossiers_pleins travail_en_cours"}}, RefusIa::autre,
       RefusIa::occupee},
      {"code_inconnu", 400, {{"erreur", "autre_chose"}}, RefusIa::autre, RefusIa::autre},
      {"serveur_en_panne", 502, Json::object(), RefusIa::horsLigne, RefusIa::horsLigne},
      {"session_finie", 401, {{"erreur", "session_finie"}}, RefusIa::sessionFinie, RefusIa::sessionFinie},
      {"trop_d_essais", 429, {{"erreur", "ia_fermee"}}, RefusIa::fermee, RefusIa::fermee},
  };
  for (const CasRefus& c : cas) {
    SCOPED_TRACE(c.nom);
    reponse = banc::json(c.statut, c.corps);
    const Resultat r = demander({message({PieceIa::deTexte("?")})});
    EXPECT_FALSE(r.texte);
    EXPECT_EQ(r.refus, c.tache);
    // Stays empty if the call succeeds or fails with another type of exception, and then the
    // comparison below fails.
    std::optional<RefusIa> refusAssistant;
    // attendre() hands back an exception it does not sort itself in "autre"; throwing it again is
    // the way to reach its type and its refusal.
    if (const auto issue = attendre(assistant_->discussions()); issue.autre) try {
        std::rethrow_exception(issue.autre);
      } catch (const ErreurIa& e) {
        refusAssistant = e.refus();
      } catch (...) {
      }
    EXPECT_EQ(refusAssistant, c.assistant) << "assistant";
  }
}

TEST_F(ClientIa, UnDelaiDepasseEstHorsLigne) {
  connecter();
  client_ = std::make_unique<ServiceIaSupabase>(appareil_->compte(), 200ms);
  reponse = {.mode = banc::ReponseScriptee::Mode::sansReponse};
  EXPECT_EQ(demander({message({PieceIa::deTexte("?")})}).refus, RefusIa::horsLigne);
  // The request did leave, and only once: running out of time does not make the client send it
  // again.
  EXPECT_EQ(envoyees().size(), 1);
}

TEST_F(ClientIa, SansPersonneConnecteRienNEstEnvoye) {
  EXPECT_EQ(demander({message({PieceIa::deTexte("?")})}).refus, RefusIa::sessionFinie);
  // Looks at all the requests received, not just those of envoyees(), so a request on any path
  // would be noticed.
  EXPECT_TRUE(backend_->serveur().recues.isEmpty());
}

TEST(RefusIa, LesGenresAvantLesCodesEtLeBackendAbsentEstAutre) {
  // The kind of the error is looked at first: horsLigne stays horsLigne though its text says
  // "ia_fermee". Only a refusal by the server has its text searched, so "400 pieces_trop_lourdes"
  // gives tropLourd.
  const struct {
    ErreurServeur erreur;
    RefusIa refus;
  } cas[] = {
      {ErreurServeur(GenreErreur::nonConfigure, QString()), RefusIa::autre},
      {ErreurServeur(GenreErreur::horsLigne, QStringLiteral("ia_fermee")), RefusIa::horsLigne},
      {ErreurServeur(GenreErreur::sessionFinie, QStringLiteral("trop_long")), RefusIa::sessionFinie},
      {ErreurServeur(GenreErreur::refuse, QStringLiteral("400 pieces_trop_lourdes")), RefusIa::tropLourd},
  };
  for (const auto& c : cas) EXPECT_EQ(ServiceIaSupabase::refus(c.erreur), c.refus) << c.erreur.texte().toStdString();
}

TEST(RefusIa, ChaqueRefusASaPhraseDansLesDeuxLangues) {
  // One row for each refusal under test. The sentences are compared whole, so a change of wording
  // in the translations, such as the 15 MB figure, has to be made here too.
  const struct {
    RefusIa refus;
    const char* fr;
    const char* en;
  } cas[] = {
      {RefusIa::indisponible, "L'IA ne répond pas pour le moment.", "The AI is not answering right now."},
      {RefusIa::fermee, "Cette fonction d'IA est fermée pour le moment.", "This AI feature is closed for now."},
      {RefusIa::tropLong, "La demande est trop longue pour cette tâche. Coupez-la en plusieurs parties.",
       "The request is too long for this task. Split it into several parts."},
      {RefusIa::tropLourd, "Les pièces jointes sont trop lourdes (15 Mo au plus).",
       "The attachments are too heavy (15 MB at most)."},
      {RefusIa::horsLigne, "Pas de connexion à internet.", "No internet connection."},
      {RefusIa::sessionFinie, "Votre session a expiré. Connectez-vous de nouveau.",
       "Your session has expired. Sign in again."},
      {RefusIa::occupee,
       "L'IA travaille déjà sur une autre de vos demandes. Attendez qu'elle ait fini, puis réessayez.",
       "The AI is already working on another of your requests. Wait until it has finished, then try again."},
      {RefusIa::pleine, "Vous avez trop de discussions ou de dossiers gardés pour l'IA. Supprimez-en quelques-uns.",
       "You have too many conversations or folders kept for the AI. Delete some of them."},
      {RefusIa::autre, "Le serveur n'a pas pu faire ce qui était demandé. Réessayez dans un moment.",
       "The server could not do what was asked. Try again in a moment."},
  };
  const AppLocalizations& fr = app_localizations::lookupAppLocalizations(QLocale(QLocale::French));
  const AppLocalizations& en = app_localizations::lookupAppLocalizations(QLocale(QLocale::English));
  for (const auto& c : cas) {
    SCOPED_TRACE(nomRefus(c.refus).toStdString());
    EXPECT_EQ(ia_commun::texteRefusIa(fr, c.refus), QString::fromUtf8(c.fr));
    EXPECT_EQ(ia_commun::texteRefusIa(en, c.refus), QString::fromUtf8(c.en));
    // The message of the exception is built from the name of the refusal and not from a translated
    // sentence, so it is the same in both languages.
    EXPECT_EQ(ErreurIa(c.refus).what(), "ErreurIa(" + nomRefus(c.refus).toStdString() + ")");
  }
}

}  // namespace
}  // namespace tessamuro
