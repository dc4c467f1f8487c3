// The assistant client against the stand-in backend: the exact objects sent
// to the server function "assistant" (the bundle sent only when its
// fingerprint is unknown), the lenient reading of conversations, messages and
// jobs, and the reference documents read, added and removed on their table.
#include "serveur/assistant_supabase.h"

#include "serveur/dossier_ia.h"
#include "qt/banc_tables.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace tessamuro {
namespace {

using banc::attendre;
using namespace std::chrono_literals;

// The request handler below compares these two with the whole path; the query string is held
// apart, in the field requete.
const QString fonction = QStringLiteral("/functions/v1/assistant");
const QString table = QStringLiteral("/rest/v1/documents_ia");

// The refusal a finished call failed with, if any.
template <typename T>
std::optional<RefusIa> refusDe(const banc::Issue<T>& issue) {
  // A call that succeeded and a call that failed with something other than ErreurIa both give no
  // refusal, so a test expecting a given refusal fails in either case.
  if (!issue.autre) return std::nullopt;
  try {
    std::rethrow_exception(issue.autre);
  } catch (const ErreurIa& e) {
    return e.refus();
  } catch (...) {
    return std::nullopt;
  }
}

// Members are destroyed in reverse order: the client, then the account it was built from, then the
// backend. The queue of replies is declared before the backend because the backend's handler reads
// it, so it must outlive the backend.
class ClientAssistant : public ::testing::Test {
 protected:
  // This runs once for the suite, and its result is kept in static members. SetUp then reports the
  // reason in each test that could not get its TLS setup.
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }
  void SetUp() override {
    ASSERT_TRUE(tlsPret_) << raison_.toStdString();
    backend_ = std::make_unique<banc::BackendFactice>();
    backend_->ajouterUtilisateur(QStringLiteral("awa@exemple.org"), QStringLiteral("secret-123"), QStringLiteral("u-awa"));
    // Scripted replies are taken in order; once spent, an empty object.
    backend_->intercepter = [this](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
      // Requests on other paths take nothing from the queue, so the replies stay matched, one for
      // one, with the calls on these two paths.
      if (r.chemin != fonction && r.chemin != table) return std::nullopt;
      if (reponses.isEmpty()) return banc::json(200, Json::object());
      return reponses.takeFirst();
    };
    appareil_ = std::make_unique<banc::CompteFactice>(*backend_);
    client_ = std::make_unique<AssistantSupabase>(appareil_->compte(), 2s);
  }
  // An ASSERT leaves only this helper, not the test that called it: a failed sign-in is recorded
  // and the test body still runs on.
  void connecter() { ASSERT_TRUE(appareil_->connecter(QStringLiteral("awa@exemple.org"), QStringLiteral("secret-123"))); }
  QList<banc::RequeteRecue> appels() const { return backend_->serveur().sur(fonction); }
  QList<banc::RequeteRecue> lignes() const { return backend_->serveur().sur(table); }
  // Bodies are compared as text, not as parsed JSON, so the tests also fix the order of keys, the
  // absence of spaces and the fact that an unset field is left out rather than sent as null.
  QStringList corpsEnvoyes() const {
    QStringList corps;
    for (const banc::RequeteRecue& r : appels()) corps.append(QString::fromUtf8(r.corps));
    return corps;
  }

  static inline bool tlsPret_ = false;
  static inline QString raison_;
  QList<banc::ReponseScriptee> reponses;
  std::unique_ptr<banc::BackendFactice> backend_;
  std::unique_ptr<banc::CompteFactice> appareil_;
  std::unique_ptr<AssistantSupabase> client_;
};

