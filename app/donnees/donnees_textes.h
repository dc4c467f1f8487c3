// The texts of the data screens in French and English: the one sentence of a
// data error, numbers and values as the data table shows them, the name of a
// respondent's origin, the label of a filter chip and the sentence of a data
// change in the history (also the report's method log). Each function is pure
// and never fails; the language is the one of the messages given.
#pragma once

#include "donnees/filtres.h"
#include "donnees/tableau.h"
#include "l10n/app_localizations.h"
#include "projet/piece_jointe.h"

#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>

namespace tessamuro::donnees_textes {

// The sentence of a refused data operation (ErreurDonnees), a formula that
// does not read (ErreurFormule) or a data file refused (ErreurImport); any
// other error, a project error included, says the data could not be read.
QString messageDonnees(const AppLocalizations& m, const std::exception& erreur);
// Whether a data operation's failure is one the screens word with
// messageDonnees: a refusal (ErreurDonnees, ErreurFormule) or a project file
// that could not be opened, read or written. Any other is a fault and passes.
bool erreurDite(const std::exception& erreur);

// A name between the quotes of the language: « nom » in French, “nom” in English.
QString cite(const AppLocalizations& m, const QString& nom);

// A number in the language: digits grouped as its locale groups them, its
// decimal mark, at most six decimals and no trailing zero (1 234,5 in French,
// 1,234.5 in English); never a signed zero.
QString ecrireNombre(const AppLocalizations& m, double x);
QString ecrireNombre(const AppLocalizations& m, qint64 n);

// A value as the data table shows it: empty for none; a number by
// ecrireNombre; the file kinds' words for an audio, image or signature text;
// a stored date of ten characters in the language's short form (05/03/2024,
// 3/5/2024); anything else as the table's text (category labels, a list's
// labels joined by ", ", the text itself).
QString ecrireValeur(const AppLocalizations& m, const Tableau& tableau, const Variable& variable,
                     const ValeurDonnee& valeur);

// A date in the language's short numeric form: day first with two digits in
// French (05/03/2024), month first without padding in English (3/5/2024).
QString dateCourte(const AppLocalizations& m, QDate date);
// A date in words: "14 mars 2025", "March 14, 2025".
QString dateLongue(const AppLocalizations& m, QDate date);
// A moment in local time: its short date, then the 24-hour time
// ("05/03/2024 14:07", "3/5/2024 14:07").
QString dateHeure(const AppLocalizations& m, const QDateTime& moment);

// The sentence of a data entry of the method log ("import",
// "variable_ajoutee", "mesure_choisie", "variable_corrigee"): "Import de
// enquete.csv : 120 lignes", "Recodage : age_r", … The variable is named by
// the name the entry carries, else by `nomDe` applied to its identifier.
QString phraseHistorique(const AppLocalizations& m, const ActionJournal& entree,
                         const std::function<QString(const QString&)>& nomDe);

// "Mobile", "En ligne", "Papier", "Import"; any other origin is data entry.
QString nomOrigine(const AppLocalizations& m, const QString& origine);

// The one-line label of a filter: the variable's label (its name when the
// label is blank), then the condition ("Âge : 2,5 et moins", "Âge: 2.5 and
// under"); empty when the variable is not in the table.
QString etiquetteFiltre(const AppLocalizations& m, const Tableau& tableau, const Filtre& filtre);

// The name of a measurement level ("Nominale" / "Nominal", …; "Texte" / "Text"
// for any other) and the icon that stands for it in lists of variables.
QString nomMesure(const AppLocalizations& m, const QString& mesure);
QString iconeMesure(const QString& mesure);

}  // namespace tessamuro::donnees_textes
