// The home screen's side of team work: the invitations the signed-in user
// received and the projects he belongs to online that are not on this device
// yet, shown as notices above the list; answering an invitation, getting a
// shared project onto the device, and keeping the role stored in each local
// shared project equal to the one the backend gives.
// Rules kept: each list is replaced whole by a read, and a read that started
// before a later one never replaces the later one's list (after a sign-out
// the lists stay empty); a failed read keeps the list; the busy flag is
// cleared at the end of a get or an answer whatever happened.
// GCC 12 may destroy twice a class temporary built inside a co_await
// expression: each awaited task is made in a named variable first.
#include "features/accueil/accueil_page.h"

#include "collecte/synchro.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "features/partage/invitation_page.h"
#include "features/partage/partage_page.h"
#include "l10n/app_localizations.h"
#include "l10n/elision.h"
#include "l10n/texte_iu.h"
#include "projet/erreur_projet.h"
#include "serveur/collecte_en_ligne_supabase.h"
#include "serveur/compte_supabase.h"
#include "serveur/partage_supabase.h"

#include <qcoro/qcorosignal.h>

#include <QScopeGuard>
#include <QTimer>

#include <filesystem>
#include <memory>

namespace tessamuro {

namespace {

// In lower case because the role is set inside a sentence, as in "%1 invites you as %2".
QString roleEnMinuscules(Role role) { return partage_page::nomRole(role).toLower(); }

}  // namespace

// Numbers each read at its start and applies it only if no later one has been applied. With reads
// 1 and 2 under way, if 2 ends first it sets invitationsAppliquees_ to 2, and read 1 is then
// dropped since 1 < 2. When signed out, nothing is awaited: the empty list is applied at once
// under the newest number, which also shuts out reads still under way.
QCoro::Task<> AccueilPage::lireInvitations() {
  QPointer<AccueilPage> moi(this);
  const quint64 numero = ++lecturesInvitations_;
  QList<Invitation> liste;
  if (entrees_.clientPartage && connecte()) {
    PartageSupabase* partage = entrees_.clientPartage;
    try {
      liste = co_await partage->mesInvitations();
    } catch (const ErreurServeur&) {
      // Leaves before invitationsAppliquees_ is touched, so an older read still under way can yet
      // deliver its list.
      co_return;
    }
  }
  // The page may have been destroyed during the await: from here on, members are reached through
  // `moi` only, after this test.
  if (!moi || numero < moi->invitationsAppliquees_) co_return;
  moi->invitationsAppliquees_ = numero;
  moi->invitations_ = std::move(liste);
  moi->minuterieReconstruction_->start();
}

// Works in two steps: applies the online list under the same numbering as lireInvitations, then
// writes into each local project file the role the server gives, where it differs.
QCoro::Task<> AccueilPage::lireEnLigne() {
  QPointer<AccueilPage> moi(this);
  const quint64 numero = ++lecturesEnLigne_;
  QList<ProjetEnLigne> liste;
  // Without collecteEnLigne the list stays empty: obtenir could fetch none of these projects.
  if (entrees_.clientPartage && entrees_.collecteEnLigne && connecte()) {
    PartageSupabase* partage = entrees_.clientPartage;
    try {
      liste = co_await partage->projets();
    } catch (const ErreurServeur&) {
      co_return;
    }
  }
  if (!moi || numero < moi->enLigneAppliquees_) co_return;
  moi->enLigneAppliquees_ = numero;
  // Copied, not moved: `liste` is still needed below to compare the roles.
  moi->projetsEnLigne_ = liste;
  moi->minuterieReconstruction_->start();
  // The roles are compared with the listed projects: once the list is in,
  // read on its worker rather than here.
  if (liste.isEmpty()) co_return;
  // While the first listing runs there are no local projects to compare with. The `charge` signal
  // comes once a listing has been applied without error.
  if (moi->etat_->etat() == AccueilEtat::Etat::chargement) {
    co_await qCoro(moi->etat_, &AccueilEtat::charge);
    // Tested again after the second wait: the page may be gone, or a newer read may have brought
    // other roles, which that read aligns itself.
    if (!moi || numero < moi->enLigneAppliquees_) co_return;
  }
  // Held in a local for the whole loop, because a refusal in avec() emits `changed` while the loop
  // is running.
  const QList<ResumeProjet> locaux = moi->etat_->projets();
  bool ecrit = false;
  for (const ProjetEnLigne& enLigne : liste) {
    const QString nom = role::nom(enLigne.role);
    for (const ResumeProjet& local : locaux) {
      // Only a differing role opens the file, so a read that finds every role equal writes nothing
      // and reloads nothing.
      if (local.id != enLigne.id || local.monRole == nom) continue;
      // A file that cannot be opened says so; the others are still aligned.
      if (moi->etat_->avec(local, [&](FichierProjet& f) { f.definirMonRole(nom); })) ecrit = true;
    }
  }
  // One reload after all the files, not one per file. It takes a newer number than any listing
  // still on the worker, so a listing made before the roles were written cannot replace this one.
  if (ecrit) moi->etat_->chargerMaintenant();
}

// Ends in one of three ways: an error, a project created, or neither, which means its
// questionnaire is not on the server yet. `discret` silences only this last message. `projet` is
// taken by value because the online list may be replaced during the await.
QCoro::Task<> AccueilPage::obtenir(ProjetEnLigne projet, bool discret) {
  if (!entrees_.collecteEnLigne || !entrees_.projets) co_return;
  QPointer<AccueilPage> moi(this);
  occupe_ = true;
  minuterieReconstruction_->start();
  // Runs at every exit, exceptions included, so the notices get their actions back. It captures
  // `moi` rather than the page, which may be destroyed before the flow ends.
  auto garde = qScopeGuard([moi] {
    if (!moi) return;
    moi->occupe_ = false;
    moi->minuterieReconstruction_->start();
  });
  CollecteEnLigneSupabase* collecte = entrees_.collecteEnLigne;
  DepotProjets* depot = entrees_.projets;
  std::optional<ResumeProjet> cree;
  std::optional<QString> erreur;
  try {
    QCoro::Task<std::optional<ResumeProjet>> tache = synchro::obtenirProjet(*depot, projet, *collecte);
    cree = co_await std::move(tache);
  } catch (const ErreurServeur& e) {
    erreur = serveur::texteErreurEquipe(AppLocalizations::of(), e.genre());
  } catch (const ErreurProjet&) {
    erreur = texteIu("Le projet n'a pas pu être créé. Vérifiez l'espace libre sur l'appareil, puis réessayez.",
                     "The project could not be created. Check the free space on the device, then try again.");
  } catch (const std::filesystem::filesystem_error&) {
    erreur = texteIu("Le projet n'a pas pu être créé. Vérifiez l'espace libre sur l'appareil, puis réessayez.",
                     "The project could not be created. Check the free space on the device, then try again.");
  }
  if (!moi) co_return;
  if (erreur) {
    moi->etat_->dire(*erreur, TmGenreAlerte::erreur);
  } else if (cree) {
    moi->etat_->chargerMaintenant();
    moi->etat_->dire(texteIu("Le projet %1 est maintenant sur cet appareil. Ouvrez-le et synchronisez pour recevoir "
                             "les entretiens.",
                             "The project %1 is now on this device. Open it and synchronise to receive the "
                             "interviews.")
                         .arg(cree->nom));
  } else if (!discret) {
    // The French sentence has no "de" before %1, so elision::de supplies it with the name; the
    // English one already has "of" and takes the bare name.
    moi->etat_->dire(texteIu("Le questionnaire %1 n'est pas encore sur le serveur. Demandez au propriétaire de "
                             "synchroniser le projet, puis réessayez.",
                             "The questionnaire of %1 is not on the server yet. Ask the owner to synchronise the "
                             "project, then try again.")
                         .arg(AppLocalizations::of().francais() ? elision::de(projet.nom) : projet.nom),
                     TmGenreAlerte::avertissement);
  }
}

// Sends the answer, reports the result, then reads both lists again, even after a failure. After
// an acceptance it goes on to get the project, if the online list now holds it.
QCoro::Task<> AccueilPage::repondre(Invitation invitation, bool accepte) {
  if (!entrees_.clientPartage) co_return;
  QPointer<AccueilPage> moi(this);
  occupe_ = true;
  minuterieReconstruction_->start();
  // The flag is normally cleared further down, before the lists are read; this guard then finds it
  // false and does nothing. It serves the exits that come before that point.
  auto garde = qScopeGuard([moi] {
    if (!moi || !moi->occupe_) return;
    moi->occupe_ = false;
    moi->minuterieReconstruction_->start();
  });
  PartageSupabase* partage = entrees_.clientPartage;
  QString texte;
  TmGenreAlerte genre = TmGenreAlerte::information;
  try {
    QCoro::Task<void> envoi = partage->repondre(invitation.id, accepte);
    co_await std::move(envoi);
    texte = accepte ? texteIu("Vous avez rejoint le projet %1.", "You have joined the project %1.").arg(invitation.projet)
                    : texteIu("Invitation refusée.", "Invitation declined.");
  } catch (const ErreurServeur& e) {
    genre = TmGenreAlerte::erreur;
    const AppLocalizations& m = AppLocalizations::of();
    switch (e.genre()) {
      case GenreErreur::introuvable:
        texte = texteIu("Cette invitation n'est plus valable.", "This invitation is no longer valid.");
        break;
      case GenreErreur::horsLigne:
      case GenreErreur::sessionFinie:
        texte = serveur::texteErreurEquipe(m, e.genre());
        break;
      default:
        texte = m.serveurAutre();
    }
  }
  if (!moi) co_return;
  moi->etat_->dire(texte, genre);
  // Cleared before the reads, so the notices can be used again without waiting for the two lists.
  moi->occupe_ = false;
  moi->minuterieReconstruction_->start();
  QCoro::Task<> invitations = moi->lireInvitations();
  co_await std::move(invitations);
  if (!moi) co_return;
  // Awaited to its end: the search below needs the list that includes the project just joined.
  QCoro::Task<> enLigne = moi->lireEnLigne();
  co_await std::move(enLigne);
  if (!moi || !accepte) co_return;
  for (const ProjetEnLigne& p : moi->projetsEnLigne_) {
    if (p.id != invitation.projetId) continue;
    // A project already on the device is not fetched a second time.
    for (const ResumeProjet& local : moi->etat_->projets())
      if (local.id == p.id) co_return;
    // Discreet, so that a questionnaire not yet on the server leaves the "joined" message in
    // place.
    QCoro::Task<> obtention = moi->obtenir(p, true);
    co_await std::move(obtention);
    // Must leave here: projetsEnLigne_ may have been replaced during the await, and the loop would
    // go on over a list that has changed.
    co_return;
  }
}

// Shows the invitation's own screen, waits for it to close, then sends the answer given there, if
// any.
QCoro::Task<> AccueilPage::voirInvitation(Invitation invitation) {
  if (!pageInvitation) co_return;
  QPointer<AccueilPage> moi(this);
  // Shared between this flow and the screen's callback. Empty means closed without an answer; true
  // accepts and false declines.
  auto reponse = std::make_shared<std::optional<bool>>();
  auto fabrique = pageInvitation;
  std::function<QWidget*(std::function<void()>)> ecran = [fabrique, invitation, reponse](std::function<void()> fermer) {
    return fabrique(invitation, [reponse, fermer](std::optional<bool> r) {
      *reponse = r;
      // Called after the answer is stored, since closing is what lets the waiting flow go on to
      // read it.
      fermer();
    });
  };
  QCoro::Task<> attente = montrerEtAttendre(std::move(ecran));
  co_await std::move(attente);
  // `!*reponse` tests whether there is an answer, not what it is: a refusal holds false and still
  // goes on to repondre.
  if (!moi || !*reponse) co_return;
  QCoro::Task<> envoi = moi->repondre(invitation, **reponse);
  co_await std::move(envoi);
}

// The compact form shows only the project's name and one button to the invitation's screen; the
// wide form adds the role's sentence and answers directly with two buttons.
TmAlerte* AccueilPage::alerteInvitation(const Invitation& invitation, bool compact) {
  const QString qui = invitation_page::invitant(invitation);
  auto* a = new TmAlerte(compact ? invitation.projet
                                 : invitation.projet + QStringLiteral(" · ") +
                                       invitation_page::texteInvitation(invitation.role),
                         TmGenreAlerte::information);
  a->setObjectName(QStringLiteral("invitation-") + invitation.id);
  a->setIcone(QStringLiteral("mail"));
  a->setTitre(texteIu("%1 vous invite comme %2", "%1 invites you as %2").arg(qui, roleEnMinuscules(invitation.role)));
  QPointer<AccueilPage> moi(this);
  // While a get or an answer is under way the buttons receive an empty action, so a second one
  // cannot start from here. Each change of occupe_ starts the rebuild timer, which renews the
  // notices.
  auto action = [&](std::function<void()> faire) { return occupe_ ? std::function<void()>() : std::move(faire); };
  if (compact) {
    auto* voir = new TmBouton(texteIu("Voir l'invitation", "View the invitation"), TmGenreBouton::secondaire);
    voir->setObjectName(QStringLiteral("invitation-voir"));
    // The invitation is captured by value: invitations_ is replaced whole by each read, and a
    // reference into it would not last.
    voir->setAction(action([moi, invitation] {
      if (moi) moi->voirInvitation(invitation);
    }));
    a->setActions({voir});
    return a;
  }
  auto* refuser = new TmBouton(texteIu("Refuser", "Decline"), TmGenreBouton::secondaire);
  refuser->setObjectName(QStringLiteral("invitation-refuser"));
  refuser->setAction(action([moi, invitation] {
    if (moi) moi->repondre(invitation, false);
  }));
  auto* rejoindre = new TmBouton(texteIu("Rejoindre le projet", "Join the project"), TmGenreBouton::principal);
  rejoindre->setObjectName(QStringLiteral("invitation-rejoindre"));
  rejoindre->setAction(action([moi, invitation] {
    if (moi) moi->repondre(invitation, true);
  }));
  a->setActions({refuser, rejoindre});
  return a;
}

TmAlerte* AccueilPage::alerteAObtenir(const ProjetEnLigne& projet) {
  auto* a = new TmAlerte(texteIu("Projet partagé avec vous (%1). Il n'est pas encore sur cet appareil.",
                                 "Project shared with you (%1). It is not on this device yet.")
                             .arg(roleEnMinuscules(projet.role)),
                         TmGenreAlerte::information);
  a->setObjectName(QStringLiteral("a-obtenir-") + projet.id);
  a->setIcone(QStringLiteral("cloud_download"));
  a->setTitre(projet.nom);
  auto* obtenir = new TmBouton(texteIu("Obtenir sur cet appareil", "Get on this device"), TmGenreBouton::secondaire);
  obtenir->setObjectName(QStringLiteral("obtenir"));
  QPointer<AccueilPage> moi(this);
  // Same rule as for the invitations: no action while the page is busy.
  if (!occupe_)
    obtenir->setAction([moi, projet] {
      if (moi) moi->obtenir(projet);
    });
  a->setActions({obtenir});
  return a;
}

}  // namespace tessamuro
