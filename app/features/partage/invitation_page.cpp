/*
 * Builds the page that shows one received invitation and reports the user's answer through a
 * single signal, repondue. The constructor does nearly all the work: it stores the invitation,
 * then stacks a top bar, a scrolling card and a bottom bar with the two answer buttons. The texts
 * that depend on the invitation come from the two helpers of the invitation_page namespace and
 * from partage_page, so nothing is refreshed after construction. A widget is created without a
 * parent and gets its owner when it is placed in a layout.
 */
#include "features/partage/invitation_page.h"

#include "design/bouton.h"
#include "design/carte.h"
#include "design/composant.h"
#include "design/composants_compte.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/partage/inviter_partage.h"
#include "features/partage/partage_page.h"
#include "l10n/texte_iu.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessamuro {

namespace invitation_page {

// Maps a role to one sentence. The switch has no default on purpose of coverage: each role is
// named, so a compiler that warns about unhandled enumerators points here when a role is added.
// analyste and proprietaire leave the switch and share the sentence about editing after it, which
// a value outside the enumeration would also reach.
QString texteInvitation(Role role) {
  switch (role) {
    case Role::enqueteur:
      return texteIu("Vous pourrez mener des entretiens pour cette étude. Vous ne verrez que vos propres entretiens.",
                     "You will be able to conduct interviews for this study. You will see only your own interviews.");
    case Role::lecteur:
      return texteIu("Vous pourrez consulter les données et les résultats, sans rien modifier.",
                     "You will be able to view the data and the results, without changing anything.");
    case Role::gestionnaire:
      return texteIu("Gérer l'équipe (inviter et retirer enquêteurs et lecteurs), suivre les enquêteurs, régler le "
                     "lien en ligne et lire les réponses, sans les corriger.",
                     "Manage the team (invite and remove interviewers and viewers), follow interviewers, set the "
                     "online link and read the answers, without correcting them.");
    case Role::analyste:
    case Role::proprietaire:
      break;
  }
  return texteIu("Vous pourrez modifier le questionnaire, les données, les analyses et le rapport.",
                 "You will be able to edit the questionnaire, the data, the analyses and the report.");
}

// Falls back on emptiness alone: a name made of spaces still counts as a name. When both fields
// are empty the result is empty too, and the page then shows its sentence without an inviter.
QString invitant(const Invitation& invitation) {
  return invitation.invitePar.isEmpty() ? invitation.emailInvitant : invitation.invitePar;
}

}  // namespace invitation_page

namespace {

using disposition::colonne;
using disposition::couche;

}  // namespace

