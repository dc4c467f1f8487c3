// The recipe of a result: which analysis, which variables in which roles, and
// the correlation method. The analysis step makes one from its choices; a
// result kept for the report stores it; charts and reports run it again on
// the current data, so they follow new answers and filters. A recipe names
// variables by identifier, so renaming a variable keeps it. Reading a stored
// recipe is lenient except for the analysis's name.
#pragma once

#include "donnees/tableau.h"
#include "moteur/atelier.h"
#include "moteur/resultat.h"
#include "resultats/graphique.h"
#include "systeme/json_souple.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

namespace tessamuro {

struct Recette {
  Analyse analyse = Analyse::tri;
  QMap<QString, QString> roles;  // role -> variable identifier; "k" holds the number of groups
  QStringList variables;
  std::optional<QString> methode;

  // None for anything but an object whose "analyse" is one of the nine names.
  static std::optional<Recette> deJson(const Json& valeur);
  Json enJson() const;
  // "analyse|used,variables|" then the method (correlations) or the number
  // of groups (groupes): equal signatures are the same result.
  QString signature() const;
  // The role "k" read as a decimal integer; 3 when absent or not one.
  int groupes() const;
  // The identifiers the recipe works on, in order; an empty text for a
  // missing role.
  QStringList _utiles() const;
  // The used variables found in the workshop's table, or none when they are
  // too few (1 for tri, 2 otherwise) or one is not in the table.
  std::optional<QList<Variable>> _variables(const Atelier& atelier) const;

  friend bool operator==(const Recette&, const Recette&) = default;
};

namespace recette {

// The analysis's member name ("tri", …, "apparies").
QString nomAnalyse(Analyse analyse);
std::optional<Analyse> analyseNommee(const QString& nom);

// A fresh result of the recipe over the workshop, or none when its variables
// cannot be found. Engine refusals (ErreurMoteur) reach the caller.
std::optional<Resultat> calculer(const Atelier& atelier, const Recette& recette);

// The chart types a result can be drawn as, the proposed one first; empty
// for a result without a chart.
std::vector<TypeGraphique> typesPour(const Resultat& resultat);
// The chart data of the result for one of its types, or none (a type it does
// not allow, variables no longer in the data, no usable values). Box plots
// ask the engine for one summary per box: its refusal (ErreurMoteur) reaches
// the caller.
std::optional<DonneesGraphique> donneesPour(const Atelier& atelier, const Recette& recette, const Resultat& resultat,
                                            TypeGraphique type);
// Histogram classes of finite values (at least one): Sturges' number of
// classes held within 4 to 12, a round width (1, 2, 2.5, 5 or 10 times a
// power of ten), bounds on multiples of it.
Classes classes(std::span<const double> valeurs);
// The box of the numbers from the engine's summary; none for no numbers or a
// summary without one of its five numbers.
std::optional<Boite> _boite(const Atelier& atelier, const QString& nom, std::span<const double> valeurs);
// The numbers of a reply list; an absent value gives none, an item that is no
// number gives NaN, which the layout draws as no value.
std::vector<double> _reels(const Json* valeur);

}  // namespace recette

}  // namespace tessamuro
