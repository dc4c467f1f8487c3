// Small export plans for the tests of the file writers.
#pragma once

#include "donnees/plan_export.h"

namespace tessamuro::essais {

// Builds export columns from literal values, then gathers them into a plan, moving the lists
// passed by value.
inline ColonneExport colonneExport(const char* nom, GenreColonne genre, QList<ValeurExport> valeurs,
                                   QList<LibelleCode> libelles = {}, QList<ValeurExport> manquantes = {}) {
  ColonneExport c;
  c.nom = QString::fromUtf8(nom);
  // A test needing a label distinct from the name must set it afterwards.
  c.libelle = c.nom;
  c.genre = genre;
  c.valeurs = std::move(valeurs);
  c.libelles = std::move(libelles);
  c.manquantes = std::move(manquantes);
  return c;
}

// The row count is stored as given, never checked against the columns' lengths.
inline PlanExport planDe(qsizetype lignes, QList<ColonneExport> colonnes) {
  PlanExport p;
  p.nombreLignes = lignes;
  p.colonnes = std::move(colonnes);
  return p;
}

}  // namespace tessamuro::essais