// The layout is filled from top to bottom: bar, scrolling middle, answer buttons. The middle alone
// has a stretch factor, so extra height goes to it and the buttons stay at the bottom.
InvitationPage::InvitationPage(Invitation invitation, QWidget* parent)
    : QWidget(parent), invitation_(std::move(invitation)) {
  setObjectName(QStringLiteral("invitation-page"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);

  auto* barre = new TmBarreHaute(QStringLiteral("Invitation"));
  barre->setObjectName(QStringLiteral("invitation-barre"));
  barre->setCompact(true);
  auto* retour = new TmBoutonIcone(QStringLiteral("arrow_back"), texteIu("Retour", "Back"));
  retour->setObjectName(QStringLiteral("invitation-retour"));
  retour->setToolTip(texteIu("Retour", "Back"));
  // Leaving is an empty optional, while declining is an optional that holds false. A receiver must
  // check has_value() before reading the answer, because an optional holding false still converts
  // to true in a condition.
  retour->setAction([this] { emit repondue(std::nullopt); });
  barre->setDebut(retour);
  l->addWidget(barre);

  // Read from the member, since the constructor's parameter has already been moved from.
  const QString qui = invitation_page::invitant(invitation_);
  auto* contenu = colonne(TmEcart::normal);
  auto* lc = couche(contenu);
  auto* rangee = new QWidget;
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::moyen);
  auto* avatar = new TmAvatar(TmAvatar::initialesDe(qui), {}, true);
  avatar->setObjectName(QStringLiteral("invitation-avatar"));
  h->addWidget(avatar, 0, Qt::AlignTop);
  auto* qui_ = colonne(TmEcart::minime);
  auto* invite = new TmTexte(texteIu("%1 vous invite", "%1 invites you").arg(qui), TmTypo::corpsFort,
                             TmCouleur::onSurface);
  invite->setObjectName(QStringLiteral("invitation-invitant"));
  couche(qui_)->addWidget(invite);
  // The address gets its own line only when it adds something. Without a name, qui is already the
  // address and a second line would repeat it; an empty address would leave a blank line.
  if (qui != invitation_.emailInvitant && !invitation_.emailInvitant.isEmpty()) {
    auto* email = new TmTexte(invitation_.emailInvitant, TmTypo::legende, TmCouleur::onSurfaceVariant);
    email->setObjectName(QStringLiteral("invitation-email"));
    couche(qui_)->addWidget(email);
  }
  h->addWidget(qui_, 1);
  lc->addWidget(rangee);
  auto* projet = new TmTexte(invitation_.projet, TmTypo::titrePage, TmCouleur::onSurface);
  projet->setObjectName(QStringLiteral("invitation-projet"));
  projet->setEntete(true);
  lc->addWidget(projet);
  auto* role = new TmEtiquette(partage_page::nomRole(invitation_.role), TmGenreEtiquette::marque);
  role->setObjectName(QStringLiteral("invitation-role"));
  role->setIcone(partage_page::iconeRole(invitation_.role));
  lc->addWidget(disposition::aGauche(role));
  auto* texte = new TmTexte(invitation_page::texteInvitation(invitation_.role), TmTypo::corps,
                            TmCouleur::onSurfaceVariant);
  texte->setObjectName(QStringLiteral("invitation-texte"));
  lc->addWidget(texte);
  auto* carte = new TmCarte(contenu);
  carte->setObjectName(QStringLiteral("invitation-carte"));

  // In the middle, at most 640 wide, its own height whatever the window's.
  carte->setMaximumWidth(640);
  auto* milieu = new QWidget;
  auto* v = new QVBoxLayout(milieu);
  v->setContentsMargins(TmEcart::large, TmEcart::large, TmEcart::large, TmEcart::large);
  // This layout has no parent yet: the card becomes a child of milieu when addLayout attaches the
  // row below.
  auto* rangeeCarte = new QHBoxLayout;
  rangeeCarte->addStretch(1);
  // With stretches 1, 1000 and 1 the card takes almost the whole width until it reaches its
  // maximum. In a row 1000 wide it stops at 640, and the two sides share the other 360, 180 each.
  rangeeCarte->addWidget(carte, 1000);
  rangeeCarte->addStretch(1);
  v->addLayout(rangeeCarte);
  v->addStretch(1);
  auto* defile = disposition::defilement(milieu);
  l->addWidget(defile, 1);

  auto* bas = new QWidget;
  auto* hb = new QHBoxLayout(bas);
  hb->setContentsMargins(0, 0, 0, 0);
  hb->setSpacing(TmEcart::moyen);
  auto* refuser = new TmBouton(texteIu("Refuser", "Decline"), TmGenreBouton::secondaire);
  refuser->setObjectName(QStringLiteral("invitation-refuser"));
  refuser->setAction([this] { emit repondue(false); });
  hb->addWidget(refuser);
  // The wording follows the role as texteInvitation does: an enqueteur joins a study, the other
  // roles join a project.
  auto* rejoindre = new TmBouton(invitation_.role == Role::enqueteur ? texteIu("Rejoindre l'étude", "Join the study")
                                                                     : texteIu("Rejoindre le projet", "Join the project"),
                                 TmGenreBouton::principal);
  rejoindre->setObjectName(QStringLiteral("invitation-rejoindre"));
  rejoindre->setPleineLargeur(true);
  rejoindre->setAction([this] { emit repondue(true); });
  hb->addWidget(rejoindre, 1);
  // Under a thin rule, as every bottom bar.
  l->addWidget(inviter_partage::barreBasse(bas));
}

// The colour is asked of the theme at each paint rather than kept in a member, so a repaint uses
// the theme's current value.
void InvitationPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

}  // namespace tessamuro
