// The printed questionnaire: what outside tools find in the PDF (qpdf, poppler,
// zbar), the corner marks and QR codes of the rendered pages, and the tick
// boxes and texts each kind of question draws, recorded by a paint engine.
#include "qt/exemple_questionnaire.h"
#include "questionnaire/mise_en_page.h"
#include "questionnaire/sortie_pdf.h"
#include "qt/outils_documents.h"
#include "qt/peinture_enregistree.h"
#include "systeme/code_qr.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>

namespace tessamuro {
namespace {

using exemple::fe;

using essais::executer;
// Both fonts are QByteArray and the printing code takes the bold one first, so swapping the two
// arguments would still compile.
const QByteArray& grasse() { return essais::policeGrasse(); }
const QByteArray& normale() { return essais::policeNormale(); }

// Source of the fixed printed words, such as "Consigne". It is chosen apart from
// InfosSortie::langue, which selects the questionnaire's own texts, and the tests mix the two to
// tell them apart.
const AppLocalizations& fr() { return app_localizations::lookupAppLocalizations(QLocale(QLocale::French)); }
const AppLocalizations& en() { return app_localizations::lookupAppLocalizations(QLocale(QLocale::English)); }

// Identity printed on the pages. The QR code carries idProjet whole, followed by the version,
// while the footer shortens it to its first four characters in capitals, TM-3F2A. The number of
// copies is passed to the document separately.
const InfosSortie infos{.idProjet = "3f2a9c1e-77b0-4d2e-9a51-0c6d2e8f1b33", .version = 4, .langue = "fr",
                        .exemplaire = std::nullopt};

// TM_SORTIES_TESTS must be a string literal defined by the build, since it is joined to the next
// literal at compile time. mkpath succeeds when the folder already exists, so the tests can call
// this in whatever order they run.
QString dossierSorties() {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/questionnaire");
  QDir().mkpath(dossier);
  return dossier;
}

using Trace = essais::PeintureEnregistree;

// Paints one page, counted from 0, on a recording device and not on pixels, so that tests can
// inspect the shapes, lines and strings the page drew.
Trace tracer(const sortie_pdf::QuestionnaireImprime& doc, int page) {
  essais::EnregistrementPeinture e;
  {
    // The inner block destroys the painter before the record is read: QPainter ends its work on
    // the device in its destructor and must not outlive that device.
    QPainter p(&e);
    doc.peindrePage(p, page);
  }
  return e.peinture;
}

// Tick boxes: the 9 × 9 paths (corner marks and QR codes are filled otherwise).
int cases(const Trace& t) {
  // A box is known by its size alone, within 0.01 pt of 9 × 9. These are bounding rectangles, so
  // the round boxes of a grid count too.
  return int(std::count_if(t.chemins.begin(), t.chemins.end(), [](const QRectF& r) {
    return std::abs(r.width() - 9) < 0.01 && std::abs(r.height() - 9) < 0.01;
  }));
}

// Same size rule as in cases, returning the rectangles in the order recorded. Change the two
// conditions together, or counts and positions would disagree.
std::vector<QRectF> casesDe(const Trace& t) {
  std::vector<QRectF> r;
  for (const QRectF& c : t.chemins)
    if (std::abs(c.width() - 9) < 0.01 && std::abs(c.height() - 9) < 0.01) r.push_back(c);
  return r;
}

// Builds the document without a logo. At 0, exemplaires gives a single copy without a number; the
// interface language and the identity can be replaced for tests that need others.
sortie_pdf::QuestionnaireImprime imprimer(const Questionnaire& q, int exemplaires = 0,
                                          const AppLocalizations& m = fr(), const InfosSortie& i = infos) {
  return sortie_pdf::QuestionnaireImprime(q, i, types::libellesSortie(m), std::nullopt, grasse(), normale(),
                                          exemplaires);
}

// A single section and no consent text, so the tick boxes found on its pages come from q alone.
Questionnaire uneQuestion(Question q) {
  return Questionnaire{.sections = {Section{.titre = {{"fr", "Unique"}}, .questions = {std::move(q)}}},
                       .titre = {{"fr", "Essai"}}};
}

// --- Outside tools on the full example --------------------------------------

TEST(QuestionnairePdf, OutilsExterieursEtQuatorzeTypes) {
  const Questionnaire q = exemple::complet();
  // Two copies let the checks tell the printed page numbers, which run over the whole document,
  // from those in the QR codes, which restart with each copy.
  const QByteArray pdf = sortie_pdf::questionnaireEnPdf(q, infos, types::libellesSortie(fr()), std::nullopt,
                                                        grasse(), normale(), 2);
  const QString chemin = dossierSorties() + "/complet.pdf";
  {
    // The enclosing block closes the file, which flushes it, before the outside tools open it by
    // its path.
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
  }
  executer("qpdf", {"--check", chemin});
  const QString info = executer("pdfinfo", {chemin});
  // pdfinfo pads its labels with spaces, hence the regular expression.
  EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Enquête ménages"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Tessamuro"))) << info.toStdString();
  const QString fonts = executer("pdffonts", {chemin});
  // An embedded subset carries a tag before the font's name, so the names are searched for inside
  // the output.
  EXPECT_TRUE(fonts.contains("Inter-Regular") && fonts.contains("Inter-Bold")) << fonts.toStdString();

  // The same document built directly, to learn its page count; it must ask for the same 2 copies
  // as the file.
  const sortie_pdf::QuestionnaireImprime doc = imprimer(q, 2);
  const int pages = doc.nombrePages();
  // Copies have equal lengths. An odd total would make parCopie wrong and the QR checks based on
  // it misleading.
  ASSERT_EQ(pages % 2, 0);
  const int parCopie = pages / 2;
  // -layout keeps words where they stand on the page, and "-" sends the text to standard output.
  const QString texte = executer("pdftotext", {"-layout", chemin, "-"});
  // The texts, in order, in the questionnaire language; the fixed words in the
  // interface language.
  qsizetype depuis = 0;
  for (const char* attendu :
       {"Institut national", "Enquête réalisée avec Tessamuro", "Enquête ménages", "Bonjour", "Acceptez-vous ?",
        "Oui", "Non", "A. Profil", "Q1*. Sexe", "Consigne : Ne pas lire les réponses", "Homme", "Femme", "Refus",
        "Q2. Quels médias suivez-vous ?", "Autre", "(précisez)", "Q3. Âge", "Si Q2 = Radio",
        "Q4. Confiance dans la radio", "1 = aucune", "Aucune", "Totale", "B. Opinions", "Q5. Classez ces priorités",
        "Rang", "Eau", "Q6. Satisfaction par service", "Satisfait", "Insatisfait", "Santé", "École",
        "Q7. Nom du village", "Si Q1 ≠ Refus", "Q8. Votre avis", "Q9. Date", "____ / ____ / ________", "Q10. Heure",
        "____ h ____", "Q11. Position", "Position GPS : à relever avec l'application", "Q12. Photo du lieu",
        "Photo : à relever avec l'application", "Q13. Commentaire oral", "Enregistrement audio : à relever",
        "Q14. Signature", "* Réponse obligatoire", "Questionnaire TM-3F2A · version 4 · Exemplaire n° 001"}) {
    // Starting at the previous hit is what proves the order. A text not found leaves depuis where
    // it was, so one failure does not drag the following ones down.
    const qsizetype ici = texte.indexOf(QString::fromUtf8(attendu), depuis);
    EXPECT_GE(ici, 0) << attendu;
    if (ici >= 0) depuis = ici;
  }
  // The last page shows the total twice, which proves that the numbering runs on through the
  // second copy.
  EXPECT_TRUE(texte.contains(QStringLiteral("Page %1 sur %2").arg(pages).arg(pages)));
  EXPECT_TRUE(texte.contains("Exemplaire n° 002"));

  // Every rendered page: four corner marks centred 21 pt from the nearest
  // edges, white around them, and a QR code with the page's identity.
  const double dpi = 150;
  // The resolution given here must match dpi, which px uses to find its pixels.
  executer("pdftoppm", {"-r", "150", "-png", chemin, dossierSorties() + "/complet"});
  for (int i = 0; i < pages; ++i) {
    SCOPED_TRACE(i);
    // pdftoppm pads page numbers to the width of the last one: complet-1.png in a document of 8
    // pages, complet-01.png in one of 12. Two digits suffice below 100 pages.
    const QString png = QStringLiteral("%1/complet-%2.png").arg(dossierSorties()).arg(i + 1, pages >= 10 ? 2 : 1, 10,
                                                                                     QLatin1Char('0'));
    const QImage image(png);
    ASSERT_FALSE(image.isNull()) << png.toStdString();
    // A point is 1/72 inch, so at 150 dpi a mark centred at 21 pt is sampled at pixel 43 (43.75
    // cut down).
    const auto px = [&](double points) { return int(points * dpi / 72); };
    const double l = mise_en_page::largeurPage, h = mise_en_page::hauteurPage;
    for (const QPointF centre : {QPointF(21, 21), QPointF(l - 21, 21), QPointF(21, h - 21), QPointF(l - 21, h - 21)}) {
      EXPECT_LT(qGray(image.pixel(px(centre.x()), px(centre.y()))), 60) << centre.x() << "," << centre.y();
      // Still dark at 4.5 pt from the centre and white at 7 pt: the mark's half-width must lie
      // between the two.
      for (const QPointF ecart : {QPointF(-4.5, 0), QPointF(4.5, 0), QPointF(0, -4.5), QPointF(0, 4.5)})
        EXPECT_LT(qGray(image.pixel(px(centre.x() + ecart.x()), px(centre.y() + ecart.y()))), 60);
      for (const QPointF dehors : {QPointF(-7, 0), QPointF(7, 0), QPointF(0, -7), QPointF(0, 7)})
        EXPECT_GT(qGray(image.pixel(px(centre.x() + dehors.x()), px(centre.y() + dehors.y()))), 200);
    }
    // With 3 pages a copy, index 4 gives copy 4 / 3 + 1 = 2 and, below, page 4 % 3 + 1 = 2 of that
    // copy.
    const int exemplaire = i / parCopie + 1;
    // After the name come the format, the project, the version, the page within the copy and the
    // copy. Format 2 is the one that ends with a copy number.
    const QString attendu = QStringLiteral("TESSAMURO|2|3f2a9c1e-77b0-4d2e-9a51-0c6d2e8f1b33|4|%1|%2")
                                .arg(i % parCopie + 1)
                                .arg(exemplaire);
    // The QR code in the top-right region of the page, read by zxing and zbar.
    const QImage coin = image.copy(px(l / 2), 0, px(l / 2), px(150));
    // Comparing with a list of one element also fails if a second code is read in that corner.
    EXPECT_EQ(code_qr::lire(coin), QStringList{attendu});
    // zbar gets the whole page. All symbologies are switched off before QR is switched on, so
    // ruled lines cannot be taken for a bar code, and --raw leaves out the type prefix.
    EXPECT_EQ(executer("zbarimg", {"--raw", "-q", "-Sdisable", "-Sqrcode.enable", png}).trimmed(), attendu);
  }
}

