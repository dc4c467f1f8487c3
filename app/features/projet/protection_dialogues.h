// The two protection dialogs of a project: the password prompt that every
// opening of a protected project goes through, and the dialog that protects
// an open project, changes its password or removes the protection. Password
// fields hide what is typed; attempts at the prompt are not counted (the
// derived key costs a fifth of a second per try already).
#pragma once

#include "design/dialogue.h"
#include "projet/erreur_projet.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tessamuro {

class FichierProjet;

class TmAlerte;
class TmBouton;
class TmChamp;
class TmControleurTexte;
class TmTexte;

// Answers whether a password opens the project; false, ErreurProjet and
// file-system errors all count as a wrong password.
using EssaiMotDePasse = std::function<bool(const QString& motDePasse)>;
// The same answer found off the window's thread (a key derivation takes a
// fifth of a second, a first check of a large file seconds): the prompt
// waits for it with its unlock button inactive, the window going on.
using EssaiMotDePasseAilleurs = std::function<QCoro::Task<bool>(QString motDePasse)>;

class DemandeDialogue : public TmDialogue {
  Q_OBJECT

 public:
  DemandeDialogue(const QString& nom, EssaiMotDePasse essai, QWidget* parent);
  DemandeDialogue(const QString& nom, EssaiMotDePasseAilleurs essai, QWidget* parent);

  // The accepted password (as typed), once the dialog is accepted.
  const QString& motDePasse() const { return accepte_; }
  TmChamp* champ() const { return champ_; }
  // While a password is being tried, another validation waits for nothing.
  QCoro::Task<> valider();
  bool essaiEnCours() const { return enCours_; }

 private:
  EssaiMotDePasseAilleurs essai_;
  TmControleurTexte* texte_;
  TmChamp* champ_;
  TmBouton* deverrouiller_;
  QString accepte_;
  bool enCours_ = false;
};

class ProtectionDialogue : public TmDialogue {
  Q_OBJECT

 public:
  ProtectionDialogue(const QString& chemin, QWidget* parent);

  bool protege() const { return protege_; }
  bool change() const { return change_; }
  const QString& succes() const { return succes_; }
  const QString& echec() const { return echec_; }
  TmChamp* champActuel() const { return actuel_; }
  TmChamp* champNouveau() const { return nouveau_; }
  TmChamp* champConfirmation() const { return confirmation_; }

  void proteger();
  void retirer();

 private:
  void construire();
  // The outcome of the last change, then what protection means for this project.
  void ajouterMessages(QVBoxLayout* l);
  // The current password (for a protected project), the new one and its confirmation.
  void ajouterChamps(QVBoxLayout* l);
  // Close, remove the protection (for a protected project), protect or change.
  QList<QWidget*> boutonsActions();
  void effacerErreurs();
  bool actuelJuste();
  void agir(const QString& message, const std::function<void(class FichierProjet&)>& changement);

  QString chemin_;
  bool protege_;
  bool change_ = false;
  QString succes_, echec_;
  TmControleurTexte *texteActuel_, *texteNouveau_, *texteConfirmation_;
  TmChamp* actuel_ = nullptr;
  TmChamp* nouveau_ = nullptr;
  TmChamp* confirmation_ = nullptr;
};

namespace protection_dialogues {

// Shows the prompt; the password the try function accepted, or none when cancelled.
std::optional<QString> demanderMotDePasse(QWidget* parent, EssaiMotDePasse essai, const QString& nom);
std::optional<QString> demanderMotDePasse(QWidget* parent, EssaiMotDePasseAilleurs essai, const QString& nom);
// Shows the protection dialog; true when at least one change succeeded.
bool ouvrirProtection(QWidget* parent, const QString& chemin);

// A try run on a worker over a copy of the calling thread's memory of project
// files, which is applied back once it ends (the key derived there, the
// file's check, a password found wrong): `essai` throws to refuse. An
// ErreurProjet comes back as it was thrown; a database or file-system error
// counts as a wrong password.
EssaiMotDePasseAilleurs essaiAilleurs(std::function<void(const QString& motDePasse)> essai);
// So: opens and closes the project file at `chemin` with the password.
EssaiMotDePasseAilleurs essaiOuverture(const QString& chemin);

// What an opening made on a worker found: the file's refusal, or a database
// or file-system failure; neither when the file opened.
struct OuvertureAilleurs {
  std::optional<RaisonErreurProjet> refus;
  bool erreurSysteme = false;
};
// Opens the project file at `chemin` on a worker (with `motDePasse` when
// given), runs `lire` there on it when given, and closes it, over a copy of
// the calling thread's memory of project files applied back once it ends:
// the file's check, when due (minutes for a large file), is made there and
// remembered. Meanwhile a modal dialog says that the project is being opened,
// with Cancel. None when cancelled: the worker still ends, and what it
// learns still holds; `lire` must then write only into what it owns.
std::optional<OuvertureAilleurs> ouvrirEnAttendant(QWidget* parent, const QString& chemin, const QString& nom,
                                                   const std::optional<QString>& motDePasse = std::nullopt,
                                                   std::function<void(FichierProjet&)> lire = {});

}  // namespace protection_dialogues

}  // namespace tessamuro
