// Corpus documents read from files: the reader chosen by the name, the size
// limit, plain texts in their encodings, Word paragraphs (text boxes, tabs,
// breaks) and Word files that hold no readable text.
#include "qualitatif/corpus.h"

#include "qualitatif/pdf_texte.h"
#include "systeme/limites_import.h"

#include "qt/outils_documents.h"
#include "qt/pdf_fabrique.h"
#include "qt/zip_fabrique.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessamuro {
namespace {

using corpus::lireDocument;
using corpus::lireDocx;
using corpus::lireFichierTexte;
using essais::EntreeFabriquee;
using essais::fabriquerZip;

// TM_SOURCES has to be a string literal, since it is joined to the path at compile time. The
// closing slash lets WordDeLibreOffice append a bare file name.
const QString references = QStringLiteral(TM_SOURCES "/tests/app/qualitatif/references/");

// Wraps raw XML in the least a Word file needs. The text goes in unescaped, so callers escape it
// themselves, and only the prefixes w and mc are declared for it.
QByteArray word(const QByteArray& corps) {
  return fabriquerZip({{.nom = "[Content_Types].xml", .donnees = "<Types/>"},
                       {.nom = "word/document.xml",
                        .donnees = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                   R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
                                   R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"><w:body>)" +
                                   corps + "</w:body></w:document>"}});
}

// One paragraph holding one run. The argument is the inside of the run, so a case can mix w:t,
// w:tab and w:br, or pass elements that must give no text.
QByteArray paragraphe(const QByteArray& contenu) { return "<w:p><w:r>" + contenu + "</w:r></w:p>"; }

// Crosses seven names with three contents and compares lireDocument with the reader expected for
// each name. Case does not count, the last extension decides ("archive.docx.txt" is plain text), a
// bare ".pdf" is still a PDF, and an unlisted or absent extension falls back to plain text.
TEST(LectureCorpus, LecteurChoisiParLeNom) {
  const std::vector<QByteArray> fichiers = {"Bonjour", word(paragraphe("<w:t>Mot</w:t>")),
                                            essais::pdfUnePage("BT (Pdf) Tj ET")};
  using Lecteur = std::function<std::optional<QString>(const QByteArray&)>;
  const Lecteur texte = [](const QByteArray& o) { return lireFichierTexte(o); };
  const Lecteur docx = [](const QByteArray& o) { return lireDocx(o); };
  const Lecteur pdf = [](const QByteArray& o) { return pdf_texte::lirePdf(o); };
  const std::pair<const char*, Lecteur> cas[] = {
      {"Notes.TXT", texte}, {"notes", texte}, {"notes.csv", texte}, {"archive.docx.txt", texte},
      {"Rapport.DOCX", docx}, {"scan.Pdf", pdf}, {".pdf", pdf},
  };
  for (const auto& [nom, lecteur] : cas)
    for (const QByteArray& octets : fichiers)
      EXPECT_EQ(lireDocument(QString::fromUtf8(nom), octets), lecteur(octets)) << nom;
  // Each file is read by one reader only: the table above tells them apart.
  EXPECT_EQ(lireFichierTexte(fichiers[1]), std::nullopt);
  EXPECT_EQ(lireDocx(fichiers[0]), std::nullopt);
  EXPECT_EQ(pdf_texte::lirePdf(fichiers[1]), std::nullopt);
}

TEST(LectureCorpus, CentMioAuPlus) {
  // The limit itself is accepted and one byte more is refused. These bytes are neither an archive
  // nor a PDF, yet the longer array must throw under those names too, instead of giving the "no
  // text" that a wrong format gives.
  QByteArray octets(limites_import::limiteFichierZip, 'a');
  const auto lu = lireDocument(QStringLiteral("grand.txt"), octets);
  ASSERT_TRUE(lu);
  EXPECT_EQ(lu->size(), limites_import::limiteFichierZip);
  octets.append('a');
  for (const char* nom : {"grand.txt", "grand.docx", "grand.pdf"}) {
    try {
      lireDocument(QString::fromUtf8(nom), octets);
      ADD_FAILURE() << nom << " read";
    } catch (const ErreurTailleImport& e) {
      // False means the file itself was too large; PartieWordTropGrande expects true, for content
      // that grows past the limit once inflated.
      EXPECT_FALSE(e.decompresse()) << nom;
    }
  }
}

TEST(LectureCorpus, TexteBrut) {
  struct Cas {
    const char* nom;
    // Cases with zero bytes give their length explicitly, because a QByteArray built from a
    // literal alone stops at the first zero.
    QByteArray octets;
    // No value means the bytes are refused as not being text; an empty string means they were read
    // and held nothing but blanks or a mark.
    std::optional<QString> attendu;
  };
  // A mark at the start selects UTF-16 or UTF-8. Without one, a single invalid UTF-8 sequence
  // turns the whole file into Latin-1: the lone E9 of "café" makes the earlier pair C3 A9 come out
  // as two characters, and an encoded surrogate (ED A0 80) as three. Line ends become \n, blanks
  // around the whole text go, and an odd last byte of UTF-16 is dropped.
  const Cas cas[] = {
      {"Utf16PetitBoutiste", QByteArray("\xFF\xFE\x41\x00\x0D\x00\x0A\x00", 8), "A"},
      {"Utf16OctetImpair", QByteArray("\xFF\xFE\x41\x00\x0D\x00\x0A\x00\x42", 9), "A"},
      {"Utf16GrandBoutiste", QByteArray("\xFE\xFF\x00\x41\x00\x0D\x00\x42\x00\x0D", 10), "A\nB"},
      {"Utf16PaireDeSubstitution", QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6), QString::fromUcs4(U"\U0001F600")},
      {"Utf16MarqueSeule", "\xFF\xFE", ""},
      {"Utf8AvecMarqueEtCrLf", "\xEF\xBB\xBF  un\r\ndeux\rtrois\r\n\r\n", "un\ndeux\ntrois"},
      {"Latin1", "caf\xE9 cr\xE8me", QStringLiteral("café crème")},
      {"Latin1PourToutLeFichier", "d\xC3\xA9j\xC3\xA0 et caf\xE9", QStringLiteral("dÃ©jÃ\u00A0 et café")},
      {"Utf8", "d\xC3\xA9j\xC3\xA0 \xF0\x9F\x98\x80", QStringLiteral("déjà ") + QString::fromUcs4(U"\U0001F600")},
      {"SubstitutEnUtf8", "\xED\xA0\x80", QStringLiteral("í\u00A0\u0080")},
      {"OctetNul", QByteArray("une image\0", 10), std::nullopt},
      {"Vide", "", ""},
      {"Blancs", " \t\r\n ", ""},
  };
  for (const Cas& c : cas) EXPECT_EQ(lireFichierTexte(c.octets), c.attendu) << c.nom;
}

