// The client of team sharing on the hosted backend: the projects the
// signed-in user belongs to, putting a project online, its team (members,
// roles, invitations), the invitations the user received and the messages of
// a project's team. Every operation is one or two requests through the
// account object's table interface, which adds the token, the time-out and
// the error kinds.
// Rules kept: the client holds no state of its own; the two requests of an
// operation run one after the other and the second is sent only after the
// first succeeded; a reply of an unexpected shape gives empty lists, never a
// failure. What each role may do is enforced by the server; the client only
// sends.
#pragma once

#include "serveur/partage.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace tessamuro {

class CompteSupabase;

class PartageSupabase {
 public:
  // `compte` outlives the client.
  explicit PartageSupabase(CompteSupabase& compte) : compte_(compte) {}

  CompteSupabase& compte() const { return compte_; }

  // The projects of the signed-in user, oldest membership first; fails with
  // sessionFinie before any request when nobody is signed in.
  QCoro::Task<QList<ProjetEnLigne>> projets();
  // Registers the project on the server. Already there and in the user's
  // projects: success; already there and someone else's: refuse.
  QCoro::Task<void> mettreEnLigne(QString projet, QString nom);
  QCoro::Task<QList<Membre>> membres(QString projet);
  QCoro::Task<QList<Invitation>> invitations(QString projet);
  // Invites `email` (trimmed, lower-cased), first removing a declined
  // invitation of the same address to the same project.
  QCoro::Task<void> inviter(QString projet, QString email, Role role);
  QCoro::Task<void> retirerInvitation(QString invitation);
  QCoro::Task<void> retirerMembre(QString projet, QString utilisateur);
  QCoro::Task<void> changerRole(QString projet, QString utilisateur, Role role);
  // The invitations the user received, each as pending and addressed to him.
  QCoro::Task<QList<Invitation>> mesInvitations();
  QCoro::Task<void> repondre(QString invitation, bool accepte);
  // The last 100 messages of the project's team and the size of the team.
  QCoro::Task<FilMessages> filMessages(QString projet);
  QCoro::Task<void> ecrireMessage(QString projet, QString texte);
  QCoro::Task<void> marquerMessagesLus(QString projet);

 private:
  CompteSupabase& compte_;
};

}  // namespace tessamuro
