// A data file turned into a table and proposed as project variables: the
// reader chosen by the file's extension (after the size limit), the cleaning
// every format goes through (no empty row, no column without header or
// value, rows all as wide as the headers), and the detection of each column's
// kind and variable name, or of the project variable it completes.
#pragma once

#include "donnees/fichier_lu.h"
#include "projet/variable.h"
#include "systeme/limites_import.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tessamuro::importation {

// The largest data file read, whatever its format (the bound of the ZIP
// reader too).
inline constexpr qint64 tailleFichierMax = limites_import::limiteFichierZip;

// The proposal for one column of a file.
struct ColonneDetectee {
  QString libelle;  // the column's label when the file gives one, else the header
  QString entete;   // the header as read, cleaned
  QString nom;      // the proposed variable name
  QString type;     // "texte", "date", "nombre", "choix_unique", or the matched variable's kind
  std::optional<Variable> existante;  // the project variable the header names

  friend bool operator==(const ColonneDetectee&, const ColonneDetectee&) = default;
};

// The file as picked (only the extension of `nomFichier` counts) read by its
// format's reader, then cleaned. Throws ErreurImport: tropGros past
// tailleFichierMax bytes (before the extension is looked at), formatInconnu
// for another extension, or the reader's and the cleaning's reasons. No
// reader bounds a file's columns, rows or cells by number: each refuses
// only what its bytes do not hold (fichier_lu.h).
FichierLu lireFichier(const QString& nomFichier, const QByteArray& octets);

// Rows with at least one cell (every row of a statistical file, whose rows are
// cases: `casComplets`); columns with a header or a value, their cells moved,
// not copied (a row is as wide as the columns kept, its cells past a column's
// end empty); headers trimmed. Throws ErreurImport: vide when no row or no
// column is left, tropGros when the rows padded to the columns kept would
// make a table past what was read (multipleTable of fichier_lu.h).
FichierLu nettoyer(FichierLu lu);

// The rows whose every cell is empty.
qsizetype lignesVides(const FichierLu& lu);

// One proposal per column of a cleaned file, in order; a kind the file
// declares (`FichierLu::types`) comes before the one the cells suggest. `variables` are the
// project's; `nomPris` tells whether a project variable bears a name.
QList<ColonneDetectee> detecterColonnes(const FichierLu& lu, const QList<Variable>& variables,
                                        const std::function<bool(const QString&)>& nomPris);

// A variable name from a header: lower case, accents dropped, anything but a
// to z and 0 to 9 as "_" (runs as one, none at the ends), at most 32
// characters, "colonne_<numero>" when nothing is left, "v_" before a digit.
QString nomDeVariable(const QString& entete, int numero);

}  // namespace tessamuro::importation
