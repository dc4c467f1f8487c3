// Two traps of coroutines here. GCC 12 may destroy twice a class temporary
// built inside a co_await expression: bodies, queries and options are built in
// named variables first and moved in. QCoro 0.8 moves from an lvalue given to
// co_return: a member is returned as an explicit copy.
#include "serveur/compte_supabase.h"

#include "serveur/echange_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace tessamuro {

namespace {

using json_souple::texte;
using json_souple::valeur;

// A token with this much time left or less counts as expired, so that it does not run out while a
// request is on its way.
constexpr qint64 margeRenouvellementMs = 60'000;
// In seconds; used when the server gives no numeric lifetime.
constexpr qint64 vieParDefaut = 3600;

// The type is tested before the value: a number 23505 does not match the text "23505", and get_ref
// would throw on it.
bool estTexte(const Json& objet, std::string_view cle, std::string_view attendu) {
  const Json* v = valeur(objet, cle);
  return v && v->is_string() && v->get_ref<const std::string&>() == attendu;
}

bool estAbsentOuNul(const Json& objet, std::string_view cle) {
  const Json* v = valeur(objet, cle);
  return !v || v->is_null();
}

// The first of `cles` present and not null, as text; empty when none is.
QString premier(const Json& objet, std::initializer_list<std::string_view> cles) {
  // The order of the keys is their priority, and null counts as absent: with {"error_code",
  // "code"}, a null "error_code" falls through to "code".
  for (std::string_view cle : cles) {
    if (!estAbsentOuNul(objet, cle)) return json_souple::enTexte(*valeur(objet, cle));
  }
  return {};
}

// Form encoding: all but letters, digits, "-", ".", "_" and "~" is
// percent-encoded, and a space becomes "+".
QByteArray encoderFormulaire(const QString& texte) {
  // The space is exempted from the percent-encoding and then replaced; a real plus is already
  // "%2B" by that time, so the two stay distinct: "a+b c" becomes "a%2Bb+c".
  return texte.toUtf8().toPercentEncoding(" ").replace(' ', '+');
}


// A session read from a backend user object; nothing without a text "id".
std::optional<Session> lireUtilisateur(const Json& utilisateur) {
  const Json* id = valeur(utilisateur, "id");
  if (!id || !id->is_string()) return std::nullopt;
  const Json& meta = json_souple::objet(utilisateur, "user_metadata");
  // Name and trade come from "user_metadata", which is where the backend keeps what creer and
  // modifierProfil send under "data".
  return Session{.id = texte(utilisateur, "id"),
                 .email = texte(utilisateur, "email"),
                 .nom = texte(meta, "nom"),
                 .metier = texte(meta, "metier")};
}

// Raised with status 0, which is how jetonRefuse tells it from a refusal by the server.
ErreurServeur sansSession() { return ErreurServeur(GenreErreur::sessionFinie, QString()); }

// Shared by confirmer and verifierCode, which differ only in `type`. The address is normalised as
// at sign-up, and blanks around a pasted code are dropped.
Json corpsVerification(const char* type, const QString& email, const QString& code) {
  Json corps = Json::object();
  corps["type"] = type;
  corps["email"] = json_souple::utf8(CompteSupabase::adresse(email));
  corps["token"] = json_souple::utf8(code.trimmed());
  return corps;
}

// A refusal that a fresh token may lift: the server said the token or the
// session it names is no longer valid.
bool jetonRefuse(const ErreurServeur& e) {
  return e.genre() == GenreErreur::sessionFinie && e.statut() != 0;
}

// The fixed-width UTC form of the application's times.
QString horodatage(const QDateTime& instant) {
  // Milliseconds followed by a literal "000Z" give six decimals: a quarter of a second past
  // 08:30:00 ends in "08:30:00.250000Z". The zone mark matters to reprendre, which takes a time
  // without one as local.
  return instant.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
         QStringLiteral("000Z");
}

}  // namespace

