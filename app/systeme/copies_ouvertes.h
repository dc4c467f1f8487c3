// Opened copies and the cleaning of the temporary folder. When the user opens
// an attachment or a document with the system's program, its bytes are
// written as a copy in the sub-folder "ouverts" of the application's
// temporary folder; these rules keep those copies safe and short-lived: the
// names they may take, the kinds of files that may be opened at all, and the
// cleaning at start and at close. Also the safe name offered by save dialogs.
// File-system errors never reach the callers of the two cleanings.
#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace tessamuro::copies_ouvertes {

// The sub-folder "ouverts" of the temporary folder (not created).
QString dossierCopiesOuvertes(const QString& dossierTemporaire);

// The extension to give the opened copy: from the declared type (trimmed,
// lower-cased) by a fixed table, else the name's own extension when it is one
// of the openable ones; nothing when the file must not be opened.
std::optional<QString> extensionOuvrable(const QString& nom, const QString& type);

// The copy's name: the base reduced to ASCII letters, digits, "_" and "-",
// at most 64 of them ("fichier" when none is left), then "." and `extension`.
QString nomCopieOuverte(const QString& base, const QString& extension);

// Each character a file name may not hold on Windows ("<>:\"/\\|?*") and
// each control character (U+0000 to U+001F) replaced by a space; nothing
// else changes. The first step of naming a file after a user's title.
QString espacerInterdits(const QString& texte);

// A safe file name for save dialogs: the last part of a path, without the
// characters Windows forbids, control characters, runs of blanks or leading
// dots; at most 120 characters, keeping its extension; "fichier" when empty.
QString nomSur(const QString& nom);

// Deletes every entry of "ouverts" with everything inside it, without
// following links; the folder itself stays. Synchronous, so that the copies
// are gone before the window closes; errors are skipped.
void viderCopiesOuvertes(const QString& dossierTemporaire);

// The cleaning at start, in a background worker: the opened copies are
// emptied, then the plain files of the temporary folder last modified more
// than 24 hours before the call are deleted; folders and links stay.
QFuture<void> nettoyerTemporaires(const QString& dossierTemporaire);

}  // namespace tessamuro::copies_ouvertes
