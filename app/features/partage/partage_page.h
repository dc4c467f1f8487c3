// The sharing screen of one project: an invitation to sign in, an offer to
// put the project online, or the project team online (members, pending and
// declined invitations) with the actions the user's role allows: inviting
// (an invite card when wide, an invite page when narrow), changing a role,
// removing a member, withdrawing an invitation. When wide, a guide to the
// five roles stands beside the team.
// It also owns the one presentation of roles (name, icon, description) that
// every screen showing a role uses.
// Rules kept: the page keeps nothing of its own (the state reads everything
// from the server); a body that a tap on one of its own controls replaces is
// deleted later, never inside that tap; after every dialog the page checks
// that it still exists.
#pragma once

#include "features/partage/partage_etat.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QStackedLayout;
class QVBoxLayout;

namespace tessamuro {

class CompteSupabase;
class EntreePage;
class InviterPage;
class PartageSupabase;
class TmBarreHaute;

namespace partage_page {

// The role's display name in the current language.
QString nomRole(Role role);
// The role's icon (Material name).
QString iconeRole(Role role);
// What the role allows, in the current language.
QString descriptionRole(Role role);
// The note on removals: what the person keeps and loses.
QString noteRetrait();

}  // namespace partage_page

class PartagePage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int largeurLarge = 1024;

  struct Entrees {
    CompteSupabase* compte = nullptr;
    PartageSupabase* partage = nullptr;
    QString projetId;
    QString projetNom;
  };

  // Makes the sharing screen of a project (its identifier and name); the
  // screen calls `fermer` when the user leaves it. Given by the application
  // only when the sharing client exists.
  using Fabrique = std::function<QWidget*(const QString& projetId, const QString& projetNom, std::function<void()> fermer)>;

  // The answer of the role dialog: a new role, or the removal asked for.
  struct ChoixRole {
    std::optional<Role> role;
    bool retirer = false;
  };

  explicit PartagePage(Entrees entrees, QWidget* parent = nullptr);
  ~PartagePage() override;

  PartageEtat& etat() const { return *etat_; }
  bool large() const { return large_; }
  // The header's second line.
  QString sousTitre() const;
  // The sign-in page or the invite page over the screen, if any.
  EntreePage* entree() const;
  InviterPage* pageInvitation() const;

  // --- Actions ---
  QCoro::Task<> changerRole(Membre membre, bool avecRetrait);
  QCoro::Task<> retirer(Membre membre);
  void seConnecter();
  void ouvrirInvitation();
  // Runs the invitation from the invite page: closes it on success.
  QCoro::Task<> envoyerDepuisPage();

  // --- Dialogs, replaceable in tests ---
  // The role dialog for a member; none when cancelled or dismissed.
  std::function<std::optional<ChoixRole>(const Membre& membre, bool avecRetrait)> demanderRole;
  // The removal confirmation, given its title.
  std::function<bool(const QString& titre)> confirmerRetrait;

 signals:
  // The back arrow.
  void fermee();

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void reconstruire();
  TmBarreHaute* barre();
  QWidget* corps();
  QWidget* corpsPret();
  QWidget* guideRoles();
  QList<QWidget*> lignes();
  QWidget* barreBasse();
  void fermerInvitation();
  std::optional<ChoixRole> dialogueRole(const Membre& membre, bool avecRetrait);
  bool dialogueRetrait(const QString& titre);

  Entrees e_;
  PartageEtat* etat_;
  bool large_ = false;
  QStackedLayout* pile_;
  QWidget* page_;
  QVBoxLayout* couche_;
  QPointer<QWidget> barre_;
  QPointer<QWidget> corps_;
  QPointer<QWidget> bas_;
  QPointer<EntreePage> entree_;
  QPointer<InviterPage> invitation_;
};

}  // namespace tessamuro
