// The PDF text reader: text operators and their spacing, strings, fonts and
// their ToUnicode maps found through each page's resources, page order,
// object streams and incremental updates, the inflate budget, and files it
// must read as no text; then LibreOffice's PDFs against pdftotext.
#include "qualitatif/pdf_texte.h"

#include "systeme/limites_import.h"

#include "qt/outils_documents.h"
#include "qt/pdf_fabrique.h"
#include "qt/zip_fabrique.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

using essais::carteUnicode;
using essais::fabriquerPdf;
using essais::ObjetPdf;
using essais::pdfUnePage;
using pdf_texte::lirePdf;

const QString references = QStringLiteral(TM_SOURCES "/tests/app/qualitatif/references/");

struct CasContenu {
  const char* nom;
  QByteArray contenu;
  std::optional<QString> attendu;
};

class ContenuPdf : public testing::TestWithParam<CasContenu> {};

TEST_P(ContenuPdf, TexteLu) {
  const CasContenu& c = GetParam();
  EXPECT_EQ(lirePdf(pdfUnePage(c.contenu)), c.attendu);
  EXPECT_EQ(lirePdf(pdfUnePage(c.contenu, true)), c.attendu) << "deflated";
}

INSTANTIATE_TEST_SUITE_P(
    Operateurs, ContenuPdf,
    testing::Values(
        // The second piece gets one space before its own leading space.
        CasContenu{"Td", "BT /F1 12 Tf 72 700 Td (Hello) Tj ( world) Tj 0 -14 Td (Second) Tj ET",
                   "Hello  world\nSecond"},
        CasContenu{"TJEspace", "BT /F1 12 Tf [(Hel) -250 (lo)] TJ ET", "Hel lo"},
        CasContenu{"TJCrenage", "BT /F1 12 Tf [(Hel) -150 (lo)] TJ ET", "Hello"},
        CasContenu{"BDC", "/P <</MCID 0>> BDC BT /F1 12 Tf 72 700 Td (Tagged) Tj ET EMC", "Tagged"},
        CasContenu{"Echappements", R"(BT (a\(b\)c \101\7\060x\\ \
suite\q) Tj ET)", QStringLiteral("a(b)c A\x07" "0x\\ suiteq")},
        CasContenu{"Parentheses", "BT (f(x) = (y)) Tj ET", "f(x) = (y)"},
        CasContenu{"Hexa", "BT <48 65 6c6C\n6F> Tj <41 4> Tj ET", "Hello A@"},
        CasContenu{"Apostrophe", "BT 72 700 Td (un) Tj (deux) ' (trois) ' ET", "un\ndeux\ntrois"},
        CasContenu{"Guillemet", "BT (un) Tj 1 2 (deux) \" ET", "un\ndeux"},
        CasContenu{"TEtoile", "BT (a) Tj T* (b) Tj ET", "a\nb"},
        CasContenu{"Tm", "BT 1 0 0 1 72 700 Tm (a) Tj 1 0 0 1 300 700 Tm (b) Tj 1 0 0 1 72 680 Tm (c) Tj ET",
                   "a b\nc"},
        CasContenu{"CmEtQ", "q 1 0 0 1 0 -100 cm BT (bas) Tj ET Q BT (haut) Tj ET", "bas\nhaut"},
        CasContenu{"PetitPas", "BT (x) Tj 0 -2 Td (y) Tj 0 -.5 Td (z) Tj 0 -3.5 Td (w) Tj ET", "x y z\nw"},
        CasContenu{"FinsDeLigne", "BT (a \t) Tj 0 -20 Td ( ) Tj 0 -20 Td ( ) Tj 0 -20 Td ( ) Tj 0 -20 Td (b) Tj ET",
                   "a\n\nb"},
        CasContenu{"HexaSansFin", "BT (avant) Tj <414243", "avant"},
        CasContenu{"ChaineSansFin", "BT (avant) Tj (sans fin", "avant"},
        CasContenu{"GrandNombre", "BT 0 1" + QByteArray(400, '7') + " Td (a) Tj 0 5 Td (b) Tj ET", "a b"},
        CasContenu{"TableauxImbriques", "BT " + QByteArray(100000, '[') + "(x) Tj ET", "x"},
        CasContenu{"SansBT", "(pas de texte) Tj", std::nullopt},
        CasContenu{"ChiffreHexaFaux", "BT (ok) Tj <4G> Tj ET", std::nullopt}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(LecturePdf, EnTeteEtTailleMinimale) {
  const QByteArray pdf = pdfUnePage("BT (a) Tj ET");
  EXPECT_EQ(lirePdf(pdf), QStringLiteral("a"));
  EXPECT_EQ(lirePdf("%PDF-1."), std::nullopt);
  EXPECT_EQ(lirePdf(QByteArray(pdf).replace(0, 5, "%PDX-")), std::nullopt);
  EXPECT_EQ(lirePdf(" " + pdf), std::nullopt);
}

// Two pages, numbered 12 and 7, each with its own content.
std::vector<ObjetPdf> pagesDouzeEtSept(const QByteArray& parent) {
  return {
      {12, "<< /Type /Page " + parent + "/Contents 13 0 R >>"},
      {13, "<< >>", QByteArray("BT (douze) Tj ET")},
      {7, "<< /Type /Page " + parent + "/Contents 8 0 R >>"},
      {8, "<< >>", QByteArray("BT (sept) Tj ET")},
  };
}

TEST(LecturePdf, OrdreDesPages) {
  // Without a page tree, pages come in the order of their numbers.
  EXPECT_EQ(lirePdf(fabriquerPdf(pagesDouzeEtSept(""))), QStringLiteral("sept\ndouze"));
  // With one, in its order; a page it does not reach comes after.
  auto objets = pagesDouzeEtSept("/Parent 2 0 R ");
  objets.push_back({1, "<< /Type /Catalog /Pages 2 0 R >>"});
  objets.push_back({2, "<< /Type /Pages /Kids [12 0 R 7 0 R] /Count 2 >>"});
  EXPECT_EQ(lirePdf(fabriquerPdf(objets)), QStringLiteral("douze\nsept"));
  objets.back() = {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"};
  objets.push_back({3, "<< /Type /Pages /Parent 2 0 R /Kids [12 0 R] /Count 1 >>"});
  objets.push_back({20, "<< /Type /Page /Parent 2 0 R /Contents 21 0 R >>"});
  objets.push_back({21, "<< >>", QByteArray("BT (vingt) Tj ET")});
  EXPECT_EQ(lirePdf(fabriquerPdf(objets)), QStringLiteral("douze\nsept\nvingt"));
  // A tree that loops on itself is walked once (the root written again
  // replaces the first one).
  objets.push_back({2, "<< /Type /Pages /Kids [2 0 R 12 0 R 2 0 R] /Count 1 >>"});
  EXPECT_EQ(lirePdf(fabriquerPdf(objets)), QStringLiteral("douze\nsept\nvingt"));
}

TEST(LecturePdf, ContenusDesPages) {
  // A page whose contents name an array object gives nothing; the other page
  // is read; a content stream defined twice is read from its last definition.
  EXPECT_EQ(lirePdf(fabriquerPdf({
                {3, "<< /Type /Page /Contents 4 0 R >>"},
                {4, "[5 0 R]"},
                {5, "<< >>", QByteArray("BT (perdu) Tj ET")},
                {6, "<< /Type /Page /Contents [7 0 R 8 0 R] >>"},
                {7, "<< >>", QByteArray("BT (premier) Tj ET")},
                {8, "<< >>", QByteArray("BT (ancien) Tj ET")},
                {8, "<< >>", QByteArray("BT (second) Tj ET")},
            })),
            QStringLiteral("premier\nsecond"));
  // When no page names contents, every stream that shows text is read, but
  // not images, font programs or object streams.
  EXPECT_EQ(lirePdf(fabriquerPdf({
                {3, "<< /Type /Page >>"},
                {4, "<< >>", QByteArray("BT (libre) Tj ET")},
                {5, "<< /Subtype /Image >>", QByteArray("BT (image) Tj ET")},
                {6, "<< /Length1 3 >>", QByteArray("BT (police) Tj ET")},
                {7, "<< >>", QByteArray("BT (encore) Tj ET")},
            })),
            QStringLiteral("libre\nencore"));
}

// A page showing `contenu` with the font /F1, whose ToUnicode map is `carte`.
QByteArray pageAvecCarte(const QByteArray& contenu, const QByteArray& carte) {
  return fabriquerPdf({
      {3, "<< /Type /Page /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>"},
      {4, "<< >>", contenu, true},
      {5, "<< /Type /Font /Subtype /Type0 /ToUnicode 6 0 R >>"},
      {6, "<< >>", carte, true},
  });
}

TEST(LecturePdf, CartesUnicode) {
  struct Cas {
    const char* nom;
    QByteArray carte;
    QByteArray contenu;
    std::optional<QString> attendu;
  };
  // Sixteen ranges of 65536 codes fill a map; the seventeenth maps nothing.
  QByteArray dixSeptPlages = "17 beginbfrange\n";
  for (int k = 0; k < 17; ++k) {
    const QByteArray tete = QByteArray::number(k, 16).rightJustified(2, '0');
    dixSeptPlages += "<" + tete + "0000> <" + tete + "FFFF> <0041>\n";
  }
  const Cas cas[] = {
      {"Code0024", carteUnicode(2, "1 beginbfchar\n<0024> <0041>\nendbfchar"), "BT /F1 9 Tf <00240024> Tj <0025> Tj ET",
       "AA"},
      {"Plages",
       carteUnicode(2, "2 beginbfrange\n<0001> <0003> <0061>\n<0010> <0012> [<0078> <0079>]\nendbfrange"),
       "BT /F1 9 Tf <000100020003> Tj <001000110012> Tj ET", "abc xy"},
      {"PlusTardRemplace",
       carteUnicode(2, "1 beginbfchar\n<0001> <0041>\nendbfchar\n1 beginbfrange\n<0001> <0001> <0042>\nendbfrange"),
       "BT /F1 9 Tf <0001> Tj ET", "B"},
      {"Prefixe", carteUnicode(2, "1 beginbfrange\n<0001> <0002> <D835DC00>\nendbfrange"), "BT /F1 9 Tf <00010002> Tj ET",
       QString::fromUcs4(U"\U0001D400\U0001D401")},
      {"CibleCourteIgnoree",
       carteUnicode(1, "1 beginbfrange\n<01> <03> <41>\nendbfrange\n1 beginbfchar\n<04> <0044>\nendbfchar"),
       "BT /F1 9 Tf <01020304> Tj ET", "D"},
      {"OctetRestantPerdu", carteUnicode(2, "1 beginbfchar\n<4142> <0058>\nendbfchar"), "BT /F1 9 Tf (ABC) Tj ET", "X"},
      {"AuPlus2Puissance20", carteUnicode(3, dixSeptPlages + "endbfrange"),
       "BT /F1 9 Tf <000000> Tj <0F0000> Tj <100000> Tj ET", "A A"},
      {"CodeTropGrand", carteUnicode(1, "1 beginbfchar\n<FFFFFFFFFFFFFFFFFF> <0041>\nendbfchar"), "BT /F1 9 Tf <01> Tj ET",
       std::nullopt},
  };
  for (const Cas& c : cas) EXPECT_EQ(lirePdf(pageAvecCarte(c.contenu, c.carte)), c.attendu) << c.nom;
}

// A font whose map gives `lettre` for the code 01.
std::vector<ObjetPdf> police(int numero, char lettre) {
  return {{numero, "<< /Type /Font /Subtype /TrueType /ToUnicode " + QByteArray::number(numero + 1) + " 0 R >>"},
          {numero + 1, "<< >>",
           carteUnicode(1, "1 beginbfchar\n<01> <00" + QByteArray::number(lettre, 16) + ">\nendbfchar"), true}};
}

std::vector<ObjetPdf> joindre(std::vector<std::vector<ObjetPdf>> listes) {
  std::vector<ObjetPdf> tout;
  for (auto& l : listes) tout.insert(tout.end(), l.begin(), l.end());
  return tout;
}

TEST(LecturePdf, PolicesDesRessourcesDeLaPage) {
  // As LibreOffice writes them: resources, fonts and each font by reference.
  EXPECT_EQ(lirePdf(fabriquerPdf(joindre({
                {{3, "<< /Type /Page /Resources 11 0 R /Contents 4 0 R >>"},
                 {4, "<< >>", QByteArray("BT /F1 12 Tf <01> Tj ET"), true},
                 {11, "<< /Font 10 0 R /ProcSet [/PDF /Text] >>"},
                 {10, "<< /F1 20 0 R >>"}},
                police(20, 'L'),
            }))),
            QStringLiteral("L"));
  // One name for two fonts on two pages; resources inherited from the tree.
  EXPECT_EQ(lirePdf(fabriquerPdf(joindre({
                {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                 {2, "<< /Type /Pages /Kids [3 0 R 6 0 R] /Resources << /Font << /F1 20 0 R >> >> >>"},
                 {3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 30 0 R >> >> /Contents 4 0 R >>"},
                 {4, "<< >>", QByteArray("BT /F1 12 Tf <01> Tj ET")},
                 {6, "<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>"},
                 {7, "<< >>", QByteArray("BT /F1 12 Tf <01> Tj ET")}},
                police(20, 'B'),
                police(30, 'A'),
            }))),
            QStringLiteral("A\nB"));
  // A page without resources of its own takes the names of the whole file.
  EXPECT_EQ(lirePdf(fabriquerPdf(joindre({
                {{3, "<< /Type /Page /Contents 4 0 R >>"},
                 {4, "<< >>", QByteArray("BT /F2 12 Tf <01> Tj /Nul 9 Tf (x) Tj ET")},
                 {8, "<< /Font << /F2 20 0 R /Nul 40 0 R >> >>"},
                 {40, "<< /Type /Font >>"}},
                police(20, 'C'),
            }))),
            QStringLiteral("C x"));
}

// One line shown piece by piece with fonts whose widths are known: pieces
// that meet are joined by nothing, pieces apart by a space.
TEST(LecturePdf, LargeursDesPolices) {
  const QByteArray simple = "<< /Type /Font /Subtype /TrueType /FirstChar 65 /LastChar 67 /Widths [500 600 700] >>";
  const QByteArray composite =
      "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [7 0 R] /ToUnicode 8 0 R >>";
  const auto page = [&](const QByteArray& contenu) {
    return fabriquerPdf({
        {3, "<< /Type /Page /Resources << /Font << /S 5 0 R /C 6 0 R /N 9 0 R >> >> /Contents 4 0 R >>"},
        {4, "<< >>", contenu},
        {5, simple},
        {6, composite},
        {7, "<< /Type /Font /Subtype /CIDFontType2 /DW 1000 /W [1 [500 250] 3 5 400] >>"},
        {8, "<< >>", carteUnicode(2, "1 beginbfrange\n<0001> <0005> <0061>\nendbfrange")},
        {9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
    });
  };
  const std::pair<QByteArray, QString> cas[] = {
      {"BT /S 10 Tf (A) Tj 5 0 Td (B) Tj 20 0 Td (C) Tj ET", "AB C"},
      {"BT /S 10 Tf [(A) -100 (B)] TJ 11 0 Td (C) Tj 9 0 Td (A) Tj ET", "ABC A"},
      {"BT /S 10 Tf 2 Tc (AB) Tj 15 0 Td (C) Tj ET", "ABC"},
      {"BT /S 10 Tf 50 Tz (AB) Tj 5.5 0 Td (C) Tj ET", "ABC"},
      {"BT 10 0 0 10 100 700 Tm /S 1 Tf (A) Tj 1 0 0 1 105 700 Tm (B) Tj ET", "AB"},
      {"BT /C 10 Tf <0001> Tj 5 0 Td <0002> Tj 2.5 0 Td <0003> Tj 4 0 Td <0004> Tj 14 0 Td <0005> Tj ET", "abcd e"},
      {"BT /S 10 Tf (A) Tj /N 10 Tf (B) Tj 6 0 Td (C) Tj ET", "AB C"},
      {"BT /S 10 Tf (A) Tj -30 0 Td (B) Tj ET", "A B"},
      {"q 1 0 0 1 3 0 cm BT /S 10 Tf (A) Tj ET Q BT /S 10 Tf 8 0 Td (B) Tj ET", "AB"},
  };
  for (const auto& [contenu, attendu] : cas) EXPECT_EQ(lirePdf(page(contenu)), attendu) << contenu.toStdString();
}

TEST(LecturePdf, FluxDObjets) {
  // The page and its font are packed in an object stream; an object written
  // in the file wins over its packed copy.
  const QByteArray objets = "<< /Type /Page /Resources << /Font << /F1 9 0 R >> >> /Contents 4 0 R >>\n"
                            "<< /Type /Font /ToUnicode 10 0 R >>\n"
                            "<< /Type /Page /Contents 12 0 R >>";
  const QByteArray entete = "3 0 9 " + QByteArray::number(objets.indexOf("<< /Type /Font")) + " 6 " +
                            QByteArray::number(objets.lastIndexOf("<<")) + " ";
  EXPECT_EQ(lirePdf(fabriquerPdf(joindre({
                {{6, "<< /Type /Page /Contents 7 0 R >>"},
                 {7, "<< >>", QByteArray("BT (direct) Tj ET")},
                 {12, "<< >>", QByteArray("BT (cache) Tj ET")},
                 {20, "<< /Type /ObjStm /N 3 /First " + QByteArray::number(entete.size()) + " >>", entete + objets, true},
                 {4, "<< >>", QByteArray("BT /F1 12 Tf <01> Tj ET")},
                 {10, "<< >>", carteUnicode(1, "1 beginbfchar\n<01> <004F>\nendbfchar")}},
            }))),
            QStringLiteral("O\ndirect"));
}

TEST(LecturePdf, BudgetDInflation) {
  // Whatever the file's streams inflate to together is bounded.
  const QByteArray bombe = essais::zlibDeZeros(limites_import::limiteDecompresse + 1);
  try {
    lirePdf(fabriquerPdf({{3, "<< /Type /Page /Contents 4 0 R >>"},
                          {4, "<< /Filter /FlateDecode /Length " + QByteArray::number(bombe.size()) + " >>"}})
                .replace("endobj\ntrailer", "stream\n" + bombe + "\nendstream\nendobj\ntrailer"));
    ADD_FAILURE() << "a stream over the budget is read";
  } catch (const ErreurTailleImport& e) {
    EXPECT_TRUE(e.decompresse());
  }
  const QByteArray moitie = essais::zlibDeZeros(limites_import::limiteDecompresse / 2 + 1);
  QByteArray deux = fabriquerPdf({{3, "<< /Type /Page /Contents [4 0 R 5 0 R] >>"},
                                  {4, "<< /Filter /FlateDecode >>"},
                                  {5, "<< /Filter /FlateDecode >>"}});
  deux.replace("<< /Filter /FlateDecode >>\nendobj", "<< /Filter /FlateDecode >>\nstream\n" + moitie + "\nendstream\nendobj");
  EXPECT_THROW(lirePdf(deux), ErreurTailleImport);
  // A corrupt stream, or another filter, drops only that stream.
  QByteArray abime = fabriquerPdf({{3, "<< /Type /Page /Contents [4 0 R 5 0 R 6 0 R] >>"},
                                   {4, "<< >>", QByteArray("BT (avant) Tj ET"), true},
                                   {5, "<< >>", QByteArray("BT (abime) Tj ET"), true},
                                   {6, "<< /Filter /ASCIIHexDecode >>", QByteArray("BT (hexa) Tj ET")},
                                   {7, "<< /Type /Page /Contents 8 0 R >>"},
                                   {8, "<< >>", QByteArray("BT (apres) Tj ET"), true}});
  const qsizetype flux = abime.indexOf("stream\n", abime.indexOf("5 0 obj")) + 7;
  abime[flux + 4] = static_cast<char>(abime[flux + 4] ^ 0x55);
  EXPECT_EQ(lirePdf(abime), QStringLiteral("avant\napres"));
}

// A page that draws one stream again and again: 60 KB made 160,000,000
// characters, read as one document. The text is bounded by the memory it
// takes (200 MiB, two bytes a character) and the content read by what the
// file holds once inflated: each is refused as too large, never read.
QByteArray pdfRepete(int fois, const QByteArray& contenu) {
  return fabriquerPdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                       {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                       {3, "<< /Type /Page /Parent 2 0 R /Contents [" + QByteArray("4 0 R ").repeated(fois) + "] >>"},
                       {4, "<< >>", contenu, true}});
}

TEST(LecturePdf, UnFluxTraceDixMilleFoisEstRefuse) {
  const struct {
    const char* nom;
    QByteArray pdf;
  } cas[] = {
      {"16,000 letters drawn 10,000 times", pdfRepete(10'000, "BT (" + QByteArray(16'000, 'a') + ") Tj ET")},
      {"1 MiB without text drawn 250 times", pdfRepete(250, "BT " + QByteArray("q Q ").repeated(1 << 18) + "ET")},
  };
  for (const auto& c : cas) {
    ASSERT_LT(c.pdf.size(), 70'000) << c.nom;
    try {
      lirePdf(c.pdf);
      ADD_FAILURE() << c.nom << ": read";
    } catch (const ErreurTailleImport& e) {
      EXPECT_TRUE(e.decompresse()) << c.nom;
    }
  }
  // Drawn a few times, a stream is read each time.
  EXPECT_EQ(lirePdf(pdfRepete(3, "BT (ab) Tj ET")), QStringLiteral("ab\nab\nab"));
}

TEST(LecturePdf, EntiersTropGrands) {
  EXPECT_EQ(lirePdf(fabriquerPdf({{3, "<< /Type /Page /Contents 4 0 R >>"}, {4, "<< >>", QByteArray("BT (a) Tj ET")}})
                        .replace("4 0 obj", "99999999999999999999 0 obj")),
            std::nullopt);
  EXPECT_EQ(lirePdf(fabriquerPdf({{3, "<< /Type /Page /Contents 4 0 R >>"}, {4, "<< >>", QByteArray("BT (a) Tj ET")}})
                        .replace("/Contents 4 0 R", "/Contents 99999999999999999999 0 R")),
            std::nullopt);
}

// The words of a text, in order.
QStringList mots(const QString& texte) {
  return texte.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

QStringList motsDePdftotext(const QString& chemin) {
  return mots(essais::executer(QStringLiteral("pdftotext"), {chemin, QStringLiteral("-")}));
}

TEST(LecturePdf, CommePdftotextSurLibreOffice) {
  // Three pages of prose in three faces: the same words in the same order.
  const QString rapport = references + QLatin1String("rapport_libreoffice.pdf");
  const std::optional<QString> lu = lirePdf(essais::lireFichier(rapport));
  ASSERT_TRUE(lu);
  EXPECT_EQ(mots(*lu), motsDePdftotext(rapport));
  // The lines are those LibreOffice laid out.
  EXPECT_TRUE(lu->contains(QStringLiteral("\nTroisième page : conclusions.\nLes données")));
  // A text box and a table, which pdftotext reorders by their place on the
  // page: the same words.
  const QString entretien = references + QLatin1String("entretien_libreoffice.pdf");
  QStringList nous = mots(lirePdf(essais::lireFichier(entretien)).value_or(QString()));
  QStringList eux = motsDePdftotext(entretien);
  nous.sort();
  eux.sort();
  EXPECT_EQ(nous, eux);
}

TEST(LecturePdf, CommePdftotextSurQt) {
  // As the program's own documents are written: Qt places each glyph apart.
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("qt.pdf"));
  {
    QPdfWriter pdf(chemin);
    QPainter peintre(&pdf);
    const int id = QFontDatabase::addApplicationFontFromData(essais::policeNormale());
    peintre.setFont(QFont(QFontDatabase::applicationFontFamilies(id).value(0), 11));
    const int hauteur = peintre.fontMetrics().lineSpacing();
    for (int page = 0; page < 2; ++page) {
      if (page > 0) pdf.newPage();
      for (int l = 0; l < 3; ++l)
        peintre.drawText(0, (l + 1) * hauteur,
                         QStringLiteral("Page %1, ligne %2 : l’élève a répondu « oui ».").arg(page + 1).arg(l + 1));
    }
  }
  const std::optional<QString> lu = lirePdf(essais::lireFichier(chemin));
  ASSERT_TRUE(lu);
  EXPECT_EQ(mots(*lu), motsDePdftotext(chemin));
  // Whole words (Qt's map gives a tab for the space glyph).
  EXPECT_EQ(mots(*lu).count(QStringLiteral("l’élève")), 6) << lu->toStdString();
}

}  // namespace
}  // namespace tessamuro
