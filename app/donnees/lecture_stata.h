// The Stata data file reader: the binary releases 113 to 115 and the tagged
// releases 117 to 119, in either byte order. Rules kept: the file is read once
// from memory and never past its end; no count the file declares sizes an
// allocation before its bytes are there; missing codes (".", ".a" to ".z")
// give empty cells and never a category.
#pragma once

#include "donnees/fichier_lu.h"

#include <QByteArrayView>

namespace tessamuro::stata {

// The file as a table: one column per variable, value labels as categories
// when they cover the data, daily dates as ISO dates. Throws ErreurImport
// (illisible).
FichierLu lireDta(QByteArrayView octets);

}  // namespace tessamuro::stata
