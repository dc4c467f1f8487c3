// What a data table holds, shared by its copies and its rows; seen only by
// the table's own files.
#pragma once

#include "donnees/tableau.h"
#include "projet/base_sqlite.h"
#include "projet/historique.h"
#include "systeme/parallele.h"

#include <QSet>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tessamuro {

namespace tableau {
// How stored answers become a value, by variable type.
enum class Normalisation { liste, nombre, code, texte };
}  // namespace tableau

// The values of one column by place, shared by the tables that hold the same
// column: a table read again after a change of the variables takes the
// columns whose answers did not change from the one before, without a copy.
// Read as the vector it holds; changed only while its table is being made.
class ColonneValeurs {
 public:
  ColonneValeurs() = default;
  explicit ColonneValeurs(std::vector<ValeurDonnee> valeurs);

  const ValeurDonnee& operator[](std::size_t place) const { return (*valeurs_)[place]; }
  std::size_t size() const { return valeurs_ ? valeurs_->size() : 0; }
  bool empty() const { return size() == 0; }
  auto begin() const { return vecteur().cbegin(); }
  auto end() const { return vecteur().cend(); }
  operator const std::vector<ValeurDonnee>&() const { return vecteur(); }

  // For the table being made: the values to write, copied first when another
  // table holds them too.
  std::vector<ValeurDonnee>& modifier();
  // Lengthens the column to `taille` places of no value; never shortens it.
  void allonger(std::size_t taille);
  // Whether both hold the very same values (not equal ones: the same object).
  bool memes(const ColonneValeurs& autre) const { return valeurs_ && valeurs_ == autre.valeurs_; }

 private:
  const std::vector<ValeurDonnee>& vecteur() const;

  std::shared_ptr<std::vector<ValeurDonnee>> valeurs_;  // none for a column without places
};

struct ContenuTableau {
  QList<Variable> variables;
  QHash<QString, qsizetype> colonnes;  // variable identifier to column (the first with it)
  // By column, then by place: the rows' values stand in the order they were
  // read in (Ligne::place_), which need not be table order.
  std::vector<ColonneValeurs> valeurs;
  // By column: how its values were read from the stored answers; none for a
  // derived column or one left without values (a damaged recipe).
  std::vector<std::optional<tableau::Normalisation>> lues;
  std::vector<QHash<QString, qsizetype>> codes;    // by column: category code to its place
  // The respondents' records in table order, shared like the columns.
  std::shared_ptr<const std::vector<Repondant>> repondants;
  std::vector<Ligne> lignes;
  QHash<QString, RecettePtr> recettes;
  QHash<QString, QString> mesures;
  QList<ElementIgnore> ignores;
  std::size_t taille = 0;  // the number of places in the columns
  // Where the file's history was numbered when the read began; none when it
  // could not be told. A reread takes from this table the variables no
  // statement since names.
  std::optional<historique::Numeros> numeros;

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

  // Sets the variables, their columns (empty) and category places; those of
  // `avant` are taken where its variables hold the very same identifiers or
  // category lists (a table read again after a change of one variable).
  ContenuTableau(QList<Variable> variables, QHash<QString, QString> mesures, QHash<QString, RecettePtr> recettes,
                 const ContenuTableau* avant = nullptr);
  ContenuTableau(const ContenuTableau&) = delete;
  // Frees the columns at once: a large table has millions of values.
  ~ContenuTableau();
  // Sets the rows, in table order, each with its place in the columns (none:
  // the same order). Columns not yet filled get an empty value at each place,
  // but for the derived columns when `derivees` is false: deriver() fills
  // them next (a column of a million empty values made for nothing).
  void ajouterLignes(QList<Repondant> repondants, const std::vector<qsizetype>& places = {});
  void ajouterLignes(std::shared_ptr<const std::vector<Repondant>> repondants, const std::vector<qsizetype>& places,
                     bool derivees = true);
  // The number of places in the columns.
  std::size_t places() const;
  // Computes each derived column from the columns before it, place by place.
  // With `avant`, a table over the same rows in the same places, a derived
  // column is taken from it when its recipe is the same and each variable
  // the recipe reads stands before it in both, held by the very same values
  // (or stands before it in neither).
  void deriver(const ContenuTableau* avant = nullptr);
};

namespace tableau {

// The table's work runs on all the hardware's threads: the window waits on
// its views and counts.
inline void enParallele(std::size_t nombre, const std::function<void(std::size_t)>& travail) {
  parallele::enParallele(nombre, travail, parallele::filsMateriels());
}

Normalisation normalisationDe(const QString& type);
// The value from the first stored answer (not for lists).
ValeurDonnee depuisPremiere(Normalisation genre, const sqlite::Valeur& premiere);
// One stored answer as a list item; none for a none.
std::optional<QString> elementDeListe(const sqlite::Valeur& valeur);

}  // namespace tableau

}  // namespace tessamuro