// The shared state of one refresh. `enCours_` and each caller waiting in renouveler hold it, and
// executerRenouvellement fills in the token or one of the two errors before it sets `fini`.
struct CompteSupabase::Renouvellement {
  // Optional because the state must exist before the task that receives a pointer to it.
  std::optional<QCoro::Task<void>> tache;
  bool fini = false;
  QString jeton;
  std::optional<ErreurServeur> erreur;
  std::exception_ptr autre;
};

// Starts with nobody signed in; the stored session is read only when reprendre is called. Expiry
// is measured on `horloge`, so a given clock decides when tokens are renewed.
CompteSupabase::CompteSupabase(CoffreSysteme& coffre, ConfigServeur config, Horloge horloge)
    : config_(std::move(config)),
      coffre_(coffre),
      client_(std::make_unique<QNetworkAccessManager>()),
      horloge_(horloge ? std::move(horloge) : Horloge(&QDateTime::currentDateTimeUtc)) {}

// A request still on its way ends as a lost connection would, while the
// account is still whole, so that whoever awaits it resumes and lets it go
// instead of waiting forever on a reply that is deleted unanswered.
CompteSupabase::~CompteSupabase() {
  // The network manager is the parent of its replies, which is how those still open are found
  // without a list of our own.
  for (QNetworkReply* reponse : client_->findChildren<QNetworkReply*>())
    if (!reponse->isFinished()) reponse->abort();
}

QDateTime CompteSupabase::maintenant() const { return horloge_().toUTC(); }

// --- Transport ---------------------------------------------------------------

QCoro::Task<Json> CompteSupabase::envoyer(QString methode, QString chemin,
                                          std::optional<Json> corps,
                                          std::optional<QString> jeton, OptionsEnvoi options) {
  if (!config_.estComplete()) throw ErreurServeur(GenreErreur::nonConfigure, QString());

  // `chemin` begins with "/" and must already be valid in a URL, as only the query is encoded
  // below.
  QByteArray adresse = (config_.adresse + chemin).toUtf8();
  if (options.requete) {
    QByteArray requete;
    // The pairs stay a list rather than a map: two filters on one column both travel, in the order
    // given.
    for (const auto& [cle, valeur] : *options.requete) {
      if (!requete.isEmpty()) requete += '&';
      requete += encoderFormulaire(cle) + '=' + encoderFormulaire(valeur);
    }
    adresse += '?' + requete;
  }

  Paires entetes{{QStringLiteral("apikey"), config_.cle},
                 {QStringLiteral("Content-Type"),
                  corps ? QStringLiteral("application/json; charset=utf-8")
                        : QStringLiteral("application/json")}};
  if (jeton) entetes.append({QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *jeton});
  for (const auto& paire : options.entetes) {
    // Header names ignore case, so an extra "content-type" replaces the standard value instead of
    // standing beside it. The same holds for "apikey" and "Authorization".
    auto deja = std::find_if(entetes.begin(), entetes.end(), [&](const auto& p) {
      return p.first.compare(paire.first, Qt::CaseInsensitive) == 0;
    });
    if (deja != entetes.end())
      deja->second = paire.second;
    else
      entetes.append(paire);
  }
  QNetworkRequest requete(QUrl::fromEncoded(adresse, QUrl::StrictMode));
  for (const auto& [nom, valeur] : entetes) requete.setRawHeader(nom.toUtf8(), valeur.toUtf8());

  // Stays empty without a body, which keeps "no body" distinct from an empty one.
  std::optional<QByteArray> octets;
  if (corps) octets = QByteArray::fromStdString(corps->dump());
  QByteArray verbe = methode.toUtf8();
  const echange_http::Reponse reponse = co_await echange_http::echanger(
      *client_, requete, std::move(verbe), std::move(octets), options.delai, options.bornes);

  // Decoded before the status is looked at, because a refusal carries its code and text in the
  // body.
  Json valeur = decoder(reponse.corps);
  // Success is decided by the status alone: a 204, or a body that cannot be read, returns null and
  // is no error.
  if (reponse.statut >= 200 && reponse.statut <= 299) co_return valeur;
  // A refusal may come with something other than an object, such as a gateway's HTML page. It then
  // counts as {}: a 502 of that sort keeps its status, has empty code and text, and becomes
  // horsLigne.
  const Json objet = valeur.is_object() ? valeur : Json::object();
  // For a 409 with code "23505" and text "duplicate key", the message is "409 23505 duplicate key"
  // and the kind dejaUtilisee. Clients search this message for codes, so the code has to stay in
  // it.
  const QString code = premier(objet, {"error_code", "code"});
  const QString message = QString::number(reponse.statut) + QLatin1Char(' ') + code +
                          QLatin1Char(' ') +
                          premier(objet, {"msg", "message", "error_description", "erreur"});
  throw ErreurServeur(genre(reponse.statut, objet, options.erreurParDefaut), message,
                      reponse.statut, code);
}

