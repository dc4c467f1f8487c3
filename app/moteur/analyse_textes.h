// The texts of analysis results in French and English: numbers,
// percentages, p-values, strength words, the names of tests, coefficients and
// analyses, the one-line report of a test and the sentence of an engine error.
// The analysis and indicator screens, the charts, the reports and the sampling
// screen all write their numbers here, so one number reads the same
// everywhere. Every function is pure and never fails: a missing or non-finite
// value gives an empty text.
#pragma once

#include "l10n/app_localizations.h"
#include "moteur/resultat.h"
#include "systeme/json_souple.h"

#include <QString>

#include <optional>

namespace tessamuro::analyse_textes {

// The number with exactly `decimales` decimals, digits grouped by three, in
// the language of `m` (decimal comma in French); never a signed zero.
QString nb(const AppLocalizations& m, std::optional<double> valeur, int decimales = 2);
// A count or a degree of freedom: no decimal when whole, else one.
QString entier(const AppLocalizations& m, std::optional<double> valeur);
// A percentage (0 to 100) with one decimal: "12,5 %" in French, "12.5%" in English.
QString pct(const AppLocalizations& m, std::optional<double> valeur);
// A confidence interval, a list of exactly two numbers: "de 1,20 à 3,40" in
// French, "1.20 to 3.40" in English; empty for anything else.
QString intervalle(const AppLocalizations& m, const Json& intervalle);
// "p < 0,001" below 0.001, else "p = " and the value with three decimals.
QString ecrireP(const AppLocalizations& m, std::optional<double> p);

// The p-value a test's verdict rests on: the exact one of a Fisher test, the
// test's own otherwise.
std::optional<double> pDuTest(const Json& test);

// The strength word of a coefficient's absolute value.
QString force(const AppLocalizations& m, double coefficient);

QString nomCoefficient(const AppLocalizations& m, const QString& methode);
QString nomTest(const AppLocalizations& m, const QString& methode);
QString nomTestApparie(const AppLocalizations& m, const QString& methode);
QString nomPaires(const AppLocalizations& m, const QString& methode);
QString nomAnalyse(const AppLocalizations& m, Analyse analyse);
// The hint on the variables the analysis needs.
QString aideAnalyse(const AppLocalizations& m, Analyse analyse);

// The test on one line in the usual scientific style, for instance
// "χ² (2, n = 250) = 7.82; p = 0.020; Cramér's V = 0.13".
QString ligneTest(const AppLocalizations& m, const Json& test, std::optional<double> n = std::nullopt);

// The sentence shown instead of a result for an engine error code.
QString messageMoteur(const AppLocalizations& m, const QString& code);

}  // namespace tessamuro::analyse_textes
