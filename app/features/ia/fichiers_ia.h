// What the AI screens make of a picked file: the text of an office or text
// file, read here, or the file itself for the AI to read when its media type
// is one the AI takes.
#pragma once

#include "appareil.h"

#include <QString>

#include <optional>

namespace tessamuro::fichiers_ia {

// The ten media types the AI reads as files (pictures, PDF, sound).
bool luParIa(const QString& media);

// The text of an office file (none when its format cannot be read) or of a
// text file (media "text/…" or a name ending in .txt, .md or .csv, decoded as
// UTF-8, malformed sequences replaced); none for any other file. Throws
// ErreurTailleImport for an office file beyond the import limits.
std::optional<QString> texteDe(const FichierRecu& fichier);

// The sentence shown for a file beyond the import limits.
QString tropVolumineux();

}  // namespace tessamuro::fichiers_ia
