// The questionnaire as a Word document: the package's three parts, well-formed
// (xmllint), the texts in order, the builders' exact XML, and labels holding
// characters XML forbids.
#include "qt/exemple_questionnaire.h"
#include "questionnaire/sortie_word.h"
#include "qt/outils_documents.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

namespace tessamuro {
namespace {

// Runs questionnaires through `questionnaireEnWord`, unzips the resulting bytes with `ouvrir`,
// then checks the package parts, the raw XML and the paragraph texts that `paragraphes` extracts.
// The tests share the constant `infos`, whose identifier and version end up in the footer line,
// and the French labels from `fr`. `ecrire` puts copies on disk because xmllint reads files. The
// last test depends on two stored reference files and first proves that they still match the
// current output before it trusts their text.
const AppLocalizations& fr() { return app_localizations::lookupAppLocalizations(QLocale(QLocale::French)); }

// The footer expected below comes from here: the first four characters of the identifier, in
// capitals, give TM-3F2A, and `version` gives "version 4".
const InfosSortie infos{.idProjet = "3f2a9c1e-77b0-4d2e-9a51-0c6d2e8f1b33", .version = 4, .langue = "fr",
                        .exemplaire = std::nullopt};

using essais::Paquet;
Paquet ouvrir(const QByteArray& docx) { return essais::ouvrirPaquet(docx); }

using essais::paragraphes;

// Creates the folder if needed and overwrites a file left by an earlier run. The check is an
// EXPECT because an ASSERT cannot be used in a function that returns a value. `f` is closed when
// the function returns, so the bytes are flushed before a caller hands the path to another
// process.
QString ecrire(const QString& nom, const QByteArray& octets) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/questionnaire");
  QDir().mkpath(dossier);
  QFile f(dossier + "/" + nom);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(octets);
  return f.fileName();
}

TEST(QuestionnaireWord, PaquetBienFormeEtTextesDansLOrdre) {
  const QByteArray docx = sortie_word::questionnaireEnWord(exemple::complet(), infos, types::libellesSortie(fr()));
  const Paquet p = ouvrir(docx);
  // An ASSERT, because the `at` calls further down throw if a part is absent. The order of the
  // parts in the package counts too.
  ASSERT_EQ(p.noms, QStringList({"[Content_Types].xml", "_rels/.rels", "word/document.xml"}));
  for (const auto& [nom, contenu] : p.parties) {
    SCOPED_TRACE(nom.toStdString());
    EXPECT_TRUE(contenu.startsWith(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"));
    QProcess xmllint;
    // The slash is replaced so that a part lands directly in the output folder:
    // "word/document.xml" becomes "word_document.xml". The xmllint program must be on the PATH.
    xmllint.start("xmllint", {"--noout", ecrire(QString(nom).replace('/', '_'), contenu)});
    // Also false when the process could not start, so the exit code is read only after a finished
    // run.
    ASSERT_TRUE(xmllint.waitForFinished(30000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
  }
  ecrire("complet.docx", docx);
  EXPECT_TRUE(p.parties.at("_rels/.rels").contains(R"(Target="word/document.xml")"));

  // An empty string stands for a real paragraph without text, so none can be dropped. The grid of
  // Q6 gives one paragraph per cell: a header row with an empty corner, then two rows of a label
  // and two circles, nine in all. Numbering runs on across sections, so section B starts at Q5.
  const QStringList attendus = {
      "Institut national",
      "Enquête réalisée avec Tessamuro",
      "Enquête ménages",
      "Bonjour",
      "Acceptez-vous ?   ☐ Oui   ☐ Non",
      "A. Profil",
      "Q1*. Sexe",
      "Consigne : Ne pas lire les réponses",
      "○ Homme",
      "○ Femme",
      "○ Refus",
      "",
      "Q2. Quels médias suivez-vous ?",
      "☐ Radio",
      "☐ Télévision",
      "☐ Autre (précisez) ____________________",
      "",
      "Q3. Âge",
      "______________",
      "",
      "Si Q2 = Radio",
      "Q4. Confiance dans la radio",
      "1 = aucune",
      "Aucune    ○ 0    ○ 1    ○ 2    ○ 3    ○ 4    ○ 5    ○ 6    ○ 7    ○ 8    ○ 9    ○ 10    Totale",
      "",
      "B. Opinions",
      "Q5. Classez ces priorités",
      "Rang ____   Eau",
      "Rang ____   Routes",
      "Rang ____   Autre",
      "",
      "Q6. Satisfaction par service",
      "", "Satisfait", "Insatisfait",
      "Santé", "○", "○",
      "École", "○", "○",
      "",
      "",
      "Q7. Nom du village",
      QString(70, '_'),
      "",
      "Si Q1 ≠ Refus",
      "Q8. Votre avis",
      QString(70, '_'), QString(70, '_'), QString(70, '_'), QString(70, '_'),
      "",
      "Q9. Date",
      "____ / ____ / ________",
      "",
      "Q10. Heure",
      "____ h ____",
      "",
      "Q11. Position",
      "Position GPS : à relever avec l'application",
      "",
      "Q12. Photo du lieu",
      "Photo : à relever avec l'application",
      "",
      "Q13. Commentaire oral",
      "Enregistrement audio : à relever avec l'application",
      "",
      "Q14. Signature",
      "Signature : ______________________________",
      "",
      "* Réponse obligatoire",
      "Questionnaire TM-3F2A · version 4",
  };
  EXPECT_EQ(paragraphes(p.parties.at("word/document.xml")), attendus);
  // The last paragraph is the footer code, 240 before it; then the A4 section.
  const QString document = QString::fromUtf8(p.parties.at("word/document.xml"));
  EXPECT_TRUE(document.contains(QStringLiteral(R"(<w:spacing w:before="240" w:after="80"/></w:pPr><w:r>)")));
  // Sizes are in twentieths of a point: 1134 is 56.7 points, a margin of 2 cm. The section
  // properties must be the last child of the body, hence a check on the end of the text.
  EXPECT_TRUE(document.endsWith(
      R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" w:bottom="1134" )"
      R"(w:left="1134" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr></w:body></w:document>)"));
}

TEST(QuestionnaireWord, Constructeurs) {
  // The argument is ready-made XML placed as is inside the paragraph; here a bare X stands in for
  // a run. Without options the spacing is 0 before and 80 after.
  EXPECT_EQ(sortie_word::paragraphe("X"), R"(<w:p><w:pPr><w:spacing w:before="0" w:after="80"/></w:pPr>X</w:p>)");
  // With all the options set, the expected string also fixes the order of the properties:
  // keepNext, pBdr, spacing, jc. WordprocessingML defines them as a sequence, so moving one would
  // break the schema even though the XML stays well-formed.
  EXPECT_EQ(sortie_word::paragraphe("X", {.apres = 140, .avant = 240, .centre = true, .garderAvecSuivant = true,
                                          .souligne = true}),
            R"(<w:p><w:pPr><w:keepNext/><w:pBdr><w:bottom w:val="single" w:sz="8" w:space="2" w:color="1A1724"/>)"
            R"(</w:pBdr><w:spacing w:before="240" w:after="140"/><w:jc w:val="center"/></w:pPr>X</w:p>)");
  // A line feed splits the text into two `w:t` elements around a `w:br`, since a raw line feed
  // would not show as a line break in Word. Sizes are in half-points, so 17 means 8.5 points.
  EXPECT_EQ(sortie_word::run("a\nb", {.couleur = "5A546B", .gras = true, .taille = 17}),
            R"(<w:r><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:b/>)"
            R"(<w:color w:val="5A546B"/><w:sz w:val="17"/><w:szCs w:val="17"/></w:rPr>)"
            R"(<w:t xml:space="preserve">a</w:t><w:br/><w:t xml:space="preserve">b</w:t></w:r>)");
  EXPECT_TRUE(sortie_word::run("").endsWith(R"(<w:t xml:space="preserve"></w:t></w:r>)"));
  EXPECT_EQ(sortie_word::cellule("C", 1500), R"(<w:tc><w:tcPr><w:tcW w:w="1500" w:type="dxa"/></w:tcPr>C</w:tc>)");
}

TEST(QuestionnaireWord, GrillesEtLibellesAbimes) {
  struct Cas {
    int reponses;
    const char* largeur;
  };
  // The answer columns share a width of 6000: four get 1500, seven get 857 (6000 / 7, rounded
  // down). The case with no answer makes sure that this division is not a problem; its null width
  // skips the width check.
  for (const Cas& c : {Cas{4, "1500"}, Cas{7, "857"}, Cas{0, nullptr}}) {
    Question grille{.type = "tableau", .texte = {{"fr", "G"}}, .lignes = {ReponseProposee{.code = "a"}}};
    for (int i = 0; i < c.reponses; ++i) grille.reponses.push_back(ReponseProposee{.code = QString::number(i)});
    const Questionnaire q{.sections = {Section{.questions = {grille}}}};
    const QString doc = QString::fromUtf8(
        ouvrir(sortie_word::questionnaireEnWord(q, infos, types::libellesSortie(fr()))).parties["word/document.xml"]);
    const auto cellules = doc.count("<w:tc>");
    // Two rows, the header and the single line "a", each with a label cell plus one cell per
    // answer: 10 cells for four answers, 2 for none.
    EXPECT_EQ(cellules, 2 * (c.reponses + 1));
    if (c.largeur) {
      // The count leaves out the label column, so that column must have another width. The closing
      // quote in the pattern keeps 857 from matching a longer number.
      EXPECT_EQ(doc.count(QStringLiteral(R"(<w:tcW w:w="%1")").arg(c.largeur)), 2 * c.reponses);
    }
  }
  // Imported labels with control characters: the document stays well-formed.
  Question abimee{.type = "choix_unique", .texte = {{"fr", QString("Titre") + QChar(0x08) + " & <b>"}},
                  .reponses = {ReponseProposee{.code = "1", .libelle = {{"fr", QString("Un") + QChar(0x0C)}}}}};
  const Questionnaire q{.sections = {Section{.questions = {abimee}}}, .entete = QString("É") + QChar(0x00)};
  const QByteArray xml =
      ouvrir(sortie_word::questionnaireEnWord(q, infos, types::libellesSortie(fr()))).parties["word/document.xml"];
  const QStringList textes = paragraphes(xml);
  EXPECT_EQ(textes.value(0), "É");
  // The backspace is gone, while the ampersand and the angle brackets come back as plain text,
  // which shows they were escaped and not removed.
  EXPECT_TRUE(textes.contains("Q1. Titre & <b>"));
  EXPECT_TRUE(textes.contains("○ Un"));
  // Without a header the document starts with the credit line.
  const Questionnaire sansEntete{.sections = {}, .entete = "  "};
  EXPECT_EQ(paragraphes(ouvrir(sortie_word::questionnaireEnWord(sansEntete, infos, types::libellesSortie(fr())))
                            .parties["word/document.xml"])
                .value(0),
            "Enquête réalisée avec Tessamuro");
}

TEST(QuestionnaireWord, LuParLibreOffice) {
  // The reference was made by scripts/references/questionnaire_word_libreoffice.sh:
  // LibreOffice Writer converted the example's document to PDF, read back by
  // pdftotext. It still stands for what the writer makes today...
  const QString dossier = QStringLiteral(TM_SOURCES "/tests/app/questionnaire/references/");
  QFile docx(dossier + "questionnaire_libreoffice.docx");
  QFile texte(dossier + "questionnaire_libreoffice.txt");
  ASSERT_TRUE(docx.open(QIODevice::ReadOnly) && texte.open(QIODevice::ReadOnly));
  const QByteArray document =
      ouvrir(sortie_word::questionnaireEnWord(exemple::complet(), infos, types::libellesSortie(fr())))
          .parties["word/document.xml"];
  // Compares the main part and not the whole package, so packaging differences do not matter. A
  // mismatch stops the test, because the PDF text would then describe another document.
  ASSERT_EQ(ouvrir(docx.readAll()).parties["word/document.xml"], document)
      << "run scripts/references/questionnaire_word_libreoffice.sh again";
  // ...and LibreOffice laid out every paragraph, in order (white space aside:
  // the layout spreads the scale and the grid).
  const auto sansEspaces = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s+"))); };
  const QString lu = sansEspaces(QString::fromUtf8(texte.readAll()));
  qsizetype depuis = 0;
  for (const QString& paragraphe : paragraphes(document)) {
    const QString attendu = sansEspaces(paragraphe);
    // An empty text would be found at any position and prove nothing.
    if (attendu.isEmpty()) continue;
    const qsizetype ici = lu.indexOf(attendu, depuis);
    ASSERT_GE(ici, 0) << paragraphe.toStdString();
    // The next search starts after this match, so repeated texts such as "○" need separate
    // occurrences and a paragraph out of order is not found.
    depuis = ici + attendu.size();
  }
}

}  // namespace
}  // namespace tessamuro
