// The SAS transport file reader (XPORT versions 5 and 8/9): the first data set
// of the file, its label and its variables' labels, SAS dates, date-times and
// times as ISO texts, the special missing values ._ and .A to .Z as
// non-responses. Numbers are IBM
// hexadecimal floating point. Rules kept: the file is read from memory and
// never past its end; a declared variable count never creates more variables
// than the file holds descriptors for.
#pragma once

#include "donnees/fichier_lu.h"

#include <QByteArrayView>

#include <optional>

namespace tessamuro::sas_xpt {

// The first data set as a table, one row per observation; the format has no
// value labels, so the only categories are the special missing values met. Throws ErreurImport (formatInconnu when the file does not begin as
// a transport file, illisible, vide).
FichierLu lireXpt(QByteArrayView octets);

// One numeric value: sign, base-16 exponent biased by 64, 56-bit fraction;
// bytes past the eighth ignored, missing ones counted as zeros. None for the
// missing values ".", "._" and ".A" to ".Z".
std::optional<double> nombreIbm(QByteArrayView octets);

}  // namespace tessamuro::sas_xpt
