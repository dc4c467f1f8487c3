// The team part of the stand-in backend: projects online, their members and
// invitations, and the team messages, kept in memory. It answers the table
// and procedure requests of team sharing for the account that sends them and
// applies the rights of each role itself, refusing as the backend does: 403
// with code 42501 for an action the role may not take, 409 with 23505 for a
// duplicate, 400 with P0001 and "trop_d_invitations" past the daily number of
// invitations.
#pragma once

#include "qt/banc_serveur.h"
#include "serveur/partage.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tessamuro::banc {

class EquipeFactice {
 public:
  struct Projet {
    QString id;
    QString nom;
  };
  struct Adhesion {
    QString projet;
    QString email;
    Role role = Role::lecteur;
  };
  struct InvitationFactice {
    QString id;
    QString projet;
    QString email;
    Role role = Role::lecteur;
    QString etat = QStringLiteral("envoyee");
    QString creeLe;
    QString invitant;  // address
  };
  struct Message {
    QString projet;
    QString email;
    QString texte;
    QString creeLe;
    std::vector<QString> lu;
  };

  std::vector<Projet> projets;
  std::vector<Adhesion> adhesions;
  std::vector<InvitationFactice> invitations;
  std::vector<Message> messages;
  // How many invitations one account may send in a day.
  int limiteInvitations = 20;
  // Display names, by address (the accounts' names).
  std::map<QString, QString> noms;

  // Seeding, without requests.
  void ajouterProjet(const QString& id, const QString& nom, const QString& proprietaire);
  void ajouterMembre(const QString& projet, const QString& email, Role role);
  QString ajouterInvitation(const QString& projet, const QString& email, Role role, const QString& etat,
                            const QString& invitant);

  // The identifier the backend gives the account of `email`.
  static QString idDe(const QString& email) { return QStringLiteral("id-") + email; }
  std::optional<Role> roleDe(const QString& projet, const QString& email) const;

  // The answer to a request under "/rest/v1/" from the account of `email`
  // (empty: no valid token); none for a path that is not the team's.
  std::optional<ReponseScriptee> repondre(const RequeteRecue& r, const QString& email);

 private:
  QString horodatage();
  // Invitations sent today, by address; withdrawing one does not give it back.
  std::map<QString, int> envoyees_;
  int tic_ = 0;
  int suivante_ = 0;
};

}  // namespace tessamuro::banc
