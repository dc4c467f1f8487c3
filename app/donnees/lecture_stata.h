// The Stata data file reader: the binary releases 113 to 115 and the tagged
// releases 117 to 119, in either byte order. Rules kept: the file is read once
// from memory and never past its end; no count the file declares sizes an
// allocation before its bytes are there; "." gives an empty cell, ".a" to
// ".z" non-response categories of their own.
#pragma once

#include "donnees/fichier_lu.h"

#include <QByteArrayView>

namespace tessamuro::stata {

// The file as a table: one column per variable and one row per case, value
// labels as categories when they cover the data, ".a" to ".z" as labelled
// non-responses, daily dates as ISO dates, %tc and %tC moments as ISO
// date-times, the data label as its title. Throws ErreurImport (illisible).
FichierLu lireDta(QByteArrayView octets);

}  // namespace tessamuro::stata
