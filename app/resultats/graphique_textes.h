// The texts around the chart of a result, in French and English: its default
// title and subtitle, its source line with the sample size and the test, the
// names of the chart types, and the number writer of its value labels; and
// the drawing of a result that puts them together with its data and settings.
// The chart screen, the report and the project page all write them here, so a
// chart reads the same wherever it is shown.
#pragma once

#include "donnees/tableau.h"
#include "l10n/app_localizations.h"
#include "moteur/resultat.h"
#include "resultats/graphique.h"
#include "resultats/recette.h"

#include <QString>

#include <optional>

namespace tessamuro::graphique_textes {

// The display name of the table's variable held by that role of the recipe;
// empty when the role is absent or its variable is not in the table.
QString nomDuRole(const Tableau& tableau, const Recette& recette, const char* role);
// By the recipe's analysis, from the display names of its variables; a
// variable no longer in the table gives an empty name.
QString titreResultat(const AppLocalizations& m, const Tableau& tableau, const Recette& recette);
// By the result's kind and the chart type; empty for most other kinds.
QString _sousTitre(const AppLocalizations& m, const Tableau& tableau, const Recette& recette, const Resultat& resultat,
                   TypeGraphique type);
// The reply's "total" (frequencies, cross tables), "repondants" (multiple
// choice) or "effectif" (the others); none without it.
std::optional<double> effectifResultat(const Resultat& resultat);
// "Source : {source}, n = {n}." then, when the reply has a test, its line.
QString sourceResultat(const AppLocalizations& m, const Resultat& resultat, const QString& source);
QString nomType(const AppLocalizations& m, TypeGraphique type);
// A value with that many decimals in the language of `m`.
graphique::Ecriture ecriture(const AppLocalizations& m);

// The chart of the result drawn as `type` at `largeur` points: the settings'
// own title and subtitle when set, these defaults otherwise.
Dessin dessinerResultat(const AppLocalizations& m, const DonneesGraphique& donnees, const QString& source,
                        const Recette& recette, const Reglages& reglages, const Resultat& resultat, double largeur,
                        const Tableau& tableau, TypeGraphique type);

}  // namespace tessamuro::graphique_textes
