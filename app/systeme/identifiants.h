// Identifiers of rows, questionnaire elements and projects: UUID version 4
// texts drawn from the system's secure random source, never from a seeded
// generator, so that two devices never draw the same one.
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace tessamuro::identifiants {

// A UUID version 4 text from the system's secure random source.
QString nouvelIdentifiant();
// `nombre` of them, as UTF-8, for writers of many rows: the random bytes are
// asked of the system in a few large reads instead of one per identifier.
std::vector<std::string> nouveauxIdentifiants(std::size_t nombre);
// True for 36 characters of lower-case hexadecimal digits in groups of 8-4-4-4-12.
bool estIdentifiant(const QString& texte);

}  // namespace tessamuro::identifiants
