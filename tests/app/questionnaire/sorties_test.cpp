// The identity of printed questionnaires: short code, QR payloads, and the
// sentence of a display condition.
#include "qt/exemple_questionnaire.h"
#include "questionnaire/sorties.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace tessamuro {
namespace {

const AppLocalizations& fr() { return app_localizations::lookupAppLocalizations(QLocale(QLocale::French)); }
const AppLocalizations& en() { return app_localizations::lookupAppLocalizations(QLocale(QLocale::English)); }

const QString id = QStringLiteral("3f2a9c1e-77b0-4d2e-9a51-0c6d2e8f1b33");

TEST(InfosSortie, CodeCourt) {
  struct Cas {
    const char* id;
    const char* code;
  };
  for (const Cas& c : {Cas{"3f2a9c1e-77b0-4d2e-9a51-0c6d2e8f1b33", "TM-3F2A"}, Cas{"a-b", "TM-AB"},
                       Cas{"--ab-c-d-e", "TM-ABCD"}, Cas{"", "TM-"}}) {
    EXPECT_EQ(InfosSortie{.idProjet = c.id}.code(), c.code);
  }
}

TEST(InfosSortie, CodesQr) {
  const InfosSortie simple{.idProjet = id, .version = 4, .langue = "fr", .exemplaire = std::nullopt};
  EXPECT_EQ(simple.codeQr(3), "TESSAMURO|1|3f2a9c1e-77b0-4d2e-9a51-0c6d2e8f1b33|4|3");
  InfosSortie copie = simple;
  copie.exemplaire = 12;
  EXPECT_EQ(copie.codeQr(1), "TESSAMURO|2|3f2a9c1e-77b0-4d2e-9a51-0c6d2e8f1b33|4|1|12");
  // What the paper-form reader accepts: 5 or 6 fields, whole numbers.
  for (const QString& texte : {simple.codeQr(10), copie.codeQr(2)}) {
    const QStringList champs = texte.split('|');
    EXPECT_EQ(champs.size(), copie.exemplaire && texte.startsWith("TESSAMURO|2") ? 6 : 5);
    EXPECT_EQ(champs[0], "TESSAMURO");
  }
  // An identifier holding "%1" is copied as it is.
  const InfosSortie piege{.idProjet = "x%1%2", .version = 7};
  EXPECT_EQ(piege.codeQr(2), "TESSAMURO|1|x%1%2|7|2");
}

TEST(Sorties, PhraseDuFiltre) {
  const Questionnaire q = exemple::complet();
  const LibellesSortie lfr = types::libellesSortie(fr());
  const LibellesSortie len = types::libellesSortie(en());
  const Question& radio = q.sections[0].questions[3];  // if q-medias = 1
  const Question& avis = q.sections[1].questions[3];   // if q-sexe ≠ 9
  EXPECT_EQ(sorties::phraseDuFiltre(q, radio, "fr", lfr), "Si Q2 = Radio");
  EXPECT_EQ(sorties::phraseDuFiltre(q, avis, "fr", lfr), "Si Q1 ≠ Refus");
  EXPECT_EQ(sorties::phraseDuFiltre(q, avis, "en", lfr), "Si Q1 ≠ Refused");
  EXPECT_EQ(sorties::phraseDuFiltre(q, avis, "fr", len), "If Q1 ≠ Refus");
  EXPECT_EQ(sorties::phraseDuFiltre(q, q.sections[0].questions[0], "fr", lfr), "");
  // A condition on a deleted question or a missing code says nothing.
  Question perdue = avis;
  perdue.condition->question = "disparue";
  EXPECT_EQ(sorties::phraseDuFiltre(q, perdue, "fr", lfr), "");
  perdue.condition = Condition{.question = "q-sexe", .code = "7"};
  EXPECT_EQ(sorties::phraseDuFiltre(q, perdue, "fr", lfr), "");
}

}  // namespace
}  // namespace tessamuro
