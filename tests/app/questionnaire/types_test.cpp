// Names of kinds, study kinds and languages, the fixed words of printed
// questionnaires and the texts of the quality points, in French and English.
#include "questionnaire/types.h"

#include "questionnaire/modele.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QLocale>
#include <QRawFont>

namespace tessamuro {
namespace {

// Checks the lookup functions of `types` against tables of expected French and English texts,
// using `fr` and `en` as the two sources of wording. Codes go in as plain strings, and unknown
// ones are tried as well, since the lookups must return a usable fallback for them. The kinds of
// question are also compared with the list in `modele`, and their icon names are followed through
// the code point table to the icon font itself.
const AppLocalizations& fr() { return app_localizations::lookupAppLocalizations(QLocale(QLocale::French)); }
const AppLocalizations& en() { return app_localizations::lookupAppLocalizations(QLocale(QLocale::English)); }

TEST(Types, NomsDesQuatorzeTypes) {
  struct Cas {
    const char* code;
    const char* francais;
    const char* anglais;
  };
  // The rows follow the order of `modele::typesDeQuestion()`, which the loop at the end compares
  // index by index. The last row, "matrice", is not a known kind: its name is then the code
  // itself, in both languages. A new kind goes before that row, in its place in the list.
  const Cas cas[] = {
      {"choix_unique", "Choix unique", "Single choice"},
      {"choix_multiple", "Choix multiple", "Multiple choice"},
      {"echelle", "Échelle", "Scale"},
      {"classement", "Classement", "Ranking"},
      {"tableau", "Tableau de questions", "Question grid"},
      {"nombre", "Nombre", "Number"},
      {"texte_court", "Texte court", "Short text"},
      {"texte_long", "Texte long", "Long text"},
      {"date", "Date", "Date"},
      {"heure", "Heure", "Time"},
      {"gps", "Position GPS", "GPS position"},
      {"photo", "Photo", "Photo"},
      {"audio", "Enregistrement audio", "Audio recording"},
      {"signature", "Signature", "Signature"},
      {"matrice", "matrice", "matrice"},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(types::nomType(fr(), c.code), QString::fromUtf8(c.francais));
    EXPECT_EQ(types::nomType(en(), c.code), QString::fromUtf8(c.anglais));
  }
  // One row is taken off for the unknown kind: 15 - 1 = 14. A different size stops the test here,
  // before the loop below could read past the end of `cas`.
  ASSERT_EQ(std::size(cas) - 1, size_t(modele::typesDeQuestion().size()));
  for (int i = 0; i < modele::typesDeQuestion().size(); ++i) EXPECT_EQ(modele::typesDeQuestion()[i], cas[i].code);
}

// The code point of a Material icon name in the table delivered with the font; 0 for none.
char32_t pointDeCode(const QString& nom) {
  // The path starts with a colon, so the table is read from the Qt resources built into the
  // program and not from the disk. If it cannot be opened the result is 0, the same as for an
  // unknown name.
  QFile table(QStringLiteral(":/polices/MaterialIcons-codepoints.txt"));
  if (!table.open(QIODevice::ReadOnly)) return 0;
  while (!table.atEnd()) {
    // A line holds a name, a space and a hexadecimal number. Trimming removes the line ending,
    // which would otherwise stay attached to the number and spoil its conversion; lines without
    // exactly two fields are passed over.
    const QList<QByteArray> champs = table.readLine().trimmed().split(' ');
    if (champs.size() == 2 && QString::fromLatin1(champs[0]) == nom) return champs[1].toUInt(nullptr, 16);
  }
  return 0;
}

TEST(Types, IconesDistinctesDansLaPoliceDIcones) {
  const QRawFont police(QStringLiteral(":/polices/MaterialIcons-Regular.ttf"), 24);
  // Everything below queries this font, so a failed load stops the test instead of producing one
  // failure per icon.
  ASSERT_TRUE(police.isValid());
  QSet<QString> vues;
  for (const QString& code : modele::typesDeQuestion()) {
    const QString icone = types::iconeType(code);
    const char32_t point = pointDeCode(icone);
    // Tells a name missing from the table apart from a glyph missing from the font, which the next
    // check covers.
    EXPECT_NE(point, 0u) << code.toStdString();
    EXPECT_TRUE(police.supportsCharacter(point)) << code.toStdString();
    vues.insert(icone);
  }
  // The set drops duplicates, so 14 entries for the 14 kinds means that no two of them share an
  // icon.
  EXPECT_EQ(vues.size(), 14);
  EXPECT_EQ(types::iconeType("matrice"), "help_outline");
  // The fallback icon must be drawable as well, and the next check keeps it out of the icons of
  // real kinds, so that an unknown kind cannot be mistaken for one of them.
  EXPECT_TRUE(police.supportsCharacter(pointDeCode(types::iconeType("matrice"))));
  EXPECT_FALSE(vues.contains(types::iconeType("matrice")));
}

TEST(Types, IconesEtGenresDeReponsesDesTypes) {
  struct Cas {
    const char* code;
    const char* icone;
    bool aDesReponses;
    bool estChoix;
  };
  // The two flags differ on purpose in the rows "classement" and "tableau": these have a list of
  // answers but are not choices. A scale has neither, although it is answered by picking a value.
  // Unknown and empty codes get the fallback icon and false for both.
  const Cas cas[] = {
      {"choix_unique", "radio_button_checked", true, true},
      {"choix_multiple", "check_box", true, true},
      {"echelle", "linear_scale", false, false},
      {"classement", "format_list_numbered", true, false},
      {"tableau", "table_chart", true, false},
      {"nombre", "pin", false, false},
      {"texte_court", "short_text", false, false},
      {"texte_long", "notes", false, false},
      {"date", "event", false, false},
      {"heure", "schedule", false, false},
      {"gps", "location_on", false, false},
      {"photo", "photo_camera", false, false},
      {"audio", "mic", false, false},
      {"signature", "draw", false, false},
      {"matrice", "help_outline", false, false},
      {"", "help_outline", false, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(types::iconeType(c.code), c.icone);
    EXPECT_EQ(types::aDesReponses(c.code), c.aDesReponses);
    EXPECT_EQ(types::estChoix(c.code), c.estChoix);
    // Ties the two lookups together: `typeQuestion` returns a non-null entry exactly when `modele`
    // recognises the code. A kind added on one side alone fails here, provided it has a row in the
    // table.
    EXPECT_EQ(types::typeQuestion(c.code) != nullptr, modele::estTypeDeQuestion(c.code));
  }
}

TEST(Types, NomsDesGenresDEtude) {
  struct Cas {
    const char* genre;
    const char* francais;
    const char* anglais;
  };
  // An empty kind of study and an unrecognised one give the same text, so the caller does not have
  // to tell them apart.
  for (const Cas& c : {
           Cas{"quantitatif", "Enquête par questionnaire", "Questionnaire survey"},
           Cas{"qualitatif", "Entretiens qualitatifs", "Qualitative interviews"},
           Cas{"mixte", "Étude mixte (questionnaire et entretiens)",
               "Mixed-methods study (questionnaire and interviews)"},
           Cas{"marche", "Étude de marché", "Market research"},
           Cas{"opinion", "Sondage d'opinion", "Opinion poll"},
           Cas{"", "Non précisé : tous les types", "Not specified: all types"},
           Cas{"autre", "Non précisé : tous les types", "Not specified: all types"},
       }) {
    EXPECT_EQ(types::nomGenre(fr(), c.genre), QString::fromUtf8(c.francais));
    EXPECT_EQ(types::nomGenre(en(), c.genre), QString::fromUtf8(c.anglais));
  }
}

TEST(Types, LanguesDuQuestionnaire) {
  QStringList codes;
  for (const auto& l : types::languesQuestionnaire()) codes << l.code;
  // The order is part of the check, with French and English first. Adding or moving a language
  // means updating this list.
  EXPECT_EQ(codes, QStringList({"fr", "en", "dyu", "bci", "bm", "sef", "bev", "mos", "wo", "ff", "ha", "yo", "ee",
                                "ln", "sw", "ar", "pt"}));
  EXPECT_EQ(types::nomLangue("fr"), "Français");
  // `nomLangue` takes no localisation: a language is named in its own words whatever the language
  // of the interface. A code that is not in the list, such as "de", comes back unchanged.
  EXPECT_EQ(types::nomLangue("ee"), "Eʋegbe");
  EXPECT_EQ(types::nomLangue("ar"), "العربية");
  EXPECT_EQ(types::nomLangue("de"), "de");
}

TEST(Types, LibellesDeSortie) {
  const LibellesSortie f = types::libellesSortie(fr());
  const LibellesSortie e = types::libellesSortie(en());
  // The members are gathered in a list so that one comparison covers them; their order here must
  // match the expected texts below.
  EXPECT_EQ(QStringList({f.oui, f.non, f.realiseAvec, f.consigne, f.precisez, f.rang, f.obligatoire, f.aRelever,
                         f.signature}),
            QStringList({"Oui", "Non", "Enquête réalisée avec Tessamuro", "Consigne", "précisez", "Rang",
                         "* Réponse obligatoire", "à relever avec l'application", "Signature"}));
  EXPECT_EQ(QStringList({e.oui, e.non, e.realiseAvec, e.consigne, e.precisez, e.rang, e.obligatoire, e.aRelever,
                         e.signature}),
            QStringList({"Yes", "No", "Survey carried out with Tessamuro", "Instruction", "please specify", "Rank",
                         "* Required answer", "to be collected with the application", "Signature"}));
  // The footer happens to read the same in both languages, so these two lines would not notice a
  // mix-up between them.
  EXPECT_EQ(f.pied("TM-3F2A", 4), "Questionnaire TM-3F2A · version 4");
  EXPECT_EQ(e.pied("TM-3F2A", 4), "Questionnaire TM-3F2A · version 4");
  EXPECT_EQ(f.page(1, 2), "Page 1 sur 2");
  EXPECT_EQ(e.page(1, 2), "Page 1 of 2");
  // The copy number is padded with zeros to at least three digits: 7 gives 007 and 12 gives 012,
  // while 1234 is longer and is not cut.
  EXPECT_EQ(f.exemplaire(7), "Exemplaire n° 007");
  EXPECT_EQ(e.exemplaire(7), "Copy no. 007");
  EXPECT_EQ(f.exemplaire(12), "Exemplaire n° 012");
  EXPECT_EQ(f.exemplaire(1234), "Exemplaire n° 1234");
  // The last argument chooses the sign: true gives "=", false gives "≠". The answer's label is
  // inserted as received, so the English sentence further down keeps the French "Non".
  EXPECT_EQ(f.filtre("Q3", "Oui", false), "Si Q3 ≠ Oui");
  EXPECT_EQ(f.filtre("Q3", "Oui", true), "Si Q3 = Oui");
  EXPECT_EQ(e.filtre("Q3", "Non", false), "If Q3 ≠ Non");
  // Map equality fails on an extra key as well as on a missing one, so exactly these three kinds
  // have a name here. The outer parentheses are needed: the preprocessor would otherwise split the
  // macro's argument at the commas inside the braces.
  EXPECT_EQ(e.nomsTypes, (QMap<QString, QString>{{"gps", "GPS position"}, {"photo", "Photo"},
                                                  {"audio", "Audio recording"}}));
  EXPECT_EQ(f.nomsTypes.value("audio"), "Enregistrement audio");
}

TEST(Types, TextesDesPoints) {
  // One empty question serves for the whole table. The points hold its address, so it is declared
  // before them and has to outlive them.
  Question q;
  struct Cas {
    PointQualite point;
    const char* titreFr;
    const char* conseilFr;
    const char* titreEn;
    const char* conseilEn;
  };
  // After the question come its number and two details, which are placed in the texts where the
  // kind of point calls for them. The repeated code "1" goes into the title, the two ranges go
  // into the advice, and "2" then "1" become the favourable and unfavourable counts. Empty details
  // are for kinds whose texts use the number alone.
  const Cas cas[] = {
      {{GenrePoint::texteVide, &q, 3, {}, {}}, "Q3 n'a pas de texte", "Écrivez la question telle qu'elle sera posée.",
       "Q3 has no text", "Write the question as it will be asked."},
      {{GenrePoint::questionDouble, &q, 1, {}, {}}, "Q1 pose deux questions",
       "Une question ne doit demander qu'une réponse. Séparez-la en deux questions.", "Q1 asks two questions",
       "A question should ask for one answer only. Split it into two questions."},
      {{GenrePoint::tropPeuDeReponses, &q, 2, {}, {}}, "Q2 : moins de deux réponses",
       "Proposez au moins deux réponses, ou changez le type de la question.", "Q2: fewer than two answers",
       "Offer at least two answers, or change the question type."},
      {{GenrePoint::codeEnDouble, &q, 4, "1", {}}, "Q4 : le code 1 sert deux fois",
       "Chaque réponse doit avoir son propre code.", "Q4: code 1 is used twice", "Each answer needs its own code."},
      {{GenrePoint::tranchesChevauchent, &q, 5, "18-25", "25-34"}, "Q5 : tranches qui se chevauchent",
       "« 18-25 » et « 25-34 » contiennent une même valeur.", "Q5: overlapping ranges",
       "“18-25” and “25-34” share a value."},
      {{GenrePoint::echelleDesequilibree, &q, 6, "2", "1"}, "Q6 : échelle déséquilibrée",
       "2 réponses favorables pour 1 défavorables. Proposez-en autant de chaque côté.", "Q6: unbalanced scale",
       "2 favourable answers for 1 unfavourable. Offer as many on each side."},
      {{GenrePoint::filtreIncoherent, &q, 12, {}, {}}, "Q12 : filtre incohérent",
       "Le filtre renvoie à une question placée après, supprimée, ou à une réponse qui n'existe plus.",
       "Q12: inconsistent filter",
       "The filter points to a question placed later, deleted, or to an answer that no longer exists."},
  };
  for (const Cas& c : cas) {
    // The result unpacks as the title first, then the advice; both are strings, so swapping the
    // names would still compile.
    const auto [titreFr, conseilFr] = types::textesDuPoint(fr(), c.point);
    const auto [titreEn, conseilEn] = types::textesDuPoint(en(), c.point);
    EXPECT_EQ(titreFr, QString::fromUtf8(c.titreFr));
    EXPECT_EQ(conseilFr, QString::fromUtf8(c.conseilFr));
    EXPECT_EQ(titreEn, QString::fromUtf8(c.titreEn));
    EXPECT_EQ(conseilEn, QString::fromUtf8(c.conseilEn));
  }
}

}  // namespace
}  // namespace tessamuro