TEST_F(ClientAssistant, LesDiscussionsSeLisentAvecIndulgence) {
  connecter();
  // The four entries mix an id given as a number, a topic that is not known, a bare string in
  // place of an object, and a null title.
  reponses = {banc::json(200, Json{{"conversations", Json::array({
      Json{{"id", 12}, {"titre", "Marché"}, {"partie", "donnees"}, {"projet_cle", "app-p1"},
           {"projet_nom", "Marché d'Adjamé"}, {"modifie_le", "2026-12-01T10:00:00Z"}},
      Json{{"id", "c-2"}, {"partie", "inconnue"}},
      "pas un objet",
      Json{{"id", "c-3"}, {"partie", "transcriptions"}, {"titre", nullptr}},
  })}})};
  const auto issue = attendre(client_->discussions());
  ASSERT_TRUE(issue.valeur);
  EXPECT_EQ(corpsEnvoyes(), QStringList{R"({"action":"conversations"})"});
  const QList<Discussion>& d = *issue.valeur;
  // Only the entry that is not an object is dropped; the others stay, in the order received, even
  // when fields are missing.
  ASSERT_EQ(d.size(), 3);
  // An id sent as the number 12 is read as text, so callers can treat numeric and string ids
  // alike.
  EXPECT_EQ(d[0].id, "12");
  EXPECT_EQ(d[0].titre, QString::fromUtf8("Marché"));
  EXPECT_EQ(d[0].partie, PartieIa::donnees);
  EXPECT_EQ(d[0].projetCle, "app-p1");
  EXPECT_EQ(d[0].projetNom, QString::fromUtf8("Marché d'Adjamé"));
  // An unknown topic falls back to the general one instead of losing the conversation. A title
  // that is absent or null becomes an empty string.
  EXPECT_EQ(d[1].partie, PartieIa::general);
  EXPECT_EQ(d[1].titre, QString());
  EXPECT_EQ(d[2].partie, PartieIa::transcriptions);
  EXPECT_EQ(d[2].titre, QString());

  // A missing list, or one of the wrong type, gives an empty list and not a failed call.
  for (const Json& sans : {Json::object(), Json{{"conversations", "non"}}}) {
    reponses = {banc::json(200, sans)};
    const auto vide = attendre(client_->discussions());
    ASSERT_TRUE(vide.valeur);
    EXPECT_TRUE(vide.valeur->isEmpty());
  }
  // The whole answer must be an object: a bare array is not searched, although its one entry would
  // have been readable as a conversation.
  reponses = {banc::json(200, Json::array({Json{{"id", 1}}}))};
  const auto liste = attendre(client_->discussions());
  ASSERT_TRUE(liste.valeur);
  EXPECT_TRUE(liste.valeur->isEmpty());
}