QCoro::Task<Json> CompteSupabase::demander(QString methode, QString chemin,
                                           std::optional<Json> corps,
                                           std::optional<QString> jeton,
                                           std::optional<Paires> requete,
                                           GenreErreur erreurParDefaut) {
  OptionsEnvoi options{.erreurParDefaut = erreurParDefaut, .requete = std::move(requete)};
  Json reponse = co_await envoyer(std::move(methode), std::move(chemin), std::move(corps),
                                  std::move(jeton), std::move(options));
  // Account replies are read by member name, so a list or null becomes {}. donnees does not do
  // this, since its rows come as lists.
  co_return reponse.is_object() ? reponse : Json::object();
}

QCoro::Task<Json> CompteSupabase::donnees(QString methode, QString table, OptionsDonnees options) {
  // `table` may also be "rpc/" and a procedure's name; both live under the same path.
  QString chemin = QStringLiteral("/rest/v1/") + table;
  OptionsEnvoi envoi{.entetes = std::move(options.entetes), .requete = std::move(options.requete)};
  co_return co_await avecJeton(std::move(methode), std::move(chemin), std::move(options.corps),
                               std::move(envoi));
}

QCoro::Task<Json> CompteSupabase::fonction(QString nom, Json corps,
                                           std::chrono::milliseconds delai) {
  QString methode = QStringLiteral("POST");
  QString chemin = QStringLiteral("/functions/v1/") + nom;
  std::optional<Json> envoye = std::move(corps);
  OptionsEnvoi options{.delai = delai};
  co_return co_await avecJeton(std::move(methode), std::move(chemin), std::move(envoye),
                               std::move(options));
}

QCoro::Task<Json> CompteSupabase::avecJeton(QString methode, QString chemin,
                                            std::optional<Json> corps, OptionsEnvoi options) {
  // Outside the try: with nobody signed in this throws before any request is sent.
  const QString jeton = co_await this->jeton();
  try {
    std::optional<QString> porteur = jeton;
    // Method, path, body and options are copied, not moved, because the second attempt below needs
    // them whole.
    co_return co_await envoyer(methode, chemin, corps, std::move(porteur), options);
  } catch (const ErreurServeur& e) {
    // Only a refused token leads to a second attempt. A time-out is thrown instead, since the
    // server may have carried out the request and a repeated POST could act twice.
    if (!jetonRefuse(e)) throw;
  }
  // The server no longer takes this token although our clock still did (clock
  // drift, a session revoked elsewhere): one shared refresh, then one retry.
  std::optional<QString> nouveau = co_await renouvelerApres(jeton);
  // A second refusal goes to the caller, so this cannot loop.
  co_return co_await envoyer(std::move(methode), std::move(chemin), std::move(corps),
                             std::move(nouveau), std::move(options));
}

Json CompteSupabase::decoder(const QByteArray& corps) {
  // An empty body, usual for a 204, becomes null without being parsed.
  if (corps.isEmpty()) return nullptr;
  // Stateless makes the decoder report a sequence cut off at the end as an error instead of
  // keeping it for a next block that never comes.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  (void)utf8.decode(corps);
  if (utf8.hasError()) return nullptr;
  // No reply has a use for more keys in one object: rows come as lists, and
  // an interview's answers hold two keys per question.
  Json valeur = json_souple::lire(corps, {.clesParObjet = 10000});
  // Unreadable JSON becomes null like an empty body; it is for envoyer to judge the reply by its
  // status.
  return valeur.is_discarded() ? Json(nullptr) : valeur;
}

