// The texts of the data screens in both languages: the sentence of every data
// error, numbers, values as the table shows them, origins, filter labels, and
// the counts of a variable's values.
#include "donnees/dates_import.h"
#include "donnees/donnees.h"
#include "donnees/donnees_textes.h"
#include "donnees/erreur_import.h"
#include "donnees/formule.h"
#include "projet/erreur_projet.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tessamuro {
namespace {

using donnees_textes::ecrireNombre;
using donnees_textes::ecrireValeur;

// Both languages are asked for explicitly, so the expected texts don't depend on the locale of the
// machine running the tests.
const AppLocalizations& fr() { return app_localizations::lookupAppLocalizations(QLocale(QLocale::French)); }
const AppLocalizations& en() { return app_localizations::lookupAppLocalizations(QLocale(QLocale::English)); }

// The expected texts contain accents, quotation marks and narrow spaces, so they are decoded as
// UTF-8 rather than as Latin-1.
QString u(const char* texte) { return QString::fromUtf8(texte); }

TEST(TextesDonnees, UnePhraseParErreur) {
  // The errors are named variables because the table below keeps only pointers to them, as
  // std::exception. They must live until the loop is over.
  const ErreurDonnees nomVide(RaisonDonnees::nomVide, {}), nomReserve(RaisonDonnees::nomReserve, u("q7")),
      nomPris(RaisonDonnees::nomPris, u("score")), inadaptee(RaisonDonnees::sourceInadaptee, u("âge")),
      utilisee(RaisonDonnees::utilisee, u("b"));
  const ErreurFormule vide(RaisonFormule::vide, {}), signe(RaisonFormule::signeInconnu, u("%")),
      inconnue(RaisonFormule::variableInconnue, u("ville")), incomplete(RaisonFormule::incomplete, u("y"));
  const ErreurImport format(RaisonImport::formatInconnu), illisible(RaisonImport::illisible), videImport(RaisonImport::vide),
      tropGros(RaisonImport::tropGros);
  const ErreurProjet projet(RaisonErreurProjet::abime, u("Élément illisible"));
  const std::runtime_error autre("?");
  // messageDonnees receives only the base class and still finds the sentence for the actual type.
  // Not every detail is shown: the incomplete formula carries "y", but its sentence doesn't
  // mention it. A project error and an exception of any unrelated type share one general sentence,
  // without their own text.
  const struct { const std::exception* erreur; const char* fr; const char* en; } cas[] = {
      {&nomVide, "Donnez un nom à la variable.", "Give the variable a name."},
      {&nomReserve, "Les noms comme « q7 » sont réservés aux questions du questionnaire. Choisissez un autre nom.",
       "Names like “q7” are reserved for the questions of the questionnaire. Choose another name."},
      {&nomPris, "Une variable s'appelle déjà « score ».", "A variable is already called “score”."},
      {&inadaptee, "Cette opération ne convient pas à la variable « âge ».", "This operation does not suit the variable “âge”."},
      {&utilisee, "La variable « b » en dépend encore. Annulez-la d'abord.",
       "The variable “b” still depends on it. Undo that one first."},
      {&vide, "Écrivez une formule.", "Write a formula."},
      {&signe, "Le signe « % » n'est pas compris.", "The sign “%” is not understood."},
      {&inconnue, "« ville » n'est pas une variable numérique du projet.", "“ville” is not a numeric variable of the project."},
      {&incomplete, "La formule est incomplète.", "The formula is incomplete."},
      {&format,
       "Ce fichier n'est pas reconnu. Choisissez un fichier Excel (.xlsx), CSV, SPSS (.sav), Stata (.dta) ou SAS (.xpt).",
       "This file is not recognised. Choose an Excel (.xlsx), CSV, SPSS (.sav), Stata (.dta) or SAS (.xpt) file."},
      {&illisible,
       "Ce fichier n'a pas pu être lu. Enregistrez-le de nouveau depuis son logiciel d'origine, puis réessayez.",
       "This file could not be read. Save it again from the program that made it, then try again."},
      {&videImport, "Ce fichier ne contient aucune ligne de données.", "This file contains no data rows."},
      // The sentence names the file's limits only: nothing else bounds a file by size.
      {&tropGros,
       "Ce fichier est trop volumineux : Tessamuro importe des fichiers de 100 Mo au plus, dont aucune partie ne "
       "dépasse 200 Mo une fois décompressée. Réduisez-le ou découpez-le, puis réessayez.",
       "This file is too large: Tessamuro imports files of up to 100 MB, none of whose parts exceeds 200 MB once "
       "uncompressed. Make it smaller or split it, then try again."},
      {&projet, "Les données n'ont pas pu être lues. Réessayez.", "The data could not be read. Try again."},
      {&autre, "Les données n'ont pas pu être lues. Réessayez.", "The data could not be read. Try again."},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(donnees_textes::messageDonnees(fr(), *c.erreur), u(c.fr)) << c.erreur->what();
    EXPECT_EQ(donnees_textes::messageDonnees(en(), *c.erreur), u(c.en)) << c.erreur->what();
  }
}

TEST(TextesDonnees, Nombres) {
  // At most six decimals are kept, rounded, with no trailing zeros: 2/3 gives 0.666667. What
  // rounds to nothing is written "0" without a minus sign, as for -1e-7 and -0.0. French groups
  // digits with the narrow no-break space U+202F; the escape takes exactly four hexadecimal
  // digits, so the digits after it belong to the number.
  const struct { double x; const char* fr; const char* en; } cas[] = {
      {1234.5, "1\u202F234,5", "1,234.5"},
      {1.0 / 3, "0,333333", "0.333333"},
      {2.0 / 3, "0,666667", "0.666667"},
      {-1234567.25, "-1\u202F234\u202F567,25", "-1,234,567.25"},
      {1234567.5, "1\u202F234\u202F567,5", "1,234,567.5"},  // no rounding to significant digits
      {12, "12", "12"},
      {0.1, "0,1", "0.1"},
      {1e-7, "0", "0"},
      {-1e-7, "0", "0"},
      {-0.0, "0", "0"},
      {1e15, "1\u202F000\u202F000\u202F000\u202F000\u202F000", "1,000,000,000,000,000"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(ecrireNombre(fr(), c.x), u(c.fr)) << c.x;
    EXPECT_EQ(ecrireNombre(en(), c.x), u(c.en)) << c.x;
  }
  // This is 2^53 + 1, the first whole number a double can't hold. Written through a double it
  // would end in 992, so integers have to keep their own path.
  EXPECT_EQ(ecrireNombre(en(), qint64(9007199254740993)), u("9,007,199,254,740,993"));
}

TEST(TextesDonnees, Valeurs) {
  // The id serves as the name too, and the label stays empty, so a case can point to its variable
  // by one short word.
  const auto var = [](const char* id, const char* type, QList<Modalite> m = {}) {
    return Variable{u(id), u(id), {}, u(type), {}, {}, std::move(m)};
  };
  const QList<Variable> variables = {
      var("date", "date"),       var("audio", "audio"), var("image", "image"), var("signature", "signature"),
      var("texte", "texte"),     var("nombre", "nombre"),
      var("choix", "choix_unique", {{u("1"), u("Oui"), false}, {u("2"), u("Non"), false}}),
      var("multiple", "choix_multiple", {{u("a"), u("Eau"), false}, {u("b"), u("Gaz"), false}}),
  };
  // The table has variables but no rows: the value to write is passed separately to ecrireValeur.
  const Tableau t(variables, {});
  // The result is dereferenced unchecked, so each case must use an id from the list above.
  const auto v = [&](const char* id) { return *t.variable(u(id)); };
  // The variable's type decides first. A date is rewritten only if it is a real day in one of the
  // two full forms, and "05/03/2024" is read day first, as 5 March. Recordings, photos and
  // signatures show a word instead of the file name. A code without a category is shown as it is,
  // and multiple answers keep the order of the answer: b, a, z gives "Gaz, Eau, z". A number is
  // written in the reader's language even under a text variable.
  const struct { const char* variable; ValeurDonnee valeur; const char* fr; const char* en; } cas[] = {
      {"texte", {}, "", ""},
      {"nombre", 1234.5, "1\u202F234,5", "1,234.5"},
      {"nombre", qint64(1500), "1\u202F500", "1,500"},
      {"texte", 2.5, "2,5", "2.5"},
      {"date", u("2024-03-05"), "05/03/2024", "3/5/2024"},
      {"date", u("05/03/2024"), "05/03/2024", "3/5/2024"},
      {"date", u("2024-3-5"), "2024-3-5", "2024-3-5"},     // eight characters: as stored
      {"date", u("2024-02-30"), "2024-02-30", "2024-02-30"},  // no such day
      {"date", u("le 5 mars"), "le 5 mars", "le 5 mars"},
      {"texte", u("2024-03-05"), "2024-03-05", "2024-03-05"},  // a text is not a date
      {"audio", u("a.m4a"), "Enregistrement audio", "Audio recording"},
      {"image", u("p.jpg"), "Photo", "Photo"},
      {"signature", u("s.png"), "Signature", "Signature"},
      {"choix", u("2"), "Non", "Non"},
      {"choix", u("9"), "9", "9"},
      {"multiple", QStringList{"b", "a", "z"}, "Gaz, Eau, z", "Gaz, Eau, z"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(ecrireValeur(fr(), t, v(c.variable), c.valeur), u(c.fr)) << c.variable << " " << c.fr;
    EXPECT_EQ(ecrireValeur(en(), t, v(c.variable), c.valeur), u(c.en)) << c.variable << " " << c.en;
  }
}

TEST(TextesDonnees, Origines) {
  // A code that is not known, such as "tablette", and an empty one both fall back to the words for
  // data entry.
  const struct { const char* code; const char* fr; const char* en; } cas[] = {
      {"mobile", "Mobile", "Mobile"}, {"en_ligne", "En ligne", "Online"}, {"papier", "Papier", "Paper"},
      {"import", "Import", "Import"}, {"saisie", "Saisie", "Data entry"}, {"tablette", "Saisie", "Data entry"},
      {"", "Saisie", "Data entry"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(donnees_textes::nomOrigine(fr(), u(c.code)), u(c.fr)) << c.code;
    EXPECT_EQ(donnees_textes::nomOrigine(en(), u(c.code)), u(c.en)) << c.code;
  }
}

TEST(TextesDonnees, EtiquettesDesFiltres) {
  // The label of "region" holds only spaces, which counts as having none: its filter is introduced
  // by the name instead. The other two variables show their labels.
  const Tableau t({Variable{u("age"), u("age"), u("Âge"), u("nombre"), {}, {}, {}},
                   Variable{u("region"), u("region"), u("  "), u("choix_unique"), {}, {},
                            {{u("1"), u("Nord"), false}, {u("2"), u("Sud"), false}, {u("3"), u("Centre"), false}}},
                   Variable{u("avis"), u("avis"), u("Avis"), u("texte"), {}, {}, {}}},
                  {});
  // A missing bound changes the sentence, and with neither bound the numeric filter only says that
  // there is an answer. Bounds are written like other numbers, with the comma and narrow space in
  // French. If the filter's variable is not in the table, the label is empty rather than an error.
  const struct { FiltrePtr filtre; const char* fr; const char* en; } cas[] = {
      {std::make_shared<FiltreNombre>(u("age"), std::nullopt, 2.5), "Âge : 2,5 et moins", "Âge: 2.5 and under"},
      {std::make_shared<FiltreNombre>(u("age"), 18, std::nullopt), "Âge : 18 et plus", "Âge: 18 and over"},
      {std::make_shared<FiltreNombre>(u("age"), 18, 1500.5), "Âge : de 18 à 1\u202F500,5", "Âge: 18 to 1,500.5"},
      {std::make_shared<FiltreNombre>(u("age"), std::nullopt, std::nullopt), "Âge : réponse renseignée", "Âge: answer filled in"},
      // Category order, not the filter's; codes of no category are not shown.
      {std::make_shared<FiltreModalites>(u("region"), QStringList{"3", "9", "1"}), "region : Nord, Centre", "region: Nord, Centre"},
      {std::make_shared<FiltreTexte>(u("avis"), u("école")), "Avis : contient « école »", "Avis: contains “école”"},
      {std::make_shared<FiltreRenseignee>(u("avis"), true), "Avis : réponse renseignée", "Avis: answer filled in"},
      {std::make_shared<FiltreRenseignee>(u("avis"), false), "Avis : réponse manquante", "Avis: missing answer"},
      {std::make_shared<FiltreRenseignee>(u("disparue"), false), "", ""},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(donnees_textes::etiquetteFiltre(fr(), t, *c.filtre), u(c.fr)) << c.fr;
    EXPECT_EQ(donnees_textes::etiquetteFiltre(en(), t, *c.filtre), u(c.en)) << c.en;
  }
}

TEST(TextesDonnees, EffectifsDansLOrdreRencontre) {
  const Variable multiple{u("m"), u("m"), {}, u("choix_multiple"), {}, {}, {}};
  // The only category is marked as a non-response. Its code "9" is counted below like any other.
  const Variable choix{u("c"), u("c"), {}, u("choix_unique"), {}, {}, {{u("9"), u("Refus"), true}}};
  // Builds a row from a number, used as the respondent's id too, and the values by variable id. A
  // variable left out of the hash has no answer in that row, as "c" in the second one.
  const auto ligne = [](int numero, QHash<QString, ValeurDonnee> valeurs) {
    Repondant r;
    r.id = QString::number(numero);
    r.numero = numero;
    return Tableau::LigneDonnee{r, std::move(valeurs)};
  };
  const Tableau t({multiple, choix}, {ligne(1, {{u("m"), QStringList{"1", "2"}}, {u("c"), u("9")}}),
                                      ligne(2, {{u("m"), QStringList{"2"}}}),
                                      ligne(3, {{u("m"), QStringList{}}, {u("c"), 2.5}})});
  // Each code of a multiple answer counts once, so the counts add up to 4 for three rows: "1"
  // once, "2" twice, and the empty list once under the empty code. The order is that of first
  // meeting, row by row.
  EXPECT_EQ(t.effectifs(multiple), (QList<QPair<QString, qint64>>{{u("1"), 1}, {u("2"), 2}, {u(""), 1}}));
  // The second row has no answer and counts under the empty code. The number 2.5 is counted under
  // "2.5" with a point: these are raw codes, not texts for the screen.
  EXPECT_EQ(t.effectifs(choix), (QList<QPair<QString, qint64>>{{u("9"), 1}, {u(""), 1}, {u("2.5"), 1}}));
}

TEST(TextesDonnees, DatesTapees) {
  // A null expectation means the text is refused. The year comes first only with hyphens and needs
  // exactly four digits; otherwise the day comes first, separated by a slash, point or hyphen. Day
  // and month take one or two digits. The day must exist: 29 February passes in 2000, divisible by
  // 400, but not in 1900. Only the digits 0 to 9 count, without a sign, and nothing may follow the
  // date except spaces.
  const struct { const char* texte; const char* attendu; } cas[] = {
      {"2024-03-05", "2024-03-05"}, {"2024-3-5", "2024-03-05"}, {" 2024-12-31 ", "2024-12-31"},
      {"05/03/2024", "2024-03-05"}, {"5.3.2024", "2024-03-05"}, {"5-3-2024", "2024-03-05"},
      {"31/01/2024", "2024-01-31"}, {"05/03.2024", "2024-03-05"},  // the two separators may differ
      {"29/02/2024", "2024-02-29"}, {"29/02/2000", "2000-02-29"},
      {"29/02/2023", nullptr},      {"29/02/1900", nullptr},        {"31/04/2024", nullptr},
      {"31/02/2024", nullptr},      {"00/01/2024", nullptr},        {"01/13/2024", nullptr},
      {"01/00/2024", nullptr},      {"2024-13-01", nullptr},        {"2024/03/05", nullptr},
      {"24-03-05", nullptr},        {"05/03/24", nullptr},          {"005/03/2024", nullptr},
      {"05/003/2024", nullptr},     {"05/03/20245", nullptr},       {"2024-03-005", nullptr},
      {"20240-03-05", nullptr},     {"2024-03-05T10:00", nullptr},  {"2024-03", nullptr},
      {"", nullptr},                {"  ", nullptr},                {"05 03 2024", nullptr},
      {"٠٥/٠٣/٢٠٢٤", nullptr},      {"+2024-03-05", nullptr},       {"2024--03-05", nullptr},
  };
  for (const auto& c : cas) {
    // An accepted date comes back in the one form year-month-day with zeros added, so "5.3.2024"
    // and "2024-3-5" both give "2024-03-05".
    const auto d = importation::lireDate(u(c.texte));
    if (c.attendu) {
      EXPECT_EQ(d, u(c.attendu)) << c.texte;
    } else {
      // value_or is needed because the message is for the case where a date was returned, but the
      // expression itself must also be valid without one.
      EXPECT_FALSE(d) << c.texte << " gave " << d.value_or(QString()).toStdString();
    }
  }
}

}  // namespace
}  // namespace tessamuro
