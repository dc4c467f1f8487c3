// The new-variable dialog of the data step: a number computed by a formula
// over the project's numeric variables, or, as a second path, a numeric
// variable picked here and handed to the classes dialog. Switching between
// the two keeps what was typed; only the name and formula fields hide a shown
// error when typed in (the label and unit cannot cause one).
#pragma once

#include "design/dialogue.h"
#include "projet/variable.h"

#include <QPointer>

#include <optional>

namespace tessamuro {

class DonneesEtat;
class TmAlerte;
class TmControleurTexte;

class DialogueNouvelle : public TmDialogue {
  Q_OBJECT

 public:
  enum class Mode { formule, classes };

  DialogueNouvelle(DonneesEtat& etat, QWidget* parent);

  // The table's number and scale variables, in its order.
  static QList<Variable> numeriques(const DonneesEtat& etat);

  Mode mode() const { return mode_; }
  const std::optional<QString>& choisie() const { return choisie_; }
  TmControleurTexte* nom() const { return nom_; }
  TmControleurTexte* libelle() const { return libelle_; }
  TmControleurTexte* formule() const { return formule_; }
  TmControleurTexte* unite() const { return unite_; }
  const std::optional<QString>& erreur() const { return erreur_; }
  // The variable to cut into classes once the dialog is closed, if any.
  const std::optional<Variable>& aDecouper() const { return aDecouper_; }

  void choisirMode(Mode mode);
  void choisirVariable(const QString& id);
  // The principal button: the formula's variable is created, or the chosen
  // variable is handed over to the classes dialog.
  void valider();

  static QString texteSansNumerique();

 private:
  void construire();
  void cacherErreur();

  QPointer<DonneesEtat> etat_;
  QList<Variable> numeriques_;
  Mode mode_ = Mode::formule;
  std::optional<QString> choisie_;
  TmControleurTexte* nom_;
  TmControleurTexte* libelle_;
  TmControleurTexte* formule_;
  TmControleurTexte* unite_;
  std::optional<QString> erreur_;
  std::optional<Variable> aDecouper_;
  TmAlerte* alerte_ = nullptr;
};

}  // namespace tessamuro
