/*
 * Keeps the sharing data of one project in step with the server and tells its listeners through
 * the changed signal. charger() looks for the project among the user's online projects, takes the
 * role found there and has lire() fetch the team for that role. Changes go through demander(),
 * which takes the request packed as a function, raises the busy flag, runs it, rereads the team
 * and sets the message. The object may be destroyed while a coroutine waits, so the coroutines
 * that use its fields after a wait test a QPointer first.
 */
#include "features/partage/partage_etat.h"

#include "design/champ.h"
#include "l10n/texte_iu.h"
#include "serveur/compte_supabase.h"
#include "serveur/partage_supabase.h"

#include <QPointer>
#include <QRegularExpression>

#include <utility>

namespace tessamuro {

namespace partage_droits {

bool gere(Role moi) { return moi == Role::proprietaire || moi == Role::gestionnaire; }

QList<Role> donnables(Role moi) {
  // The page's role dialog shows its choices in the order of this list. Roles other than these two
  // get an empty list.
  if (moi == Role::proprietaire) return {Role::analyste, Role::gestionnaire, Role::enqueteur, Role::lecteur};
  if (moi == Role::gestionnaire) return {Role::enqueteur, Role::lecteur};
  return {};
}

bool voitInvitations(Role moi) { return moi == Role::proprietaire; }

bool peutModifier(Role moi, const Membre& membre, const QString& monId) {
  return moi == Role::proprietaire && membre.utilisateurId != monId && membre.role != Role::proprietaire;
}

}  // namespace partage_droits

namespace {

QString adresseNonValide() { return texteIu("Cette adresse e-mail n'est pas valide.", "This email address is not valid."); }
QString dejaDansLeProjet() { return texteIu("Cette personne est déjà dans le projet.", "This person is already in the project."); }

// The addresses of the field: lower case, split at blanks, semicolons and
// commas, each kept once in the order of its first appearance.
QStringList lireAdresses(const QString& texte) {
  static const QRegularExpression separateurs(QStringLiteral("[\\s;,]+"));
  QStringList r;
  for (const QString& morceau : texte.toLower().split(separateurs)) {
    const QString a = morceau.trimmed();
    // Two separators of different runs or one at either end leave an empty piece, which is dropped
    // here. For example "Ana;bob,ana;" splits into ana, bob, ana and an empty piece, and gives
    // ana, bob.
    if (!a.isEmpty() && !r.contains(a)) r << a;
  }
  return r;
}

bool adresseValide(const QString& a) {
  static const QRegularExpression motif(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
  return motif.match(a).hasMatch();
}

}  // namespace

// Nothing is requested here: the stage stays at its initial loading value until charger() is
// called. The identifier and name of the project are not reassigned afterwards.
PartageEtat::PartageEtat(CompteSupabase* compte, PartageSupabase* partage, QString projetId, QString projetNom,
                         QObject* parent)
    : QObject(parent),
      compte_(compte),
      partage_(partage),
      projetId_(std::move(projetId)),
      projetNom_(std::move(projetNom)),
      adresses_(new TmControleurTexte({}, this)) {}

PartageEtat::~PartageEtat() = default;

QString PartageEtat::monId() const { return compte_ && compte_->session() ? compte_->session()->id : QString(); }

// Does not look at the session. This lets the page tell a user who can sign in from a build
// without a server, since charger() gives both the stage sansCompte.
bool PartageEtat::relie() const { return compte_ && compte_->config().estComplete() && partage_; }

void PartageEtat::choisirRole(Role role) {
  roleChoisi_ = role;
  emit changed();
}

void PartageEtat::fermerMessage() {
  message_.reset();
  emit changed();
}

void PartageEtat::effacerPourInvitation() {
  erreurAdresse_.reset();
  message_.reset();
  emit changed();
}

QString PartageEtat::texteErreur(const ErreurServeur& e) {
  if (e.genre() == GenreErreur::horsLigne) return texteIu("Pas de connexion à internet.", "No internet connection.");
  // Looked for before the switch, so the daily limit gets its own sentence whatever the genre,
  // offline excepted. The server's message is only searched, not shown to the user.
  if (e.message().contains(QLatin1String("trop_d_invitations")))
    return texteIu("Trop d'invitations envoyées en 24 heures. Réessayez demain.",
                   "Too many invitations sent in 24 hours. Try again tomorrow.");
  switch (e.genre()) {
    case GenreErreur::dejaUtilisee: return dejaDansLeProjet();
    case GenreErreur::refuse:
      return texteIu("Vous n'avez pas ce droit dans ce projet.", "You do not have this right in this project.");
    case GenreErreur::sessionFinie:
      return texteIu("Votre session a expiré. Connectez-vous de nouveau.", "Your session has expired. Sign in again.");
    case GenreErreur::nonConfigure:
      return texteIu("Cette version de Tessamuro n'est pas reliée au serveur. Vos projets restent sur cet appareil.",
                     "This version of Tessamuro is not connected to the server. Your projects stay on this device.");
    default:
      return texteIu("Le serveur n'a pas pu faire ce qui était demandé. Réessayez dans un moment.",
                     "The server could not do what was asked. Try again in a moment.");
  }
}

// --- Loading ------------------------------------------------------------------------------------

QCoro::Task<> PartageEtat::charger() {
  if (!compte_ || !compte_->session() || !partage_) {
    etat_ = EtatPartage::sansCompte;
    emit changed();
    co_return;
  }
  QPointer<PartageEtat> moi(this);
  // Announced before the first wait, so listeners can show the loading stage while the request
  // runs.
  etat_ = EtatPartage::chargement;
  emit changed();
  std::optional<ErreurServeur> echec;
  std::optional<ProjetEnLigne> trouve;
  try {
    const QList<ProjetEnLigne> projets = co_await partage_->projets();
    if (!moi) co_return;
    // The list answers two questions at once: whether the project is online, and with which role.
    // Without a match lire() is not called and the stage becomes horsServeur.
    for (const ProjetEnLigne& p : projets)
      if (p.id == projetId_) {
        trouve = p;
        break;
      }
    if (trouve) co_await lire(trouve->role);
  } catch (const ErreurServeur& e) {
    echec = e;
  }
  // The handler above only stores the error, so success and failure both pass this test before any
  // field is written.
  if (!moi) co_return;
  if (echec) {
    etat_ = EtatPartage::erreur;
    message_ = Message{texteErreur(*echec), TmGenreAlerte::erreur};
  } else {
    etat_ = trouve ? EtatPartage::pret : EtatPartage::horsServeur;
  }
  emit changed();
}

QCoro::Task<> PartageEtat::lire(Role role) {
  QPointer<PartageEtat> moi(this);
  // Copied to locals before the first wait: the second request must not read fields of an object
  // that may be gone by then.
  PartageSupabase* partage = partage_;
  const QString projet = projetId_;
  QList<Membre> membres = co_await partage->membres(projet);
  QList<Invitation> invitations;
  if (partage_droits::voitInvitations(role)) invitations = co_await partage->invitations(projet);
  if (!moi) co_return;
  // Fields are written only once both requests have succeeded, so a failure leaves the former role
  // and lists whole.
  monRole_ = role;
  membres_ = std::move(membres);
  invitations_.clear();
  // The page's subtitle adds members and invitations, so an accepted invitation kept here would be
  // counted too.
  for (const Invitation& i : invitations)
    if (i.etat != EtatInvitation::acceptee) invitations_.append(i);
}

// --- Changes ------------------------------------------------------------------------------------

QCoro::Task<bool> PartageEtat::demander(std::function<QCoro::Task<>()> action, std::optional<QString> reussite,
                                        bool relire) {
  // Raises the busy flag before the first wait, so a second action started meanwhile stops at its
  // own test. The action is a parameter and lives in this coroutine's frame, which keeps the
  // captures of the lambda valid until it has finished.
  QPointer<PartageEtat> moi(this);
  occupe_ = true;
  message_.reset();
  emit changed();
  std::optional<ErreurServeur> echec;
  try {
    co_await action();
    // Rereads with the role already known; only charger() asks the server for the role again.
    if (moi && relire) co_await lire(monRole_);
  } catch (const ErreurServeur& e) {
    echec = e;
  } catch (...) {
    // An exception of another type goes on to the caller, but the flag must drop first, or every
    // later change would be refused.
    if (moi) {
      occupe_ = false;
      emit changed();
    }
    throw;
  }
  if (!moi) co_return !echec;
  if (echec)
    message_ = Message{texteErreur(*echec), TmGenreAlerte::erreur};
  else if (reussite)
    message_ = Message{*reussite, TmGenreAlerte::information};
  occupe_ = false;
  emit changed();
  co_return !echec;
}

QCoro::Task<> PartageEtat::mettreEnLigne() {
  if (occupe_ || !partage_) co_return;
  QPointer<PartageEtat> moi(this);
  // Once online, the whole screen loads again: its state follows what the server says.
  std::function<QCoro::Task<>()> action = [moi, partage = partage_, id = projetId_,
                                           nom = projetNom_]() -> QCoro::Task<> {
    co_await partage->mettreEnLigne(id, nom);
    if (moi) co_await moi->charger();
  };
  std::optional<QString> reussite;
  // No reread is asked for, since charger() has just read the team. It also catches server errors
  // itself and sets the message; with no success text given, demander() leaves that message in
  // place.
  co_await demander(std::move(action), std::move(reussite), false);
}

QCoro::Task<> PartageEtat::changer(Requete requete) {
  // Common path of the role change and both removals. The request receives the project identifier
  // as a copy, so it needs nothing from this object while it runs.
  if (occupe_ || !partage_) co_return;
  std::function<QCoro::Task<>()> action = [partage = partage_, projet = projetId_,
                                           requete = std::move(requete)]() -> QCoro::Task<> {
    co_await requete(*partage, projet);
  };
  std::optional<QString> reussite;
  co_await demander(std::move(action), std::move(reussite));
}

QCoro::Task<> PartageEtat::changerRole(Membre membre, Role role) {
  if (role == membre.role) co_return;
  Requete requete = [id = membre.utilisateurId, role](PartageSupabase& p, QString projet) -> QCoro::Task<> {
    co_await p.changerRole(projet, id, role);
  };
  co_await changer(std::move(requete));
}

QCoro::Task<> PartageEtat::retirer(Membre membre) {
  Requete requete = [id = membre.utilisateurId](PartageSupabase& p, QString projet) -> QCoro::Task<> {
    co_await p.retirerMembre(projet, id);
  };
  co_await changer(std::move(requete));
}

QCoro::Task<> PartageEtat::retirerInvitation(Invitation invitation) {
  Requete requete = [id = invitation.id](PartageSupabase& p, QString) -> QCoro::Task<> {
    co_await p.retirerInvitation(id);
  };
  co_await changer(std::move(requete));
}

QCoro::Task<bool> PartageEtat::inviter() {
  if (occupe_ || !partage_) co_return false;
  const QStringList adresses = lireAdresses(adresses_->texte());
  QStringList fausses;
  for (const QString& a : adresses)
    if (!adresseValide(a)) fausses << a;
  // With nothing typed or no valid address at all the message is general. With a mix it names the
  // first wrong one, and the valid ones are not sent either.
  if (adresses.isEmpty() || fausses.size() == adresses.size()) {
    erreurAdresse_ = adresseNonValide();
  } else if (!fausses.isEmpty()) {
    erreurAdresse_ = texteIu("Adresse non valable : %1", "Invalid address: %1").arg(fausses.front());
  } else {
    erreurAdresse_.reset();
  }
  QStringList deMembres;
  // Lowered like the typed addresses, otherwise a difference in case would hide a match.
  for (const Membre& m : membres_) deMembres << m.email.toLower();
  // Only a lone address that is already a member is an error; among several, members are left out
  // and counted in the message.
  if (!erreurAdresse_ && adresses.size() == 1 && deMembres.contains(adresses.front()))
    erreurAdresse_ = dejaDansLeProjet();
  if (erreurAdresse_) {
    emit changed();
    co_return false;
  }
  QStringList nouvelles;
  for (const QString& a : adresses)
    if (!deMembres.contains(a)) nouvelles << a;
  // With three addresses, one of them a member, k is 2 and m is 1. With two addresses that are
  // both members, k is 0 and m is 2: no invitation is sent, and the message says so.
  const qsizetype k = nouvelles.size(), m = adresses.size() - k;
  std::optional<QString> reussite =
      k == 1 ? texteIu("Invitation enregistrée pour %1.", "Invitation saved for %1.").arg(nouvelles.front())
             : texteIu("%1 invitation(s) envoyée(s), %2 adresse(s) déjà membre(s).",
                       "%1 invitation(s) sent, %2 address(es) already members.")
                   .arg(k)
                   .arg(m);
  QPointer<PartageEtat> moi(this);
  PartageSupabase* partage = partage_;
  // The role is read for each request: the user may change it while they run.
  std::function<QCoro::Task<>()> action = [partage, moi, projet = projetId_, nouvelles]() -> QCoro::Task<> {
    for (const QString& a : nouvelles) {
      if (!moi) co_return;
      const Role role = moi->roleChoisi_;
      co_await partage->inviter(projet, a, role);
    }
  };
  const bool fait = co_await demander(std::move(action), std::move(reussite));
  // The field is emptied only on success, so after an error the typed addresses are still there
  // for another try.
  if (fait && moi) {
    adresses_->setTexte({});
    emit changed();
  }
  co_return fait && moi;
}

}  // namespace tessamuro
