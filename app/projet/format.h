// The format of a project file: the tables and indexes of format 1, and the
// header values that identify a project file and its format number.
#pragma once

#include <QStringList>

namespace tessamuro::format {

// "TESS" read as a big-endian 32-bit number, at offset 68 of the header.
inline constexpr qint64 identifiantApplication = 1413829459;
// The format every new file gets, and the newest this program reads.
inline constexpr int versionActuelle = 2;

// The twelve variable types and the five respondent origins the tables accept.
const QStringList& typesVariable();
const QStringList& originesRepondant();

// The condition on a row of table repondant for a respondent that counts:
// not deleted, complete, consent not refused (a consent not recorded counts).
inline constexpr const char* repondantCompte =
    "supprime_le IS NULL AND statut = 'complet' AND (consentement IS NULL OR consentement <> 0)";

// The words between single quotes, joined by ", " (the lists of CHECK
// constraints and of the undo triggers' conditions).
QString motsCites(const QStringList& mots);

// The sixteen statements of format 1, in order: thirteen tables, three indexes.
const QStringList& schemaV1();

}  // namespace tessamuro::format