// --- Boxes and texts of each kind -------------------------------------------

TEST(QuestionnairePdf, UneCaseParReponseValeurEtCellule) {
  struct Cas {
    const char* nom;
    Question question;
    int cases;
  };
  // The columns come from reponses and the rows from lignes: 3 × 4 = 12 boxes.
  Question grille{.type = "tableau", .texte = {{"fr", "Grille"}},
                  .reponses = {exemple::rep("1", "Oui", "Yes"), exemple::rep("2", "Non", "No"),
                               exemple::rep("3", "NSP", "DK")},
                  .lignes = {exemple::rep("a", "A", "A"), exemple::rep("b", "B", "B"), exemple::rep("c", "C", "C"),
                             exemple::rep("d", "D", "D")}};
  // The order matters: cas[2] and cas[3] are read again by index after the loop. A scale without
  // bounds gets 5 boxes, one from 0 to 20 gets 11, and one whose minimum exceeds its maximum gets
  // none. Ranking and number questions expect 0, as what they draw for the answer is not a 9 pt
  // box.
  const Cas cas[] = {
      {"echelle 0 à 20", Question{.type = "echelle", .texte = {{"fr", "É"}}, .minimum = 0, .maximum = 20}, 11},
      {"echelle par défaut", Question{.type = "echelle", .texte = {{"fr", "É"}}}, 5},
      {"echelle inversée", Question{.type = "echelle", .texte = {{"fr", "É"}}, .minimum = 6, .maximum = 2,
                                    .etiquetteMin = {{"fr", "Bas"}}, .etiquetteMax = {{"fr", "Haut"}}}, 0},
      {"echelle 2,5 à 4", Question{.type = "echelle", .texte = {{"fr", "É"}}, .minimum = 2.5, .maximum = 4}, 2},
      {"grille 3 × 4", grille, 12},
      {"choix unique", Question{.type = "choix_unique", .texte = {{"fr", "C"}},
                                .reponses = {exemple::rep("1", "a", "a"), exemple::rep("2", "b", "b")}}, 2},
      {"classement", Question{.type = "classement", .texte = {{"fr", "C"}},
                              .reponses = {exemple::rep("1", "a", "a"), exemple::rep("2", "b", "b")}}, 0},
      {"nombre", Question{.type = "nombre", .texte = {{"fr", "N"}}}, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const auto doc = imprimer(uneQuestion(c.question));
    // Page 0 is the one traced below, so boxes on a second page would go uncounted.
    ASSERT_EQ(doc.nombrePages(), 1);
    EXPECT_EQ(cases(tracer(doc, 0)), c.cases);
  }
  // Scale values: 3 and 4 for a minimum of 2.5; labels alone when reversed.
  const Trace t = tracer(imprimer(uneQuestion(cas[3].question)), 0);
  // On the list, contains matches a whole string, so a 2 inside a longer text does not count.
  EXPECT_TRUE(t.textes.contains("3") && t.textes.contains("4") && !t.textes.contains("2"));
  const Trace inverse = tracer(imprimer(uneQuestion(cas[2].question)), 0);
  EXPECT_TRUE(inverse.textes.contains("Bas") && inverse.textes.contains("Haut"));
  // Grid boxes are round, in rows: 4 rows of 3.
  const auto boites = casesDe(tracer(imprimer(uneQuestion(grille)), 0));
  ASSERT_EQ(boites.size(), 12u);
  // With 3 boxes to a row, index 3 opens the second row and index 2 closes the first.
  EXPECT_LT(boites[0].top(), boites[3].top());
  EXPECT_DOUBLE_EQ(boites[0].top(), boites[2].top());
}

TEST(QuestionnairePdf, ConsentementEtChoixAutre) {
  Questionnaire q = uneQuestion(Question{
      .type = "choix_multiple", .texte = {{"fr", "Médias"}},
      .reponses = {exemple::rep("1", "Radio", "Radio"),
                   ReponseProposee{.code = "9", .libelle = {{"fr", "Autre"}}, .autre = true}}});
  // Consent brings its own pair of boxes on top of the two answers, hence 4 below.
  q.consentement = {{"fr", "D'accord ?"}};
  const Trace t = tracer(imprimer(q), 0);
  // Two consent boxes and two answer boxes; "Oui" before "Non".
  EXPECT_EQ(cases(t), 4);
  const auto oui = t.textes.indexOf("Oui");
  EXPECT_GE(oui, 0);
  EXPECT_GT(t.textes.indexOf("Non"), oui);
  // The strings are joined because this text may be drawn as part of a longer one, which an exact
  // match on the list would miss.
  EXPECT_TRUE(t.textes.join(' ').contains("(précisez)"));
  // The question is not marked as required, so the footnote that explains the asterisk must be
  // absent.
  EXPECT_FALSE(t.textes.join(' ').contains("Réponse obligatoire"));
}

TEST(QuestionnairePdf, VideSectionsSansQuestionsEtEnTete) {
  // With no section at all, the document still has a first page to paint, with its title, marks
  // and code.
  Questionnaire vide{.sections = {}, .titre = {{"fr", "Rien"}}};
  const Trace t = tracer(imprimer(vide), 0);
  EXPECT_EQ(cases(t), 0);
  EXPECT_TRUE(t.textes.contains("Rien"));
  // Corner marks and the QR code; the QR code is 44 pt square at the top right.
  const auto qr = std::find_if(t.chemins.begin(), t.chemins.end(), [](const QRectF& r) { return r.width() > 40; });
  // The iterator must point at a shape before the lines below read it.
  ASSERT_NE(qr, t.chemins.end());
  EXPECT_NEAR(qr->right(), mise_en_page::largeurPage - 42, 0.01);
  EXPECT_NEAR(qr->top(), 42, 0.01);
  // Together with the search for more than 40, this holds the width between 40 and 44.01 pt.
  EXPECT_LE(qr->width(), 44.01);
  // A section without questions still takes its letter and prints its heading.
  Questionnaire sections{.sections = {Section{.titre = {{"fr", "Seule"}}}}, .titre = {{"fr", "T"}}};
  EXPECT_TRUE(tracer(imprimer(sections), 0).textes.join(' ').contains("A. Seule"));
}

TEST(QuestionnairePdf, ExemplairesNumerotes) {
  // 3 copies: each copy starts on its own page, its QR pages count from 1.
  const Questionnaire q = exemple::complet();
  const auto une = imprimer(q);
  const auto trois = imprimer(q, 3);
  ASSERT_EQ(trois.nombrePages(), 3 * une.nombrePages());
  // Page indexes count from 0, so une.nombrePages() is the first page of the second copy; its
  // printed number is one more.
  const QString texte = tracer(trois, une.nombrePages()).textes.join(' ');
  EXPECT_TRUE(texte.contains("Exemplaire n° 002")) << texte.toStdString();
  EXPECT_TRUE(texte.contains(QStringLiteral("Page %1 sur %2").arg(une.nombrePages() + 1).arg(trois.nombrePages())));
  // At 200 dpi the code, 42 to 86 pt from the top, spans about pixels 117 to 239, within the 300
  // rows kept. The ending 1|2 reads as page 1 of copy 2.
  EXPECT_EQ(code_qr::lire(trois.image(une.nombrePages(), 200).copy(800, 0, 853, 300)),
            QStringList{"TESSAMURO|2|3f2a9c1e-77b0-4d2e-9a51-0c6d2e8f1b33|4|1|2"});
  // 0 and negative numbers give one unnumbered copy: format 1.
  for (int n : {0, -2}) {
    const auto doc = imprimer(q, n);
    EXPECT_EQ(doc.nombrePages(), une.nombrePages());
    EXPECT_FALSE(tracer(doc, 0).textes.join(' ').contains("Exemplaire"));
    // Format 1 stops at the page number, with no copy field, in step with the missing "Exemplaire"
    // on the page.
    EXPECT_EQ(code_qr::lire(doc.image(0, 200).copy(800, 0, 853, 300)),
              QStringList{"TESSAMURO|1|3f2a9c1e-77b0-4d2e-9a51-0c6d2e8f1b33|4|1"});
  }
}

TEST(QuestionnairePdf, MotsFixesDansLaLangueDeLInterface) {
  // English interface, questionnaire printed in French: the texts are French,
  // the fixed words English.
  const Trace t = tracer(imprimer(exemple::complet(), 0, en()), 0);
  const QString texte = t.textes.join(' ');
  EXPECT_TRUE(texte.contains("Survey carried out with Tessamuro"));
  EXPECT_TRUE(texte.contains("Enquête ménages"));
  EXPECT_TRUE(texte.contains("Instruction : Ne pas lire les réponses"));
  // infos is constant and shared by the tests, so the language is changed on a copy.
  InfosSortie anglais = infos;
  anglais.langue = "en";
  const QString texteEn = tracer(imprimer(exemple::complet(), 0, fr(), anglais), 0).textes.join(' ');
  EXPECT_TRUE(texteEn.contains("Household survey"));
  // One line with two sources: the word before the colon follows the interface, the sentence after
  // it the questionnaire language.
  EXPECT_TRUE(texteEn.contains("Consigne : Do not read the answers"));
}

TEST(QuestionnairePdf, BlocsEntiersEtQuestionsPlusGrandesQuUnePage) {
  // Question blocks are never split when they fit: each starts where its
  // heading starts.
  Section longue{.titre = {{"fr", "Longue"}}};
  // Forty questions of the same height force several page breaks, where a block cut in two would
  // show.
  for (int i = 0; i < 40; ++i)
    longue.questions.push_back(Question{.type = "texte_long", .texte = {{"fr", QStringLiteral("Question %1").arg(i)}}});
  const auto doc = imprimer(Questionnaire{.sections = {longue}, .titre = {{"fr", "T"}}});
  EXPECT_GT(doc.nombrePages(), 2);
  int questions = 0;
  for (int i = 0; i < doc.nombrePages(); ++i) {
    const Trace t = tracer(doc, i);
    // The four ruled lines of each question stay on its page.
    const auto regles = std::count_if(t.traits.begin(), t.traits.end(),
                                      [](const QLineF& l) { return std::abs(l.length() - 511.28) < 0.01; });
    // The trailing space keeps the footer's "Questionnaire TM-3F2A" out of the count. Matching the
    // start of the string relies on the question's number being drawn as a separate string.
    const auto titres = std::count_if(t.textes.begin(), t.textes.end(),
                                      [](const QString& x) { return x.startsWith("Question "); });
    const bool barre = t.textes.contains("A. Longue");  // the section's rule
    // The section's rule is as long as an answer line, 511.28 pt, hence the extra one: a page with
    // the heading and 5 questions has 4 × 5 + 1 = 21. A block split between pages would upset the
    // count on both.
    EXPECT_EQ(regles, 4 * titres + (barre ? 1 : 0)) << "page " << i;
    questions += int(titres);
  }
  // No heading may be lost at a page break or repeated after it.
  EXPECT_EQ(questions, 40);

  // A list of 250 countries and a grid of 120 rows do not fit on a page: they
  // continue on the next pages, every box still drawn once.
  Question pays{.type = "choix_unique", .texte = {{"fr", "Pays"}}};
  for (int i = 1; i <= 250; ++i)
    pays.reponses.push_back(ReponseProposee{.code = QString::number(i),
                                            .libelle = {{"fr", QStringLiteral("Pays numéro %1").arg(i)}}});
  // Two answers over the 120 rows added below make 240 boxes, and the row labels run from 0 to
  // 119.
  Question grille{.type = "tableau", .texte = {{"fr", "Grille"}},
                  .reponses = {exemple::rep("1", "Oui", "Yes"), exemple::rep("2", "Non", "No")}};
  for (int i = 0; i < 120; ++i)
    grille.lignes.push_back(ReponseProposee{.code = QString::number(i), .libelle = {{"fr", QString::number(i)}}});
  const auto grand = imprimer(Questionnaire{.sections = {Section{.questions = {pays, grille}}}, .titre = {{"fr", "T"}}});
  ASSERT_GT(grand.nombrePages(), 3);
  int total = 0;
  for (int i = 0; i < grand.nombrePages(); ++i) {
    const Trace t = tracer(grand, i);
    total += cases(t);
    // The upper limit of 86 pt is the 42 pt margin plus the 44 pt of the QR code, so boxes stay
    // below the header on continued pages too. The lower one leaves 8 pt above the bottom margin.
    for (const QRectF& c : casesDe(t)) {
      // Inside the content area, above the footer.
      EXPECT_GT(c.top(), 42 + 44);
      EXPECT_LT(c.bottom(), mise_en_page::hauteurPage - 42 - 8);
    }
  }
  // Equality catches both a box lost at a break and one drawn again on the next page.
  EXPECT_EQ(total, 250 + 240);
  // A grid that goes on to another page names its columns again there.
  for (int i = 0; i < grand.nombrePages(); ++i) {
    const Trace t = tracer(grand, i);
    // 119 labels the last row, so this picks the page where the grid ends, which has its column
    // names only if they are repeated.
    if (cases(t) > 0 && t.textes.contains("119")) {
      EXPECT_TRUE(t.textes.contains("Oui") && t.textes.contains("Non"));
    }
  }
  grand.image(0, 100).save(dossierSorties() + "/longue-liste.png");
  // The page count checked above to be over 3 keeps this index valid.
  grand.image(grand.nombrePages() - 2, 100).save(dossierSorties() + "/grande-grille.png");
  const QByteArray pdf = grand.pdf();
  EXPECT_TRUE(pdf.startsWith("%PDF-"));
}

TEST(QuestionnairePdf, LogoEtPolicesIllisibles) {
  // The height equals the 40 pt it is printed at, so at 72 dpi, where a pixel is a point, the logo
  // appears at its own size.
  QImage logo(80, 40, QImage::Format_RGB32);
  logo.fill(Qt::darkCyan);
  QByteArray png;
  QBuffer tampon(&png);
  // The buffer must be open for writing before save, which puts the encoded image into png.
  tampon.open(QIODevice::WriteOnly);
  logo.save(&tampon, "PNG");
  const Questionnaire q = exemple::complet();
  const LibellesSortie l = types::libellesSortie(fr());
  const sortie_pdf::QuestionnaireImprime avecLogo(q, infos, l, png, grasse(), normale());
  // The logo at the top left, 40 pt high; the text column after it.
  const QImage page = avecLogo.image(0, 72);
  EXPECT_EQ(page.pixelColor(45, 45), QColor(Qt::darkCyan));
  // The logo starts at (42, 42) and so reaches (122, 82). This point, (120, 80), and the one
  // above, (45, 45), lie just inside opposite corners, which checks both place and size.
  EXPECT_EQ(page.pixelColor(42 + 78, 80), QColor(Qt::darkCyan));
  // An unreadable image or font is refused by the constructor, before a page is painted. Each call
  // has one bad input, so the exception can be laid to it.
  EXPECT_THROW(sortie_pdf::QuestionnaireImprime(q, infos, l, QByteArray("pas une image"), grasse(), normale()),
               mise_en_page::ErreurMiseEnPage);
  EXPECT_THROW(sortie_pdf::QuestionnaireImprime(q, infos, l, std::nullopt, QByteArray("pas une police"), normale()),
               mise_en_page::ErreurMiseEnPage);
  // The preview of a page, for a look.
  avecLogo.image(0, 110).save(dossierSorties() + "/apercu-logo.png");
}

}  // namespace
}  // namespace tessamuro