GenreErreur CompteSupabase::genre(int statut, const Json& r, GenreErreur parDefaut) {
  // The order of these tests decides the kind. Too many requests comes first, whatever the body
  // says.
  if (statut == 429) return GenreErreur::tropEssais;
  // Tested before the 5xx rule, so that a function answering 500 with this "erreur" is an ended
  // session and not a lost connection.
  if (estTexte(r, "erreur", "session_finie")) return GenreErreur::sessionFinie;
  // Only "erreur" marks a 5xx as an answer of the application; a 500 holding just a "code" is
  // still horsLigne.
  if (statut >= 500 && estAbsentOuNul(r, "erreur")) return GenreErreur::horsLigne;
  // The text is searched before the codes: a procedure that raises P0001 with "projet introuvable"
  // gives introuvable, where the code alone would give refuse.
  const QString message = json_souple::enTexte(r, "message", QString());
  if (message.contains(QLatin1String("introuvable")) || message.contains(QLatin1String("lien_inconnu")))
    return GenreErreur::introuvable;
  // PostgreSQL's unique violation. creerLien, publier and creerBrouillon of online collection
  // recognise an existing row by this kind.
  if (estTexte(r, "code", "23505")) return GenreErreur::dejaUtilisee;
  // PostgreSQL's missing privilege, and the default code of an exception raised in a procedure.
  if (estTexte(r, "code", "42501") || estTexte(r, "code", "P0001")) return GenreErreur::refuse;
  // PostgREST's codes for a token it does not accept; with this kind avecJeton refreshes and tries
  // again.
  if (estTexte(r, "code", "PGRST301") || estTexte(r, "code", "PGRST303"))
    return GenreErreur::sessionFinie;
  // Has to stay an aggregate: that is what makes the arrays behind these lists live as long as the
  // static table. With a constructor taking the list they would be gone after initialisation.
  struct Regle {
    std::initializer_list<std::string_view> codes;
    GenreErreur genre;
  };
  static const Regle regles[] = {
      {{"invalid_credentials"}, GenreErreur::identifiants},
      {{"email_not_confirmed"}, GenreErreur::nonConfirme},
      {{"user_already_exists", "email_exists"}, GenreErreur::dejaUtilisee},
      {{"otp_expired", "otp_disabled"}, GenreErreur::codeFaux},
      {{"weak_password", "same_password"}, GenreErreur::motDePasseFaible},
      {{"over_request_rate_limit", "over_email_send_rate_limit"}, GenreErreur::tropEssais},
      {{"session_not_found", "refresh_token_not_found", "refresh_token_already_used", "bad_jwt"},
       GenreErreur::sessionFinie},
  };
  for (const Regle& regle : regles) {
    for (std::string_view code : regle.codes)
      if (estTexte(r, "error_code", code)) return regle.genre;
  }
  // No rule matched, so the caller's own meaning applies: an unknown refusal is codeFaux while a
  // code is verified, identifiants at sign-in.
  return parDefaut;
}

// Sign-up, sign-in and the code requests must all go through this form, so that a capital or a
// stray blank does not make one address look like two.
QString CompteSupabase::adresse(const QString& email) { return email.trimmed().toLower(); }

// --- Session -----------------------------------------------------------------

QString CompteSupabase::texteSession() const {
  // Missing values are written as empty texts, so that the keys are always there. An empty
  // "expire" cannot be read as a time, and reprendre then drops the stored session.
  Json objet = Json::object();
  objet["jeton"] = json_souple::utf8(acces_.value_or(QString()));
  objet["renouvellement"] = json_souple::utf8(renouvellement_.value_or(QString()));
  objet["expire"] = json_souple::utf8(expire_ ? horodatage(*expire_) : QString());
  objet["id"] = json_souple::utf8(session_ ? session_->id : QString());
  objet["email"] = json_souple::utf8(session_ ? session_->email : QString());
  objet["nom"] = json_souple::utf8(session_ ? session_->nom : QString());
  objet["metier"] = json_souple::utf8(session_ ? session_->metier : QString());
  return json_souple::versTexte(objet);
}

