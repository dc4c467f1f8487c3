// Keys of encrypted project files. Deriving a key from a password costs about
// 0.2 s by design, and the store opens a file for every operation; so the key
// derived for a (file, password, file salt) is kept in memory for the running
// process, never on disk, and later openings give SQLCipher the raw key.
#pragma once

#include "projet/base_sqlite.h"
#include "systeme/disque.h"

#include <QString>

namespace tessamuro::fichier_projet {

// Sets the key of a connection just opened on an encrypted file and reads its
// first page to prove it. The connection may be reopened on the way. Throws
// ErreurSqlite when the password does not open the file.
void appliquerCle(sqlite::Connexion& base, const QString& chemin, const QString& motDePasse);

// Runs "PRAGMA key = " or "PRAGMA rekey = " (`pragma`) with the password as
// an SQL literal. A password holding a NUL is refused before any SQL (the
// text would end inside the literal); a failure carries SQLite's generic
// sentence for its code, never a message that could quote the statement.
// Throws ErreurSqlite.
void executerCle(sqlite::Connexion& base, const QString& pragma, const QString& motDePasse);

// Forgets the derived keys of a file (its password is no longer known).
void oublierClesDerivees(const QString& chemin);

using disque::synchroniserFichier;

}  // namespace tessamuro::fichier_projet
