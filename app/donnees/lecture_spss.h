// The SPSS system file reader: ".sav" files, uncompressed or bytecode-
// compressed, in either byte order, and ".zsav" files of zlib blocks.
// Rules kept: the file is read once from memory and never past its end; no
// count the file declares sizes an allocation before its bytes are there; the
// inflated blocks never exceed 200 MiB, and what the data decodes to is
// weighed against the bytes read (fichier_lu.h) before its cases are made;
// declared missing values (discrete, ranges, long strings) stay missing;
// texts are decoded by the character set the file declares.
#pragma once

#include "donnees/fichier_lu.h"
#include "donnees/fichier_spss.h"

#include <QByteArrayView>

namespace tessamuro {

namespace spss {

// Decodes the file. Throws ErreurSpss for a malformed file (among them a
// very long string whose width the variables after it cannot hold),
// ErreurTailleImport when the inflated blocks would pass 200 MiB, and
// ErreurImport (tropGros) past the reading's bound of fichier_lu.h.
FichierSpss lireSav(QByteArrayView octets);

}  // namespace spss

namespace importation {

// The file as a table: one column per variable and one row per case, value
// labels as categories when they cover the data, declared missing values as
// non-responses, SPSS dates as ISO dates and date-times, the file label as
// its title. Throws ErreurImport (tropGros, illisible): tropGros past 200 MiB
// inflated, and past the reading's bound (each variable and each case
// counted at what the import makes of it before any is made).
FichierLu lireSpss(QByteArrayView octets);

// The table of an SPSS record (the conversion step of lireSpss).
FichierLu versFichierLu(FichierSpss spss);

}  // namespace importation

}  // namespace tessamuro
