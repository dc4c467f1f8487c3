// Office documents as text for the AI: the rules of each format, the cut at
// 200,000 characters, the refusals, parts crafted against the patterns, and
// the documents LibreOffice writes.
#include "serveur/bureautique.h"

#include "systeme/limites_import.h"

#include "qt/outils_documents.h"
#include "qt/zip_fabrique.h"

#include <gtest/gtest.h>

#include <variant>

namespace tessamuro {
namespace {

using bureautique::estBureautique;
using bureautique::texteBureautique;
using essais::EntreeFabriquee;

// The Word document is the one the corpus reader is checked on.
QString chemin(const char* nom) {
  // The two folders are chosen by extension alone, so a new .docx reference has to be placed with
  // the corpus reader's files and any other format in the folder "serveur".
  const QString dossier = QByteArray(nom).endsWith(".docx") ? QStringLiteral("qualitatif") : QStringLiteral("serveur");
  return QStringLiteral(TM_SOURCES "/tests/app/%1/references/%2").arg(dossier, QString::fromUtf8(nom));
}

// Parts are written in the order given, which lets a case place them out of their natural order,
// such as slide10 before slide1.
QByteArray zip(const std::vector<std::pair<QByteArray, QByteArray>>& parties) {
  std::vector<EntreeFabriquee> entrees;
  for (const auto& [nom, contenu] : parties) entrees.push_back({.nom = nom, .donnees = contenu});
  return essais::fabriquerZip(entrees);
}

// The line ends after the declaration and the body tag lie between elements and appear in none of
// the expected texts.
QByteArray word(const QByteArray& corps) {
  return zip({{"word/document.xml", "<?xml version=\"1.0\"?>\r\n<w:document><w:body>\r\n" + corps +
                                        "</w:body></w:document>"}});
}

// The text goes in without escaping, so a case can pass entities, malformed UTF-8 or broken markup
// through it. A markup character meant as text has to be escaped by the caller.
QByteArray p(const QByteArray& texte) { return "<w:p><w:r><w:t>" + texte + "</w:t></w:r></w:p>"; }
// Cells of a row are joined by " | ", while paragraphs inside a cell stay on lines of their own: a
// cell of "a" and "b" followed by a cell "c" reads "a", then "b | c".
QByteArray cellule(const QByteArray& paragraphes) { return "<w:tc><w:tcPr/>" + paragraphes + "</w:tc>"; }

QByteArray feuille(const QByteArray& lignes) { return "<worksheet><sheetData>" + lignes + "</sheetData></worksheet>"; }

// Builds a workbook from names separated by commas, so a name cannot hold a comma itself. All
// sheets are declared with the same sheetId and the same relation, which leaves only their rank to
// match a name with a part: in the case of two sheets, "Réponses" goes to sheet2.xml and "Notes"
// to sheet10.xml, as the parts are sorted by number and not as text.
QByteArray classeur(const QByteArray& noms, std::vector<std::pair<QByteArray, QByteArray>> feuilles,
                    const QByteArray& partagees = {}) {
  QByteArray liste;
  for (const QByteArray& nom : noms.split(','))
    if (!nom.isEmpty()) liste += "<sheet name=\"" + nom + "\" sheetId=\"1\" r:id=\"rId1\"/>";
  feuilles.push_back({"xl/workbook.xml", "<workbook><sheets>" + liste + "</sheets></workbook>"});
  // Without shared strings the part is left out altogether, not written empty. When present it
  // comes after the sheets that refer to it, so a reader cannot count on meeting it first.
  if (!partagees.isEmpty()) feuilles.push_back({"xl/sharedStrings.xml", "<sst>" + partagees + "</sst>"});
  return zip(feuilles);
}

QByteArray si(const QByteArray& texte) { return "<si><t>" + texte + "</t></si>"; }

// The line feeds around the body are outside any paragraph and must not show in the text. The part
// "mimetype" is there as in a real file, but the format is chosen by the extension: the cases use
// this one builder for .odt and .odp alike.
QByteArray odf(const QByteArray& corps) {
  return zip({{"mimetype", "application/vnd.oasis.opendocument.text"},
              {"content.xml", "<office:document-content><office:body><office:text>\n" + corps +
                                  "\n</office:text></office:body></office:document-content>"}});
}

// Slides are titled by rank and not by part number: with slide1, slide2 and slide10 in the
// archive, the last becomes "Diapositive 3". A slide without text keeps its title.
QByteArray diapositive(const QByteArray& paragraphes) {
  return "<p:sld><p:cSld><p:spTree><p:sp><p:txBody>" + paragraphes + "</p:txBody></p:sp></p:spTree></p:cSld></p:sld>";
}

using Resultat = std::variant<QString, RaisonBureautique>;

// Turns a refusal into a value, so a case can expect either a text or a reason. Exceptions of
// another type pass through and fail the test that called it.
Resultat lire(const QString& nom, const QByteArray& octets) {
  try {
    return texteBureautique(nom, octets);
  } catch (const ErreurBureautique& e) {
    return e.raison();
  }
}

// The extension in "fichier" decides how the bytes are read: the same Word archive named a.zip, or
// just docx without a dot, is refused as empty. Bytes that are not an archive are refused as such
// first, even for a name like notes.txt.
struct Cas {
  const char* nom;
  const char* fichier;
  QByteArray octets;
  Resultat attendu;
};

class TexteBureautique : public testing::TestWithParam<Cas> {};

TEST_P(TexteBureautique, Lu) {
  const Cas& c = GetParam();
  const Resultat lu = lire(QString::fromUtf8(c.fichier), c.octets);
  // Two texts are compared as standard strings so that a failure prints them readably. In the
  // other branch the variants themselves are compared, and a text never equals a reason.
  if (std::holds_alternative<QString>(c.attendu) && std::holds_alternative<QString>(lu))
    EXPECT_EQ(std::get<QString>(lu).toStdString(), std::get<QString>(c.attendu).toStdString());
  else
    EXPECT_EQ(lu, c.attendu);
}

// What a cut at 200,000 characters leaves of a longer run. The emoji case expects one less: after
// 199,999 letters its two UTF-16 units would lie on both sides of the cut, so it is dropped whole.
const QString x200000(200000, QLatin1Char('x'));

// In ClasseurCellulesVides, index 99 has no shared string and gives an empty cell. Empty cells
// stay before a filled one ("a |  | c") and go at the end of a row ("e"); a row with none filled
// disappears. In NomsDeFeuilles, sheet.xml and the .rels part are not sheets, but sheet3 and
// sheet03 both are, so the fourth sheet has no name left and becomes "Feuille 4". A text box
// stored twice, as choice and as fallback, is read once. Character references outside Unicode
// become U+FFFD, and an unknown entity stays as written.
INSTANTIATE_TEST_SUITE_P(
    Formats, TexteBureautique,
    testing::Values(
        Cas{"WordLigneDeTableau", "a.docx", word("<w:tbl><w:tr>" + cellule(p("a")) + cellule(p("b")) + "</w:tr></w:tbl>"),
            QStringLiteral("a | b")},
        Cas{"WordCelluleDeDeuxParagraphes", "a.docx",
            word("<w:tbl><w:tr>" + cellule(p("a") + p("b")) + cellule(p("c")) + "</w:tr><w:tr>" + cellule(p("d")) +
                 "</w:tr></w:tbl>" + p("apres")),
            QStringLiteral("a\nb | c\nd\napres")},
        Cas{"WordTabEtEntites", "A.DOCX",
            word("<w:p><w:r><w:t>x</w:t><w:tab/><w:t>&lt;b&gt; &eacute; &amp;lt; &quot;&apos;</w:t></w:r></w:p>"),
            QStringLiteral("x\t<b> &eacute; &lt; \"'")},
        Cas{"WordSautEtChamp", "a.docx",
            word("<w:p><w:r><w:t>un</w:t><w:br/><w:instrText xml:space=\"preserve\"> PAGE </w:instrText>"
                 "<w:t>deux</w:t></w:r></w:p>" + p("") + p("") + p("") + p("trois  ")),
            QStringLiteral("un\ndeux\n\ntrois")},
        Cas{"WordZoneDeTexteUneFois", "a.docx",
            word("<w:p><w:r><w:t>avant </w:t><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:txbxContent>" +
                 p("boîte") + "</w:txbxContent></mc:Choice><mc:Fallback><w:pict><w:txbxContent>" + p("boîte") +
                 "</w:txbxContent></w:pict></mc:Fallback></mc:AlternateContent><w:t> après</w:t></w:r></w:p>"),
            QStringLiteral("avant boîte\n après")},
        Cas{"ReferencesHorsUnicode", "a.docx", word(p("&#x41;&#66;&#x110000;&#xD800;&#99999999999999999999;&#X41;")),
            QStringLiteral("AB\uFFFD\uFFFD\uFFFD&#X41;")},
        Cas{"Utf8MalForme", "a.docx", word(p("caf\xE9 \xC3\xA9")), QStringLiteral("caf\uFFFD é")},
        Cas{"ClasseurDeuxFeuilles", "a.xlsx",
            classeur("Réponses,Notes",
                     {{"xl/worksheets/sheet10.xml", feuille("<row><c t=\"s\"><v>1</v></c></row>")},
                      {"xl/worksheets/sheet2.xml",
                       feuille("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>34</v></c></row>"
                               "<row><c t=\"inlineStr\"><is><r><t>en </t></r><r><t>ligne</t></r></is></c>"
                               "<c t=\"b\"><v>1</v></c><c t=\"str\"><f>A1</f><v>calc &amp; co</v></c></row>")}},
                     si("Awa") + si("dix")),
            QStringLiteral("## Réponses\nAwa | 34\nen ligne | 1 | calc & co\n\n## Notes\ndix")},
        Cas{"ClasseurCellulesVides", "a.xlsx",
            classeur("F",
                     {{"xl/worksheets/sheet1.xml",
                       feuille("<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>99</v></c><c t=\"s\"><v>2</v></c></row>"
                               "<row><c/><c t=\"s\"><v>x</v></c></row>"
                               "<row><c t=\"s\"><v>4</v></c><c t=\"s\"><v>99</v></c><c/></row>"
                               "<row><c/><c t=\"s\"><v>1</v></c></row>")}},
                     si("a") + si("b") + si("c") + si("d") + si("e")),
            QStringLiteral("## F\na |  | c\ne\n | b")},
        Cas{"ClasseurFeuillesVides", "a.xlsx",
            classeur("A", {{"xl/worksheets/sheet1.xml", feuille("")}, {"xl/worksheets/sheet2.xml", feuille("<row/>")}}),
            QStringLiteral("## A\n\n\n## Feuille 2\n")},
        Cas{"ClasseurSansFeuille", "a.xlsx", classeur("A", {}), RaisonBureautique::vide},
        Cas{"NomsDeFeuilles", "a.xlsx",
            zip({{"xl/workbook.xml",
                  "<workbook><sheet sheetId=\"1\" name=\"a>b\" x=\"1\"/><sheet name=\"un\" r:name=\"deux\"/>"
                  "<sheets/><sheet name=\"&lt;3&gt;\"/></workbook>"},
                 {"xl/worksheets/sheet1.xml", feuille("")},
                 {"xl/worksheets/sheet2.xml", feuille("")},
                 {"xl/worksheets/sheet3.xml", feuille("")},
                 {"xl/worksheets/sheet03.xml", feuille("")},
                 {"xl/worksheets/sheet.xml", feuille("")},
                 {"xl/worksheets/sheet4.xml.rels", feuille("")}}),
            QStringLiteral("## a>b\n\n\n## deux\n\n\n## <3>\n\n\n## Feuille 4\n")},
        Cas{"Presentation", "a.pptx",
            zip({{"ppt/slides/slide10.xml", diapositive("<a:p><a:r><a:t>trois</a:t></a:r></a:p>")},
                 {"ppt/slides/slide1.xml",
                  diapositive("<a:p><a:r><a:t>un</a:t></a:r></a:p><a:p><a:r><a:t>&amp; suite</a:t></a:r></a:p>")},
                 {"ppt/slides/slide2.xml", diapositive("")},
                 {"ppt/slides/_rels/slide1.xml.rels", "<Relationships/>"}}),
            QStringLiteral("## Diapositive 1\nun\n& suite\n\n## Diapositive 2\n\n\n## Diapositive 3\ntrois")},
        Cas{"OpenDocument", "a.odt",
            odf("<text:h>Titre</text:h><text:p>a<text:s text:c=\"3\"/>b<text:s/>c<text:tab/>d<text:line-break/>e"
                "<text:s text:c=\"x\"/></text:p><table:table><table:table-row><table:table-cell><text:p>f</text:p>"
                "<text:p>g</text:p></table:table-cell><table:table-cell><text:p>h</text:p></table:table-cell>"
                "</table:table-row></table:table>"),
            QStringLiteral("Titre\na   b c\td\ne\nf\ng | h")},
        Cas{"Coupe", "a.docx", word(p(QByteArray(250000, 'x'))), x200000},
        Cas{"CoupeSansCouperUnCaractere", "a.odp",
            odf("<text:p>" + QByteArray(199999, 'x') + "\xF0\x9F\x98\x80yz</text:p>"), x200000.left(199999)},
        Cas{"PasUneArchive", "a.docx", "PK\x03\x04 tronqué", RaisonBureautique::archive},
        Cas{"PasUneArchiveNiBureautique", "notes.txt", "du texte", RaisonBureautique::archive},
        Cas{"WordSansTexte", "a.docx", word("<w:p/>" + p("  ")), RaisonBureautique::vide},
        Cas{"WordSansDocument", "a.docx", zip({{"word/styles.xml", p("x")}}), RaisonBureautique::vide},
        Cas{"AutreExtension", "a.zip", word(p("x")), RaisonBureautique::vide},
        Cas{"SansExtension", "docx", word(p("x")), RaisonBureautique::vide}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(Bureautique, Extensions) {
  // Only the end of the name counts, in any case of letters. The dot is required, so "docx" is
  // refused, but nothing is needed before it, so ".odt" is accepted.
  const std::pair<const char*, bool> cas[] = {
      {"a.docx", true},  {"A.XLSX", true},  {"b.pptx", true}, {"c.Odt", true},   {"d.ods", true},
      {"e.odp", true},   {"docx", false},   {"f.pdf", false}, {"g.docx.bak", false}, {"h.doc", false},
      {"", false},       {".odt", true},
  };
  for (const auto& [nom, attendu] : cas) EXPECT_EQ(estBureautique(QString::fromUtf8(nom)), attendu) << nom;
}

TEST(Bureautique, TailleImport) {
  try {
    // One byte over the limit, and not a valid archive either. The size refusal must win, which
    // shows that the size is checked before the archive is opened.
    texteBureautique(QStringLiteral("a.docx"), QByteArray(limites_import::limiteFichierZip + 1, 'P'));
    // Reached only if the call returns instead of throwing.
    ADD_FAILURE() << "read";
  } catch (const ErreurTailleImport& e) {
    EXPECT_FALSE(e.decompresse());
  }
  // Zeros compress to almost nothing, so this file is well under the limit on its own size and
  // only its decompressed size is one byte too many. The flag of the exception tells the two
  // refusals apart.
  const QByteArray bombe = essais::fabriquerZip(
      {{.nom = "xl/worksheets/sheet1.xml", .zeros = limites_import::limiteDecompresse + 1}});
  try {
    texteBureautique(QStringLiteral("a.xlsx"), bombe);
    ADD_FAILURE() << "read";
  } catch (const ErreurTailleImport& e) {
    EXPECT_TRUE(e.decompresse());
  }
}

// Of a Word document holding far more text than the cut, only the start is
// decompressed: its damaged end is never reached. (Read whole, the part's
// broken data would refuse the file.)
TEST(Bureautique, UnLongDocumentNEstDecompresseQueJusquALaCoupe) {
  QByteArray docx = essais::fabriquerZip({{.nom = "word/document.xml",
                                           .donnees = "<w:document><w:body>",
                                           .motif = p("texte"),
                                           .repetitions = 4000000,
                                           .suite = "</w:body></w:document>"}});
  // The end record gives where the directory starts; the data just before it is broken.
  const auto* fin = reinterpret_cast<const unsigned char*>(docx.constData() + docx.size() - 22);
  // The end record takes the last 22 bytes when the archive has no comment, and bytes 16 to 19
  // hold the directory's position, lowest byte first. They are read as unsigned, as a value above
  // 127 would otherwise be sign-extended and spoil the sum.
  const qsizetype repertoire = qsizetype(fin[16]) | qsizetype(fin[17]) << 8 | qsizetype(fin[18]) << 16 |
                               qsizetype(fin[19]) << 24;
  // Twenty bytes close to the end of the compressed data are changed. A XOR with a non-zero value
  // alters each one whatever it was, so the damage cannot leave the data as it was.
  for (qsizetype i = repertoire - 40; i < repertoire - 20; ++i) docx[i] = char(docx[i] ^ 0x5a);
  const QString t = texteBureautique(QStringLiteral("long.docx"), docx);
  EXPECT_EQ(t.size(), bureautique::texteMax);
  EXPECT_TRUE(t.startsWith(QStringLiteral("texte\ntexte\n")));
  // Each paragraph gives "texte" and a line feed, 6 characters. In 200,000 characters 33,333 of
  // them fit whole, and the 2 characters left over hold only "te", which is not counted.
  EXPECT_EQ(t.count(QStringLiteral("texte")), bureautique::texteMax / 6);

  // All of it in one run of one paragraph, as long as a part may be.
  const QByteArray unBloc = essais::fabriquerZip({{.nom = "word/document.xml",
                                                   .donnees = "<w:document><w:body><w:p><w:r><w:t>",
                                                   .motif = "a",
                                                   .repetitions = 199000000,
                                                   .suite = "</w:t></w:r></w:p></w:body></w:document>"}});
  // Here the cut falls inside a paragraph whose end has not been read, so stopping cannot wait for
  // a closing tag.
  EXPECT_EQ(texteBureautique(QStringLiteral("bloc.docx"), unBloc), QString(bureautique::texteMax, QLatin1Char('a')));
  // A field code left open where the reading could stop keeps it going.
  const QByteArray champ = essais::fabriquerZip(
      {{.nom = "word/document.xml",
        .donnees = "<w:document><w:body>" + p("avant") + "<w:p><w:r><w:instrText>",
        .motif = "CODE ",
        .repetitions = 1000000,
        .suite = "</w:instrText></w:r><w:r><w:t>après</w:t></w:r></w:p></w:body></w:document>"}});
  // The field code is 5,000,000 characters long and none of it is text. The word after it must
  // still be found, so the reading may stop only once enough text is kept, not once enough bytes
  // are read.
  EXPECT_EQ(texteBureautique(QStringLiteral("champ.docx"), champ), QStringLiteral("avant\naprès"));
}

// A skipped copy of a text box that spans the places where the reading may
// stop is skipped whole, as when the part is read to its end.
TEST(Bureautique, UneCopieSauteeQuiPasseLaCoupeResteSautee) {
  // One copied paragraph is 38 bytes, so the skipped part runs over 15,200,000 bytes of markup.
  // The paragraphs after it are numerous enough to fill the text up to the cut by themselves.
  EntreeFabriquee partie{.nom = "word/document.xml",
                         .donnees = "<w:document><w:body>" + p("début") +
                                    "<mc:AlternateContent><mc:Choice>" + p("boîte") + "</mc:Choice><mc:Fallback>" +
                                    p("copie").repeated(400000) + "</mc:Fallback></mc:AlternateContent>",
                         .motif = p("suite"),
                         .repetitions = 2000000,
                         .suite = "</w:body></w:document>"};
  const QString t = texteBureautique(QStringLiteral("boite.docx"), essais::fabriquerZip({partie}));
  EXPECT_EQ(t.size(), bureautique::texteMax);
  // The box's text appears once, from the choice, and the next line is already what follows the
  // skipped copy.
  EXPECT_TRUE(t.startsWith(QStringLiteral("début\nboîte\nsuite\nsuite\n"))) << t.left(40).toStdString();
  EXPECT_FALSE(t.contains(QStringLiteral("copie")));
}

// Parts made so that a pattern fails at every place it is tried, or matches
// one large piece: each is read whole, in one pass.
TEST(Bureautique, PartiesHostiles) {
  const QByteArray grand = QByteArray(30'000'000, 'x');
  // In the third case a shared string of 100,000 letters is used by 2,000,001 cells, about 200
  // billion characters if the row were built before being cut. The expected text is the title "##
  // A" with its line feed (5 characters), one full cell, a separator of 3, and 99,992 letters of
  // the second cell: 200,000 in all.
  const std::pair<const char*, QByteArray> cas[] = {
      {"a.docx", word(p(grand))},
      {"a.xlsx", classeur("A", {{"xl/worksheets/sheet1.xml",
                                 feuille("<row><c t=\"inlineStr\"><is><t>" + grand + "</t></is></c></row>")}})},
      {"a.xlsx", classeur("A", {{"xl/worksheets/sheet1.xml",
                                 feuille("<row><c t=\"s\"><v>0</v></c>" + QByteArray("<c t=\"s\"><v>0</v></c>").repeated(2'000'000) +
                                         "</row>")}},
                          si(QByteArray(100'000, 'x')))},
  };
  for (const auto& [nom, octets] : cas) {
    const QString texte = texteBureautique(QString::fromUtf8(nom), octets);
    EXPECT_EQ(texte.size(), bureautique::texteMax) << nom;
    // The margin of 1,000 leaves room for sheet titles and separators, which are part of the text
    // but not of the repeated letter.
    EXPECT_GE(texte.count(QLatin1Char('x')), 199'000) << nom;
  }
  // Failing at every place: tags never closed, cells never ended, names
  // never quoted, rows of paragraph ends, space elements without end.
  const std::pair<const char*, QByteArray> echecs[] = {
      {"a.docx", word(p("a") + QByteArray("</w:p><x>").repeated(1'000'000) + p("b") +
                      QByteArray("<w:instrText").repeated(1'000'000))},
      {"a.docx", word(p("a") + QByteArray("<mc:Fallback>").repeated(500'000) + "</mc:Fallback>")},
      {"a.xlsx", zip({{"xl/workbook.xml", QByteArray("<sheet name=\"").repeated(1'000'000)},
                      {"xl/worksheets/sheet1.xml", feuille("<row>" + QByteArray("<c<v>").repeated(1'000'000))},
                      {"xl/sharedStrings.xml", QByteArray("<si><t").repeated(1'000'000)}})},
      {"a.odt", odf("<text:p>a</text:p>" + QByteArray("<text:s text:c=\"1").repeated(1'000'000) +
                    QByteArray("</text:p><a>").repeated(1'000'000))},
      {"a.pptx", zip({{"ppt/slides/slide1.xml", "<a:p>a</a:p>" + QByteArray("<").repeated(10'000'000)}})},
  };
  for (const auto& [nom, octets] : echecs) {
    const Resultat lu = lire(QString::fromUtf8(nom), octets);
    // The test must stop here on a refusal, because std::get below throws when the variant holds a
    // reason.
    ASSERT_TRUE(std::holds_alternative<QString>(lu)) << nom;
    // Only the presence of some text is required; what exactly is drawn from such broken parts is
    // left open.
    EXPECT_FALSE(std::get<QString>(lu).trimmed().isEmpty()) << nom;
  }
}

// Space elements asking for far more blanks than the cut keeps: the text is
// the one the rules give once the blanks are built and cleaned, without
// building those that cleaning removes or that lie past the cut. Each of
// these asks for 2,000,000,000 blanks in a file of a few kilobytes.
TEST(Bureautique, EspacesAuDelaDeLaCoupe) {
  // 20,000 elements of 99,999 blanks each ask for 1,999,980,000 blanks in 480,000 bytes of markup,
  // before compression.
  const QByteArray milliards = QByteArray("<text:s text:c=\"99999\"/>").repeated(20'000);
  // One letter and 199,999 blanks. The blanks stay at the end of the result because the "b" after
  // them, itself past the cut, makes them the inside of a line and not its end.
  const QString coupe = QStringLiteral("a") + QString(bureautique::texteMax - 1, QLatin1Char(' '));
  // Blanks at the end of a line or of the last cell are removed, and so are those before the first
  // text of the document. Blanks at the start of a later line are kept: "a" and its line feed take
  // 2 characters, which leaves 199,998 for them. A run may be spread over several elements, tabs
  // or a blank given as a reference, and is still judged as one.
  const struct {
    const char* nom;
    QByteArray corps;
    Resultat attendu;
  } cas[] = {
      {"only blanks", "<text:p>" + milliards + "</text:p>", RaisonBureautique::vide},
      {"blanks before a paragraph", milliards + "<text:p>a</text:p>", QStringLiteral("a")},
      {"blanks at a line's end", "<text:p>a" + milliards + "</text:p><text:p>b</text:p>", QStringLiteral("a\nb")},
      {"blanks and tabs before a line break",
       "<text:p>a<text:tab/>" + milliards + "<text:tab/> <text:line-break/>b</text:p>", QStringLiteral("a\nb")},
      {"blanks at a line's start", "<text:p>a</text:p><text:p>" + milliards + "b</text:p>",
       QStringLiteral("a\n") + QString(bureautique::texteMax - 2, QLatin1Char(' '))},
      {"blanks inside a line", "<text:p>a" + milliards + "b</text:p>", coupe},
      {"blanks across spans and a blank reference",
       "<text:p>a<text:span>" + milliards + "</text:span>&#32;<text:span>" + milliards + "</text:span>b</text:p>",
       coupe},
      {"blanks before the last cell of a row",
       "<table:table-row><table:table-cell><text:p>a" + milliards + "</text:p></table:table-cell></table:table-row>",
       QStringLiteral("a")},
  };
  for (const auto& c : cas) EXPECT_EQ(lire(QStringLiteral("a.odt"), odf(c.corps)), c.attendu) << c.nom;

  // Two runs of 150,000 blanks: the second reaches the cut.
  const QByteArray cent50 = QByteArray("<text:s text:c=\"1000\"/>").repeated(150);
  // The letter, the first run and the "x" take 150,002 characters, so 49,998 blanks of the second
  // run fit before the cut. The counts must add up over many elements, each of only 1,000 blanks.
  // A refusal would make std::get throw and fail the test.
  const QString deux = std::get<QString>(lire(QStringLiteral("a.odt"), odf("<text:p>a" + cent50 + "x" + cent50 + "b</text:p>")));
  EXPECT_EQ(deux, QStringLiteral("a") + QString(150'000, QLatin1Char(' ')) + QLatin1Char('x') +
                      QString(bureautique::texteMax - 150'002, QLatin1Char(' ')));
  // Lines that each end in a huge run: every run goes, every line stays.
  const QString lignes = std::get<QString>(lire(QStringLiteral("a.odt"),
      odf(QByteArray("<text:p>x<text:s text:c=\"99999999\"/></text:p>").repeated(2'000))));
  // The expected text has only 3,999 characters: 2,000 letters and the 1,999 line feeds between
  // them. Blanks that cleaning removes must therefore not count towards the cut, or the text would
  // stop at the first line.
  EXPECT_EQ(lignes, QStringList(2'000, QStringLiteral("x")).join(QLatin1Char('\n')));
}

TEST(Bureautique, DocumentsDeLibreOffice) {
  // The same content reads slightly differently by format. The text box comes after its paragraph
  // in the .docx and in the middle of it in the .odt, and sheets and slides have titles in the
  // Microsoft formats but not in the OpenDocument ones. Koffi's row reads "Koffi | Bouaké", with
  // no gap where Awa's row has her age.
  const std::pair<const char*, QString> cas[] = {
      {"entretien_libreoffice.docx",
       QStringLiteral("Entretien avec une enseignante\nAvant la boîte  après la boîte.Texte dans la boîte\n\n"
                      "Colonne A\tColonne B\nLigne un\nLigne deux\nTrois   blancs <gardés> & cætera\na | b\nc\n"
                      "Fin de l’entretien.")},
      {"entretien_libreoffice.odt",
       QStringLiteral("Entretien avec une enseignante\nAvant la boîte Texte dans la boîte\n après la boîte.\n"
                      "Colonne A\tColonne B\nLigne un\nLigne deux\nTrois   blancs <gardés> & cætera\na | b\nc\n"
                      "Fin de l’entretien.")},
      {"classeur_libreoffice.xlsx",
       QStringLiteral("## Réponses\nNom | Âge | Ville\nAwa | 34 | Bouaké\nKoffi | Bouaké\n\n"
                      "## Notes\nSaisie <terminée> & vérifiée\n\n## Vide\n")},
      {"classeur_libreoffice.ods",
       QStringLiteral("Nom | Âge | Ville\nAwa | 34 | Bouaké\nKoffi | Bouaké\nSaisie <terminée> & vérifiée")},
      {"diaporama_libreoffice.pptx",
       QStringLiteral("## Diapositive 1\nEnquête sur l’école\nKanoroba, mars\n\n## Diapositive 2\nMéthode\n\n"
                      "## Diapositive 3\nRésultats & suites")},
      {"diaporama_libreoffice.odp",
       QStringLiteral("Enquête sur l’école\nKanoroba, mars\nMéthode\nRésultats & suites")},
  };
  for (const auto& [nom, attendu] : cas)
    EXPECT_EQ(texteBureautique(QString::fromUtf8(nom), essais::lireFichier(chemin(nom))).toStdString(),
              attendu.toStdString())
        << nom;
}

}  // namespace
}  // namespace tessamuro
