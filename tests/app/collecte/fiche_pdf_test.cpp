// The PDF record of a filled questionnaire, as outside tools read it (qpdf,
// pdfinfo, pdffonts, pdftotext): metadata, the exact A4 page, embedded
// fonts, the header repeated on each page, the page count in the footer,
// the draft mark, the texts of unanswered questions, a logo that is no
// picture, and the suggested file name.
#include "collecte/fiche_pdf.h"

#include "qt/outils_documents.h"
#include "questionnaire/mise_en_page.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

namespace tessamuro {
namespace {

using essais::executer;

// The logo is encoded as PNG in memory, so the tests depend on no picture file; the buffer writes
// straight into the byte array that is returned.
QByteArray logoPng() {
  QImage i(120, 40, QImage::Format_RGB32);
  i.fill(QColor(40, 90, 160));
  QByteArray octets;
  QBuffer b(&octets);
  b.open(QIODevice::WriteOnly);
  i.save(&b, "PNG");
  return octets;
}

// The labels of one record. The draft label stays empty unless asked for, and the title carries
// the same number 12 that fiche() gives its respondent.
LibellesFiche libelles(bool brouillon = false) {
  LibellesFiche l;
  l.titre = QStringLiteral("Entretien n° 12");
  l.details = QStringLiteral("Awa · 3 mars 2026 14:05 · GPS 5.3200 ; -4.0100");
  l.sansReponse = QStringLiteral("Sans réponse");
  l.voirPieces = QStringLiteral("Voir les pièces jointes ci-dessous");
  // The note and the footer are functions because their text depends on a value known only while
  // the record is laid out: the note itself, or the page and the total.
  l.note = [](const QString& n) { return QStringLiteral("Note de l'enquêteur : ") + n; };
  l.pied = [](int page, int pages) {
    return QStringLiteral("Réponses recueillies avec Tessamuro · page %1 sur %2").arg(page).arg(pages);
  };
  if (brouillon) l.brouillon = QStringLiteral("Brouillon");
  return l;
}

// A record of `n` answered short texts, then an answer of blanks, a
// signature and a photo without text, one note.
FicheEntretien fiche(int n, bool brouillon = false) {
  // The section ends up with n + 3 questions, so fiche(45) has 48, and the last three always come
  // after the numbered ones.
  Section section;
  for (int i = 1; i <= n; ++i)
    section.questions.push_back(Question{.id = QStringLiteral("t%1").arg(i),
                                         .type = "texte_court",
                                         .texte = {{"fr", QStringLiteral("Question numéro %1").arg(i)}}});
  section.questions.push_back(Question{.id = "blanc", .type = "texte_court", .texte = {{"fr", "Remarque"}}});
  section.questions.push_back(Question{.id = "visa", .type = "signature", .texte = {{"fr", "Signature"}}});
  // This question has a text in English only, while the others have French; the record must still
  // show "View" and not a blank title.
  section.questions.push_back(Question{.id = "vue", .type = "photo", .texte = {{"en", "View"}}});
  // The placed questions reach their question through a pointer, so the questionnaire is shared
  // and handed to the record together with the rows.
  auto q = std::make_shared<const Questionnaire>(Questionnaire{.sections = {section}, .titre = {{"fr", "Eau"}}});
  std::vector<LigneFiche> lignes;
  for (const QuestionPlacee& p : q->questionsPlacees()) {
    // The signature and the photo keep this empty text. The question "blanc" gets three spaces,
    // which is a different case from an empty answer: it must be printed as unanswered.
    QString reponse;
    if (p.question->type == QLatin1String("texte_court"))
      reponse = p.question->id == QLatin1String("blanc") ? QStringLiteral("   ")
                                                          : QStringLiteral("Réponse %1").arg(p.numero);
    lignes.push_back({p, reponse, Json(json_souple::utf8(reponse))});
  }
  Repondant r;
  r.id = QStringLiteral("r-12");
  r.numero = 12;
  r.statut = brouillon ? QStringLiteral("brouillon") : QStringLiteral("complet");
  // The only note hangs on "t1", the first question, which is why the test looks for it on the
  // first page.
  return FicheEntretien(r, std::move(lignes), {{"t1", "Hésitation"}}, q);
}

QString info(const QString& chemin) { return executer("pdfinfo", {chemin}); }

// Builds one PDF, writes it to disk and questions it with outside programs, first about the whole
// document, then page by page, and last about each question.
TEST(FichePdf, OutilsExterieursTroisPagesEtEnTeteRepete) {
  // 45 answered questions fill three pages.
  const QByteArray pdf = fiche_pdf::ficheEnPdf(fiche(45), libelles(), logoPng(), essais::policeGrasse(),
                                               essais::policeNormale(), QStringLiteral("Eau et santé"));
  const QString chemin = essais::ecrireSortie("fiches", "trois-pages.pdf", pdf);
  executer("qpdf", {"--check", chemin});
  const QString i = info(chemin);
  // The line break that closes the pattern makes the title end there, so extra text after "12"
  // would fail.
  EXPECT_TRUE(i.contains(QRegularExpression("Title:\\s+Entretien n° 12\n"))) << i.toStdString();
  EXPECT_TRUE(i.contains(QRegularExpression("Creator:\\s+Tessamuro\n"))) << i.toStdString();
  // A4 is 210 x 297 mm; at 72 points for 25.4 mm this gives 595.28 x 841.89.
  EXPECT_TRUE(i.contains(QRegularExpression("Page size:\\s+595.28 x 841.89 pts"))) << i.toStdString();
  EXPECT_TRUE(i.contains(QRegularExpression("Pages:\\s+3\n"))) << i.toStdString();
  const QString polices = executer("pdffonts", {chemin});
  // pdffonts prints a line of column names and a line of dashes before the fonts, and mid(2) drops
  // both.
  const QStringList lignes = polices.split('\n', Qt::SkipEmptyParts).mid(2);
  ASSERT_EQ(lignes.size(), 2) << polices.toStdString();
  // The "emb" column: each font embedded.
  for (const QString& l : lignes)
    EXPECT_TRUE(l.contains(QRegularExpression("Identity-H\\s+yes\\s"))) << l.toStdString();
  // The names are searched for anywhere in the output, since an embedded subset is listed with a
  // prefix before its font name.
  EXPECT_TRUE(polices.contains("Inter-Bold") && polices.contains("Inter-Regular")) << polices.toStdString();

  // The "-" sends the extracted text to standard output instead of a file.
  const QString texte = executer("pdftotext", {chemin, "-"});
  // pdftotext closes each page with a form feed, so the split leaves an empty piece after the last
  // one, which is skipped.
  const QStringList pages = texte.split(QChar(u'\f'), Qt::SkipEmptyParts);
  ASSERT_EQ(pages.size(), 3);
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    for (const char* entete : {"Eau et santé", "Entretien n° 12", "Awa · 3 mars 2026 14:05 · GPS 5.3200 ; -4.0100"})
      EXPECT_TRUE(pages[p].contains(QString::fromUtf8(entete))) << pages[p].toStdString();
    // Pages are printed from 1 while the loop counts from 0, hence p + 1.
    EXPECT_TRUE(pages[p].contains(QStringLiteral("Réponses recueillies avec Tessamuro · page %1 sur 3").arg(p + 1)));
  }
  // Every block whole on one page, in order; the texts of the unanswered lines.
  for (int n = 1; n <= 45; ++n) {
    // The line break after the number keeps "Question numéro 1" from being found in "Question
    // numéro 10".
    const QString question = QStringLiteral("Question numéro %1\n").arg(n);
    const QString reponse = QStringLiteral("Réponse %1").arg(n);
    // It stays at -1 when no page holds the question; the assertion below then stops the test
    // before the value is used as an index.
    int page = -1;
    for (int p = 0; p < 3; ++p)
      if (pages[p].contains(question)) page = p;
    ASSERT_GE(page, 0) << n;
    EXPECT_TRUE(pages[page].contains(reponse)) << n;
  }
  EXPECT_TRUE(pages[0].contains("Note de l'enquêteur : Hésitation"));
  const QString fin = pages[2];
  // The three closing questions show the two texts for a missing answer: blanks count as
  // unanswered, while a signature or photo without text points to the attachments.
  EXPECT_TRUE(fin.contains(QRegularExpression("Remarque\\s+Sans réponse")));
  EXPECT_TRUE(fin.contains(QRegularExpression("Signature\\s+Voir les pièces jointes ci-dessous")));
  EXPECT_TRUE(fin.contains(QRegularExpression("View\\s+Voir les pièces jointes ci-dessous")));
}

TEST(FichePdf, BrouillonEtEnTeteSansDetails) {
  LibellesFiche l = libelles(true);
  // "GPS" occurs only in the details, so its absence from the extracted text shows that cleared
  // details leave nothing behind.
  l.details.clear();
  const QByteArray pdf = fiche_pdf::ficheEnPdf(fiche(1, true), l, logoPng(), essais::policeGrasse(),
                                               essais::policeNormale(), QStringLiteral("Eau"));
  const QString chemin = essais::ecrireSortie("fiches", "brouillon.pdf", pdf);
  executer("qpdf", {"--check", chemin});
  const QString texte = executer("pdftotext", {chemin, "-"});
  // The draft mark follows the title, joined by a middle dot.
  EXPECT_TRUE(texte.contains("Entretien n° 12 · Brouillon")) << texte.toStdString();
  EXPECT_FALSE(texte.contains("GPS"));
  EXPECT_TRUE(texte.contains("page 1 sur 1"));
}

// Each call spoils one argument and keeps the others valid, so the error can only come from that
// one: bytes that are no picture, an empty logo, then an unreadable bold font.
TEST(FichePdf, LogoIllisibleOuPoliceIllisibleEchouent) {
  const FicheEntretien f = fiche(1);
  EXPECT_THROW(fiche_pdf::ficheEnPdf(f, libelles(), QByteArray("pas une image"), essais::policeGrasse(),
                                     essais::policeNormale(), "Eau"),
               mise_en_page::ErreurMiseEnPage);
  EXPECT_THROW(fiche_pdf::ficheEnPdf(f, libelles(), QByteArray(), essais::policeGrasse(), essais::policeNormale(),
                                     "Eau"),
               mise_en_page::ErreurMiseEnPage);
  EXPECT_THROW(fiche_pdf::ficheEnPdf(f, libelles(), logoPng(), QByteArray("x"), essais::policeNormale(), "Eau"),
               mise_en_page::ErreurMiseEnPage);
}

TEST(FichePdf, NomDeFichier) {
  const struct {
    const char* titre;
    const char* attendu;
  } cas[] = {
      {"Eau et santé", "Eau et santé - Entretien n° 12.pdf"},
      {"Eau/santé", "Eau santé - Entretien n° 12.pdf"},
      {"Avant:après", "Avant après - Entretien n° 12.pdf"},
      {"<a>\"b\"|c?*\\d", " a  b  c   d - Entretien n° 12.pdf"},
      {"Tab\tici", "Tab ici - Entretien n° 12.pdf"},
      {"", "Tessamuro - Entretien n° 12.pdf"},
      {"/", "- Entretien n° 12.pdf"},
  };
  // The expected name is trimmed because the title beginning with "<" turns into one beginning
  // with a space, and the file name must not keep it.
  for (const auto& c : cas)
    EXPECT_EQ(fiche_pdf::nomFichier(QString::fromUtf8(c.titre), QStringLiteral("Entretien n° 12")),
              QString::fromUtf8(c.attendu).trimmed())
        << c.titre;
}

}  // namespace
}  // namespace tessamuro