QCoro::Task<Session> CompteSupabase::garder(Json reponse) {
  const Json* utilisateur = valeur(reponse, "user");
  const Json* acces = valeur(reponse, "access_token");
  const Json* renouvellement = valeur(reponse, "refresh_token");
  std::optional<Session> session;
  if (utilisateur && utilisateur->is_object()) session = lireUtilisateur(*utilisateur);
  // All checks come before the first member is changed: a reply without a complete session throws
  // and leaves the present one as it was.
  if (!session || !acces || !acces->is_string() || !renouvellement || !renouvellement->is_string())
    throw ErreurServeur(GenreErreur::autre, QStringLiteral("réponse sans session"));

  qint64 vie = vieParDefaut;
  // A lifetime sent as text is not a number and leaves the default. Clamping comes before the
  // conversion, as turning an out-of-range double into an integer is undefined. Thus 3600.9 gives
  // 3600, and -5 gives -1, a token already expired that jeton() renews at its next use.
  if (const Json* duree = valeur(reponse, "expires_in"); duree && duree->is_number()) {
    // A fraction is dropped; an absurd value is held to ten years.
    vie = qint64(std::clamp(std::trunc(duree->get<double>()), -1.0, 3.2e8));
  }
  acces_ = QString::fromStdString(acces->get<std::string>());
  renouvellement_ = QString::fromStdString(renouvellement->get<std::string>());
  expire_ = maintenant().addSecs(vie);
  session_ = session;
  // Set before the write, so that a concurrent request already sees it.
  co_await coffre_.ecrire(texteSession());
  // Returned from the local copy: a sign-out during the write may have emptied `session_`.
  co_return *session;
}

// Memory is cleared before the store is awaited, so that a request made during the erasure already
// finds nobody signed in.
QCoro::Task<void> CompteSupabase::oublier() {
  session_.reset();
  acces_.reset();
  renouvellement_.reset();
  expire_.reset();
  co_await coffre_.effacer();
}

// Restores the stored session without any request. Its token may have expired long ago; the first
// call of jeton() then renews it, and only that shows whether the server still knows the session.
QCoro::Task<std::optional<Session>> CompteSupabase::reprendre() {
  if (!config_.estComplete()) co_return std::nullopt;
  const std::optional<QString> lu = co_await coffre_.lire();
  if (!lu) co_return std::nullopt;

  const std::string octets = json_souple::utf8(*lu);
  const Json j = json_souple::lire(octets);
  auto requis = [&j](std::string_view cle) -> std::optional<QString> {
    const Json* v = valeur(j, cle);
    if (!v || !v->is_string()) return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
  };
  const auto jeton = requis("jeton");
  const auto renouvellement = requis("renouvellement");
  const auto expire = requis("expire");
  const auto id = requis("id");
  const auto email = requis("email");
  // An expiry without a zone was written in local time by earlier versions.
  const QDateTime instant =
      expire ? QDateTime::fromString(*expire, Qt::ISODateWithMs) : QDateTime();
  // Name and trade may be missing, the rest may not. A text that fails is erased, so that it is
  // not read and rejected again at every start.
  if (!j.is_object() || !jeton || !renouvellement || !id || !email || !instant.isValid()) {
    co_await oublier();
    co_return std::nullopt;
  }
  acces_ = jeton;
  renouvellement_ = renouvellement;
  // Held in UTC like maintenant(); a time read as local is converted here.
  expire_ = instant.toUTC();
  session_ = Session{.id = *id, .email = *email, .nom = texte(j, "nom"), .metier = texte(j, "metier")};
  co_return std::optional<Session>(session_);  // a copy: QCoro moves from what co_return names
}

QCoro::Task<QString> CompteSupabase::jeton() {
  // Without a refresh token the session counts as ended, even if an access token were still held.
  if (!session_ || !renouvellement_) throw sansSession();
  // At 10:00:00, a token ending at 10:00:45 has 45,000 ms left and is renewed; one ending at
  // 10:05:00 has 300,000 and is returned as it is.
  if (acces_ && expire_ && maintenant().msecsTo(*expire_) > margeRenouvellementMs)
    co_return QString(*acces_);  // a copy: QCoro moves from what co_return names
  co_return co_await renouveler();
}

