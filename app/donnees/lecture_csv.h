// The reader of delimited text files (CSV, TXT, TSV) as people and programs
// write them: the encoding found from the byte-order mark or from the bytes
// (UTF-8, else Windows-1252), the separator counted on the first line, cells
// quoted or not. An unclosed quote runs to the end of the file; only a text
// that holds U+0000, which no text file does, is refused. What a file builds
// follows its bytes (the bound of fichier_lu.h): a file holds as many rows
// and columns as its bytes do, each cell kept in its column at 8 bytes (a
// number) or its text once, and a small file that would make much of little
// is refused before it does.
#pragma once

#include "donnees/fichier_lu.h"

#include <QByteArrayView>
#include <QString>

namespace tessamuro::importation {

// The text of a file: UTF-8 after the mark EF BB BF (malformed sequences
// become U+FFFD); UTF-16 after FF FE (little-endian) or FE FF (big-endian),
// an odd last byte ignored; else strict UTF-8 when the bytes are, else
// Windows-1252.
QString decoder(QByteArrayView octets);

// ";", "," or a tab: the one found most often on the first line (up to the
// first line feed outside double quotes, quoted characters not counted); on a
// tie the earlier of that order, except that a tab file (`tsv`) then takes the
// tab; ";" when none occurs.
QChar separateur(QStringView texte, bool tsv = false);

// The rows of a delimited text; the first row gives the headers. Unquoted
// cells are trimmed, quoted ones kept as they are; an empty cell is none.
// What the cleaning would drop is left out as it is read: the rows after the
// first without any value, and the empty headers that end the first. Throws
// ErreurImport: vide when there is no row at all, illisible when the decoded
// text holds U+0000 (a binary file), tropGros past the reading's bound.
FichierLu lireCsv(QByteArrayView octets, bool tsv = false);

// A text without Unicode white space or byte-order mark at either end.
QString rogner(QStringView texte);
bool blanc(QStringView texte);

}  // namespace tessamuro::importation