TEST_F(ClientAssistant, LesMessagesEtLeTravailEnCours) {
  connecter();
  // The reply mixes well-formed entries with wrong types at each level: a bare string among the
  // messages, a number among the attachments, a number as text, and results whose questionnaire or
  // document lacks its expected form.
  reponses = {banc::json(200, Json{
      {"conversation", Json{{"id", "c-1"}, {"titre", "Qualité"}, {"partie", "qualite"}}},
      {"messages", Json::array({
          Json{{"role", "personne"}, {"texte", "Propose un questionnaire"},
               {"pieces", Json::array({Json{{"type", "pdf"}}, Json{{"nom", "plan.docx"}, {"type", "texte"}},
                                       Json::object(), 3, Json{{"nom", 7}}})}},
          Json{{"role", "assistant"}, {"texte", 42},
               {"resultat", Json{{"questionnaire", Json{{"titre", "Q"}, {"questions", Json::array()}}},
                                 {"document", Json{{"titre", "Note de synthèse"}}}}}},
          "ignoré",
          Json{{"role", "ia"}, {"resultat", Json{{"questionnaire", "non"}, {"document", Json{{"corps", "x"}}}}}},
          Json{{"resultat", Json{{"document", Json{{"titre", nullptr}}}}}},
      })},
      {"travail", Json{{"id", 99}, {"etat", "en_cours"}, {"progression", "Lecture des données"}}},
  })};
  const auto issue = attendre(client_->messages(QStringLiteral("c-1")));
  ASSERT_TRUE(issue.valeur);
  EXPECT_EQ(corpsEnvoyes(), QStringList{R"({"action":"messages","conversation":"c-1"})"});
  const ConversationIa& c = *issue.valeur;
  EXPECT_EQ(c.discussion.titre, QString::fromUtf8("Qualité"));
  EXPECT_EQ(c.discussion.partie, PartieIa::qualite);
  // Five entries were sent and the bare string is dropped, which shifts the indexes: messages[2]
  // is the fourth entry sent and messages[3] the fifth.
  ASSERT_EQ(c.messages.size(), 4);
  EXPECT_TRUE(c.messages[0].personne);
  // Each attachment is shown by its name, or by its type when it has no name: the first gives
  // "pdf", the second "plan.docx". An empty object still counts and gives an empty string, the
  // bare 3 is dropped, and the numeric name 7 becomes text.
  EXPECT_EQ(c.messages[0].pieces, (QStringList{"pdf", "plan.docx", "", "7"}));
  EXPECT_FALSE(c.messages[0].questionnaire);
  // Only the role "personne" marks a message as the person's own; "assistant", "ia" and a missing
  // role are all read as the other side.
  EXPECT_FALSE(c.messages[1].personne);
  EXPECT_EQ(c.messages[1].texte, "42");
  ASSERT_TRUE(c.messages[1].questionnaire);
  EXPECT_EQ((*c.messages[1].questionnaire)["titre"], "Q");
  ASSERT_TRUE(c.messages[1].document);
  EXPECT_EQ(c.messages[1].document->titre, QString::fromUtf8("Note de synthèse"));
  EXPECT_FALSE(c.messages[2].personne);
  EXPECT_EQ(c.messages[2].texte, QString());
  // The questionnaire was sent as a string and the document has no title. Each is left out on its
  // own, and the message that carried them is kept.
  EXPECT_FALSE(c.messages[2].questionnaire);
  EXPECT_FALSE(c.messages[2].document);
  // A null title counts as no title, so this document is left out as well.
  EXPECT_FALSE(c.messages[3].document);
  ASSERT_TRUE(c.travail);
  EXPECT_EQ(c.travail->id, "99");
  EXPECT_EQ(c.travail->etat, EtatTravail::enCours);
  EXPECT_EQ(c.travail->progression, QString::fromUtf8("Lecture des données"));
  EXPECT_FALSE(c.travail->message);

  // Without "conversation": the asked id, no title, the general topic.
  reponses = {banc::json(200, Json{{"travail", "t-1"}})};
  const auto nue = attendre(client_->messages(QStringLiteral("c-9")));
  ASSERT_TRUE(nue.valeur);
  EXPECT_EQ(nue.valeur->discussion.id, "c-9");
  EXPECT_EQ(nue.valeur->discussion.titre, QString());
  EXPECT_EQ(nue.valeur->discussion.partie, PartieIa::general);
  EXPECT_TRUE(nue.valeur->messages.isEmpty());
  // Here the job is a bare string and not an object, so none is reported and no id is taken from
  // it.
  EXPECT_FALSE(nue.valeur->travail);
}