// For a token the server refused, where jeton() would hand the same one back while it looks valid.
// If two requests fail with T1 and the first obtains T2, the second finds T2 here and uses it
// without another refresh.
QCoro::Task<QString> CompteSupabase::renouvelerApres(QString refuse) {
  // Tested again because the session may have ended while the refused request was under way.
  if (!session_ || !renouvellement_) throw sansSession();
  // Someone else already replaced the refused token.
  if (acces_ && *acces_ != refuse && expire_ && maintenant().msecsTo(*expire_) > margeRenouvellementMs)
    co_return QString(*acces_);
  co_return co_await renouveler();
}

// Lets one refresh run at a time and makes further callers wait for it. A refresh token is used up
// by its refresh, so two in parallel could make the server refuse the second and end the session.
// The callers have checked that `renouvellement_` is set.
QCoro::Task<QString> CompteSupabase::renouveler() {
  std::shared_ptr<Renouvellement> etat = enCours_;
  if (!etat) {
    etat = std::make_shared<Renouvellement>();
    // Registered before the task is created, because a QCoro task starts at once and may finish
    // inside emplace. It then clears `enCours_` itself; registering afterwards would leave a
    // finished refresh in place, and later callers would get its old result.
    enCours_ = etat;
    etat->tache.emplace(executerRenouvellement(etat, *renouvellement_));
  }
  // A refresh that is already over needs no waiting, only its result. The local `etat` keeps that
  // result alive after `enCours_` is cleared.
  if (!etat->fini) co_await *etat->tache;
  // Thrown as a copy, as several waiters may report the same failure.
  if (etat->erreur) throw *etat->erreur;
  if (etat->autre) std::rethrow_exception(etat->autre);
  co_return QString(etat->jeton);  // every waiter reads it
}

