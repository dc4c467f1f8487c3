// The dialog that adds one row filter to the data step: a variable, the
// condition that suits its kind (categories switched on, bounds, a text, or
// only "answered"), or the missing answers instead. Nothing is written until
// the filter is applied; cancelling changes nothing. The condition is rebuilt
// when the variable or a switch changes; typing only hides the error, so a
// field being typed in keeps its focus.
#pragma once

#include "design/dialogue.h"
#include "donnees/filtres.h"

#include <QPointer>
#include <QSet>

#include <optional>

namespace tessamuro {

class DonneesEtat;
class TmAlerte;
class TmControleurTexte;
class TmSelecteur;
struct Variable;

class DialogueFiltre : public TmDialogue {
  Q_OBJECT

 public:
  DialogueFiltre(DonneesEtat& etat, QWidget* parent);

  // The variables offered: those of the table whose level is neither "gps"
  // nor "media", in table order.
  static QList<const Variable*> filtrables(const DonneesEtat& etat);
  // A single or multiple choice with at least one category.
  static bool aModalites(const Variable& variable);

  const std::optional<QString>& variable() const { return variable_; }
  const QStringList& codes() const { return codes_; }
  bool manquantes() const { return manquantes_; }
  bool erreur() const { return erreur_; }

  void choisirVariable(const QString& id);
  void basculerCode(const QString& code, bool actif);
  void basculerManquantes(bool actif);
  TmControleurTexte* auMoins() const { return auMoins_; }
  TmControleurTexte* auPlus() const { return auPlus_; }
  TmControleurTexte* contient() const { return contient_; }

  // The filter the entries make, or none when the condition is incomplete.
  FiltrePtr filtre() const;
  // Adds the filter and closes, or shows the error and stays.
  void appliquer();

  // The dialog's sentences.
  static QString texteChoisirVariable();
  static QString texteCompleter();

 private:
  void construire();
  void cacherErreur();

  QPointer<DonneesEtat> etat_;
  std::optional<QString> variable_;
  QStringList codes_;  // in the order switched on
  bool manquantes_ = false;
  bool erreur_ = false;
  TmControleurTexte* auMoins_;
  TmControleurTexte* auPlus_;
  TmControleurTexte* contient_;
  TmAlerte* alerte_ = nullptr;
};

}  // namespace tessamuro
