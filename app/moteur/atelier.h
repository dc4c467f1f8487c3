// The analysis workshop: the engine, the data table and the rows to analyse,
// and the rules by which a variable's values over those rows become what the
// engine takes: 0-based category codes with their labels, or numbers, none
// for a missing value. Every analysis is one operation that codes its
// variables, writes one request, refuses a few combinations before any call,
// calls the engine and wraps the reply. A workshop is a throw-away value:
// nothing is kept between calls, every category list is made again from the
// rows it is given.
#pragma once

#include "donnees/tableau.h"
#include "moteur/moteur_natif.h"
#include "moteur/requete.h"
#include "moteur/resultat.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessamuro {

// One category of a variable as the engine counts it: its code and its label.
// Its place in a category list is its index.
struct Categorie {
  QString code;
  QString libelle;

  friend bool operator==(const Categorie&, const Categorie&) = default;
};

// The coded form of a variable over rows: one code per row, and the label of
// each category in index order.
struct Codes {
  ListeCodes codes;
  QStringList libelles;
};

// The rows a workshop analyses, in table order; they belong to its table.
using Lignes = QList<const Ligne*>;

namespace atelier {

// The display name: the label when it has a character other than spaces (the
// label as it is), else the name.
QString nomVariable(const Variable& variable);
// Whether a level is categorical: "nominale", "binaire" or "ordinale".
bool _qualitative(const QString& mesure);
// Whether a variable suits a role of an analysis, by its level in the table.
bool convient(const Tableau& tableau, const Variable& variable, Analyse analyse, const QString& role);
bool convientIndicateur(const Tableau& tableau, const Variable& variable, Indicateur indicateur);

// The code key of a value: a whole real as the integer it equals, any other
// value as its text.
QString _cle(const ValeurDonnee& valeur);
// The categories of a variable over rows: its declared ones that are not
// non-responses, in declared order, then the other values met, numbers first
// by value, then texts in code-unit order.
QList<Categorie> _modalites(const Tableau& tableau, const Variable& variable, const Lignes& lignes);
// The codes of a variable over rows: none for a missing value (no value, an
// empty list, a non-response) and for a list.
Codes _codes(const Tableau& tableau, const Variable& variable, const Lignes& lignes);
// The numbers of a variable over rows. A number is itself; a text that is one
// of the declared codes (not non-responses) is that code's number when every
// such code is a plain decimal ("0" to "10" give 0 to 10), else its 1-based
// position among them; any other text, a list and a missing value are none.
Nombres _nombres(const Tableau& tableau, const Variable& variable, const Lignes& lignes);

// The request of a crossing of two coded variables ("tableau_croise", "afc",
// or "croise_pondere" with its weights).
std::string requeteCroisee(std::string_view analyse, const Codes& lignes, const Codes& colonnes,
                           std::optional<std::span<const double>> poids = std::nullopt);

}  // namespace atelier

class Atelier {
 public:
  // Over the given rows of the table.
  Atelier(MoteurNatif moteur, Tableau tableau, Lignes lignes);
  // Over every row of the table.
  Atelier(MoteurNatif moteur, Tableau tableau);

  const MoteurNatif& moteur() const { return moteur_; }
  const Tableau& tableau() const { return tableau_; }
  const Lignes& lignes() const { return lignes_; }

  QList<Categorie> modalites(const Variable& variable) const;
  // The numbers of the variable, missing values left out.
  std::vector<double> nombres(const Variable& variable) const;
  // The greatest number of the variable, or none.
  std::optional<double> noteMaximale(const Variable& variable) const;
  // The numbers of x and of y over the rows where both are present.
  std::pair<std::vector<double>, std::vector<double>> paires(const Variable& x, const Variable& y) const;
  // The numbers of the measure in each category of the group variable (by
  // index), over the rows where both are present.
  std::vector<std::vector<double>> parGroupe(const Variable& mesure, const Variable& groupe) const;
  // The summary of numbers given by the caller.
  Json resumer(std::span<const double> valeurs) const;

  // "spearman" when one of the variables is ordinal, else "pearson".
  QString methodeProposee(const QList<Variable>& variables) const;

  // The analyses. Each throws ErreurMoteur: the engine's, or a refusal made
  // before any call.
  Resultat decrire(const Variable& variable) const;
  Resultat croiser(const Variable& ligne, const Variable& colonne) const;
  Resultat comparer(const Variable& mesure, const Variable& groupe) const;
  Resultat correler(const QList<Variable>& variables, const std::optional<QString>& methode) const;
  Resultat fiabilite(const QList<Variable>& items) const;
  // Linear for a numeric response; logistic for a response of two categories;
  // refused ("reponse_deux_modalites") otherwise.
  Resultat regression(const Variable& reponse, const QList<Variable>& explicatives) const;
  Resultat composantes(const QList<Variable>& variables) const;
  Resultat correspondances(const Variable& ligne, const Variable& colonne) const;
  Resultat correspondancesMultiples(const QList<Variable>& variables) const;
  // `methode`: "cah" or "k_moyennes".
  Resultat classifier(const QList<Variable>& variables, int groupes, const QString& methode) const;
  // Refused ("melange_apparies") when yes/no measures are mixed with others.
  Resultat apparier(const QList<Variable>& variables) const;

  // Weighted companions; one weight per row of the workshop.
  Resultat triPondere(const Variable& variable, std::span<const double> poids) const;
  Json croisePondere(const Variable& ligne, const Variable& colonne, std::span<const double> poids) const;
  // One weighted mean per category of the group variable, or none.
  Nombres moyennesPonderees(const Variable& mesure, const Variable& groupe, std::span<const double> poids) const;
  // Post-stratification weights from the population share of each category.
  Json ponderer(const Variable& variable, std::span<const double> parts, std::optional<double> plafond) const;

  // `code`: the counted category for a prevalence; `seuil`: sent for
  // satisfaction and effort only.
  ResultatIndicateur indicateur(Indicateur indicateur, const Variable& variable, const std::optional<QString>& code,
                                const Variable* groupes, std::optional<double> seuil) const;
  Json matrice(const QList<Variable>& importances, const QList<Variable>& satisfactions) const;

  // One analysis of the analysis step over its variables, as a recipe holds
  // it: the operation that stands for it, with the recipe's correlation
  // method and number of groups (3 when none). A summary of numbers mixed
  // with categorical variables is refused ("melange").
  Resultat lancer(Analyse analyse, const QList<Variable>& variables, const std::optional<QString>& methode,
                  std::optional<int> groupes) const;

 private:
  Resultat decrireChoixMultiple(const Variable& variable) const;
  Codes codes(const Variable& variable) const;
  Nombres nombresAvecManquants(const Variable& variable) const;
  QString mesure(const Variable& variable) const;
  Json appeler(Requete& requete) const;

  MoteurNatif moteur_;
  Tableau tableau_;
  Lignes lignes_;
};

}  // namespace tessamuro
