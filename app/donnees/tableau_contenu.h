// What a data table holds, shared by its copies and its rows; seen only by
// the table's own files.
#pragma once

#include "donnees/tableau.h"
#include "projet/base_sqlite.h"
#include "systeme/parallele.h"

#include <QSet>

#include <functional>
#include <mutex>

namespace tessamuro {

struct ContenuTableau {
  QList<Variable> variables;
  QHash<QString, qsizetype> colonnes;  // variable identifier to column (the first with it)
  // By column, then by place: the rows' values stand in the order they were
  // read in (Ligne::place_), which need not be table order.
  std::vector<std::vector<ValeurDonnee>> valeurs;
  std::vector<QHash<QString, qsizetype>> codes;    // by column: category code to its place
  std::vector<Ligne> lignes;
  QHash<QString, RecettePtr> recettes;
  QHash<QString, QString> mesures;
  QList<ElementIgnore> ignores;

  // The folded shown texts of a column's free texts and lists, end to end in
  // one text, made at the first search and kept: scanning them is what a
  // search of a large table costs, and scattered texts make it slow.
  struct TextesPlies {
    QString plie;
    std::vector<qsizetype> debuts;  // where each row's text begins in `plie`
    std::vector<qsizetype> places;  // the place of each text in the columns
  };
  mutable std::once_flag textesFaits;
  mutable std::vector<TextesPlies> textes;  // by column

  // Sets the variables, their columns (empty) and category places.
  ContenuTableau(QList<Variable> variables, QHash<QString, QString> mesures, QHash<QString, RecettePtr> recettes);
  ContenuTableau(const ContenuTableau&) = delete;
  // Frees the columns at once: a large table has millions of values.
  ~ContenuTableau();
  // Adds the rows in table order, each with its place in the columns (none:
  // the same order). Columns not yet filled get an empty value at each place.
  void ajouterLignes(QList<Repondant> repondants, const std::vector<qsizetype>& places = {});
  // The number of places in the columns.
  std::size_t places() const;
  // Computes each derived column from the columns before it, place by place.
  void deriver();
};

namespace tableau {

// The table's work runs on all the hardware's threads: the window waits on
// its views and counts.
inline void enParallele(std::size_t nombre, const std::function<void(std::size_t)>& travail) {
  parallele::enParallele(nombre, travail, parallele::filsMateriels());
}

// How stored answers become a value, by variable type.
enum class Normalisation { liste, nombre, code, texte };
Normalisation normalisationDe(const QString& type);
// The value from the first stored answer (not for lists).
ValeurDonnee depuisPremiere(Normalisation genre, const sqlite::Valeur& premiere);
// One stored answer as a list item; none for a none.
std::optional<QString> elementDeListe(const sqlite::Valeur& valeur);

}  // namespace tableau

}  // namespace tessamuro