TEST(LectureCorpus, ParagraphesWord) {
  struct Cas {
    const char* nom;
    QByteArray corps;
    QString attendu;
  };
  // Paragraphs are joined by \n, empty ones included: "a", two empty paragraphs and " b " give
  // "a\n\n\n b", the last blank being trimmed from the end of the text. A w:tab within w:tabs
  // defines a tab stop and adds no character. In ZoneDeTexte the Fallback elements are nested, so
  // skipping must last until the outermost one closes; stopping at the first closing tag would let
  // "encore" through.
  const Cas cas[] = {
      {"RunTabRun", paragraphe("<w:t>un</w:t><w:tab/><w:t>deux</w:t>"), "un\tdeux"},
      {"SautDansLeParagraphe", paragraphe("<w:t>un</w:t><w:br/><w:t>deux</w:t><w:cr/><w:t>trois</w:t>"),
       "un\ndeux\ntrois"},
      {"ParagraphesVides",
       paragraphe("<w:t>a</w:t>") + "<w:p/><w:p><w:pPr/></w:p>" + paragraphe("<w:t xml:space=\"preserve\"> b </w:t>"),
       "a\n\n\n b"},
      {"EntitesEtCdata", paragraphe("<w:t>&lt;a&gt; &amp; &#233;<![CDATA[ <b> ]]></w:t>"), "<a> & é <b>"},
      {"ArretsDeTabulation",
       "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr><w:r><w:t>titre</w:t></w:r></w:p>",
       "titre"},
      {"AutresElementsIgnores",
       paragraphe("<w:instrText>PAGE</w:instrText><w:delText>barré</w:delText><w:t>gardé</w:t>"), "gardé"},
      // A text box: its paragraph counts inside the one that holds it and
      // gives its own line; the copy kept for older readers is skipped.
      {"ZoneDeTexte",
       "<w:p><w:r><w:t>avant </w:t></w:r><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing>"
       "<w:txbxContent><w:p><w:r><w:t>boîte</w:t></w:r></w:p></w:txbxContent></w:drawing></mc:Choice>"
       "<mc:Fallback><w:pict><w:txbxContent><w:p><w:r><w:t>boîte</w:t></w:r></w:p></w:txbxContent>"
       "<mc:Fallback/><mc:Fallback><w:p><w:r><w:t>encore</w:t></w:r></w:p></mc:Fallback></w:pict></mc:Fallback>"
       "</mc:AlternateContent></w:r><w:r><w:t> après</w:t></w:r></w:p>" +
           paragraphe("<w:t>fin</w:t>"),
       "avant boîte après\nboîte\nfin"},
      {"Vide", "", ""},
  };
  for (const Cas& c : cas) EXPECT_EQ(lireDocx(word(c.corps)), c.attendu) << c.nom;
}