// Takes the refresh token by value to remember which session it works for: comparing it with
// `renouvellement_` after an await shows whether someone signed in or out meanwhile.
QCoro::Task<void> CompteSupabase::executerRenouvellement(std::shared_ptr<Renouvellement> partage,
                                                         QString jetonRenouvellement) {
  // The state holds this task: keep only a weak link to it from here.
  std::weak_ptr<Renouvellement> lien = partage;
  // The parameter is a strong pointer living in the coroutine's frame, so the weak link alone
  // would leave the cycle from state to task and back to state.
  partage.reset();

  QString nouveau;
  std::optional<ErreurServeur> erreur;
  std::exception_ptr autre;
  try {
    Json corps = Json::object();
    corps["refresh_token"] = json_souple::utf8(jetonRenouvellement);
    Paires requete{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")}};
    Json reponse = co_await demander(QStringLiteral("POST"), QStringLiteral("/auth/v1/token"),
                                     std::move(corps), std::nullopt, std::move(requete));
    if (renouvellement_ == jetonRenouvellement) {
      co_await garder(std::move(reponse));
      nouveau = *acces_;
    } else if (session_ && acces_) {
      nouveau = *acces_;  // a sign-in meanwhile: its session stands
    } else {
      erreur = sansSession();  // signed out meanwhile: the answer is not kept
    }
  } catch (const ErreurServeur& e) {
    // Noted, not handled here: ending the session needs an await, which a handler cannot contain.
    erreur = e;
  } catch (...) {
    // Failures that are not server errors go to the waiters unchanged and do not end the session.
    autre = std::current_exception();
  }
  // No connection and too many requests are passing states: the session is kept and a later call
  // tries again. Any other server error means that this refresh token is of no more use.
  const bool refuse = erreur && erreur->genre() != GenreErreur::horsLigne &&
                      erreur->genre() != GenreErreur::tropEssais;
  if (refuse) {
    // The kind is made uniform, so that callers test for one value; message, status and code still
    // tell what the server answered.
    erreur = ErreurServeur(GenreErreur::sessionFinie, erreur->message(), erreur->statut(),
                           erreur->code());
    // Forget only the session this refresh was for, not one signed in since.
    if (renouvellement_ == jetonRenouvellement) co_await oublier();
  }
  // Fails when neither a waiter nor the account holds the state any more; there is then nobody to
  // give the result to.
  if (std::shared_ptr<Renouvellement> etat = lien.lock()) {
    etat->jeton = nouveau;
    etat->erreur = std::move(erreur);
    etat->autre = autre;
    etat->fini = true;
    // Lets the next expiry start a new refresh with the token then held. The comparison keeps a
    // different refresh registered.
    if (enCours_ == etat) enCours_.reset();
  }
}

// --- Account operations --------------------------------------------------------

QCoro::Task<Session> CompteSupabase::connecter(QString email, QString motDePasse) {
  Json corps = Json::object();
  corps["email"] = json_souple::utf8(adresse(email));
  // The password goes exactly as typed, unlike the address, since blanks and capitals count in it.
  corps["password"] = json_souple::utf8(motDePasse);
  Paires requete{{QStringLiteral("grant_type"), QStringLiteral("password")}};
  Json reponse = co_await demander(QStringLiteral("POST"), QStringLiteral("/auth/v1/token"),
                                   std::move(corps), std::nullopt, std::move(requete),
                                   GenreErreur::identifiants);
  // Replaces whatever session was held; a failed sign-in throws before this and leaves it in
  // place.
  co_return co_await garder(std::move(reponse));
}

// Registers the account but keeps no session: the user is signed in once confirmer has accepted
// the e-mailed code.
QCoro::Task<void> CompteSupabase::creer(QString email, QString motDePasse, QString nom) {
  Json corps = Json::object();
  corps["email"] = json_souple::utf8(adresse(email));
  corps["password"] = json_souple::utf8(motDePasse);
  corps["data"] = Json::object();
  corps["data"]["nom"] = json_souple::utf8(nom.trimmed());
  corps["data"]["metier"] = "";
  const Json reponse =
      co_await demander(QStringLiteral("POST"), QStringLiteral("/auth/v1/signup"), std::move(corps));
  const Json* utilisateur = valeur(reponse, "user");
  // The reply either wraps the user in "user" or is the user object itself.
  const Json& cible = utilisateur && utilisateur->is_object() ? *utilisateur : reponse;
  // The backend answers this way for an address that already has an account.
  const Json* identites = valeur(cible, "identities");
  // Only an empty list tells of an existing account; a reply without "identities" passes as a new
  // one.
  if (identites && identites->is_array() && identites->empty())
    throw ErreurServeur(GenreErreur::dejaUtilisee, QString());
}

QCoro::Task<Session> CompteSupabase::confirmer(QString code, QString email) {
  Json corps = corpsVerification("signup", email, code);
  Json reponse = co_await demander(QStringLiteral("POST"), QStringLiteral("/auth/v1/verify"),
                                   std::move(corps), std::nullopt, std::nullopt,
                                   GenreErreur::codeFaux);
  // An accepted code brings a complete session, so confirming also signs the user in.
  co_return co_await garder(std::move(reponse));
}

QCoro::Task<void> CompteSupabase::renvoyerCode(QString email) {
  Json corps = Json::object();
  corps["type"] = "signup";
  corps["email"] = json_souple::utf8(adresse(email));
  co_await demander(QStringLiteral("POST"), QStringLiteral("/auth/v1/resend"), std::move(corps));
}

// First step of a forgotten password: this has a code e-mailed, verifierCode exchanges it for a
// session, and changerMotDePasse then works with the token of that session.
QCoro::Task<void> CompteSupabase::demanderCode(QString email) {
  Json corps = Json::object();
  corps["email"] = json_souple::utf8(adresse(email));
  co_await demander(QStringLiteral("POST"), QStringLiteral("/auth/v1/recover"), std::move(corps));
}

// The type "recovery" must match the request made by demanderCode; a sign-up code goes through
// confirmer.
QCoro::Task<Session> CompteSupabase::verifierCode(QString code, QString email) {
  Json corps = corpsVerification("recovery", email, code);
  Json reponse = co_await demander(QStringLiteral("POST"), QStringLiteral("/auth/v1/verify"),
                                   std::move(corps), std::nullopt, std::nullopt,
                                   GenreErreur::codeFaux);
  co_return co_await garder(std::move(reponse));
}

QCoro::Task<void> CompteSupabase::changerMotDePasse(QString motDePasse) {
  const QString jeton = co_await this->jeton();
  Json corps = Json::object();
  corps["password"] = json_souple::utf8(motDePasse);
  // Sent with demander and not avecJeton, so a refused token is reported instead of retried. A
  // refusal that no rule knows reads as a password not accepted.
  co_await demander(QStringLiteral("PUT"), QStringLiteral("/auth/v1/user"), std::move(corps), jeton,
                    std::nullopt, GenreErreur::motDePasseFaible);
}

// Name and trade are kept in two places, the user's metadata and the "profils" row, and both are
// written, the metadata first. The result is built from the server's answer, not from the
// arguments.
QCoro::Task<Session> CompteSupabase::modifierProfil(QString metier, QString nom) {
  const QString jeton = co_await this->jeton();
  Json corps = Json::object();
  corps["data"] = Json::object();
  corps["data"]["nom"] = json_souple::utf8(nom.trimmed());
  corps["data"]["metier"] = json_souple::utf8(metier);
  const Json utilisateur =
      co_await demander(QStringLiteral("PUT"), QStringLiteral("/auth/v1/user"), std::move(corps), jeton);
  const std::optional<Session> lue = lireUtilisateur(utilisateur);
  if (!lue) throw ErreurServeur(GenreErreur::autre, QStringLiteral("réponse sans session"));
  // Signed out while the request ran: the answer does not sign anyone in again.
  if (!session_) throw sansSession();
  session_ = *lue;
  // A copy for the rest of the method: the awaits below leave room for a sign-out that empties
  // `session_`.
  const Session session = *lue;

  // Asked for again rather than reused, as the first token may have come close to its end or been
  // replaced during the request.
  const QString jetonProfil = co_await this->jeton();
  Json profil = Json::object();
  profil["nom"] = json_souple::utf8(session.nom);
  profil["metier"] = json_souple::utf8(session.metier);
  // Restricts the PATCH to the user's own row; without a filter it would address all rows the
  // rights allow.
  Paires filtre{{QStringLiteral("id"), QStringLiteral("eq.") + session.id}};
  co_await demander(QStringLiteral("PATCH"), QStringLiteral("/rest/v1/profils"), std::move(profil),
                    jetonProfil, std::move(filtre));
  // The session text is written whole from what is held now: rewriting the text
  // read back from the store could put back tokens that a refresh replaced
  // meanwhile.
  if (session_) co_await coffre_.ecrire(texteSession());
  co_return session;
}

// Signing in again proves that the password is known: a wrong one throws here and nothing is
// deleted.
QCoro::Task<void> CompteSupabase::supprimerCompte(QString motDePasse) {
  if (!session_) throw sansSession();
  // Copied first, because connecter replaces `session_` while it runs.
  const QString email = session_->email;
  co_await connecter(email, std::move(motDePasse));
  const QString jeton = co_await this->jeton();
  co_await demander(QStringLiteral("POST"), QStringLiteral("/rest/v1/rpc/supprimer_mon_compte"),
                    Json::object(), jeton);
  // Reached only once the server has accepted the deletion; after a failure the user stays signed
  // in.
  co_await oublier();
}

QCoro::Task<void> CompteSupabase::deconnecter() {
  // Taken before oublier() clears it, as the server needs the token to know which session to end.
  const std::optional<QString> jeton = acces_;
  // Signed out on this device whatever the server says.
  co_await oublier();
  if (!jeton) co_return;
  try {
    // "local" ends this session alone; the user's sessions on other devices go on.
    Paires portee{{QStringLiteral("scope"), QStringLiteral("local")}};
    // The token is sent as it is, even expired: refreshing it would need the session just
    // forgotten. A server error is dropped, since the sign-out on this device is already done.
    co_await demander(QStringLiteral("POST"), QStringLiteral("/auth/v1/logout"), Json::object(),
                      jeton, std::move(portee));
  } catch (const ErreurServeur&) {
  }
}

}  // namespace tessamuro
