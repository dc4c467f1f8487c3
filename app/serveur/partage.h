// The records of team sharing as the backend gives them: the role of a member,
// the state of an invitation, a project online, an invitation, a member and
// the thread of team messages, each read leniently from one reply row.
// Rules kept: a role is sent and stored by its member name, and any other
// value reads as the viewer role; reading a row never throws (a missing text
// gives "", a missing or unreadable time gives 1970-01-01 00:00:00 UTC).
#pragma once

#include "systeme/json_souple.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace tessamuro {

// The role of a member in a shared project, in this order.
enum class Role { proprietaire, analyste, gestionnaire, enqueteur, lecteur };

namespace role {

inline constexpr std::array<Role, 5> tous{Role::proprietaire, Role::analyste, Role::gestionnaire,
                                          Role::enqueteur, Role::lecteur};

// The member name ("proprietaire"), as sent and stored.
QString nom(Role role);
// The member whose name equals `valeur` when it is a text; otherwise (absent,
// another text, a number) the viewer role.
Role lire(const Json& valeur);
Role lire(const QString& nom);
// Whether the role may set the online-collection link.
bool regleLien(Role role);

}  // namespace role

// The state of an invitation; a value that names no state reads as `envoyee`.
enum class EtatInvitation { envoyee, acceptee, refusee };

struct ProjetEnLigne {
  QString id;
  QString nom;
  Role role = Role::lecteur;
  friend bool operator==(const ProjetEnLigne&, const ProjetEnLigne&) = default;
};

struct Invitation {
  QString id;
  QString projetId;
  QString email;
  Role role = Role::lecteur;
  EtatInvitation etat = EtatInvitation::envoyee;
  QDateTime creeLe;
  QString projet;
  QString invitePar;
  QString emailInvitant;
};

struct Membre {
  QString utilisateurId;
  Role role = Role::lecteur;
  QString nom;
  QString email;
  friend bool operator==(const Membre&, const Membre&) = default;
};

struct MessageProjet {
  QString texte;
  QDateTime creeLe;
  bool moi = false;
  QString auteur;
  Role role = Role::lecteur;
  QStringList luPar;
};

// The number of members of the project's team, then its messages in the
// order of the reply.
struct FilMessages {
  qint64 membres = 0;
  QList<MessageProjet> messages;
};

namespace partage {

// The JSON objects of a reply that is an array, in order; elements that are
// not objects are left out, and any other reply gives none.
QList<Json> lignes(const Json& reponse);

Invitation lireInvitation(const Json& ligne);
Membre lireMembre(const Json& ligne);
// A membership row ("role", "projets": {"id", "nom"}); none when its project
// is not an object.
std::optional<ProjetEnLigne> lireProjet(const Json& ligne);
// A thread reply; one that is not an object counts as an empty one.
FilMessages lireFil(const Json& reponse);

}  // namespace partage

}  // namespace tessamuro
