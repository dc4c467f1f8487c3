// One invitation the signed-in user received: who invites, to which project,
// with which role and what that role will allow. The screen sends nothing:
// it answers true (join) or false (decline), or nothing when the user leaves
// by the back button, and whoever opened it sends the answer.
#pragma once

#include "serveur/partage.h"

#include <QWidget>

#include <optional>

namespace tessamuro {

namespace invitation_page {

// What the role will allow, in the current language.
QString texteInvitation(Role role);
// The inviter shown: his name, else his address.
QString invitant(const Invitation& invitation);

}  // namespace invitation_page

class InvitationPage : public QWidget {
  Q_OBJECT

 public:
  explicit InvitationPage(Invitation invitation, QWidget* parent = nullptr);

  const Invitation& invitation() const { return invitation_; }

 signals:
  // true: join; false: decline; none: back.
  void repondue(std::optional<bool> reponse);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Invitation invitation_;
};

}  // namespace tessamuro
