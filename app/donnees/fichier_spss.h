// The content of an SPSS system file, as the SPSS reader gives it and the SPSS
// writer takes it: variables in file order, one cell per variable and case, and
// the file label.
#pragma once

#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <variant>

namespace tessamuro {

// A value of an SPSS variable: a real for a numeric variable, a text for a
// string one.
using ValeurSpss = std::variant<double, QString>;
// One cell of a case: nothing (system-missing, or an empty text), a real or a text.
using CelluleSpss = std::variant<std::monostate, double, QString>;

struct LibelleSpss {
  ValeurSpss valeur;
  QString libelle;
};

// A range of missing values, bounds included ("LO THRU 0" has the lowest
// double as its low bound).
struct PlageSpss {
  double bas = 0;
  double haut = 0;
};

struct VariableSpss {
  QString nom;
  QString libelle;
  int largeur = 0;  // 0 for a number, else the width of the text in bytes
  int decimales = 0;
  int format = 5;  // SPSS format type code (5 is F, 1 is A, 20 is DATE, …)
  QList<LibelleSpss> libelles;     // value labels, in file order
  QList<ValeurSpss> manquantes;    // discrete missing values
  std::optional<PlageSpss> plage;  // a range of missing values, numbers only
  int mesure = 0;                  // 1 nominal, 2 ordinal, 3 scale, 0 unstated

  // Labels `valeur`: replaces the text of an existing label in its place, or
  // adds one at the end.
  void libeller(const ValeurSpss& valeur, const QString& libelle);
  // The label of `valeur`, or nullptr.
  const QString* libelleDe(const ValeurSpss& valeur) const;
  // Whether a cell holds one of the declared missing values (discrete or in
  // the range). Nothing is not a declared missing value.
  bool manquante(const CelluleSpss& cellule) const;
};

struct FichierSpss {
  QList<VariableSpss> variables;
  QList<QList<CelluleSpss>> lignes;  // one cell per variable
  QString titre;
};

// The error of SPSS file reading and writing; the reason is a short French
// text, for logs ("fichier tronqué").
class ErreurSpss : public std::exception {
 public:
  explicit ErreurSpss(QString raison);
  const QString& raison() const { return raison_; }
  // "ErreurSpss(fichier tronqué)".
  QString texte() const;
  const char* what() const noexcept override { return what_.constData(); }

 private:
  QString raison_;
  QByteArray what_;
};

}  // namespace tessamuro
