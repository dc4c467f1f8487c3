// Recipes of derived variables: what a derived variable computes in each row,
// stored as the project element "recette:" + its identifier instead of values,
// so that it follows new and corrected answers. Three kinds: recoding or
// merging categories, cutting a number into classes, a formula. Computing
// never throws: every doubtful case gives no value.
#pragma once

#include "donnees/formule.h"
#include "donnees/valeur_donnee.h"
#include "systeme/json_souple.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace tessamuro {

class RecetteVariable;
using RecettePtr = std::shared_ptr<const RecetteVariable>;

class RecetteVariable {
 public:
  virtual ~RecetteVariable() = default;
  // The derived value of the row that `recherche` looks into.
  virtual ValeurDonnee calculer(const RechercheValeur& recherche) const = 0;
  // The stored object, keys in their stored order.
  virtual Json versJson() const = 0;
  // The variables the recipe reads, by identifier, each once: what a removal
  // must not take away while this variable lives.
  virtual QStringList sources() const = 0;

  // Reads a stored object by its "genre": "recodage", "classes" or "calcul";
  // nullptr for any other genre. Throws ErreurProjet (abime) for a damaged
  // recipe: a key of its genre missing or of the wrong kind, or a formula that
  // does not read.
  static RecettePtr lire(const Json& objet);
};

// Recodes or merges the codes of a source variable.
class Recodage final : public RecetteVariable {
 public:
  Recodage(const QString& source, const QList<QPair<QString, QString>>& correspondances, bool garderAutres);
  const QString& source() const { return source_; }
  // Old code to new code, in their stored order.
  const QList<QPair<QString, QString>>& correspondances() const { return correspondances_; }
  // Whether a code without correspondence stays as it is (else it is dropped).
  bool garderAutres() const { return garderAutres_; }
  ValeurDonnee calculer(const RechercheValeur& recherche) const override;
  Json versJson() const override;
  QStringList sources() const override;

 private:
  QString source_;
  QList<QPair<QString, QString>> correspondances_;
  QHash<QString, QString> index_;
  bool garderAutres_;
};

// Cuts a number into classes "1", "2", … at ascending cut points; a value
// equal to a cut point goes to the class above it.
class Decoupage final : public RecetteVariable {
 public:
  // The cut points are sorted.
  Decoupage(const QString& source, QList<double> bornes);
  const QString& source() const { return source_; }
  const QList<double>& bornes() const { return bornes_; }
  ValeurDonnee calculer(const RechercheValeur& recherche) const override;
  Json versJson() const override;
  QStringList sources() const override;

 private:
  QString source_;
  QList<double> bornes_;
};

// A number computed by a formula: an integer when the result is whole and
// under 10^15 in magnitude, else a real; no value for an infinity or NaN.
class Calcul final : public RecetteVariable {
 public:
  Calcul(const QString& formule, NoeudPtr arbre);
  // A formula typed by a user: bare names through `noms` (name to identifier),
  // stored as the tree's own text. Throws ErreurFormule.
  static Calcul depuisTexte(const QString& texte, const QHash<QString, QString>& noms);
  // The stored text, variables as "[identifier]".
  const QString& formule() const { return formule_; }
  const Noeud& arbre() const { return *arbre_; }
  // The formula for display, each variable written by `nom`.
  QString texte(const NomDeVariable& nom) const;
  ValeurDonnee calculer(const RechercheValeur& recherche) const override;
  Json versJson() const override;
  QStringList sources() const override;

 private:
  QString formule_;
  NoeudPtr arbre_;
};

namespace recettes {

// The element identifier of a variable's recipe: "recette:" + identifier.
QString idRecette(const QString& variableId);

}  // namespace recettes

}  // namespace tessamuro
