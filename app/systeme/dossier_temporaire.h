// The application's temporary folder, private to the user. Recordings,
// conversions and opened attachments pass through it, so another local user
// must neither read them nor redirect our writes: the folder is made 0700 and
// refused when it is a link, not a folder, or owned by someone else (a name
// under the shared temporary folder can be planted before we start); files in
// it are made 0600, new, and never through a link.
#pragma once

#include "systeme/disque.h"

#include <QByteArrayView>
#include <QDir>
#include <QString>

namespace tessamuro::dossier_temporaire {

// The usual place of the folder: the system's temporary folder followed by
// "tessamuro", with the user's id appended on Unix ("tessamuro-1000") so
// that two users of one computer never meet in one folder.
QString cheminHabituel(const QString& temporaireSysteme);

// Makes `chemin` a private folder of the current user: created with mode
// 0700 (parents as needed) when missing; when present, accepted only if it is
// a real folder (not a link) owned by the user, and its mode narrowed to 0700.
// False when refused or when it cannot be made.
bool preparerDossierPrive(const QString& chemin);

// The application's temporary folder, ready to use: the usual one when it is
// safe, else a new folder with a unique name beside it (the usual name was
// planted by someone else, who keeps it). Empty only when no private folder
// can be made at all.
QString dossierApplication(const QString& temporaireSysteme = QDir::tempPath());

// Files in the folder are written private (0600) and new: systeme/disque.h.
using disque::ecrireFichierPrive;

}  // namespace tessamuro::dossier_temporaire