TEST_F(ClientAssistant, EnvoyerDonneLesAppelsAttendus) {
  connecter();
  const Json dossier = {{"nom", "Marché"}, {"entretiens", Json::array({Json{{"age", 31}}})}};
  // The fingerprint comes from the same function as the client's, so this test fixes where it is
  // sent and that both calls carry the same one, not how it is computed.
  const std::string empreinte = json_souple::utf8(dossier_ia::empreinteDossier(dossier));
  const std::string question = R"({"action":"dossier","cle":"app-p1","empreinte":")" + empreinte + R"("})";
  // The upload repeats the key and fingerprint of the question and adds the content, whose own
  // keys keep the order in which they were written: nom, then entretiens.
  const std::string televersement = R"({"action":"dossier","cle":"app-p1","empreinte":")" + empreinte +
                                    R"(","contenu":{"nom":"Marché","entretiens":[{"age":31}]}})";
  const ProjetIa avecDossier{.cle = "app-p1", .nom = QString::fromUtf8("Marché"), .contenu = dossier};
  // With no content set there is nothing to compare or upload, so only the key and the name of the
  // project go out, inside the send itself.
  const ProjetIa sansDossier{.cle = "app-p1", .nom = QString::fromUtf8("Marché")};
  // Both ids are numbers here, so the checks below on "5" and "8" also cover their reading as
  // text.
  const banc::ReponseScriptee envoi = banc::json(200, Json{{"conversation", 5}, {"titre", "Nouvelle"}, {"travail", 8}});
  // Each case pairs the queue of replies with the exact bodies expected, in order. A project with
  // content first asks whether its fingerprint is known. Only the boolean true avoids the upload:
  // in the last case "connu" is the string "true", which counts as unknown and gives three calls.
  // The PDF bytes travel as base64, while a text piece is sent as it is.
  const struct {
    const char* nom;
    std::optional<QString> conversation;
    QList<PieceIa> pieces;
    std::optional<ProjetIa> projet;
    QList<banc::ReponseScriptee> reponses;
    QStringList corps;
  } cas[] = {
      {"nouvelle_sans_projet_ni_pieces", {}, {}, {}, {envoi},
       {R"({"action":"envoyer","partie":"redaction","texte":"Écris « ça »"})"}},
      {"suite_avec_pieces", QStringLiteral("c-1"),
       {PieceIa::deTexte("note"), PieceIa{.media = "application/pdf", .contenu = QByteArray("%PDF"), .nom = "a.pdf"}},
       {}, {envoi},
       {R"({"action":"envoyer","conversation":"c-1","partie":"redaction","texte":"Écris « ça »","pieces":[)"
        R"({"type":"texte","texte":"note"},{"type":"pdf","media":"application/pdf","donnees":"JVBERg==","nom":"a.pdf"}]})"}},
      {"projet_sans_contenu_pas_de_dossier", {}, {}, sansDossier, {envoi},
       {R"({"action":"envoyer","projet":{"cle":"app-p1","nom":"Marché"},"partie":"redaction","texte":"Écris « ça »"})"}},
      {"dossier_connu_deux_appels", {}, {}, avecDossier, {banc::json(200, Json{{"connu", true}}), envoi},
       {QString::fromStdString(question),
        R"({"action":"envoyer","projet":{"cle":"app-p1","nom":"Marché"},"partie":"redaction","texte":"Écris « ça »"})"}},
      {"dossier_inconnu_trois_appels", {}, {}, avecDossier,
       {banc::json(200, Json{{"connu", "true"}}), banc::json(200, Json::object()), envoi},
       {QString::fromStdString(question), QString::fromUtf8(televersement),
        R"({"action":"envoyer","projet":{"cle":"app-p1","nom":"Marché"},"partie":"redaction","texte":"Écris « ça »"})"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // The list of requests grows over the whole test. Clearing it before each case leaves only
    // that case's calls in corpsEnvoyes().
    backend_->serveur().recues.clear();
    reponses = c.reponses;
    const auto issue = attendre(client_->envoyer(c.conversation, PartieIa::redaction, c.pieces, c.projet,
                                                 QString::fromUtf8("Écris « ça »")));
    ASSERT_TRUE(issue.valeur);
    EXPECT_EQ(corpsEnvoyes(), c.corps);
    // The id comes from the reply, even in the case that continued "c-1".
    EXPECT_EQ(issue.valeur->discussion.id, "5");
    EXPECT_EQ(issue.valeur->discussion.titre, "Nouvelle");
    // The reply gives neither topic nor project, so both are carried over from what the caller
    // passed in.
    EXPECT_EQ(issue.valeur->discussion.partie, PartieIa::redaction);
    EXPECT_EQ(issue.valeur->discussion.projetCle, c.projet ? "app-p1" : "");
    EXPECT_EQ(issue.valeur->travail, "8");
  }
}

// Sending with a project takes up to three steps, in order: question, upload, send. A refusal at
// either of the first two must end the call, since the message would otherwise go out about a
// project bundle the server does not have.
TEST_F(ClientAssistant, UnDossierRefuseArreteLEnvoi) {
  connecter();
  const ProjetIa projet{.cle = "app-p1", .nom = "P", .contenu = Json{{"nom", "P"}}};
  const struct {
    const char* nom;
    QList<banc::ReponseScriptee> reponses;
    // The number of calls that must have been made once the refusal is met: one when the question
    // is refused, two when the upload is. The send itself is in neither count.
    qsizetype appels;
  } cas[] = {
      {"question_refusee", {banc::json(409, Json{{"erreur", "dossiers_pleins"}})}, 1},
      {"televersement_refuse",
       {banc::json(200, Json{{"connu", false}}), banc::json(409, Json{{"erreur", "dossiers_pleins"}})}, 2},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    backend_->serveur().recues.clear();
    // Each queue ends with the refusal. A further call would get the default empty object and
    // would show up in the count below, not as an error of the queue.
    reponses = c.reponses;
    const auto issue = attendre(client_->envoyer({}, PartieIa::general, {}, projet, "?"));
    EXPECT_FALSE(issue.valeur);
    // The 409 status with the code "dossiers_pleins" gives the same refusal at both steps, so the
    // caller does not learn which one failed.
    EXPECT_EQ(refusDe(issue), RefusIa::pleine);
    EXPECT_EQ(appels().size(), c.appels);
  }
}

TEST_F(ClientAssistant, LEtatDUnTravail) {
  connecter();
  // The last three cases have a state that is unknown, a state that is missing, and a reply that
  // is not an object. All three read as waiting and none as a failure, so a reply that cannot be
  // understood does not end the job for the caller.
  const struct {
    const char* nom;
    Json reponse;
    EtatTravail etat;
    QString progression;
    QString erreur;
    bool message;
  } cas[] = {
      {"en_cours", {{"etat", "en_cours"}, {"progression", "2/5"}}, EtatTravail::enCours, "2/5", "", false},
      {"fait", {{"etat", "fait"}, {"message", Json{{"role", "assistant"}, {"texte", "Voici."}}}}, EtatTravail::fait,
       "", "", true},
      {"echec", {{"etat", "echec"}, {"erreur", "modele indisponible"}}, EtatTravail::echec, "",
       "modele indisponible", false},
      {"etat_inconnu", {{"etat", "suspendu"}, {"message", "non"}}, EtatTravail::attente, "", "", false},
      {"sans_etat", Json::object(), EtatTravail::attente, "", "", false},
      {"pas_un_objet", Json::array({1}), EtatTravail::attente, "", "", false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    backend_->serveur().recues.clear();
    reponses = {banc::json(200, c.reponse)};
    const auto issue = attendre(client_->travail(QStringLiteral("t-7")));
    ASSERT_TRUE(issue.valeur);
    EXPECT_EQ(corpsEnvoyes(), QStringList{R"({"action":"travail","travail":"t-7"})"});
    // No reply in the table carries an id, so this one is the id that was asked for.
    EXPECT_EQ(issue.valeur->id, "t-7");
    EXPECT_EQ(issue.valeur->etat, c.etat);
    EXPECT_EQ(issue.valeur->progression, c.progression);
    EXPECT_EQ(issue.valeur->erreur, c.erreur);
    // In the case "etat_inconnu" the message is a string; it is dropped without affecting the rest
    // of the job.
    EXPECT_EQ(issue.valeur->message.has_value(), c.message);
    // The message may be read only when the case expects one, as the optional is empty otherwise.
    if (c.message) {
      EXPECT_EQ(issue.valeur->message->texte, "Voici.");
    }
  }
}

TEST_F(ClientAssistant, SupprimerUneDiscussion) {
  connecter();
  // The body of the reply is of no use here: an array in place of an object still counts as
  // success.
  reponses = {banc::json(200, Json::array())};
  const auto issue = attendre(client_->supprimer(QStringLiteral("c-4")));
  EXPECT_TRUE(issue.valeur);
  EXPECT_EQ(corpsEnvoyes(), QStringList{R"({"action":"supprimer","conversation":"c-4"})"});
}

TEST_F(ClientAssistant, LesDocumentsDeReference) {
  connecter();
  // The rows cover an owned document, one shared by another person, an entry that is not a row,
  // and one whose flag is the string "true" and whose text is null.
  reponses = {banc::json(200, Json::array({
      Json{{"id", 3}, {"titre", "Guide"}, {"consigne", "Cite-le"}, {"texte", "été"}, {"pour_tous", false},
           {"proprietaire", "u-awa"}},
      Json{{"id", "d-2"}, {"pour_tous", true}, {"proprietaire", "u-autre"}},
      "pas une ligne",
      Json{{"id", "d-1"}, {"pour_tous", "true"}, {"texte", nullptr}},
  }))};
  const auto issue = attendre(client_->documents());
  ASSERT_TRUE(issue.valeur);
  // Documents are read straight from their table, in a single request, and not through the server
  // function.
  ASSERT_EQ(lignes().size(), 1);
  EXPECT_EQ(lignes()[0].methode, "GET");
  // The values are percent-decoded before comparison, so the checks do not depend on how the
  // client encodes commas and brackets.
  const QUrlQuery requete(QString::fromUtf8(lignes()[0].requete));
  EXPECT_EQ(requete.queryItemValue("select", QUrl::FullyDecoded), "id,titre,consigne,texte,pour_tous,proprietaire");
  // Two groups of rows are asked for: those of the signed-in person that belong to no project, and
  // those shared with everyone. The person's id comes from the session, as the caller passes none.
  EXPECT_EQ(requete.queryItemValue("or", QUrl::FullyDecoded),
            "(and(proprietaire.eq.u-awa,projet_id.is.null),pour_tous.eq.true)");
  EXPECT_EQ(requete.queryItemValue("order", QUrl::FullyDecoded), "cree_le.desc");
  const QList<DocumentIntelligence>& d = *issue.valeur;
  ASSERT_EQ(d.size(), 3);
  EXPECT_EQ(d[0].id, "3");
  EXPECT_EQ(d[0].titre, "Guide");
  EXPECT_EQ(d[0].consigne, "Cite-le");
  // The length counts characters and not bytes: "été" gives 3, although it takes five bytes in
  // UTF-8.
  EXPECT_EQ(d[0].longueur, 3);
  EXPECT_FALSE(d[0].pourTous);
  // Ownership is decided by comparing the row's owner with the signed-in person. A row shared by
  // someone else is therefore not marked as theirs, and neither is one without an owner.
  EXPECT_TRUE(d[0].aMoi);
  EXPECT_TRUE(d[1].pourTous);
  EXPECT_FALSE(d[1].aMoi);
  EXPECT_EQ(d[1].longueur, 0);
  // Only a boolean true shares a document; the string "true" does not.
  EXPECT_FALSE(d[2].pourTous);
  EXPECT_FALSE(d[2].aMoi);

  // A single object where a list of rows is expected gives no document, and does not fail the
  // call.
  reponses = {banc::json(200, Json{{"id", 1}})};
  const auto objet = attendre(client_->documents());
  ASSERT_TRUE(objet.valeur);
  EXPECT_TRUE(objet.valeur->isEmpty());
}

TEST_F(ClientAssistant, AjouterEtRetirerUnDocument) {
  connecter();
  // The one "b" sits just past the limit, so finding none in what was sent proves that the cut
  // keeps the start and drops the end.
  const QString long_ = QString(AssistantSupabase::longueurDocumentMax, QLatin1Char('a')) + QStringLiteral("b");
  // The order of the arguments is instruction, text, title, which is not the order of the fields
  // sent. The instruction and the title have blanks at both ends, which must be gone from the
  // request.
  const auto ajout = attendre(client_->ajouterDocument("  Lis-le d'abord \n", long_, QString::fromUtf8("\tGuide été ")));
  ASSERT_TRUE(ajout.valeur);
  ASSERT_EQ(lignes().size(), 1);
  const banc::RequeteRecue post = lignes()[0];
  EXPECT_EQ(post.methode, "POST");
  // With this header the table service sends back no copy of the created row, which would
  // otherwise repeat the whole text.
  EXPECT_EQ(post.entete("prefer"), "return=minimal");
  const Json corps = post.json();
  // Four fields are copied into a new object in a fixed order, so the comparison does not depend
  // on the order in which the client wrote them. The null project matters: the reading above asks
  // for rows whose project is null, so a document added otherwise would not be listed.
  EXPECT_EQ(json_souple::versTexte(Json{{"proprietaire", corps["proprietaire"]},
                                        {"projet_id", corps["projet_id"]},
                                        {"titre", corps["titre"]},
                                        {"consigne", corps["consigne"]}}),
            QString::fromUtf8(R"({"proprietaire":"u-awa","projet_id":null,"titre":"Guide été","consigne":"Lis-le d'abord"})"));
  // The text is checked apart because of its size; a failed comparison would print all of it.
  const std::string texte = corps["texte"].get<std::string>();
  EXPECT_EQ(texte.size(), std::size_t(AssistantSupabase::longueurDocumentMax));
  EXPECT_EQ(texte.find('b'), std::string::npos);

  // After clearing, lignes()[0] is the deletion and no longer the insertion.
  backend_->serveur().recues.clear();
  const auto retrait = attendre(client_->retirerDocument(QStringLiteral("d-7")));
  ASSERT_TRUE(retrait.valeur);
  ASSERT_EQ(lignes().size(), 1);
  EXPECT_EQ(lignes()[0].methode, "DELETE");
  // The filter on the id is what limits the deletion to one row, as the request names the row
  // nowhere else.
  EXPECT_EQ(QUrlQuery(QString::fromUtf8(lignes()[0].requete)).queryItemValue("id"), "eq.d-7");
}

TEST_F(ClientAssistant, UnTexteTropLongNeCoupePasUnCaractere) {
  connecter();
  // An emoji takes two UTF-16 units; cut between them, the text would not
  // be valid.
  const QString texte = QString(AssistantSupabase::longueurDocumentMax - 1, QLatin1Char('a')) +
                        QString::fromUtf8("😀") + QStringLiteral("z");
  ASSERT_TRUE(attendre(client_->ajouterDocument("c", texte, "t")).valeur);
  ASSERT_EQ(lignes().size(), 1);
  const QString recu = json_souple::texte(lignes()[0].json(), "texte");
  // The emoji's first unit is the last one inside the limit and its second the first one outside.
  // The cut moves back by one to drop both, so the result is one unit shorter than the maximum.
  EXPECT_EQ(recu, QString(AssistantSupabase::longueurDocumentMax - 1, QLatin1Char('a')));
}

TEST_F(ClientAssistant, SansPersonneConnecteRienNEstEnvoye) {
  const struct {
    const char* nom;
    // The calls return different types; wrapping each one and keeping only its refusal lets a
    // single loop check them all.
    std::function<std::optional<RefusIa>()> essayer;
  } cas[] = {
      {"discussions", [&] { return refusDe(attendre(client_->discussions())); }},
      {"messages", [&] { return refusDe(attendre(client_->messages("c"))); }},
      {"envoyer", [&] {
         return refusDe(attendre(client_->envoyer({}, PartieIa::general, {},
                                                  ProjetIa{.cle = "app-p", .nom = "P", .contenu = Json::object()}, "?")));
       }},
      {"travail", [&] { return refusDe(attendre(client_->travail("t"))); }},
      {"supprimer", [&] { return refusDe(attendre(client_->supprimer("c"))); }},
      {"documents", [&] { return refusDe(attendre(client_->documents())); }},
      {"ajouterDocument", [&] { return refusDe(attendre(client_->ajouterDocument("c", "t", "x"))); }},
      {"retirerDocument", [&] { return refusDe(attendre(client_->retirerDocument("d"))); }},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(c.essayer(), RefusIa::sessionFinie);
  }
  // The refusal is decided on the device. This test does not sign in, so the backend must have
  // received nothing at all, not even a request it would have turned down.
  EXPECT_TRUE(backend_->serveur().recues.isEmpty());
}

TEST_F(ClientAssistant, UneTableRefuseeDonneSonRefus) {
  connecter();
  // The replies are used in order, the first by the reading and the second by the removal. Errors
  // of the table carry their code under "message", where those of the function use "erreur". A 502
  // is read as being offline, whatever its body.
  reponses = {banc::json(409, Json{{"message", "travail_en_cours"}}), banc::json(502, Json::object())};
  EXPECT_EQ(refusDe(attendre(client_->documents())), RefusIa::occupee);
  EXPECT_EQ(refusDe(attendre(client_->retirerDocument("d"))), RefusIa::horsLigne);
}

TEST(PartieIa, NomsEtLecture) {
  const PartieIa parties[] = {PartieIa::general,   PartieIa::questionnaire, PartieIa::donnees,
                              PartieIa::qualite,   PartieIa::redaction,     PartieIa::transcriptions};
  // Each topic must survive the trip to its name and back. Two topics sharing a name would fail
  // here, since the name could lead back to only one of them.
  for (const PartieIa p : parties) EXPECT_EQ(partieDe(nomPartie(p)), p) << nomPartie(p).toStdString();
  // The trip above would still pass if a name changed in both directions at once, so one name is
  // also checked as written.
  EXPECT_EQ(nomPartie(PartieIa::transcriptions), "transcriptions");
  EXPECT_EQ(partieDe(""), PartieIa::general);
  // The reading is case-sensitive: a capital letter is enough to fall back to the general topic.
  EXPECT_EQ(partieDe("Donnees"), PartieIa::general);
}

}  // namespace
}  // namespace tessamuro
