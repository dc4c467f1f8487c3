// An answer value between JSON (as callers hold it) and SQL (as the file
// keeps it): a text, an integer or a finite real number, stored with its own
// type so that it reads back with the type it was written with.
#pragma once

#include "projet/base_sqlite.h"
#include "systeme/json_souple.h"

#include <QString>

#include <optional>

namespace tessamuro::valeur_reponse {

// The name of the value's type when it is not a text, an integer or a finite
// real ("booléen", "null", "liste", "objet", "nombre non fini"); nothing when it is one.
std::optional<QString> typeRefuse(const Json& valeur);
// The SQL value of an accepted value.
sqlite::Valeur versSql(const Json& valeur);
// Binds an accepted value as versSql gives it, a text as its own UTF-8 bytes
// (no trip through QString): read in place when `enPlace` (the value outlives
// the statement or the next binding of `position`), copied otherwise.
void lier(sqlite::Requete& requete, int position, const Json& valeur, bool enPlace = false);
// A stored value back as JSON; bytes, which no writer stores, read as text.
Json depuisSql(const sqlite::Valeur& valeur);
// The same, read from a column of the current row without a sqlite::Valeur.
Json depuisColonne(const sqlite::Requete& requete, int colonne);

}  // namespace tessamuro::valeur_reponse
