// The password dialogs of the account screen: a new password (at least ten
// characters) or the current one that confirms a deletion, and the
// confirmation of a sign-out.
// Rule kept: the typed password lives only in the dialog and in what it
// answers; it is never shown unless the user asks, nor written anywhere.
#pragma once

#include "design/dialogue.h"

#include <QString>

#include <optional>

namespace tessamuro {

class TmChampSecret;
class TmControleurTexte;

class DialogueMotDePasse : public TmDialogue {
  Q_OBJECT

 public:
  struct Parametres {
    QString titre;
    std::optional<QString> texte;  // above the field
    QString libelle;               // of the field
    QString action;                // of the confirm button
    int minimum = 1;               // the fewest characters accepted, counted as typed
  };

  DialogueMotDePasse(Parametres parametres, QWidget* parent);

  // The typed password once confirmed; none while open or after a cancel.
  const std::optional<QString>& resultat() const { return resultat_; }
  TmChampSecret* champ() const { return champ_; }

  // Shows the dialog over `parent` and answers the password, or none when
  // it was cancelled or dismissed.
  static std::optional<QString> demander(QWidget* parent, Parametres parametres);

 private:
  void valider();

  Parametres p_;
  TmControleurTexte* texte_;
  TmChampSecret* champ_;
  std::optional<QString> resultat_;
};

namespace dialogue_mot_de_passe {

// A question with "Annuler" (quiet) and `action` (main) under `texte`: true
// only when the user chooses the action; `cle` names the dialog.
bool confirmer(QWidget* parent, const QString& titre, const QString& texte, const QString& action,
               const QString& cle);
// "Sign out?": true only when the user confirms.
bool confirmerDeconnexion(QWidget* parent);

}  // namespace dialogue_mot_de_passe

}  // namespace tessamuro
