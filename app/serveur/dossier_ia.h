// The project bundle read by the AI assistant: the project's name, a
// questionnaire rebuilt from its data variables (each question named by its
// variable, the key of the answers), its finished interviews and its texts,
// and the fingerprint that lets the backend skip an unchanged bundle.
// Rules kept: the file is only read; media answers never leave the project;
// the answers and the texts of respondents who refused their consent are left
// out, as the data step leaves them out; the same project always gives the
// same bytes, hence the same fingerprint.
#pragma once

#include "systeme/json_souple.h"

#include <QString>

namespace tessamuro {

class FichierProjet;

namespace dossier_ia {

// The bundle of the open project `fichier` named `nom`. An ErreurProjet raised
// while reading passes through.
Json dossierPourIa(FichierProjet& fichier, const QString& nom);

// The first 40 lower-case hexadecimal characters of the SHA-256 digest of the
// bundle's compact UTF-8 JSON text.
QString empreinteDossier(const Json& dossier);

}  // namespace dossier_ia
}  // namespace tessamuro
