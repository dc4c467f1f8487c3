/*
 * Turns data errors, values, dates, history entries, filters and measurement levels into the
 * sentences and labels a user reads, in French or English. The functions keep no state of their
 * own: the language comes from the AppLocalizations passed to each call that needs it, and the
 * only statics are constant lookup tables. Values from a table go through ecrireValeur, which
 * hands numbers to ecrireNombre and dates to dateCourte and leaves what remains to the table
 * itself. Filter labels reuse the same number writing, so a bound in a filter reads like the value
 * in a cell. An unknown word or type mostly falls back to a general wording and is not reported as
 * an error.
 */
#include "donnees/donnees_textes.h"

#include "donnees/dates_import.h"
#include "donnees/donnees.h"
#include "donnees/erreur_import.h"
#include "donnees/formule.h"
#include "donnees/import_classeur.h"
#include "projet/base_sqlite.h"
#include "projet/erreur_projet.h"

#include <QDate>
#include <QHash>
#include <QLocale>

#include <cmath>
#include <filesystem>

namespace tessamuro::donnees_textes {

namespace {

// The locale follows the language of the interface and not that of the system, so separators agree
// with the words around them: 1234.5 has a decimal comma in French and a decimal point in English.
QLocale localeDe(const AppLocalizations& m) { return QLocale(m.francais() ? QLocale::French : QLocale::English); }

// Chosen by the public overload once the exact type is known. The switch has no default, so a
// compiler can point out a reason added to the enum without a sentence here; the empty string
// after it only serves a value outside the enum.
QString messageDonnees(const AppLocalizations& m, const ErreurDonnees& e) {
  const QString nom = e.nom();
  switch (e.raison()) {
    // The one reason whose sentence quotes no name, since the error carries an empty one.
    case RaisonDonnees::nomVide: return m.texte(QStringLiteral("Donnez un nom à la variable."), QStringLiteral("Give the variable a name."));
    case RaisonDonnees::nomReserve:
      return m.francais() ? QStringLiteral("Les noms comme « %1 » sont réservés aux questions du questionnaire. "
                                           "Choisissez un autre nom.").arg(nom)
                          : QStringLiteral("Names like “%1” are reserved for the questions of the questionnaire. "
                                           "Choose another name.").arg(nom);
    case RaisonDonnees::nomPris:
      return m.francais() ? QStringLiteral("Une variable s'appelle déjà « %1 ».").arg(nom)
                          : QStringLiteral("A variable is already called “%1”.").arg(nom);
    case RaisonDonnees::sourceInadaptee:
      return m.francais() ? QStringLiteral("Cette opération ne convient pas à la variable « %1 ».").arg(nom)
                          : QStringLiteral("This operation does not suit the variable “%1”.").arg(nom);
    case RaisonDonnees::utilisee:
      return m.francais() ? QStringLiteral("La variable « %1 » en dépend encore. Annulez-la d'abord.").arg(nom)
                          : QStringLiteral("The variable “%1” still depends on it. Undo that one first.").arg(nom);
  }
  return {};
}

// The sign quoted is the one the error carries, and it is read for two reasons only: a sign that
// is not understood, and a variable name that is not a numeric variable of the project.
QString messageFormule(const AppLocalizations& m, const ErreurFormule& e) {
  const QString signe = e.signe();
  switch (e.raison()) {
    case RaisonFormule::vide: return m.texte(QStringLiteral("Écrivez une formule."), QStringLiteral("Write a formula."));
    case RaisonFormule::signeInconnu:
      return m.francais() ? QStringLiteral("Le signe « %1 » n'est pas compris.").arg(signe)
                          : QStringLiteral("The sign “%1” is not understood.").arg(signe);
    case RaisonFormule::variableInconnue:
      return m.francais() ? QStringLiteral("« %1 » n'est pas une variable numérique du projet.").arg(signe)
                          : QStringLiteral("“%1” is not a numeric variable of the project.").arg(signe);
    case RaisonFormule::incomplete:
      return m.texte(QStringLiteral("La formule est incomplète."), QStringLiteral("The formula is incomplete."));
  }
  return {};
}

// Takes the reason alone, as no sentence here quotes anything from the file.
QString messageImport(const AppLocalizations& m, RaisonImport raison) {
  switch (raison) {
    case RaisonImport::formatInconnu:
      return m.texte(QStringLiteral("Ce fichier n'est pas reconnu. Choisissez un fichier Excel (.xlsx), CSV, "
                                    "SPSS (.sav), Stata (.dta) ou SAS (.xpt)."),
                     QStringLiteral("This file is not recognised. Choose an Excel (.xlsx), CSV, SPSS (.sav), "
                                    "Stata (.dta) or SAS (.xpt) file."));
    case RaisonImport::illisible:
      return m.texte(QStringLiteral("Ce fichier n'a pas pu être lu. Enregistrez-le de nouveau depuis son logiciel "
                                    "d'origine, puis réessayez."),
                     QStringLiteral("This file could not be read. Save it again from the program that made it, "
                                    "then try again."));
    case RaisonImport::vide:
      return m.texte(QStringLiteral("Ce fichier ne contient aucune ligne de données."),
                     QStringLiteral("This file contains no data rows."));
    case RaisonImport::tropGros: return m.donneesTropGros();
  }
  return {};
}

}  // namespace

QString messageDonnees(const AppLocalizations& m, const std::exception& erreur) {
  // The dereferenced pointer has the exact type ErreurDonnees, so overload resolution picks the
  // private function above and not this one again. Passing `erreur` itself would recurse without
  // end.
  if (const auto* e = dynamic_cast<const ErreurDonnees*>(&erreur)) return messageDonnees(m, *e);
  if (const auto* e = dynamic_cast<const ErreurFormule*>(&erreur)) return messageFormule(m, *e);
  if (const auto* e = dynamic_cast<const ErreurImport*>(&erreur)) return messageImport(m, e->raison());
  // Reached by any other exception, whose what() text is not shown to the user.
  return m.texte(QStringLiteral("Les données n'ont pas pu être lues. Réessayez."),
                 QStringLiteral("The data could not be read. Try again."));
}

// Joined by concatenation and not with arg(), so a name that itself contains "%1" comes out as
// typed.
QString cite(const AppLocalizations& m, const QString& nom) {
  return m.francais() ? QStringLiteral("« ") + nom + QStringLiteral(" »") : QStringLiteral("“") + nom + QStringLiteral("”");
}

// Tests by type, so a class derived from one of these counts too. The project, SQLite and file
// system errors are accepted here although messageDonnees has no sentence of their own for them
// and gives its general one.
bool erreurDite(const std::exception& erreur) {
  return dynamic_cast<const ErreurDonnees*>(&erreur) || dynamic_cast<const ErreurFormule*>(&erreur) ||
         dynamic_cast<const ErreurProjet*>(&erreur) || dynamic_cast<const sqlite::ErreurSqlite*>(&erreur) ||
         dynamic_cast<const std::filesystem::filesystem_error*>(&erreur);
}

QString ecrireNombre(const AppLocalizations& m, double x) {
  const QLocale locale = localeDe(m);
  // NaN and infinities have no decimals to trim, so they leave before the fixed-point writing.
  if (!std::isfinite(x)) return locale.toString(x);
  // Six decimals at most, then the zeros that add nothing: no rounding to
  // significant digits, so that 1234567.5 keeps every digit.
  QString t = locale.toString(x, 'f', 6);
  // The separator is asked of the locale because it differs by language. In English the comma
  // groups thousands, so looking for a fixed character could cut a number in the wrong place.
  const QString virgule = locale.decimalPoint();
  if (const qsizetype p = t.lastIndexOf(virgule); p >= 0) {
    // The loop stops at the separator, so zeros of the integer part are never touched: 100 is
    // written "100.000000", loses its six decimals and stays "100", while 2.5 goes from "2.500000"
    // to "2.5".
    qsizetype fin = t.size();
    while (fin > p + virgule.size() && t.at(fin - 1) == u'0') --fin;
    // With no decimal left the separator goes as well: "3." becomes "3".
    if (fin == p + virgule.size()) fin = p;
    t.truncate(fin);
  }
  // A value that rounds to zero keeps no sign.
  if (t == locale.negativeSign() + locale.zeroDigit()) return locale.zeroDigit();
  return t;
}

// Whole numbers have their own overload because a double holds integers exactly only up to 2^53;
// 9007199254740993 would lose its last digit on the way through the other one.
QString ecrireNombre(const AppLocalizations& m, qint64 n) { return localeDe(m).toString(n); }

QString ecrireValeur(const AppLocalizations& m, const Tableau& tableau, const Variable& variable,
                     const ValeurDonnee& valeur) {
  // A missing value gives an empty string, before any test on the type of the variable.
  if (valeur.estAucune()) return {};
  if (valeur.estEntier()) return ecrireNombre(m, valeur.entier());
  if (valeur.estReel()) return ecrireNombre(m, valeur.reel());
  if (valeur.estTexte()) {
    const QString& type = variable.type;
    // For the three media types the stored text is replaced by a fixed word, so it is not
    // displayed.
    if (type == QLatin1String("audio")) return m.texte(QStringLiteral("Enregistrement audio"), QStringLiteral("Audio recording"));
    if (type == QLatin1String("image")) return QStringLiteral("Photo");
    if (type == QLatin1String("signature")) return QStringLiteral("Signature");
    // Only a text of ten characters, the length of "2024-03-05", is tried as a date. A longer one,
    // for instance with a time, or one that lireDate or QDate refuses, falls through to the
    // table's own text and so loses nothing.
    if (type == QLatin1String("date") && valeur.texte().size() == 10) {
      if (const auto iso = importation::lireDate(valeur.texte())) {
        const QDate d = QDate::fromString(*iso, Qt::ISODate);
        if (d.isValid()) return dateCourte(m, d);
      }
    }
  }
  return tableau.texte(variable, valeur);
}

// 5 March 2024 gives "05/03/2024" in French and "3/5/2024" in English. An invalid date gives an
// empty string, as QDate::toString does.
QString dateCourte(const AppLocalizations& m, QDate date) {
  return date.toString(m.francais() ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("M/d/yyyy"));
}

// Goes through QLocale because the month is written in letters: "5 mars 2024" or "March 5, 2024".
QString dateLongue(const AppLocalizations& m, QDate date) {
  return QLocale(m.francais() ? QLocale::French : QLocale::English)
      .toString(date, m.francais() ? QStringLiteral("d MMMM yyyy") : QStringLiteral("MMMM d, yyyy"));
}

QString dateHeure(const AppLocalizations& m, const QDateTime& moment) {
  // Converted once, before the date and the time are taken from it, so both belong to the same
  // local moment: 23:30 UTC on the 5th reads 00:30 on the 6th at UTC+1.
  const QDateTime local = moment.toLocalTime();
  return dateCourte(m, local.date()) + QLatin1Char(' ') + local.time().toString(QStringLiteral("HH:mm"));
}

// Builds the line from the entry's word and detail. `nomDe` gives the present name of a variable
// from its identifier and is called only when the entry carries no name.
QString phraseHistorique(const AppLocalizations& m, const ActionJournal& entree,
                         const std::function<QString(const QString&)>& nomDe) {
  const Json& detail = entree.detail;
  const QString& mot = entree.action;
  if (mot == QLatin1String(Donnees::motImport))
    return m.donneesHistoriqueImport(json_souple::texte(detail, "fichier"), json_souple::entier(detail, "lignes", 0));
  // The name the entry carries, so that a variable renamed since keeps the
  // name it had then; else its name of today.
  const auto nomPorte = [&](const Json& porteur) {
    // The type is checked first, so a "nom" that is absent or not a string leads to the lookup by
    // identifier. That identifier is read from the outer detail even when `porteur` is a nested
    // object.
    const Json* nom = json_souple::valeur(porteur, "nom");
    if (nom && nom->is_string()) return json_souple::texte(porteur, "nom");
    return nomDe(json_souple::texte(detail, "variable"));
  };
  if (mot == QLatin1String(Donnees::motAjout)) {
    const QString genre = json_souple::texte(detail, "genre");
    const QString nom = nomPorte(detail);
    if (genre == QLatin1String("regroupement")) return m.texte(QStringLiteral("Regroupement : "), QStringLiteral("Merge: ")) + nom;
    if (genre == QLatin1String("classes"))
      return m.texte(QStringLiteral("Découpage en classes : "), QStringLiteral("Cut into classes: ")) + nom;
    if (genre == QLatin1String("calcul"))
      return m.texte(QStringLiteral("Variable calculée : "), QStringLiteral("Computed variable: ")) + nom;
    // Also the wording for a genre that none of the tests above recognises.
    return m.texte(QStringLiteral("Recodage : "), QStringLiteral("Recoding: ")) + nom;
  }
  if (mot == QLatin1String(Donnees::motMesure))
    return m.texte(QStringLiteral("Type changé : "), QStringLiteral("Type changed: ")) + nomPorte(detail);
  // A correction is named by the name the variable had before it.
  const Json* avant = json_souple::valeur(detail, "avant");
  // No word is tested here: whatever is not an import, an addition or a measurement choice is
  // worded as a correction.
  const QString nom = avant && avant->is_object() ? nomPorte(*avant) : nomDe(json_souple::texte(detail, "variable"));
  return m.texte(QStringLiteral("Fiche corrigée : "), QStringLiteral("Details edited: ")) + nom;
}

QString nomOrigine(const AppLocalizations& m, const QString& origine) {
  if (origine == QLatin1String("mobile")) return QStringLiteral("Mobile");
  if (origine == QLatin1String("en_ligne")) return m.texte(QStringLiteral("En ligne"), QStringLiteral("Online"));
  if (origine == QLatin1String("papier")) return m.texte(QStringLiteral("Papier"), QStringLiteral("Paper"));
  if (origine == QLatin1String("import")) return QStringLiteral("Import");
  // Any origin not named above reads as data entry.
  return m.texte(QStringLiteral("Saisie"), QStringLiteral("Data entry"));
}

QString etiquetteFiltre(const AppLocalizations& m, const Tableau& tableau, const Filtre& filtre) {
  const Variable* v = tableau.variable(filtre.variable());
  // A filter on a variable the table does not know gets an empty label; the caller receives no
  // error.
  if (!v) return {};
  const QString nom = v->libelle.trimmed().isEmpty() ? v->nom : v->libelle;
  const bool fr = m.francais();
  const QString renseignee = m.texte(QStringLiteral("réponse renseignée"), QStringLiteral("answer filled in"));
  QString condition;
  if (const auto* f = dynamic_cast<const FiltreModalites*>(&filtre)) {
    QStringList libelles;
    // Runs over the variable's categories and not over the filter's codes, so labels keep the
    // order of the categories, and a code without a category is left out.
    for (const Modalite& mod : v->modalites)
      if (f->codes().contains(mod.code)) libelles.append(mod.libelle);
    condition = libelles.join(QStringLiteral(", "));
  } else if (const auto* f = dynamic_cast<const FiltreNombre*>(&filtre)) {
    // The tests are on the presence of a bound and not on its value, so a minimum of 0 counts: "0
    // et plus". Both bounds go in with a single arg() call, 18 and 25 giving "de 18 à 25". With
    // neither, the condition is simply that an answer exists.
    const auto min = f->minimum(), max = f->maximum();
    if (min && max)
      condition = fr ? QStringLiteral("de %1 à %2").arg(ecrireNombre(m, *min), ecrireNombre(m, *max))
                     : QStringLiteral("%1 to %2").arg(ecrireNombre(m, *min), ecrireNombre(m, *max));
    else if (min) condition = ecrireNombre(m, *min) + (fr ? QStringLiteral(" et plus") : QStringLiteral(" and over"));
    else if (max) condition = ecrireNombre(m, *max) + (fr ? QStringLiteral(" et moins") : QStringLiteral(" and under"));
    else condition = renseignee;
  } else if (const auto* f = dynamic_cast<const FiltreTexte*>(&filtre)) {
    condition = (fr ? QStringLiteral("contient ") : QStringLiteral("contains ")) + cite(m, f->contient());
  } else if (const auto* f = dynamic_cast<const FiltreRenseignee*>(&filtre)) {
    condition = f->renseignee() ? renseignee : m.texte(QStringLiteral("réponse manquante"), QStringLiteral("missing answer"));
  }
  return nom + (fr ? QStringLiteral(" : ") : QStringLiteral(": ")) + condition;
}

QString nomMesure(const AppLocalizations& m, const QString& mesure) {
  static const QHash<QString, std::pair<const char*, const char*>> noms = {
      {QStringLiteral("nominale"), {"Nominale", "Nominal"}},
      {QStringLiteral("binaire"), {"Binaire", "Binary"}},
      {QStringLiteral("ordinale"), {"Ordinale", "Ordinal"}},
      {QStringLiteral("numerique"), {"Numérique", "Numeric"}},
      {QStringLiteral("choix_multiple"), {"Choix multiple", "Multiple choice"}},
      {QStringLiteral("date"), {"Date", "Date"}},
      {QStringLiteral("gps"), {"Position GPS", "GPS position"}},
      {QStringLiteral("media"), {"Audio ou image", "Audio or image"}},
  };
  // A level outside the table is called text. The table keeps both languages as UTF-8 and is built
  // once; the choice between them is made at each call, so it follows the current language.
  const auto [fr, en] = noms.value(mesure, {"Texte", "Text"});
  return m.texte(QString::fromUtf8(fr), QString::fromUtf8(en));
}

// The keys are those of nomMesure and have to change together: a level added to one table only
// would get the text wording or the "notes" icon here.
QString iconeMesure(const QString& mesure) {
  static const QHash<QString, QString> icones = {
      {QStringLiteral("nominale"), QStringLiteral("label")},
      {QStringLiteral("binaire"), QStringLiteral("label")},
      {QStringLiteral("ordinale"), QStringLiteral("sort")},
      {QStringLiteral("numerique"), QStringLiteral("pin")},
      {QStringLiteral("choix_multiple"), QStringLiteral("checklist")},
      {QStringLiteral("date"), QStringLiteral("calendar_today")},
      {QStringLiteral("gps"), QStringLiteral("place")},
      {QStringLiteral("media"), QStringLiteral("perm_media")},
  };
  return icones.value(mesure, QStringLiteral("notes"));
}

}  // namespace tessamuro::donnees_textes
