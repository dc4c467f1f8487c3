// Identifiers of rows, questionnaire elements and projects: UUID version 4
// texts drawn from the system's secure random source, never from a seeded
// generator, so that two devices never draw the same one.
#pragma once

#include <QString>

namespace tessamuro::identifiants {

// A UUID version 4 text from the system's secure random source.
QString nouvelIdentifiant();
// True for 36 characters of lower-case hexadecimal digits in groups of 8-4-4-4-12.
bool estIdentifiant(const QString& texte);

}  // namespace tessamuro::identifiants
