// Keys of encrypted project files. Deriving a key from a password costs about
// 0.2 s by design, and the store opens a file for every operation; so the key
// derived for a (file, password, file salt) is kept in memory for the running
// process, never on disk, and later openings give SQLCipher the raw key.
#pragma once

#include "projet/base_sqlite.h"
#include "systeme/disque.h"

#include <QString>

namespace tessamuro::fichier_projet {

// Sets the key of a connection just opened on an encrypted file and reads the
// schema to prove it. The connection may be reopened on the way. Throws
// ErreurSqlite when the password does not open the file.
void appliquerCle(sqlite::Connexion& base, const QString& chemin, const QString& motDePasse);

// Forgets the derived keys of a file (its password is no longer known).
void oublierClesDerivees(const QString& chemin);

using disque::synchroniserFichier;

}  // namespace tessamuro::fichier_projet
