// GCC 12 may destroy twice a class temporary built inside a co_await
// expression: arguments are built in named variables first.
#include "serveur/assistant_supabase.h"

#include "serveur/dossier_ia.h"
#include "serveur/ia_supabase.h"
#include "systeme/textes.h"

#include <array>

namespace tessamuro {

namespace {

// Turns each assistant operation into JSON actions for the server function, or into one request on
// the documents table, then reads the loosely typed replies into the client's structures.
// Conversation and job operations pass through appel, document operations through donnees; both
// translate backend errors, so the operations themselves hold no error handling. Sending a message
// yields a job id, which the caller hands to travail to learn the state and get the answer. Absent
// or null text fields are read as empty strings.
constexpr std::array<const char*, 6> nomsParties = {"general", "questionnaire", "donnees",
                                                     "qualite", "redaction",     "transcriptions"};

const QString tableDocuments = QStringLiteral("documents_ia");

// An absent key and a JSON null both give an empty string; the null test comes first so that
// enTexte never receives a null.
QString texteOuVide(const Json& objet, std::string_view cle) {
  const Json* v = json_souple::valeur(objet, cle);
  return v && !v->is_null() ? json_souple::enTexte(*v) : QString();
}


}  // namespace

// The enum value is the index, so nomsParties must keep the order and the count of PartieIa:
// qualite is 3 and gives "qualite". A member added without its name would read past the array.
QString nomPartie(PartieIa partie) { return QString::fromLatin1(nomsParties[std::size_t(partie)]); }

// The comparison is exact and case-sensitive, so "Qualite" falls back to general.
PartieIa partieDe(const QString& nom) {
  for (std::size_t i = 0; i < nomsParties.size(); ++i)
    if (nom == QLatin1String(nomsParties[i])) return PartieIa(i);
  return PartieIa::general;
}

MessageAssistant MessageAssistant::deJson(const Json& objet) {
  MessageAssistant m;
  // A role other than exactly "personne" makes the message one of the assistant's.
  m.personne = json_souple::texte(objet, "role") == QLatin1String("personne");
  m.texte = texteOuVide(objet, "texte");
  const Json& resultat = json_souple::objet(objet, "resultat");
  if (const Json* q = json_souple::valeur(resultat, "questionnaire"); q && q->is_object()) m.questionnaire = *q;
  if (const Json* d = json_souple::valeur(resultat, "document"); d && d->is_object()) {
    const Json* titre = json_souple::valeur(*d, "titre");
    // A document whose title is absent or null leaves m.document unset, so a document that is set
    // had a title in the reply.
    if (titre && !titre->is_null()) m.document = DocumentIa{json_souple::enTexte(*titre)};
  }
  for (const Json& piece : json_souple::tableau(objet, "pieces")) {
    if (!piece.is_object()) continue;
    const Json* nom = json_souple::valeur(piece, "nom");
    // A piece without a name is listed under its type, or as an empty string when it has neither,
    // so each object in the array keeps its place in the list.
    m.pieces.append(nom && !nom->is_null() ? json_souple::enTexte(*nom) : texteOuVide(piece, "type"));
  }
  return m;
}

Discussion Discussion::deJson(const Json& objet) {
  return Discussion{
      .id = texteOuVide(objet, "id"),
      .titre = texteOuVide(objet, "titre"),
      .partie = partieDe(json_souple::texte(objet, "partie")),
      .projetCle = texteOuVide(objet, "projet_cle"),
      .projetNom = texteOuVide(objet, "projet_nom"),
  };
}

DocumentIntelligence DocumentIntelligence::deJson(const Json& ligne, const QString& moi) {
  const QString proprietaire = texteOuVide(ligne, "proprietaire");
  // The text serves here only for its length, counted in UTF-16 units: an emoji outside the basic
  // plane counts for 2. The test on moi matters because a missing owner also reads as empty:
  // without it, a signed-out user would own every row that has no owner.
  return DocumentIntelligence{
      .id = texteOuVide(ligne, "id"),
      .titre = texteOuVide(ligne, "titre"),
      .consigne = texteOuVide(ligne, "consigne"),
      .longueur = texteOuVide(ligne, "texte").size(),
      .pourTous = json_souple::vrai(ligne, "pour_tous"),
      .aMoi = !moi.isEmpty() && proprietaire == moi,
  };
}

RefusIa AssistantSupabase::refus(const ErreurServeur& erreur) {
  // The order matters: a message may hold several codes, the first row wins.
  // Unlike the task client, an unread format is no code of this one.
  static constexpr ia::CodeRefus codes[] = {
      {"ia_indisponible", RefusIa::indisponible},  {"ia_fermee", RefusIa::fermee},
      {"tache_fermee", RefusIa::fermee},           {"trop_long", RefusIa::tropLong},
      {"pieces_trop_lourdes", RefusIa::tropLourd}, {"travail_en_cours", RefusIa::occupee},
      {"dossiers_pleins", RefusIa::pleine},        {"trop_de_conversations", RefusIa::pleine},
  };
  return ia::refusDe(erreur, codes);
}

// An unknown state keeps the default attente. The message is not read here: travail() adds it.
Travail AssistantSupabase::travailDe(const Json& objet, const QString& id) {
  Travail t;
  t.id = id;
  const QString etat = json_souple::texte(objet, "etat");
  if (etat == QLatin1String("en_cours")) t.etat = EtatTravail::enCours;
  else if (etat == QLatin1String("fait")) t.etat = EtatTravail::fait;
  else if (etat == QLatin1String("echec")) t.etat = EtatTravail::echec;
  t.progression = texteOuVide(objet, "progression");
  t.erreur = texteOuVide(objet, "erreur");
  return t;
}

QString AssistantSupabase::moi() const { return compte_.session() ? compte_.session()->id : QString(); }

QCoro::Task<Json> AssistantSupabase::appel(Json action) {
  QString nom = QStringLiteral("assistant");
  Json reponse;
  try {
    reponse = co_await compte_.fonction(std::move(nom), std::move(action), delai_);
  } catch (const ErreurServeur& e) {
    // Only ErreurServeur is translated; another exception passes through unchanged.
    throw ErreurIa(refus(e));
  }
  // Callers look up fields without checking the reply, so one that is not an object becomes an
  // empty object.
  if (!reponse.is_object()) reponse = Json::object();
  co_return reponse;
}

// The reply is returned as received, since a read gives an array and a write may give nothing; the
// caller checks its shape. Unlike appel, no delay is passed.
QCoro::Task<Json> AssistantSupabase::donnees(QString methode, OptionsDonnees options) {
  QString table = tableDocuments;
  Json reponse;
  try {
    reponse = co_await compte_.donnees(std::move(methode), std::move(table), std::move(options));
  } catch (const ErreurServeur& e) {
    throw ErreurIa(refus(e));
  }
  co_return reponse;
}

QCoro::Task<QList<Discussion>> AssistantSupabase::discussions() {
  Json action = {{"action", "conversations"}};
  const Json reponse = co_await appel(std::move(action));
  QList<Discussion> liste;
  for (const Json& e : json_souple::tableau(reponse, "conversations"))
    if (e.is_object()) liste.append(Discussion::deJson(e));
  co_return liste;
}

QCoro::Task<ConversationIa> AssistantSupabase::messages(QString conversation) {
  Json action = {{"action", "messages"}, {"conversation", json_souple::utf8(conversation)}};
  const Json reponse = co_await appel(std::move(action));
  ConversationIa c;
  const Json* discussion = json_souple::valeur(reponse, "conversation");
  // Without a conversation object in the reply, the result still carries the id asked for.
  c.discussion = discussion && discussion->is_object() ? Discussion::deJson(*discussion)
                                                       : Discussion{.id = conversation};
  for (const Json& e : json_souple::tableau(reponse, "messages"))
    if (e.is_object()) c.messages.append(MessageAssistant::deJson(e));
  if (const Json* t = json_souple::valeur(reponse, "travail"); t && t->is_object())
    c.travail = travailDe(*t, texteOuVide(*t, "id"));
  co_return c;
}

QCoro::Task<EnvoiIa> AssistantSupabase::envoyer(std::optional<QString> conversation, PartieIa partie,
                                                QList<PieceIa> pieces, std::optional<ProjetIa> projet,
                                                QString texte) {
  // A project without contents skips this step and is sent below by its key and name alone.
  if (projet && projet->contenu) {
    const std::string cle = json_souple::utf8(projet->cle);
    const std::string empreinte = json_souple::utf8(dossier_ia::empreinteDossier(*projet->contenu));
    Json question = {{"action", "dossier"}, {"cle", cle}, {"empreinte", empreinte}};
    const Json connu = co_await appel(std::move(question));
    if (!json_souple::vrai(connu, "connu")) {
      Json envoi = {{"action", "dossier"}, {"cle", cle}, {"empreinte", empreinte}, {"contenu", *projet->contenu}};
      // The upload finishes before the message is sent; if it fails, the exception leaves here and
      // no message goes out.
      co_await appel(std::move(envoi));
    }
  }
  Json action = Json::object();
  action["action"] = "envoyer";
  if (conversation) action["conversation"] = json_souple::utf8(*conversation);
  if (projet) action["projet"] = {{"cle", json_souple::utf8(projet->cle)}, {"nom", json_souple::utf8(projet->nom)}};
  action["partie"] = json_souple::utf8(nomPartie(partie));
  action["texte"] = json_souple::utf8(texte);
  if (!pieces.isEmpty()) {
    Json liste = Json::array();
    for (const PieceIa& p : pieces) liste.push_back(p.versJson());
    action["pieces"] = std::move(liste);
  }
  const Json reponse = co_await appel(std::move(action));
  // The ids and the title come from the reply; the topic and the project are those passed in by
  // the caller.
  co_return EnvoiIa{
      .discussion = {.id = texteOuVide(reponse, "conversation"),
                     .titre = texteOuVide(reponse, "titre"),
                     .partie = partie,
                     .projetCle = projet ? projet->cle : QString(),
                     .projetNom = projet ? projet->nom : QString()},
      .travail = texteOuVide(reponse, "travail"),
  };
}

// Asks once and does not wait for the job to end: the caller repeats the call until the state is
// fait or echec.
QCoro::Task<Travail> AssistantSupabase::travail(QString id) {
  Json action = {{"action", "travail"}, {"travail", json_souple::utf8(id)}};
  const Json reponse = co_await appel(std::move(action));
  Travail t = travailDe(reponse, id);
  if (const Json* m = json_souple::valeur(reponse, "message"); m && m->is_object())
    t.message = MessageAssistant::deJson(*m);
  co_return t;
}

QCoro::Task<void> AssistantSupabase::supprimer(QString conversation) {
  Json action = {{"action", "supprimer"}, {"conversation", json_souple::utf8(conversation)}};
  co_await appel(std::move(action));
}

QCoro::Task<QList<DocumentIntelligence>> AssistantSupabase::documents() {
  // Read once before the request, so the filter and the ownership test use the same user even if
  // the session changes meanwhile.
  const QString utilisateur = moi();
  // In the "or" filter the comma separates alternatives: for user 42, rows owned by 42 with no
  // project, or rows offered to all.
  OptionsDonnees options{
      .requete = Paires{
          {QStringLiteral("select"), QStringLiteral("id,titre,consigne,texte,pour_tous,proprietaire")},
          {QStringLiteral("or"),
           QStringLiteral("(and(proprietaire.eq.%1,projet_id.is.null),pour_tous.eq.true)").arg(utilisateur)},
          {QStringLiteral("order"), QStringLiteral("cree_le.desc")},
      }};
  QString methode = QStringLiteral("GET");
  const Json reponse = co_await donnees(std::move(methode), std::move(options));
  QList<DocumentIntelligence> liste;
  if (reponse.is_array())
    for (const Json& ligne : reponse)
      if (ligne.is_object()) liste.append(DocumentIntelligence::deJson(ligne, utilisateur));
  co_return liste;
}

// The three parameters share one type, so a swapped argument compiles silently: the instruction
// comes first, the title last.
QCoro::Task<void> AssistantSupabase::ajouterDocument(QString consigne, QString texte, QString titre) {
  Json corps = Json::object();
  corps["proprietaire"] = json_souple::utf8(moi());
  // The explicit null places the row outside any project, which the filter of documents() requires
  // for the owner to see it.
  corps["projet_id"] = nullptr;
  corps["titre"] = json_souple::utf8(titre.trimmed());
  corps["consigne"] = json_souple::utf8(consigne.trimmed());
  corps["texte"] = json_souple::utf8(textes::debut(texte, longueurDocumentMax));
  // With return=minimal the backend does not send the inserted row back, which spares a second
  // transfer of a long text.
  OptionsDonnees options{.corps = std::move(corps),
                         .entetes = {{QStringLiteral("Prefer"), QStringLiteral("return=minimal")}}};
  QString methode = QStringLiteral("POST");
  co_await donnees(std::move(methode), std::move(options));
}

QCoro::Task<void> AssistantSupabase::retirerDocument(QString id) {
  // This filter alone limits the deletion to one row; PostgREST applies a DELETE to every row its
  // filters match.
  OptionsDonnees options{.requete = Paires{{QStringLiteral("id"), QStringLiteral("eq.") + id}}};
  QString methode = QStringLiteral("DELETE");
  co_await donnees(std::move(methode), std::move(options));
}

}  // namespace tessamuro
