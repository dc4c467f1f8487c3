// Small data tables for the workshop's tests, built from given rows: a
// variable by its identifier, type and categories (essais::modalites), and a
// row as its values by variable identifier.
#pragma once

#include "../donnees/projet_essai.h"
#include "donnees/tableau.h"
#include "moteur/atelier.h"

#include <QHash>

#include <initializer_list>
#include <utility>

namespace tessamuro::essais {

inline Variable variable(const char* id, const char* type, const QList<Modalite>& m = {}, const char* libelle = "") {
  return Variable{QString::fromUtf8(id), QString::fromUtf8(id), QString::fromUtf8(libelle), QString::fromUtf8(type),
                  {}, {}, m};
}

using Rangee = QHash<QString, ValeurDonnee>;

// Rows numbered from 1 in the order given.
inline Tableau tableauDe(const QList<Variable>& variables, const QList<Rangee>& rangees,
                         QHash<QString, QString> mesures = {}) {
  QList<Tableau::LigneDonnee> lignes;
  for (qsizetype i = 0; i < rangees.size(); ++i) {
    Repondant r;
    r.id = QStringLiteral("r%1").arg(i + 1);
    r.numero = i + 1;
    r.statut = QStringLiteral("complet");
    lignes.append({r, rangees[i]});
  }
  return Tableau(variables, lignes, std::move(mesures));
}

// One column: the values of variable `id`, one row each.
inline Tableau colonne(const Variable& v, const QList<ValeurDonnee>& valeurs, QHash<QString, QString> mesures = {}) {
  QList<Rangee> rangees;
  for (const ValeurDonnee& x : valeurs) rangees.append(Rangee{{v.id, x}});
  return tableauDe({v}, rangees, std::move(mesures));
}

inline Lignes toutes(const Tableau& t) {
  Lignes l;
  for (const Ligne& ligne : t.lignes()) l.append(&ligne);
  return l;
}

}  // namespace tessamuro::essais