// Each case must come back as no text, without an exception. The part name is matched with its
// case ("Word/document.xml" is not found), and a DOCTYPE is enough for refusal even when the
// entity it declares is never used.
TEST(LectureCorpus, WordSansTexteLisible) {
  const QByteArray texte = paragraphe("<w:t>x</w:t>");
  const QByteArray document = R"(<w:document xmlns:w="w"><w:body>)" + texte + "</w:body></w:document>";
  const std::pair<const char*, QByteArray> cas[] = {
      {"PasUneArchive", "PK pas vraiment"},
      {"SansDocument", fabriquerZip({{.nom = "word/styles.xml", .donnees = document}})},
      {"NomVoisin", fabriquerZip({{.nom = "Word/document.xml", .donnees = document}})},
      {"MalForme", fabriquerZip({{.nom = "word/document.xml", .donnees = "<w:document><w:p></w:document>"}})},
      {"PasUtf8", fabriquerZip({{.nom = "word/document.xml", .donnees = QByteArray(document).replace("x", "\xE9")}})},
      {"Doctype", fabriquerZip({{.nom = "word/document.xml",
                                 .donnees = "<!DOCTYPE w:document [<!ENTITY e \"x\">]>" + document}})},
      {"EntiteExterne", fabriquerZip({{.nom = "word/document.xml",
                                       .donnees = "<!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" +
                                                  QByteArray(document).replace("x", "&e;")}})},
      {"EntiteInconnue",
       fabriquerZip({{.nom = "word/document.xml", .donnees = QByteArray(document).replace("x", "&eacute;")}})},
      {"SommeFausse", [&] {
         // The part is stored undeflated so that its text can be found in the archive's bytes.
         // Five is the length of "<w:t>", so the x becomes y: the XML stays well formed and only
         // the checksum can give the change away.
         QByteArray zip = fabriquerZip({{.nom = "word/document.xml", .donnees = document, .deflee = false}});
         zip[zip.indexOf("<w:t>x") + 5] = 'y';
         return zip;
       }()},
  };
  for (const auto& [nom, octets] : cas) EXPECT_EQ(lireDocument(QStringLiteral("a.docx"), octets), std::nullopt) << nom;
}

TEST(LectureCorpus, PartieWordTropGrande) {
  // A part that inflates beyond the limit, whatever it says of its size.
  const QByteArray zip = fabriquerZip({{.nom = "word/document.xml",
                                        .donnees = "<w:document><!--",
                                        .tailleDeclaree = 1000,
                                        .motif = QByteArray(4096, 'x'),
                                        .repetitions = limites_import::limiteDecompresse / 4096 + 1,
                                        .suite = "--><w:body/></w:document>"}});
  // The filler alone passes the limit: the division rounds down and one block is added, so a limit
  // of 10,000 would give 3 blocks, or 12,288 bytes. It sits inside an XML comment, so the refusal
  // has to come from counting inflated bytes, not from the length of the text kept.
  try {
    lireDocx(zip);
    ADD_FAILURE() << "read";
  } catch (const ErreurTailleImport& e) {
    EXPECT_TRUE(e.decompresse());
  }
}

// The box's words are expected twice, as in ZoneDeTexte: once within the paragraph that holds the
// box, then on a line of their own.
TEST(LectureCorpus, WordDeLibreOffice) {
  // LibreOffice writes the text box twice, as Word does.
  EXPECT_EQ(lireDocument(QStringLiteral("entretien.docx"), essais::lireFichier(references + "entretien_libreoffice.docx")),
            QStringLiteral("Entretien avec une enseignante\n"
                           "Avant la boîte  après la boîte.Texte dans la boîte\n"
                           "Texte dans la boîte\n"
                           "Colonne A\tColonne B\n"
                           "Ligne un\nLigne deux\n"
                           "Trois   blancs <gardés> & cætera\n"
                           "a\nb\nc\n"
                           "Fin de l’entretien."));
}

}  // namespace
}  // namespace tessamuro
