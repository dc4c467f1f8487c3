// The sheet of one variable of the data step: its name, label and unit to
// correct, its measurement level, how it was derived, its filled and missing
// counts over every row, its categories with their counts, and the buttons
// that derive a new variable from it. Keyed by the variable's identity
// (identifier, name, label, unit): a save that changes one of them brings a
// fresh sheet, so the fields are filled once and never refreshed. What does
// not belong to the fields (level, counts, categories) follows the data state.
#pragma once

#include "donnees/tableau.h"
#include "projet/variable.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tessamuro {

class DonneesEtat;
class TmBouton;
class TmChamp;
class TmControleurTexte;
class TmSelecteur;

class FicheVariable : public QWidget {
  Q_OBJECT

 public:
  // `fermer` given (the side panel): a title line with a close button.
  FicheVariable(DonneesEtat& etat, const Variable& variable, std::function<void()> fermer = {},
                QWidget* parent = nullptr);

  // The identity the sheet is keyed by: identifier, name, label and unit
  // joined by "|".
  static QString cle(const Variable& variable);

  const Variable& variable() const { return variable_; }
  // A variable of the questionnaire: only its unit and level change here.
  bool duQuestionnaire() const { return !variable_.question.isEmpty(); }
  // Whether the fields differ from the stored values, as typed.
  bool modifiee() const;
  // Saves the fields; a refused name is told under the name field.
  void enregistrer();
  // Stores a level; a failure is told by the data state.
  void choisirMesure(const QString& mesure);

  TmControleurTexte* nom() const { return nom_; }
  TmControleurTexte* libelle() const { return libelle_; }
  TmControleurTexte* unite() const { return unite_; }
  // Null for a questionnaire variable.
  TmChamp* champNom() const { return champNom_; }
  TmBouton* boutonEnregistrer() const { return enregistrer_; }
  TmSelecteur* selecteurMesure() const { return mesure_; }

  // The sheet's sentences, in the language in force.
  static QString texteEnregistree(const QString& nom);
  // "Recodage de « … »", "Classes de « … »", "Calcul : …"; empty for a
  // variable without recipe.
  static QString texteDerivation(const DonneesEtat& etat, const Variable& variable);
  static QString texteComptes(qint64 renseignees, qint64 manquantes);


 private:
  // The filled count and the count of each category code, over every row.
  struct Comptes {
    qint64 renseignees = 0;
    QHash<QString, qint64> effectifs;
  };
  static Comptes compter(const Tableau& t, const Variable& v);
  void suivre();
  void suivreChamps();
  // None: the counts are still being made, their places left blank.
  void montrerBas(const std::optional<Comptes>& comptes);
  QWidget* bas(const std::optional<Comptes>& comptes) const;

  QPointer<DonneesEtat> etat_;
  Variable variable_;
  TmControleurTexte* nom_;
  TmControleurTexte* libelle_;
  TmControleurTexte* unite_;
  TmChamp* champNom_ = nullptr;
  TmSelecteur* mesure_;
  TmBouton* enregistrer_;
  QVBoxLayout* colonneBas_;
  QWidget* bas_ = nullptr;
  // The table the level, counts and categories were made from: a sort, a
  // filter or a search changes none of them, and counting a million rows
  // again at each would hold the window. (A copy, so that a table read later
  // cannot be mistaken for it.)
  std::optional<Tableau> lu_;
  quint64 comptage_ = 0;  // counts the countings asked for
};

}  // namespace tessamuro
