// The formula language of computed variables: numbers, variables, the four
// operations, negation and parentheses, nothing else. A formula is read into an
// immutable tree; the tree computes one row's value, lists the variables it
// uses and writes itself back. Its stored text names every variable by its
// identifier between square brackets, so that renaming a variable leaves the
// formula intact, and reading that text again gives the same tree.
#pragma once

#include "donnees/valeur_donnee.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tessamuro {

// The value of a variable in the row being computed, by identifier; none for
// a variable the row does not (yet) hold.
using RechercheValeur = std::function<const ValeurDonnee&(const QString& id)>;
// How a variable is written: its identifier to a display text.
using NomDeVariable = std::function<QString(const QString& id)>;

enum class RaisonFormule {
  vide,              // nothing but white space
  signeInconnu,      // a character that begins no piece
  variableInconnue,  // a bare name that is no numeric variable
  incomplete,        // a factor or ")" missing, a sign where a factor is expected, pieces left over
};

class ErreurFormule : public std::exception {
 public:
  ErreurFormule(RaisonFormule raison, const QString& signe);
  RaisonFormule raison() const { return raison_; }
  // The piece of the formula at fault; empty when there is none.
  const QString& signe() const { return signe_; }
  // "ErreurFormule(RaisonFormule.incomplete, 000)": for logs and tests.
  QString texte() const;
  const char* what() const noexcept override { return quoi_.constData(); }

 private:
  RaisonFormule raison_;
  QString signe_;
  QByteArray quoi_;
};

class Noeud {
 public:
  virtual ~Noeud() = default;
  // The node's value on a row, a real; none when a variable is missing, not a
  // number, or a divisor is zero. Overflow gives an infinity, left to the caller.
  virtual std::optional<double> valeur(const RechercheValeur& recherche) const = 0;
  // Adds the identifiers the node uses to `ensemble`, left to right, once each.
  virtual void variables(QStringList& ensemble) const = 0;
  // The node's text: variables by `nom` (by "[" identifier "]" without it);
  // wrapped in parentheses when its precedence is lower than `force`.
  virtual QString ecrire(const NomDeVariable& nom = {}, int force = 0) const = 0;
  // Same shape, same signs, same numbers, same identifiers.
  virtual bool egal(const Noeud& autre) const = 0;

  friend bool operator==(const Noeud& a, const Noeud& b) { return a.egal(b); }
};

using NoeudPtr = std::shared_ptr<const Noeud>;

namespace formule {

// Two operands joined by "+", "-", "*" or "/".
class Operation final : public Noeud {
 public:
  Operation(QChar signe, NoeudPtr gauche, NoeudPtr droite);
  QChar signe() const { return signe_; }
  const Noeud& gauche() const { return *gauche_; }
  const Noeud& droite() const { return *droite_; }
  std::optional<double> valeur(const RechercheValeur& recherche) const override;
  void variables(QStringList& ensemble) const override;
  QString ecrire(const NomDeVariable& nom = {}, int force = 0) const override;
  bool egal(const Noeud& autre) const override;

 private:
  QChar signe_;
  NoeudPtr gauche_, droite_;
};

// The negation of its operand.
class Oppose final : public Noeud {
 public:
  explicit Oppose(NoeudPtr operande);
  const Noeud& operande() const { return *operande_; }
  std::optional<double> valeur(const RechercheValeur& recherche) const override;
  void variables(QStringList& ensemble) const override;
  QString ecrire(const NomDeVariable& nom = {}, int force = 0) const override;
  bool egal(const Noeud& autre) const override;

 private:
  NoeudPtr operande_;
};

// A variable, by identifier: its value when that is a number, none otherwise
// (a formula never reads a number out of a text).
class VariableCitee final : public Noeud {
 public:
  explicit VariableCitee(const QString& id);
  const QString& id() const { return id_; }
  std::optional<double> valeur(const RechercheValeur& recherche) const override;
  void variables(QStringList& ensemble) const override;
  QString ecrire(const NomDeVariable& nom = {}, int force = 0) const override;
  bool egal(const Noeud& autre) const override;

 private:
  QString id_;
};

// A constant, never negative: a minus sign in front of a number is a negation.
class Nombre final : public Noeud {
 public:
  explicit Nombre(double valeur);
  double nombre() const { return valeur_; }
  std::optional<double> valeur(const RechercheValeur& recherche) const override;
  void variables(QStringList& ensemble) const override;
  QString ecrire(const NomDeVariable& nom = {}, int force = 0) const override;
  bool egal(const Noeud& autre) const override;

 private:
  double valeur_;
};

// A number written as a formula writes it: whole values as their digits,
// others in plain decimal with the fewest digits that read back the same
// value; never an exponent, so that the text reads back in the language.
QString ecrireNombre(double x);

// Reads a formula. `noms` (variable name to identifier) resolves bare names;
// without it only "[identifier]" references name variables. Throws ErreurFormule.
NoeudPtr analyser(const QString& texte, const QHash<QString, QString>* noms = nullptr);

}  // namespace formule

}  // namespace tessamuro
