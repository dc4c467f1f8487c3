// The account object: every request to the hosted backend goes through it
// (authentication under "/auth/v1/", tables and procedures under "/rest/v1/",
// server functions under "/functions/v1/"), and it holds the signed-in user,
// his tokens and their expiry, kept across starts in the sealed store.
// Rules kept: without an "https://" backend nothing is sent (nonConfigure);
// every failure reaches the caller as one ErreurServeur; the refresh of the
// access token is the one serialised step (concurrent callers share one
// refresh and its outcome); a table or function call refused because its token
// expired is sent once more after that shared refresh; a refused refresh ends
// the session; tokens and passwords are never logged.
#pragma once

#include "serveur/coffre_systeme.h"
#include "serveur/compte.h"
#include "serveur/echange_http.h"
#include "systeme/json_souple.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tessamuro {

// Pairs of texts in the order given: query parameters, extra headers.
using Paires = QList<QPair<QString, QString>>;

struct OptionsEnvoi {
  std::chrono::milliseconds delai = std::chrono::seconds(20);
  // A pair whose header is already set replaces it.
  Paires entetes;
  // The kind of a refused reply that no rule classifies.
  GenreErreur erreurParDefaut = GenreErreur::autre;
  // Query parameters; none: the address has no query.
  std::optional<Paires> requete;
  // The deadline and size cap of the whole exchange.
  echange_http::Bornes bornes;
};

struct OptionsDonnees {
  std::optional<Json> corps;
  std::optional<Paires> requete;
  Paires entetes;
};

class CompteSupabase {
 public:
  using Horloge = std::function<QDateTime()>;

  // `coffre` outlives the object. `horloge` gives the present time (UTC by
  // default). Neither the network nor the files are touched here.
  explicit CompteSupabase(CoffreSysteme& coffre, ConfigServeur config = ConfigServeur::duBuild(),
                          Horloge horloge = {});
  ~CompteSupabase();
  CompteSupabase(const CompteSupabase&) = delete;
  CompteSupabase& operator=(const CompteSupabase&) = delete;

  const ConfigServeur& config() const { return config_; }

  // --- Transport -------------------------------------------------------------

  // One request: `chemin` begins with "/"; `corps` is an object or an array;
  // `jeton` is sent as a bearer token. The decoded JSON of a 2xx reply, null
  // for an empty or unreadable body.
  QCoro::Task<Json> envoyer(QString methode, QString chemin, std::optional<Json> corps,
                            std::optional<QString> jeton, OptionsEnvoi options = {});
  // envoyer with the default time-out, its result made an object (anything
  // else gives an empty object). Every authentication call uses it.
  QCoro::Task<Json> demander(QString methode, QString chemin, std::optional<Json> corps,
                             std::optional<QString> jeton = std::nullopt,
                             std::optional<Paires> requete = std::nullopt,
                             GenreErreur erreurParDefaut = GenreErreur::autre);
  // A table ("membres") or a procedure ("rpc/fil_messages") under "/rest/v1/",
  // with a valid token; time-out 20 s.
  QCoro::Task<Json> donnees(QString methode, QString table, OptionsDonnees options = {});
  // A POST of `corps` to the server function `nom`, with a valid token.
  QCoro::Task<Json> fonction(QString nom, Json corps,
                             std::chrono::milliseconds delai = std::chrono::seconds(170));

  // The kind of a refused reply from its status, its body object and the
  // caller's default: the first rule that matches wins.
  static GenreErreur genre(int statut, const Json& reponse, GenreErreur parDefaut);
  // An e-mail address made comparable: trimmed, then lower-cased.
  static QString adresse(const QString& email);
  // A reply body as every call reads it: null when empty, not UTF-8, not JSON
  // or beyond the bounds of a reply (nesting, keys in one object).
  static Json decoder(const QByteArray& corps);

  // --- Account and session ---------------------------------------------------

  // The signed-in user, or none: the one test of being signed in.
  const std::optional<Session>& session() const { return session_; }
  // The expiry of the access token (UTC), or none.
  const std::optional<QDateTime>& expiration() const { return expire_; }

  // Restores the session kept in the store, without any request. Never fails:
  // a broken session text is erased and nobody is signed in.
  QCoro::Task<std::optional<Session>> reprendre();
  QCoro::Task<Session> connecter(QString email, QString motDePasse);
  // Sign-up; nothing is kept until the e-mailed code is confirmed.
  QCoro::Task<void> creer(QString email, QString motDePasse, QString nom);
  QCoro::Task<Session> confirmer(QString code, QString email);
  QCoro::Task<void> renvoyerCode(QString email);
  QCoro::Task<void> demanderCode(QString email);
  // Checks an e-mailed recovery code; signs the user in.
  QCoro::Task<Session> verifierCode(QString code, QString email);
  QCoro::Task<void> changerMotDePasse(QString motDePasse);
  QCoro::Task<Session> modifierProfil(QString metier, QString nom);
  // Signs in again with `motDePasse`, then deletes the account.
  QCoro::Task<void> supprimerCompte(QString motDePasse);
  // Signs out on this device at once, then tells the server; never fails.
  QCoro::Task<void> deconnecter();
  // A valid access token, refreshed when missing or due within 60 seconds.
  QCoro::Task<QString> jeton();

 private:
  struct Renouvellement;

  QCoro::Task<Json> avecJeton(QString methode, QString chemin, std::optional<Json> corps,
                              OptionsEnvoi options);
  QCoro::Task<QString> renouveler();
  QCoro::Task<QString> renouvelerApres(QString refuse);
  QCoro::Task<void> executerRenouvellement(std::shared_ptr<Renouvellement> etat, QString jeton);
  QCoro::Task<Session> garder(Json reponse);
  QCoro::Task<void> oublier();
  QString texteSession() const;
  QDateTime maintenant() const;

  ConfigServeur config_;
  CoffreSysteme& coffre_;
  std::unique_ptr<QNetworkAccessManager> client_;
  Horloge horloge_;

  std::optional<Session> session_;
  std::optional<QString> acces_;
  std::optional<QString> renouvellement_;
  std::optional<QDateTime> expire_;
  std::shared_ptr<Renouvellement> enCours_;
};

}  // namespace tessamuro
