#include "qt/serveur_comptes.h"

#include <QUrlQuery>

#include <QTest>

namespace tessamuro::banc {

namespace {

// A missing key, a value of another type and a body that is no object all read as an empty string,
// so the rules can test fields without checking the JSON first.
QString texte(const Json& j, const char* cle) {
  if (!j.is_object() || !j.contains(cle) || !j[cle].is_string()) return {};
  return QString::fromStdString(j[cle].get<std::string>());
}

ReponseScriptee refus(int statut, const char* code, const char* message) {
  return json(statut, Json{{"error_code", code}, {"msg", message}});
}

}  // namespace

ServeurComptes::ServeurComptes() {
  // The handler captures this, so the object has to stay at the same address while the server can
  // call it.
  serveur_.repondre = [this](const RequeteRecue& r) {
    // The hook runs before the lookup, so it can still impose an answer for this very request.
    if (aLArrivee) aLArrivee(r);
    auto imposee = imposees_.find(r.chemin);
    // A queue that has been used up stays in the map as an empty vector, hence the second test.
    if (imposee != imposees_.end() && !imposee->second.empty()) {
      // Imposed answers go out in the order they were queued, whatever the method or query, and
      // change no account or token.
      ReponseScriptee reponse = imposee->second.front();
      imposee->second.erase(imposee->second.begin());
      return reponse;
    }
    return repondre(r);
  };
}

ConfigServeur ServeurComptes::config() const {
  return {.adresse = serveur_.adresse(), .cle = QStringLiteral("sb_publishable_cle_des_essais")};
}

void ServeurComptes::imposer(const QString& chemin, ReponseScriptee reponse) {
  imposees_[chemin].push_back(std::move(reponse));
}

QStringList ServeurComptes::journal() const {
  QStringList r;
  for (const RequeteRecue& q : serveur_.recues) r << QString::fromLatin1(q.methode) + QLatin1Char(' ') + q.chemin;
  return r;
}

Json ServeurComptes::corps(int rang) const {
  // A rank out of range gives a null Json rather than a failed access.
  if (rang < 0 || rang >= serveur_.recues.size()) return Json();
  return serveur_.recues[rang].json();
}

// The account must exist already, since the lookup by [] would create a blank one. Earlier tokens
// stay valid, so several devices can be signed in to one account. The first session gives acces-1
// and renouvellement-1, the next acces-2 and renouvellement-2.
ReponseScriptee ServeurComptes::session(const QString& email) {
  const Utilisateur& u = comptes[email];
  const QString jeton = QStringLiteral("acces-%1").arg(++emis_);
  jetons_[jeton] = email;
  Json r = Json::object();
  r["access_token"] = jeton.toStdString();
  r["token_type"] = "bearer";
  r["expires_in"] = 3600;
  r["refresh_token"] = QStringLiteral("renouvellement-%1").arg(emis_).toStdString();
  r["user"] = Json{{"id", "id-" + email.toStdString()},
                   {"email", email.toStdString()},
                   {"user_metadata", Json{{"nom", u.nom.toStdString()}, {"metier", u.metier.toStdString()}}}};
  return json(200, r);
}

ReponseScriptee ServeurComptes::repondre(const RequeteRecue& r) {
  const Json corps = r.json();
  const QString email = texte(corps, "email");
  const QString porteur = QString::fromUtf8(r.entete("authorization")).remove(QStringLiteral("Bearer "));
  const auto titulaire = jetons_.find(porteur);
  // A token counts only while its account exists: after a deletion it is still in the table but no
  // longer authenticates.
  const bool authentifie = titulaire != jetons_.end() && comptes.count(titulaire->second);
  const QString grant = QUrlQuery(QString::fromUtf8(r.requete)).queryItemValue(QStringLiteral("grant_type"));

  // Only the password grant is handled by these rules; a token request with another grant ends at
  // the final 404.
  if (r.chemin == QLatin1String("/auth/v1/token") && grant == QLatin1String("password")) {
    auto u = comptes.find(email);
    if (u == comptes.end() || u->second.motDePasse != texte(corps, "password"))
      return refus(400, "invalid_credentials", "Invalid login credentials");
    // Tested after the password, so a wrong password on an unconfirmed account gives
    // invalid_credentials.
    if (!u->second.confirme) return refus(400, "email_not_confirmed", "Email not confirmed");
    return session(email);
  }
  if (r.chemin == QLatin1String("/auth/v1/signup")) {
    // An address already taken gets a 200 too, told apart only by its empty identities list, and
    // the existing account is left as it was.
    if (comptes.count(email)) return json(200, Json{{"user", Json{{"id", "x"}, {"identities", Json::array()}}}});
    comptes[email] = {.motDePasse = texte(corps, "password"),
                      .nom = texte(corps.value("data", Json::object()), "nom"),
                      .confirme = false};
    return json(200, Json{{"user", Json{{"id", "id-" + email.toStdString()}, {"identities", Json::array({1})}}}});
  }
  if (r.chemin == QLatin1String("/auth/v1/verify")) {
    // Each type other than signup is checked against the recovery code, and a recovery opens a
    // session without confirming the address.
    const bool inscription = texte(corps, "type") == QLatin1String("signup");
    const QString attendu = inscription ? codeInscription : codeRecuperation;
    if (!comptes.count(email) || texte(corps, "token") != attendu)
      return refus(403, "otp_expired", "Token has expired or is invalid");
    if (inscription) comptes[email].confirme = true;
    return session(email);
  }
  if (r.chemin == QLatin1String("/auth/v1/resend") || r.chemin == QLatin1String("/auth/v1/recover"))
    return json(200, Json::object());
  if (r.chemin == QLatin1String("/auth/v1/user") && r.methode == "PUT") {
    if (!authentifie) return refus(401, "bad_jwt", "invalid JWT");
    Utilisateur& u = comptes[titulaire->second];
    if (corps.contains("password")) u.motDePasse = texte(corps, "password");
    // Password and profile change independently, but data replaces both profile fields: sending
    // only nom empties metier.
    if (corps.contains("data")) {
      u.nom = texte(corps["data"], "nom");
      u.metier = texte(corps["data"], "metier");
    }
    return json(200, Json{{"id", "id-" + titulaire->second.toStdString()},
                          {"email", titulaire->second.toStdString()},
                          {"user_metadata", Json{{"nom", u.nom.toStdString()}, {"metier", u.metier.toStdString()}}}});
  }
  if (r.chemin == QLatin1String("/rest/v1/profils")) {
    if (!authentifie) return json(401, Json{{"code", "PGRST303"}, {"message", "JWT expired"}});
    return {.statut = 204};
  }
  if (r.chemin == QLatin1String("/rest/v1/rpc/supprimer_mon_compte")) {
    if (!authentifie) return json(401, Json{{"code", "PGRST303"}, {"message", "JWT expired"}});
    comptes.erase(titulaire->second);
    return {.statut = 204};
  }
  if (r.chemin.startsWith(QLatin1String("/rest/v1/"))) {
    // Names are copied before each team request so that a profile change shows at once. Entries
    // are never removed here, so a deleted account keeps its last name in the team's answers.
    for (const auto& [adresse, u] : comptes) equipe.noms[adresse] = u.nom;
    if (auto reponse = equipe.repondre(r, authentifie ? titulaire->second : QString())) return *reponse;
  }
  if (r.chemin == QLatin1String("/auth/v1/logout")) {
    jetons_.erase(porteur);
    return {.statut = 204};
  }
  return json(404, Json::object());
}

// The members are built in the order of their declaration: the backend, folder and keyring
// contents exist before the store, and the store before the account object that uses it.
BancCompte::BancCompte(bool relie)
    : coffre(std::make_unique<CoffreSysteme>(dossier.path(), std::make_unique<TrousseauMemoire>(trousseau))),
      compte(std::make_unique<CompteSupabase>(*coffre, relie ? backend.config() : ConfigServeur{})) {}

void BancCompte::seConnecter(const QString& email) {
  const auto issue = attendre(compte->connecter(email, backend.comptes.at(email).motDePasse));
  if (!issue.valeur) qFatal("sign-in of the test failed");
  // Ranks given to corps() then start at 0 with the first request after the sign-in. The token
  // counter is not reset.
  backend.serveur().recues.clear();
}

std::unique_ptr<CompteFactice> BancCompte::autre(const QString& email) {
  auto a = std::make_unique<CompteFactice>(backend.config());
  if (!a->connecter(email, backend.comptes.at(email).motDePasse)) qFatal("sign-in of the test failed");
  return a;
}

bool attendreQue(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 15000); }

}  // namespace tessamuro::banc
