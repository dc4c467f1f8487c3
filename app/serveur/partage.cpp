/*
 * Reads the backend's replies about sharing a project into invitations, members, online projects
 * and message threads. Each reader takes one JSON value and fills in defaults for what is missing,
 * so an incomplete row still gives a usable record; only a project row without its nested project
 * gives none. They share the same small helpers for times, texts and roles, and a role that cannot
 * be recognised becomes lecteur everywhere.
 */
#include "serveur/partage.h"

#include "systeme/temps.h"

namespace tessamuro {

namespace {

using json_souple::texte;
using json_souple::valeur;

// Indexed by the numeric value of Role, so the order must follow the enumerators; a changed order
// would silently swap the roles both read and written.
constexpr std::array<const char*, 5> nomsRoles{"proprietaire", "analyste", "gestionnaire", "enqueteur", "lecteur"};

// An ISO-8601 time; the epoch (UTC) when the text is not one.
QDateTime lireInstant(const QString& texte) {
  const QDateTime lu = temps::lireTemps(texte);
  return lu.isValid() ? lu : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

// The value under `cle` written as text; "" when it is absent or null.
QString commeTexte(const Json& objet, std::string_view cle) {
  const Json* v = valeur(objet, cle);
  if (!v || v->is_null()) return {};
  return json_souple::enTexte(*v);
}

// Lets a missing key be passed on as a JSON null, which role::lire turns into lecteur. The null is
// static because a reference to it is returned.
const Json& ou(const Json* v) {
  static const Json nul;
  return v ? *v : nul;
}

}  // namespace

namespace role {

QString nom(Role role) { return QString::fromLatin1(nomsRoles[std::size_t(role)]); }

// The match is exact and case-sensitive: "analyste" gives Role::analyste, while "Analyste", a
// number or null gives lecteur.
Role lire(const Json& v) {
  if (!v.is_string()) return Role::lecteur;
  const std::string& t = v.get_ref<const std::string&>();
  for (Role r : tous)
    if (t == nomsRoles[std::size_t(r)]) return r;
  return Role::lecteur;
}

// Goes through the JSON overload so that both share one matching rule and one default.
Role lire(const QString& nom) { return lire(Json(json_souple::utf8(nom))); }

bool regleLien(Role r) { return r == Role::proprietaire || r == Role::analyste || r == Role::gestionnaire; }

}  // namespace role

namespace partage {

QList<Json> lignes(const Json& reponse) {
  QList<Json> r;
  if (!reponse.is_array()) return r;
  for (const Json& e : reponse)
    if (e.is_object()) r.append(e);
  return r;
}

Invitation lireInvitation(const Json& l) {
  // Only the two answered states are recognised; an absent or unknown state reads as envoyee, an
  // invitation still waiting.
  const QString etat = texte(l, "etat");
  return {.id = texte(l, "id"),
          .projetId = texte(l, "projet_id"),
          .email = texte(l, "email"),
          .role = role::lire(ou(valeur(l, "role"))),
          .etat = etat == QLatin1String("acceptee")  ? EtatInvitation::acceptee
                  : etat == QLatin1String("refusee") ? EtatInvitation::refusee
                                                     : EtatInvitation::envoyee,
          .creeLe = lireInstant(texte(l, "cree_le")),
          .projet = texte(l, "projet"),
          .invitePar = texte(l, "invite_par"),
          .emailInvitant = texte(l, "email_invitant")};
}

Membre lireMembre(const Json& l) {
  return {.utilisateurId = texte(l, "utilisateur_id"),
          .role = role::lire(ou(valeur(l, "role"))),
          .nom = texte(l, "nom"),
          .email = texte(l, "email")};
}

std::optional<ProjetEnLigne> lireProjet(const Json& l) {
  // The row nests the project's own fields under "projets", while the role stays on the outer row.
  const Json* projet = valeur(l, "projets");
  if (!projet || !projet->is_object()) return std::nullopt;
  return ProjetEnLigne{.id = texte(*projet, "id"), .nom = texte(*projet, "nom"), .role = role::lire(ou(valeur(l, "role")))};
}

FilMessages lireFil(const Json& reponse) {
  // Static, because the reference below may be bound to it; a reply that is not an object then
  // reads as a thread with 0 members and no messages.
  static const Json vide = Json::object();
  const Json& r = reponse.is_object() ? reponse : vide;
  FilMessages fil{.membres = json_souple::entier(r, "membres", 0)};
  const Json* messages = valeur(r, "messages");
  if (!messages || !messages->is_array()) return fil;
  for (const Json& m : *messages) {
    // An entry that is not an object is skipped, but one lacking fields is kept, with empty texts,
    // the epoch as its time and lecteur as its role.
    if (!m.is_object()) continue;
    QStringList luPar;
    if (const Json* lu = valeur(m, "lu_par"); lu && lu->is_array())
      for (const Json& nom : *lu) luPar << json_souple::enTexte(nom);
    fil.messages.append({.texte = commeTexte(m, "texte"),
                         .creeLe = lireInstant(commeTexte(m, "cree_le")),
                         .moi = json_souple::vrai(m, "moi"),
                         .auteur = commeTexte(m, "auteur"),
                         .role = role::lire(ou(valeur(m, "role"))),
                         .luPar = luPar});
  }
  return fil;
}

}  // namespace partage

}  // namespace tessamuro
