// The state of the sharing screen of one project: where the user stands (not
// signed in, project not online, team loaded, loading failed), his role, the
// members and invitations as the server last gave them, the invitation form
// (addresses typed, role chosen, address error) and the message of the last
// action. Every list comes from the server and is read again after each change.
// Rules kept: no request while nobody is signed in; no change starts while
// another runs (the busy flag); after every wait the state checks that it
// still exists; the rights below only decide what the screen offers, the
// server enforces its own; address errors never reach the server.
#pragma once

#include "design/genres.h"
#include "serveur/compte.h"
#include "serveur/partage.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tessamuro {

class CompteSupabase;
class PartageSupabase;
class TmControleurTexte;

enum class EtatPartage { chargement, sansCompte, horsServeur, pret, erreur };

namespace partage_droits {

// May invite: an owner or a manager.
bool gere(Role moi);
// The roles `moi` may give, in the order of roles; never the owner's.
QList<Role> donnables(Role moi);
// Sees the project's invitations: the owner only.
bool voitInvitations(Role moi);
// May change the role of a member or remove him: an owner, on anyone but
// himself and the other owners.
bool peutModifier(Role moi, const Membre& membre, const QString& monId);

}  // namespace partage_droits

class PartageEtat : public QObject {
  Q_OBJECT

 public:
  struct Message {
    QString texte;
    TmGenreAlerte genre = TmGenreAlerte::information;
  };

  // `compte` and `partage` outlive the state; `partage` may be absent (no
  // backend): the screen then only says so.
  PartageEtat(CompteSupabase* compte, PartageSupabase* partage, QString projetId, QString projetNom,
              QObject* parent = nullptr);
  ~PartageEtat() override;

  EtatPartage etat() const { return etat_; }
  Role monRole() const { return monRole_; }
  const QList<Membre>& membres() const { return membres_; }
  // Pending and declined invitations, in the server's order.
  const QList<Invitation>& invitations() const { return invitations_; }
  Role roleChoisi() const { return roleChoisi_; }
  const std::optional<QString>& erreurAdresse() const { return erreurAdresse_; }
  const std::optional<Message>& message() const { return message_; }
  bool occupe() const { return occupe_; }
  TmControleurTexte& adresses() const { return *adresses_; }
  const QString& projetId() const { return projetId_; }
  const QString& projetNom() const { return projetNom_; }
  // The signed-in user's identifier, or empty.
  QString monId() const;
  bool relie() const;

  bool gere() const { return partage_droits::gere(monRole_); }
  bool peutModifier(const Membre& membre) const { return partage_droits::peutModifier(monRole_, membre, monId()); }

  void choisirRole(Role role);
  void fermerMessage();
  // Clears the address error and the message, as the invite page opens.
  void effacerPourInvitation();

  // --- Server actions -----------------------------------------------------------
  QCoro::Task<> charger();
  QCoro::Task<> mettreEnLigne();
  // The role of `membre` becomes `role`; the same role sends nothing.
  QCoro::Task<> changerRole(Membre membre, Role role);
  QCoro::Task<> retirer(Membre membre);
  QCoro::Task<> retirerInvitation(Invitation invitation);
  // Checks the typed addresses, then invites the new ones one by one; true
  // when they were sent and the team read again.
  QCoro::Task<bool> inviter();

  // The sentence for a server error in the current language.
  static QString texteErreur(const ErreurServeur& erreur);

 signals:
  void changed();

 private:
  QCoro::Task<> lire(Role role);
  // One change on the server, then the team read again when `relire`.
  // Callers pass named values, moved (GCC 12 destroys co_await temporaries twice).
  QCoro::Task<bool> demander(std::function<QCoro::Task<>()> action, std::optional<QString> reussite,
                             bool relire = true);
  // A change of the team without success text.
  using Requete = std::function<QCoro::Task<>(PartageSupabase&, QString projet)>;
  QCoro::Task<> changer(Requete requete);

  CompteSupabase* compte_;
  PartageSupabase* partage_;
  QString projetId_;
  QString projetNom_;
  EtatPartage etat_ = EtatPartage::chargement;
  Role monRole_ = Role::lecteur;
  QList<Membre> membres_;
  QList<Invitation> invitations_;
  Role roleChoisi_ = Role::enqueteur;
  std::optional<QString> erreurAdresse_;
  std::optional<Message> message_;
  bool occupe_ = false;
  TmControleurTexte* adresses_;
};

}  // namespace tessamuro
