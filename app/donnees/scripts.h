// Plain variable names for the statistics programs that take only ASCII
// letters, digits and "_" in at most 32 characters: the Stata dataset and the
// R and SAS bundles name their variables with them. The bundles: a ZIP of
// the data as CSV (codes, plain names) and a script that reads it and gives
// back what CSV cannot carry (value labels, dates, variable labels). Outside
// texts reach the scripts only as quoted literals or neutralised comments, so
// that running a script never runs a label.
#pragma once

#include "donnees/plan_export.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tessamuro::scripts {

// Accented letters lose their accent ("œ" gives "o", "æ" gives "a"), any other
// character but an ASCII letter, digit or "_" becomes "_" (a character beyond
// the first plane counts as one); "v_" in front of an empty name or one that
// begins with a digit; at most the first 32 characters.
QString nomSimple(const QString& nom);

// One plain name per column of the plan, in column order, unique without
// regard to case: a name already taken is cut to leave room for "_2", "_3"…
// so that it never passes 32 characters.
QStringList noms(const PlanExport& plan);

// The plain names as Stata takes them: a name Stata reserves (if, in, int,
// long, float, double, byte, using, with, strL, str1 to str2045, _all, _b,
// _coef, _cons, _n, _N, _pi, _pred, _rc, _skip) gets "v_" in front, then is
// made unique as above.
QStringList nomsStata(const PlanExport& plan);

// "donnees_R/donnees.csv" and "donnees_R/lire_donnees.R".
QByteArray exporterR(const PlanExport& plan, const QString& titre,
                     const QDateTime& quand = QDateTime::currentDateTimeUtc());
// "donnees_SAS/donnees.csv" and "donnees_SAS/importer_donnees.sas".
QByteArray exporterSas(const PlanExport& plan, const QString& titre,
                       const QDateTime& quand = QDateTime::currentDateTimeUtc());

// The two scripts alone (UTF-8, LF line ends).
QByteArray scriptR(const PlanExport& plan, const QString& titre);
QByteArray scriptSas(const PlanExport& plan, const QString& titre, qsizetype ligneLaPlusLongue);

// Stata and SAS keep a number's or a date's non-responses apart from its
// values as extended missing values: Stata has 26 (".a" to ".z"), SAS 27
// (".A" to ".Z", then "._"). The one each code of `colonne.manquantes` takes,
// in their order: 1 for the first letter, 26 for the last, 27 for "._"; 0
// when none is left, the code then being written as the plain missing value.
// A code that names one (".a", ".B", "._") keeps it; the others take the free
// ones in order; a code met twice takes the same one.
QList<int> lettresManquantes(const ColonneExport& colonne, int lettres);
// The code of an extended missing value in a script: ".A" … ".Z", "._".
QString manquanteSas(int lettre);
// The label of a non-response there: its label, followed by its code in
// brackets unless the code is the missing value itself ("Refus (98)",
// "Refus" for ".a"); the code alone without a label.
QString libelleManquante(const ColonneExport& colonne, const ValeurExport& code);

// A value's text in a script: a whole number below 10^15 as an integer
// (2.0 gives 2), anything else as the CSV writes it.
QString cle(const ValeurExport& valeur);
// An R string literal: backslashes doubled, double quotes escaped, line
// feeds as \n and carriage returns as \r.
QString litteralR(const QString& texte);
// A SAS literal in single quotes, which the macro processor never resolves:
// single quotes doubled, each line break a space.
QString litteralSas(const QString& texte);

}  // namespace tessamuro::scripts
