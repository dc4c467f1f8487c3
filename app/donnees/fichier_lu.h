// The neutral table every data-file reader returns: headers, the cells column
// by column, and the labels the format carries, if any; and the bound of what
// one reading may build, which follows the bytes it reads rather than a size.
#pragma once

#include "donnees/colonne_valeurs.h"
#include "donnees/erreur_import.h"
#include "projet/variable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace tessamuro {

// A cell: a text, or none for an empty cell.
using Cellule = std::optional<QString>;
using LigneLue = QList<Cellule>;

namespace importation {

// What one reading may build for the bytes it reads (the file's own, and
// what it inflates): 16 times as many, and 1 MiB for any file. A file within
// 100 MB then holds whatever its bytes hold (a million rows, 6,000 columns
// with their labels), while a small file that would make much of little (a
// 40 KB line of 10,000 one-letter columns, a dictionary of a million
// variables for one case) is refused, before it costs more than that.
inline constexpr qint64 multipleLu = 16;
inline constexpr qint64 reserveLue = qint64{1} << 20;
// What one column costs an import beyond its cells: its header, label, kind
// and categories as read, its proposal, the import page's record of it and
// its prepared values (about 1.5 KB measured; counted low).
inline constexpr qint64 coutColonne = 1024;
// What one row costs an import beyond its cells: the respondent it becomes,
// whose identifier and place the store holds while it writes the answers
// (40 bytes). A file of a few bytes a row (one-byte codes of one variable,
// one-letter lines) is refused past the multiple.
inline constexpr qint64 coutLigne = 48;
// The respondents of the first rows are not weighed against the bytes: a
// million of them (one answer each, a byte or two a row) is the field's
// size, whatever the file's. Past them, each row counts its 48 bytes.
inline constexpr qint64 reserveLignes = qint64{64} << 20;
constexpr qint64 coutLignes(qint64 lignes) { return std::max<qint64>(0, coutLigne * lignes - reserveLignes); }
// The table a reading makes (rows times columns, empty cells included) holds
// at most 16 cells per byte read, and a million cells for any file: rows
// padded to a wide header past what was read are refused.
inline constexpr qint64 multipleTable = 16;
inline constexpr qint64 reserveTable = qint64{1} << 20;

// The bytes read and built by one reading.
class BudgetLecture {
 public:
  explicit BudgetLecture(qint64 octetsLus = 0) : lus_(octetsLus) {}
  // More bytes read: a part or a block inflated.
  void lire(qint64 octets) { lus_ += octets; }
  // Bytes built; past the bound, the file is too large.
  void construire(qint64 octets) {
    construits_ += octets;
    if (construits_ > limite()) throw ErreurImport(RaisonImport::tropGros);
  }
  qint64 limite() const { return multipleLu * lus_ + reserveLue; }
  qint64 lus() const { return lus_; }
  qint64 construits() const { return construits_; }

 private:
  qint64 lus_ = 0;
  qint64 construits_ = 0;
};

}  // namespace importation

struct FichierLu {
  QStringList entetes;  // one per column, may be blank
  // The cells, one column per index from the first; a column past the end of
  // the list holds no cell, and a row past a column's fin() none there.
  QList<ColonneValeurs> colonnes;
  qsizetype nombreLignes = 0;
  // The variable label of each column; none when the format carries none.
  std::optional<QStringList> libelles;
  // Per column, its value labels or none; none when the format carries none.
  std::optional<QList<std::optional<QList<Modalite>>>> modalites;
  // Per column, the kind its format declares ("nombre", "texte"…), or an empty
  // text to detect it from the cells; none when the format declares none.
  std::optional<QStringList> types;
  // The file's own label ("Enquête de validation 2024"), empty without one.
  QString titre;
  // Each row is a case of a statistical file: the cleaning keeps the rows
  // whose every cell is empty (a respondent who answered nothing).
  bool casComplets = false;
  // The bytes the reading read (the file's, and what it inflated), for the
  // bound of the table the cleaning makes.
  qint64 octetsLus = 0;

  // The columns of the table: the headers and the columns of cells.
  qsizetype largeur() const { return std::max(entetes.size(), colonnes.size()); }
  Cellule cellule(qsizetype ligne, qsizetype colonne) const {
    return colonne < colonnes.size() ? colonnes[colonne].cellule(ligne) : std::nullopt;
  }
  // A row as a list of cells, as wide as the table: for small tables and tests.
  LigneLue ligne(qsizetype i) const;
  QList<LigneLue> enLignes() const;
  // A table given by rows (of their own lengths), as small readers and tests
  // have it.
  static FichierLu depuisLignes(QStringList entetes, const QList<LigneLue>& lignes);
};

namespace importation {

// A table read row by row (text files, workbooks), within a reading's bound:
// each header cell, each column and each value is counted as it is kept.
class TableLue {
 public:
  explicit TableLue(BudgetLecture& budget) : budget_(budget) {}
  // The next header cell (an empty text for an empty one).
  void entete(const QString& texte);
  // A cell of the current row, not empty; columns in any order, once each.
  void cellule(qsizetype colonne, QStringView texte);
  void nombre(qsizetype colonne, double x);
  // The current row is over; it is counted when it had a cell.
  void finirLigne();
  bool ligneVide() const { return !valeur_; }
  // The table; headers that end the header row empty are dropped (the
  // cleaning drops their columns). What the columns kept will cost the
  // import is counted here, once every byte is read.
  FichierLu finir();

 private:
  ColonneValeurs& colonne(qsizetype j);
  BudgetLecture& budget_;
  FichierLu lu_;
  QList<bool> comptees_;  // the columns kept (a header or a value)
  qsizetype gardees_ = 0;
  qsizetype entetesVides_ = 0;  // empty headers not kept yet
  bool valeur_ = false;
};

}  // namespace importation

}  // namespace tessamuro
