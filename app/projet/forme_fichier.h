// What an opening checks before it trusts a file's content: that the file is
// as long as its pages say, and that its tables and indexes have the shapes
// the program creates. Both run before SQLite's integrity check, which reads
// every page and evaluates every index expression: a cut file or a costly
// index must be refused before that, not found by it (or never: the check
// reads no record's payload, so a cut record passes it).
#pragma once

#include "projet/base_sqlite.h"

#include <QList>
#include <QPair>
#include <QString>

namespace tessamuro::forme_fichier {

// Refuses (ErreurProjet abime) a file shorter or longer than its page count
// times its page size. Read in one read transaction, after SQLite has read the
// schema (so that its own recovery of a hot journal comes first); skipped in
// WAL mode, where the newest pages live beside the file.
void controlerTaille(sqlite::Connexion& base, const QString& chemin);

// Compares every table and index the program creates with the shapes of a
// new file of format `version`:
// - a missing table, a missing or different column, a column the program
//   could not fill (NOT NULL without default, generated, part of a key), a
//   missing or different constraint index: abime;
// - an index the program does not create (another name, or a known name on
//   another table, with other columns, an expression or a condition):
//   elementInconnu naming it.
// Extra tables, and extra columns that are nullable or have a default, stay.
// True when every one of those tables was made by the program's own
// statements, as in a new file (so its columns are those of a new file).
bool controlerForme(sqlite::Connexion& base, qint64 version, const QString& chemin);

// The undo triggers of a new file (historique::declencheursAttendus of its tables).
const QList<QPair<QString, QString>>& declencheursDUnNouveauFichier();

}  // namespace tessamuro::forme_fichier
