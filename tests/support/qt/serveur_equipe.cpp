/*
 * Answers the team-sharing requests from vectors in memory, for the account whose address the
 * caller has taken from the token. A request is matched by path and method, the sender's role in
 * the project is looked up among the memberships, and the data is read or changed only once that
 * role allows it. Accepting an invitation turns it into a membership, which then opens the member
 * list and the messages. Tests can fill the same vectors directly through the seeding methods,
 * which check no rights, duplicates or quota.
 */
#include "qt/serveur_equipe.h"

#include <QUrlQuery>

#include <algorithm>

namespace tessamuro::banc {

namespace {

std::string u(const QString& t) { return t.toStdString(); }

QString texte(const Json& j, const char* cle) {
  if (!j.is_object() || !j.contains(cle) || !j[cle].is_string()) return {};
  return QString::fromStdString(j[cle].get<std::string>());
}

ReponseScriptee refus(int statut, const char* code, const char* message) {
  // The four fields are those of a PostgREST error, with details and hint present but null.
  return json(statut, Json{{"code", code}, {"message", message}, {"details", nullptr}, {"hint", nullptr}});
}
ReponseScriptee interdit() { return refus(403, "42501", "new row violates row-level security policy"); }
ReponseScriptee vide(int statut = 204) { return {.statut = statut}; }

bool gere(Role r) { return r == Role::proprietaire || r == Role::gestionnaire; }

// An owner may give every role but ownership, a gestionnaire only enqueteur or lecteur, and the
// others none. So a gestionnaire cannot name another gestionnaire.
bool peutDonner(Role qui, Role donne) {
  if (donne == Role::proprietaire) return false;
  if (qui == Role::proprietaire) return true;
  return qui == Role::gestionnaire && (donne == Role::enqueteur || donne == Role::lecteur);
}

// The value of an "eq." filter, or empty.
QString filtre(const QUrlQuery& q, const char* cle) {
  // Decoding turns %40 back into @ in addresses. "eq.id-x" gives "id-x", while a filter with
  // another operator reads as empty, just like an absent one.
  const QString v = q.queryItemValue(QString::fromLatin1(cle), QUrl::FullyDecoded);
  return v.startsWith(QLatin1String("eq.")) ? v.mid(3) : QString();
}

}  // namespace

// Each call moves the clock on, so it is called once per record. Invitations and messages share
// it: an invitation made first is dated 09:00 and a message after it 09:01.
QString EquipeFactice::horodatage() {
  // One minute apart from a fixed morning: the order of creation is the order of the times.
  return QDateTime(QDate(2026, 3, 14), QTime(9, 0), Qt::UTC).addSecs(60 * tic_++).toString(Qt::ISODate);
}

void EquipeFactice::ajouterProjet(const QString& id, const QString& nom, const QString& proprietaire) {
  projets.push_back({id, nom});
  // Without this membership nobody would have a role in the project, and the requests that test
  // one would be refused.
  ajouterMembre(id, proprietaire, Role::proprietaire);
}

void EquipeFactice::ajouterMembre(const QString& projet, const QString& email, Role role) {
  adhesions.push_back({projet, email, role});
}

QString EquipeFactice::ajouterInvitation(const QString& projet, const QString& email, Role role, const QString& etat,
                                         const QString& invitant) {
  // Identifiers run inv-1, inv-2 and so on, for seeded and requested invitations alike. Seeding
  // does not count towards the sender's daily number.
  const QString id = QStringLiteral("inv-%1").arg(++suivante_);
  invitations.push_back({id, projet, email, role, etat, horodatage(), invitant});
  return id;
}

// The first membership found wins. An empty result differs from every role, so comparing it with
// proprietaire is false for a stranger.
std::optional<Role> EquipeFactice::roleDe(const QString& projet, const QString& email) const {
  for (const Adhesion& a : adhesions)
    if (a.projet == projet && a.email == email) return a.role;
  return std::nullopt;
}

std::optional<ReponseScriptee> EquipeFactice::repondre(const RequeteRecue& r, const QString& moi) {
  static const QStringList chemins{
      QStringLiteral("/rest/v1/membres"),         QStringLiteral("/rest/v1/projets"),
      QStringLiteral("/rest/v1/invitations"),     QStringLiteral("/rest/v1/messages_projet"),
      QStringLiteral("/rest/v1/rpc/membres_du_projet"), QStringLiteral("/rest/v1/rpc/mes_invitations"),
      QStringLiteral("/rest/v1/rpc/repondre_invitation"), QStringLiteral("/rest/v1/rpc/fil_messages"),
      QStringLiteral("/rest/v1/rpc/marquer_messages_lus")};
  // Tested before the token, so a foreign path gives no answer even without one and the caller can
  // go on to its own 404.
  if (!chemins.contains(r.chemin)) return std::nullopt;
  if (moi.isEmpty()) return json(401, Json{{"code", "PGRST303"}, {"message", "JWT expired"}});
  // Cuts the common prefix: "/rest/v1/rpc/fil_messages" becomes "rpc/fil_messages".
  const QString table = r.chemin.mid(QStringLiteral("/rest/v1/").size());
  const QUrlQuery q(QString::fromUtf8(r.requete));
  const Json corps = r.json();
  const QByteArray m = r.methode;

  if (table == QLatin1String("membres") && m == "GET") {
    Json lignes = Json::array();
    // Asking for someone else's memberships is not refused: it gives an empty list, as row-level
    // security hides rows on a read.
    if (filtre(q, "utilisateur_id") != idDe(moi)) return json(200, lignes);
    for (const Adhesion& a : adhesions) {
      if (a.email != moi) continue;
      // A membership whose project is not in the list is still returned, with null in place of the
      // project.
      auto p = std::find_if(projets.begin(), projets.end(), [&](const Projet& x) { return x.id == a.projet; });
      lignes.push_back(Json{{"role", u(role::nom(a.role))},
                            {"projets", p == projets.end() ? Json() : Json{{"id", u(p->id)}, {"nom", u(p->nom)}}}});
    }
    return json(200, lignes);
  }
  if (table == QLatin1String("projets") && m == "POST") {
    const QString id = texte(corps, "id");
    // Identifiers are chosen by the client, so a project sent twice meets this conflict and keeps
    // its first name and owner.
    if (std::any_of(projets.begin(), projets.end(), [&](const Projet& p) { return p.id == id; }))
      return refus(409, "23505", "duplicate key value violates unique constraint \"projets_pkey\"");
    ajouterProjet(id, texte(corps, "nom"), moi);
    return vide(201);
  }
  if (table == QLatin1String("rpc/membres_du_projet")) {
    const QString projet = texte(corps, "p_projet");
    // Membership is enough here: a lecteur sees the list too.
    if (!roleDe(projet, moi)) return interdit();
    Json lignes = Json::array();
    for (const Adhesion& a : adhesions)
      if (a.projet == projet)
        lignes.push_back(Json{{"utilisateur_id", u(idDe(a.email))},
                              {"role", u(role::nom(a.role))},
                              {"nom", noms.count(a.email) ? Json(u(noms.at(a.email))) : Json()},
                              {"email", u(a.email)}});
    return json(200, lignes);
  }
  if (table == QLatin1String("invitations") && m == "GET") {
    // Only an owner sees the invitations of his project; others see none.
    const QString projet = filtre(q, "projet_id");
    Json lignes = Json::array();
    // A project that does not exist also gives the empty list, because the role is then absent.
    if (roleDe(projet, moi) != Role::proprietaire) return json(200, lignes);
    for (const InvitationFactice& i : invitations)
      if (i.projet == projet)
        lignes.push_back(Json{{"id", u(i.id)},
                              {"projet_id", u(i.projet)},
                              {"email", u(i.email)},
                              {"role", u(role::nom(i.role))},
                              {"etat", u(i.etat)},
                              {"cree_le", u(i.creeLe)}});
    return json(200, lignes);
  }
  if (table == QLatin1String("invitations") && m == "DELETE") {
    const QString id = filtre(q, "id");
    // Deletion has two forms: by identifier, for the owner alone, or by project and address, which
    // a gestionnaire may use too.
    if (!id.isEmpty()) {
      auto i = std::find_if(invitations.begin(), invitations.end(), [&](const auto& x) { return x.id == id; });
      // Deleting an unknown identifier succeeds, like an SQL delete that matches no row. The test
      // must come before the role check, which reads the invitation.
      if (i == invitations.end()) return vide();
      if (roleDe(i->projet, moi) != Role::proprietaire) return interdit();
      invitations.erase(i);
      return vide();
    }
    const QString projet = filtre(q, "projet_id"), email = filtre(q, "email"), etat = filtre(q, "etat");
    // A stranger is treated as a lecteur, a role that manages nothing, and so is refused.
    if (!gere(roleDe(projet, moi).value_or(Role::lecteur))) return interdit();
    // Without a state filter the invitations to this address go whatever their state; with one,
    // only those in that state. Finding none is still a success.
    std::erase_if(invitations, [&](const InvitationFactice& i) {
      return i.projet == projet && i.email == email && (etat.isEmpty() || i.etat == etat);
    });
    return vide();
  }
  if (table == QLatin1String("invitations") && m == "POST") {
    const QString projet = texte(corps, "projet_id"), email = texte(corps, "email");
    const Role donne = role::lire(texte(corps, "role"));
    // The order of the checks matters for the quota: a request refused for its role or as a
    // duplicate returns before the count goes up.
    if (!peutDonner(roleDe(projet, moi).value_or(Role::lecteur), donne)) return interdit();
    // Only a pending invitation blocks a new one, so an address that has refused can be invited
    // again.
    if (std::any_of(invitations.begin(), invitations.end(), [&](const InvitationFactice& i) {
          return i.projet == projet && i.email == email && i.etat == QLatin1String("envoyee");
        }))
      return refus(409, "23505", "duplicate key value violates unique constraint \"invitations_unique\"");
    // With the limit of 20, the twentieth invitation finds a count of 19 and passes, and the next
    // finds 20 and is refused. The count is per sender, over all projects.
    if (envoyees_[moi] >= limiteInvitations) return refus(400, "P0001", "trop_d_invitations");
    ++envoyees_[moi];
    ajouterInvitation(projet, email, donne, QStringLiteral("envoyee"), moi);
    return vide(201);
  }
  if (table == QLatin1String("membres") && (m == "DELETE" || m == "PATCH")) {
    const QString projet = filtre(q, "projet_id"), cible = filtre(q, "utilisateur_id");
    auto a = std::find_if(adhesions.begin(), adhesions.end(),
                          [&](const Adhesion& x) { return x.projet == projet && idDe(x.email) == cible; });
    // The owner may act on others but not on himself or another owner, so a project cannot lose
    // its owner this way. The test against end() has to precede the two that read through the
    // iterator; an unknown target is refused like a forbidden one.
    const bool permis = roleDe(projet, moi) == Role::proprietaire && a != adhesions.end() && a->email != moi &&
                        a->role != Role::proprietaire;
    if (!permis) return interdit();
    if (m == "DELETE") {
      // Only the membership goes: the messages of the removed member stay in the thread.
      adhesions.erase(a);
    } else {
      const Role nouveau = role::lire(texte(corps, "role"));
      // Ownership cannot be handed over by a change of role.
      if (nouveau == Role::proprietaire) return interdit();
      a->role = nouveau;
    }
    return vide();
  }
  if (table == QLatin1String("rpc/mes_invitations")) {
    Json lignes = Json::array();
    for (const InvitationFactice& i : invitations) {
      // Answered invitations drop out of this list, since replying changes their state.
      if (i.email != moi || i.etat != QLatin1String("envoyee")) continue;
      auto p = std::find_if(projets.begin(), projets.end(), [&](const Projet& x) { return x.id == i.projet; });
      lignes.push_back(Json{{"id", u(i.id)},
                            {"projet_id", u(i.projet)},
                            {"role", u(role::nom(i.role))},
                            {"cree_le", u(i.creeLe)},
                            {"projet", p == projets.end() ? std::string() : u(p->nom)},
                            {"invite_par", noms.count(i.invitant) ? u(noms.at(i.invitant)) : std::string()},
                            {"email_invitant", u(i.invitant)}});
    }
    return json(200, lignes);
  }
  if (table == QLatin1String("rpc/repondre_invitation")) {
    const QString id = texte(corps, "p_id");
    auto i = std::find_if(invitations.begin(), invitations.end(), [&](const auto& x) { return x.id == id; });
    // An invitation addressed to someone else gets the same answer as one that does not exist.
    if (i == invitations.end() || i->email != moi) return refus(400, "P0001", "invitation_introuvable");
    // value() throws on a body that is not an object, hence the test before it. A missing
    // p_accepte counts as a refusal.
    const bool accepte = corps.is_object() && corps.value("p_accepte", false);
    i->etat = accepte ? QStringLiteral("acceptee") : QStringLiteral("refusee");
    // Someone already in the project keeps his role: a gestionnaire who accepts an invitation as
    // lecteur stays gestionnaire, and no second membership is added.
    if (accepte && !roleDe(i->projet, moi)) ajouterMembre(i->projet, moi, i->role);
    return vide();
  }
  // The messages table names the project projet_id, the procedures p_projet. One membership test
  // then serves reading, writing and marking, open to every role.
  const QString projet = table == QLatin1String("messages_projet") ? texte(corps, "projet_id") : texte(corps, "p_projet");
  if (!roleDe(projet, moi)) return interdit();
  if (table == QLatin1String("messages_projet")) {
    // The author is a reader of his own message from the start.
    messages.push_back({projet, moi, texte(corps, "texte"), horodatage(), {moi}});
    return vide(201);
  }
  if (table == QLatin1String("rpc/marquer_messages_lus")) {
    // The search keeps each address once per message, so marking twice changes nothing, and
    // readers stay in the order they first read.
    for (Message& message : messages)
      if (message.projet == projet && std::find(message.lu.begin(), message.lu.end(), moi) == message.lu.end())
        message.lu.push_back(moi);
    return vide();
  }
  // rpc/fil_messages
  Json liste = Json::array();
  // Numbers count within the project, not over all messages: if messages 1 and 3 of the store
  // belong to it, they get 1 and 2. They stay stable while messages are only appended.
  int n = 0;
  for (const Message& message : messages) {
    if (message.projet != projet) continue;
    Json lu = Json::array();
    for (const QString& e : message.lu) lu.push_back(noms.count(e) ? u(noms.at(e)) : u(e));
    // The role shown is the author's present one, not the one held when writing; an author who has
    // left appears as lecteur.
    liste.push_back(Json{{"id", ++n},
                         {"texte", u(message.texte)},
                         {"cree_le", u(message.creeLe)},
                         {"moi", message.email == moi},
                         {"auteur", noms.count(message.email) ? u(noms.at(message.email)) : u(message.email)},
                         {"role", u(role::nom(roleDe(projet, message.email).value_or(Role::lecteur)))},
                         {"lu_par", lu}});
  }
  // Counts memberships, the owner included: an owner with two lecteurs gives 3.
  const auto membres = std::count_if(adhesions.begin(), adhesions.end(), [&](const Adhesion& a) { return a.projet == projet; });
  return json(200, Json{{"membres", membres}, {"messages", liste}});
}

}  // namespace tessamuro::banc
