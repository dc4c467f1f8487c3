// The answers of an import as the store writes them, given one cell at a time
// by whoever holds them, so that the store never holds them as rows: an
// import of a million respondents is written from the columns it was read
// into, each value bound as it comes.
#pragma once

#include "systeme/json_souple.h"

#include <QList>
#include <QStringView>

#include <functional>
#include <string_view>

namespace tessamuro {

// One value of a cell: an integer, a finite real or a text (UTF-16, or UTF-8
// when its holder has it so).
struct ValeurImportee {
  enum class Genre { entier, reel, texte } genre = Genre::texte;
  qint64 entier = 0;
  double reel = 0;
  QStringView texte;
  std::string_view utf8;  // used instead of texte when not empty
};

class ValeursImport {
 public:
  // Called once per value of a cell: rank 0 for a single value, 1, 2, … for
  // the items of a list.
  using Ecrire = std::function<void(int rang, const ValeurImportee&)>;

  virtual ~ValeursImport() = default;
  // The rows, one respondent each.
  virtual qsizetype lignes() const = 0;
  // The values of one cell of row `ligne` (from 0) and of the `colonne`-th
  // imported column; nothing for an empty cell.
  virtual void cellule(qsizetype ligne, qsizetype colonne, const Ecrire& ecrire) const = 0;
};

// Rows of JSON values, as callers that build an import by hand hold them: a
// cell is null, a text, an integer, a finite real or a list of these; any
// other value is refused by the store when written ("Une valeur importée est
// un texte ou un nombre fini, pas …").
class ValeursJson : public ValeursImport {
 public:
  explicit ValeursJson(const QList<QList<Json>>& lignes) : lignes_(lignes) {}
  qsizetype lignes() const override { return lignes_.size(); }
  void cellule(qsizetype ligne, qsizetype colonne, const Ecrire& ecrire) const override;

 private:
  const QList<QList<Json>>& lignes_;
};

}  // namespace tessamuro
