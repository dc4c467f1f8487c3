// The workbook reader: hand-made packages for each rule, real workbooks from
// other programs, and hostile archives.
#include "donnees/import_classeur.h"
#include "donnees/lecture_fichier.h"

#include "qt/echec_allocation.h"
#include "qt/zip_fabrique.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::EntreeFabriquee;
using essais::fabriquerZip;
using importation::lireClasseur;

// Declares both the default namespace and the r prefix, since the sheet elements below carry r:id
// attributes. It must stay above stylesDates, which is also built at namespace scope and reads it:
// constants of one source file are initialised in the order they are written.
const QByteArray ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// The workbook part lists one sheet, F1, tied to its rows only through rId1, the Id that
// relations() declares. `pr` goes in before the sheets, where a workbookPr element can switch the
// date system.
QByteArray classeurXml(const QByteArray& pr = {}) {
  return "<workbook " + ns + ">" + pr + R"(<sheets><sheet name="F1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
}

// A target without a leading slash is looked up under xl/, so the default leads to
// xl/worksheets/sheet1.xml. StructureDuClasseur passes one with a leading slash, which is taken
// from the root of the package instead.
QByteArray relations(const QByteArray& cible = "worksheets/sheet1.xml") {
  return R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Target=")" +
         cible + R"("/></Relationships>)";
}

// `formats` defines the custom number formats by id and `xfs` the list of cell styles. The s
// attribute of a cell is a zero-based position in that second list, not a format id.
QByteArray stylesXml(const QByteArray& formats, const QByteArray& xfs) {
  return "<styleSheet " + ns + "><numFmts>" + formats + "</numFmts><cellXfs>" + xfs + "</cellXfs></styleSheet>";
}

QByteArray feuilleXml(const QByteArray& lignes) {
  return "<worksheet " + ns + "><sheetData>" + lignes + "</sheetData></worksheet>";
}

// A workbook of one sheet, with optional styles, shared strings and workbookPr.
QByteArray classeur(const QByteArray& lignes, const QByteArray& styles = {},
                    const QByteArray& chaines = {}, const QByteArray& pr = {}) {
  std::vector<EntreeFabriquee> e = {{"xl/workbook.xml", classeurXml(pr)},
                                    {"xl/_rels/workbook.xml.rels", relations()},
                                    {"xl/worksheets/sheet1.xml", feuilleXml(lignes)}};
  // An empty argument leaves the part out of the package rather than writing an empty one.
  // ChainesPartagees relies on this to read string cells with no shared strings part.
  if (!styles.isEmpty()) e.push_back({"xl/styles.xml", styles});
  if (!chaines.isEmpty()) e.push_back({"xl/sharedStrings.xml", chaines});
  return fabriquerZip(e);
}

// Only the first sheet is looked at. front() needs no check because a workbook without a readable
// sheet is refused with an exception, as Refus verifies.
QList<LigneLue> lignesDe(const QByteArray& zip) { return lireClasseur(zip).front().lignes; }

Cellule uneCellule(const QByteArray& c, const QByteArray& styles = {}, const QByteArray& pr = {}) {
  const auto l = lignesDe(classeur("<row>" + c + "</row>", styles, {}, pr));
  // value(0) gives an empty cell when the row holds none, so a cell that is read as nothing and a
  // row left without cells look the same to the caller.
  return l.front().value(0);
}

// Turns the exception into a value that tests can compare. Only ErreurImport is caught, so any
// other exception reaches the test framework and fails the test.
RaisonImport raisonDe(const QByteArray& zip, bool premiere = false) {
  try {
    lireClasseur(zip, premiere);
  } catch (const ErreurImport& e) {
    return e.raison();
  }
  // ADD_FAILURE does not leave the function, so a value must still be returned. No test here
  // expects formatInconnu, so the caller's own comparison fails as well and names the case.
  ADD_FAILURE() << "aucune erreur";
  return RaisonImport::formatInconnu;
}

// The s values used by the tests count along the second list: 0 is a plain number, 1 the built-in
// format 14, 2 the custom d/m/yyyy, 3 and 4 number formats whose quoted text holds letters. s="9"
// is past the end and must read as a plain number.
const QByteArray stylesDates = stylesXml(
    R"(<numFmt numFmtId="164" formatCode="d/m/yyyy"/><numFmt numFmtId="165" formatCode="0.00&quot; kd&quot;"/><numFmt numFmtId="166" formatCode="General&quot; ans&quot;"/>)",
    R"(<xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"/>)");

TEST(LectureClasseur, NombresEtDates) {
  // Serial 45292 is 2024-01-01; the 1904 system starts 1,462 days later, hence 2028-01-02. The
  // fraction is the time of day: .75 is 18:00, and .003472222 of 1,440 minutes is 4.9999997, which
  // must round to 00:05. A value below 1 gives a time alone. Plain numbers lose their
  // floating-point tail, so 0.30000000000000004 reads 0.3, and a value that is not a number is
  // kept as text.
  const struct { QByteArray cellule; QByteArray pr; const char* attendu; } cas[] = {
      {R"(<c s="1"><v>45292</v></c>)", {}, "2024-01-01"},
      {R"(<c s="1"><v>45292</v></c>)", R"(<workbookPr date1904="1"/>)", "2028-01-02"},
      // An XML boolean says the same as "1".
      {R"(<c s="1"><v>45292</v></c>)", R"(<workbookPr date1904="true"/>)", "2028-01-02"},
      {R"(<c s="1"><v>45292</v></c>)", R"(<workbookPr date1904="0"/>)", "2024-01-01"},
      {R"(<c s="1"><v>45292.75</v></c>)", {}, "2024-01-01 18:00"},
      {R"(<c s="1"><v>0.5</v></c>)", {}, "12:00"},
      {R"(<c s="1"><v>45292.003472222</v></c>)", {}, "2024-01-01 00:05"},
      {R"(<c s="2"><v>45292</v></c>)", {}, "2024-01-01"},
      {R"(<c s="3"><v>45292</v></c>)", {}, "45292"},
      {R"(<c s="4"><v>45292</v></c>)", {}, "45292"},
      {R"(<c s="9"><v>45292</v></c>)", {}, "45292"},
      {R"(<c><v>3</v></c>)", {}, "3"},
      {R"(<c><v>3.0</v></c>)", {}, "3"},
      {R"(<c><v>2.5</v></c>)", {}, "2.5"},
      {R"(<c><v>-7</v></c>)", {}, "-7"},
      {R"(<c><v>0.30000000000000004</v></c>)", {}, "0.3"},
      {R"(<c><v>1E+16</v></c>)", {}, "10000000000000000.0"},
      {R"(<c><v>1.5E-7</v></c>)", {}, "1.5e-7"},
      {R"(<c><v>abc</v></c>)", {}, "abc"},
      {R"(<c t="b"><v>1</v></c>)", {}, "1"},
      {R"(<c t="b"><v>0</v></c>)", {}, "0"},
      {R"(<c t="b"/>)", {}, "0"},
      {R"(<c t="str"><f>A1</f><v> calculé </v></c>)", {}, "calculé"},
      {R"(<c t="inlineStr"><is><r><t>en </t></r><r><t>ligne</t></r></is></c>)", {}, "en ligne"},
  };
  for (const auto& c : cas) {
    const Cellule lu = uneCellule(c.cellule, stylesDates, c.pr);
    // The message prints the cell and the workbookPr, because several cases share the same cell
    // markup and differ only by the date system.
    EXPECT_EQ(lu, std::optional<QString>(QString::fromUtf8(c.attendu))) << c.cellule.toStdString() << c.pr.toStdString();
  }
  // An error value and a text of spaces alone both read as an empty cell, not as the text "#N/A"
  // or an empty string.
  EXPECT_EQ(uneCellule(R"(<c t="e"><v>#N/A</v></c>)"), std::nullopt);
  EXPECT_EQ(uneCellule(R"(<c><v>   </v></c>)"), std::nullopt);
}

TEST(LectureClasseur, FormatsDeDates) {
  // The refused codes hold date letters where they mean nothing: the d of the quoted kd, of [Red]
  // and of the escaped \d, or the E of an exponent. The accepted ones include the French letters
  // jj and aaaa, a bracketed locale prefix before a real date, and a date followed by a text
  // section.
  const std::pair<const char*, bool> cas[] = {
      {"d/m/yyyy", true}, {"jj/mm/aaaa", true}, {"hh:mm", true}, {"yyyy-mm-dd;@", true},
      {"0.00\" kd\"", false}, {"[Red]0.00", false}, {"General", false},
      {"General\" ans\"", false}, {"#,##0\\ \\d", false}, {"0.00E+00", false},
      {"[$-40C]d mmmm yyyy", true}, {"_(* #,##0_)", false}};
  for (const auto& [code, date] : cas)
    EXPECT_EQ(importation::formatDeDate(QString::fromUtf8(code)), date) << code;
}

TEST(LectureClasseur, ChainesPartagees) {
  // The second entry is split into two runs, which are joined and then trimmed: "de" and "ux "
  // give "deux". The third has a phonetic part, whose text is appended to the main one, giving
  // "troissan".
  const QByteArray chaines = "<sst " + ns +
                             R"(><si><t>un</t></si><si><r><t>de</t></r><r><t xml:space="preserve">ux </t></r></si><si><t>trois</t><rPh><t>san</t></rPh></si></sst>)";
  // Index 3 is one past the last string and x is not an index: both cells read as empty but keep
  // their place, so the last cell, which uses string 0 a second time, stays in the sixth column.
  const auto l = lignesDe(classeur(R"(<row><c t="s"><v>0</v></c><c t="s"><v>1</v></c><c t="s"><v>2</v></c><c t="s"><v>3</v></c><c t="s"><v>x</v></c><c t="s"><v>0</v></c></row>)", {}, chaines));
  EXPECT_EQ(l, (QList<LigneLue>{{"un", "deux", "troissan", std::nullopt, std::nullopt, "un"}}));
  // Without the shared strings part, such cells are empty.
  EXPECT_EQ(lignesDe(classeur(R"(<row><c t="s"><v>0</v></c></row>)")),
            (QList<LigneLue>{{std::nullopt}}));
}

TEST(LectureClasseur, PlacementDesCellules) {
  // A reference may move a cell forward, never back. In the first row C1 leaves B empty and the
  // cell without a reference goes to D. In the third, A3 comes after B3, so y takes the next free
  // column, C, instead of replacing anything, and "7", which has no column letters, follows it.
  // Row numbers are not used to place rows: r="5" directly follows row 1 without blank rows
  // between.
  const auto l = lignesDe(classeur(
      R"(<row r="1"><c r="A1"><v>1</v></c><c r="C1"><v>3</v></c><c><v>4</v></c></row>)"
      R"(<row r="5"><c><v>a</v></c><c><v>b</v></c></row>)"
      R"(<row><c r="B3"><v>x</v></c><c r="A3"><v>y</v></c><c r="7"><v>z</v></c></row>)"));
  EXPECT_EQ(l, (QList<LigneLue>{{"1", std::nullopt, "3", "4"},
                                {"a", "b"},
                                {std::nullopt, "x", "y", "z"}}));
}

TEST(LectureClasseur, StructureDuClasseur) {
  const QByteArray lignes = feuilleXml(R"(<row><c><v>1</v></c></row>)");
  // No relationships: the first sheet is taken from its usual place.
  EXPECT_EQ(lireClasseur(fabriquerZip({{"xl/workbook.xml", classeurXml()},
                                       {"xl/worksheets/sheet1.xml", lignes}}))
                .front()
                .lignes,
            (QList<LigneLue>{{"1"}}));
  // Absolute targets.
  const auto absolu = lireClasseur(fabriquerZip({{"xl/workbook.xml", classeurXml()},
                                                 {"xl/_rels/workbook.xml.rels", relations("/xl/feuilles/a.xml")},
                                                 {"xl/feuilles/a.xml", lignes}}));
  EXPECT_EQ(absolu.front().nom, "F1");
  EXPECT_EQ(absolu.front().lignes, (QList<LigneLue>{{"1"}}));
  // Several sheets in workbook order; one whose part is absent is skipped.
  const QByteArray trois = "<workbook " + ns +
                           R"(><sheets><sheet name="B" sheetId="2" r:id="rId2"/><sheet name="A" sheetId="1" r:id="rId1"/><sheet name="X" r:id="rId9"/><sheet name="C" r:id="rId3"/></sheets></workbook>)";
  // Two kinds of missing sheet are prepared: X refers to rId9, which has no relationship, while C
  // has one whose target is not in the archive. Both are left out without an error because other
  // sheets remain.
  const QByteArray rels = R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Target="worksheets/sheet2.xml"/><Relationship Id="rId3" Target="worksheets/absente.xml"/></Relationships>)";
  const QByteArray zip = fabriquerZip({{"xl/workbook.xml", trois},
                                       {"xl/_rels/workbook.xml.rels", rels},
                                       {"xl/worksheets/sheet1.xml", feuilleXml("<row><c><v>1</v></c></row>")},
                                       {"xl/worksheets/sheet2.xml", feuilleXml("<row><c><v>2</v></c></row>")}});
  const auto feuilles = lireClasseur(zip);
  // The size is asserted, not just expected, because the next lines index the list.
  ASSERT_EQ(feuilles.size(), 2);
  EXPECT_EQ(feuilles[0].nom, "B");
  EXPECT_EQ(feuilles[1].nom, "A");
  // With the flag set, the reader stops at the first sheet in workbook order. That is B, stored in
  // sheet2.xml, so neither the part's file name nor the sheetId decides.
  const auto premiere = lireClasseur(zip, true);
  ASSERT_EQ(premiere.size(), 1);
  EXPECT_EQ(premiere[0].nom, "B");
}

TEST(LectureClasseur, Refus) {
  // Damaged or incomplete packages give illisible and oversized ones tropGros. A missing sheet
  // that would be skipped among others becomes an error when no sheet is left, or when the first
  // one alone was asked for. The figure 209715201 is one byte over 200 MiB.
  const struct { const char* cas; QByteArray zip; RaisonImport raison; bool premiere = false; } cas[] = {
      {"pas un zip", "ceci n'est pas un classeur", RaisonImport::illisible},
      {"sans classeur", fabriquerZip({{"xl/worksheets/sheet1.xml", feuilleXml({})}}), RaisonImport::illisible},
      {"xml cassé", fabriquerZip({{"xl/workbook.xml", "<workbook><sheets>"}}), RaisonImport::illisible},
      {"utf-8 invalide", fabriquerZip({{"xl/workbook.xml", classeurXml()},
                                       {"xl/worksheets/sheet1.xml", feuilleXml("<row><c t=\"str\"><v>\xff</v></c></row>")}}),
       RaisonImport::illisible},
      {"aucune feuille", fabriquerZip({{"xl/workbook.xml", classeurXml()}}), RaisonImport::illisible},
      {"première absente", fabriquerZip({{"xl/workbook.xml", classeurXml()}}), RaisonImport::illisible, true},
      {"partie trop grande", fabriquerZip({{"xl/workbook.xml", classeurXml()},
                                           {"xl/worksheets/sheet1.xml", {}, 209715201}}),
       RaisonImport::tropGros},
      // A part inflating past the size its header declares is stopped there.
      {"taille mentie", fabriquerZip({{"xl/workbook.xml", classeurXml(), 0, true, 10}}), RaisonImport::tropGros},
  };
  for (const auto& c : cas) EXPECT_EQ(raisonDe(c.zip, c.premiere), c.raison) << c.cas;
  // One byte over 100 MiB. These bytes are no archive either, yet the reason is tropGros and not
  // illisible, so the size has to be tested before the content is opened.
  EXPECT_EQ(raisonDe(QByteArray(104857601, 'P')), RaisonImport::tropGros);
}

// A few bytes of references to the last column, row after row, must not
// turn into millions of empty cells.
TEST(LectureClasseur, ReferencesLointainesBornees) {
  QByteArray loin;
  for (int i = 1; i <= 2000; ++i) loin += "<row><c r=\"XFD" + QByteArray::number(i) + "\"><v>1</v></c></row>";
  // XFD is column 16,384 (24 × 676 + 6 × 26 + 4), so 2,000 such rows would hold 32,768,000 cells,
  // of which only 2,000 carry a value.
  EXPECT_EQ(raisonDe(classeur(loin)), RaisonImport::tropGros);
  // Past the last column a reference places nothing: the cell follows the others.
  EXPECT_EQ(lignesDe(classeur(R"(<row><c><v>a</v></c><c r="ZZZZ1"><v>b</v></c></row>)")),
            (QList<LigneLue>{{"a", "b"}}));
  // A real sheet with gaps is read whole: its empty cells cost the data
  // import nothing.
  QByteArray creuse;
  // CV is column 100 (3 × 26 + 22): 200,000 positions for 4,000 values.
  for (int i = 1; i <= 2000; ++i) creuse += "<row><c r=\"A" + QByteArray::number(i) + "\"><v>1</v></c><c r=\"CV" + QByteArray::number(i) + "\"><v>2</v></c></row>";
  const FichierLu l = importation::lireXlsx(classeur(creuse));
  // The data import takes the first row as headers, which leaves 1,999 rows, numbered from 0 to
  // 1998 in the calls below.
  ASSERT_EQ(l.nombreLignes, 1999);
  EXPECT_EQ(l.largeur(), 100);
  EXPECT_EQ(l.cellule(1998, 99), QStringLiteral("2"));
  EXPECT_FALSE(l.cellule(1998, 50));
  // As rows of the XLSForm reader, a questionnaire's sheet: 500 rows of 30 columns.
  QByteArray questionnaire;
  // AD is column 30 (26 + 4). This reader, unlike the data import, does build the gaps: 15,000
  // cells for 1,000 values, which must still fit within the limit.
  for (int i = 1; i <= 500; ++i)
    questionnaire += "<row><c r=\"A" + QByteArray::number(i) + "\"><v>1</v></c><c r=\"AD" + QByteArray::number(i) + "\"><v>2</v></c></row>";
  const auto lignes = lignesDe(classeur(questionnaire));
  ASSERT_EQ(lignes.size(), 500);
  EXPECT_EQ(lignes[499].size(), 30);
}

// A workbook of one sheet whose rows are `motif` repeated `n` times between
// `debut` and `fin`, compressed as it goes, with optional other parts.
QByteArray classeurRepete(const QByteArray& debut, const QByteArray& motif, std::int64_t n,
                          const QByteArray& fin, std::vector<EntreeFabriquee> autres = {}) {
  // `debut` and `fin` are placed inside sheetData, so the caller opens and closes its own rows.
  // Other parts are appended after these three and must not repeat their names.
  std::vector<EntreeFabriquee> e = {{"xl/workbook.xml", classeurXml()},
                                    {"xl/_rels/workbook.xml.rels", relations()},
                                    {.nom = "xl/worksheets/sheet1.xml",
                                     .donnees = "<worksheet " + ns + "><sheetData>" + debut,
                                     .motif = motif,
                                     .repetitions = n,
                                     .suite = fin + "</sheetData></worksheet>"}};
  for (auto& a : autres) e.push_back(std::move(a));
  return fabriquerZip(e);
}

// The data import takes a workbook as wide as its bytes hold: 6,000 columns
// of twenty rows; a row of 16,384 one-letter headers over one row of values
// would make far more than its markup, and is refused.
TEST(LectureClasseur, ColonnesSelonLesOctets) {
  const QByteArray entete = "<c t=\"inlineStr\"><is><t>c</t></is></c>";
  const QByteArray valeur = "<c><v>1</v></c>";
  // `fin` closes the header row and carries all the value rows. A column brings 38 bytes of header
  // markup and 15 per value: 338 bytes with twenty rows but only 53 with one. This is why the
  // narrower, taller table passes and the wide, flat one does not.
  const auto large = [&](std::int64_t colonnes, int lignes) {
    return classeurRepete("<row>", entete, colonnes, "</row>" + ("<row>" + valeur.repeated(qsizetype(colonnes)) + "</row>").repeated(lignes));
  };
  const FichierLu lu = importation::lireFichier(QStringLiteral("x.xlsx"), large(6000, 20));
  // All the headers are the same letter, and none may be merged or dropped.
  EXPECT_EQ(lu.entetes.size(), 6000);
  EXPECT_EQ(lu.nombreLignes, 20);
  EXPECT_EQ(lu.cellule(19, 5999), QStringLiteral("1"));
  try {
    // 16,384 is the last column a reference can name, so the refusal comes from what the columns
    // would cost and not from a limit on their number.
    importation::lireFichier(QStringLiteral("x.xlsx"), large(16'384, 1));
    ADD_FAILURE() << "lu";
  } catch (const ErreurImport& e) {
    EXPECT_EQ(e.raison(), RaisonImport::tropGros);
  }
}

// What a workbook builds follows the bytes it inflates: under 16 bytes built
// per byte read (and 1 MiB) it is read, whatever the number of its cells,
// rows, strings or styles; a few bytes that would make much are refused as
// too large, and so are the elements and attributes past their bound.
TEST(LectureClasseur, CeQueLeClasseurConstruitSuitSesOctets) {
  using importation::balisesMax;
  // Repeats whole strings when `motif` is an si element, or makes one very long string when
  // `debut` and `fin` hold the si tags and `motif` is a single letter.
  const auto chaines = [](const QByteArray& motif, std::int64_t n, const QByteArray& debut = {},
                          const QByteArray& fin = {}) {
    return EntreeFabriquee{.nom = "xl/sharedStrings.xml", .donnees = "<sst>" + debut, .motif = motif,
                           .repetitions = n, .suite = fin + "</sst>"};
  };
  // Hides the function of the same name within this test. The cell points at string 0, so a sheet
  // of one cell is enough to have the large shared strings part used.
  const QByteArray uneCellule = "<row><c t=\"s\"><v>0</v></c></row>";
  // For the empty cells, 60,000 take 4,800,000 bytes at 80 each, against 240,000 read × 16 plus
  // 1,048,576, or 4,888,576: accepted. At 80,000 they take 6,400,000 against 6,168,576: refused.
  // With r and s attributes a cell is 17 bytes of markup, which allows 272 built, so its number no
  // longer matters.
  const struct {
    const char* cas;
    QByteArray zip;
    // The unknown elements build no cell and are refused by count alone. An x with three
    // attributes counts as four, so balisesMax / 4 of them reach the bound, and the elements
    // around them go past it.
    qint64 cellules;  // cells read, or -1 for tropGros
  } cas[] = {
      // "<c/>" is 4 bytes for a cell of 80: about 65,000 within the 1 MiB.
      {"cellules vides dans la réserve", classeurRepete("<row>", "<c/>", 60'000, "</row>"), 60'000},
      {"cellules vides au-delà", classeurRepete("<row>", "<c/>", 80'000, "</row>"), -1},
      {"cellules vides décrites", classeurRepete("<row>", "<c r=\"A1\" s=\"1\"/>", 400'000, "</row>"), 400'000},
      {"lignes vides", classeurRepete({}, "<row/>", 1'000'000, {}), 0},
      {"éléments inconnus", classeurRepete({}, "<x/>", balisesMax, {}), -1},
      {"attributs inconnus", classeurRepete({}, "<x a='' b='' c=''/>", balisesMax / 4, {}), -1},
      {"références à la dernière colonne", classeurRepete({}, "<row><c r=\"XFD1\"/></row>", 100, {}), -1},
      {"références au-delà de la dernière colonne",
       classeurRepete("<row>", "<c r=\"XFE1\"/>", 1'000'000, "</row>"), 1'000'000},
      {"chaînes partagées", classeurRepete({}, uneCellule, 1, {}, {chaines("<si><t>a</t></si>", 2'000'000)}), 1},
      {"styles",
       classeurRepete({}, uneCellule, 1, {},
                      {{.nom = "xl/styles.xml", .donnees = "<styleSheet><cellXfs>", .motif = "<xf numFmtId=\"14\"/>",
                        .repetitions = 2'000'000, .suite = "</cellXfs></styleSheet>"}}),
       1},
      {"texte en ligne de 50 millions de caractères",
       classeurRepete("<row><c t=\"inlineStr\"><is><t>", "a", 50'000'000, "</t></is></c></row>"), 1},
      {"valeur longue", classeurRepete("<row><c><v>", "7", 20'000'000, "</v></c></row>"), 1},
      // 1.23456789012346e+19 a cell, shared by value.
      {"un nombre répété", classeurRepete("<row>", "<c><v>12345678901234567890</v></c>", 1'900'000, "</row>"),
       1'900'000},
  };
  for (const auto& c : cas) {
    try {
      qint64 n = 0;
      for (const auto& l : lignesDe(c.zip)) n += l.size();
      // Empty cells are counted too. A case marked -1 that is read without an error fails here,
      // since a count is never negative; a case refused by mistake fails in the handler below.
      EXPECT_EQ(n, c.cellules) << c.cas;
    } catch (const ErreurImport& e) {
      EXPECT_EQ(c.cellules, -1) << c.cas;
      EXPECT_EQ(e.raison(), RaisonImport::tropGros) << c.cas;
    }
  }
  // The data import keeps a text once per column: a long shared string in
  // column after column costs its text each time, and is refused past the
  // multiple of what was read.
  const auto repetee = [&](int colonnes) {
    // Builds one row of headers and one row in which every cell refers to the same shared string,
    // so the markup grows little while the text kept grows with each column.
    QByteArray entetes, valeurs;
    for (int j = 0; j < colonnes; ++j) {
      entetes += "<c t=\"inlineStr\"><is><t>c</t></is></c>";
      valeurs += "<c t=\"s\"><v>0</v></c>";
    }
    return classeurRepete({}, "<row>" + entetes + "</row><row>" + valeurs + "</row>", 1, {},
                          {chaines("a", 1'000'000, "<si><t>", "</t></si>")});
  };
  // Four columns keep four characters for each one read, 8 bytes in UTF-16, which is under the
  // multiple of 16. Forty columns keep forty, past it even at one byte per character.
  EXPECT_EQ(importation::lireXlsx(repetee(4)).cellule(0, 3)->size(), 1'000'000);
  try {
    importation::lireXlsx(repetee(40));
    ADD_FAILURE() << "lu";
  } catch (const ErreurImport& e) {
    EXPECT_EQ(e.raison(), RaisonImport::tropGros);
  }
}

// Memory that runs out anywhere in the reading gives tropGros.
TEST(LectureClasseur, LaMemoireQuiManqueDonneTropGros) {
  // The cells cover shared, inline and formula text, a date with a time, a boolean, a number to be
  // rounded and a gap before C1, so that allocations in each of these paths get their turn to
  // fail.
  const QByteArray zip = classeur(
      R"(<row><c t="s"><v>0</v></c><c r="C1" s="1"><v>45292.5</v></c><c t="inlineStr"><is><t>en ligne</t></is></c></row>)"
      R"(<row><c t="str"><v>calcul</v></c><c t="b"><v>1</v></c><c><v>0.30000000000000004</v></c></row>)",
      stylesDates, "<sst><si><t>nom</t></si></sst>");
  // A first reading without failures gives the number of allocations to go through. It also shows
  // that the workbook is valid, so a later error can only come from the failed allocation.
  const long avant = essais::allocationsComptees();
  importation::lireXlsx(zip);
  const long total = essais::allocationsComptees() - avant;
  // Guards against an empty test: if allocations were not being counted, the total would be 0 and
  // the loop below would check nothing.
  ASSERT_GT(total, 20);
  for (long n = 1; n <= total; ++n) {
    // Each pass makes one allocation fail, the first, then the second, and so on up to the last
    // one counted.
    essais::EchecAllocation echec(n);
    try {
      importation::lireXlsx(zip);
      // A reading that succeeds is accepted only if the failure did not take place; a failure that
      // was swallowed would be reported here. A std::bad_alloc that escaped is not caught below
      // and fails the test.
      EXPECT_FALSE(echec.survenu()) << n;
    } catch (const ErreurImport& e) {
      EXPECT_EQ(e.raison(), RaisonImport::tropGros) << n;
    }
  }
}

TEST(LectureClasseur, TableauDeDonnees) {
  // Rows that are empty or hold only spaces are passed over until the first one with text, which
  // becomes the headers.
  const auto lu = importation::lireXlsx(classeur(
      R"(<row/><row><c r="B2"><v> </v></c></row><row><c><v>nom</v></c><c r="C3"><v>age</v></c></row><row><c><v>Zoé</v></c><c><v>31</v></c></row>)"));
  // The gap before C3 remains as a column with an empty name, so the headers stay lined up with
  // the cells below.
  EXPECT_EQ(lu.entetes, (QStringList{"nom", "", "age"}));
  // The cell 31 has no reference and so falls in the second column, under the empty header and not
  // under age. The row is then filled up to the width of the headers with an empty cell.
  EXPECT_EQ(lu.enLignes(), (QList<LigneLue>{{"Zoé", "31", std::nullopt}}));
  EXPECT_FALSE(lu.libelles.has_value());
  EXPECT_FALSE(lu.modalites.has_value());
  try {
    // With nothing but blank rows there is no header to find, which has its own reason, vide,
    // distinct from an unreadable workbook.
    importation::lireXlsx(classeur("<row/><row><c><v> </v></c></row>"));
    ADD_FAILURE();
  } catch (const ErreurImport& e) {
    EXPECT_EQ(e.raison(), RaisonImport::vide);
    EXPECT_EQ(e.texte(), "ErreurImport(vide)");
  }
}

// A file that cannot be opened gives empty bytes instead of a failure, which lets the caller
// choose to skip. TM_CORPUS is joined to the path at compile time, so it must be a string literal.
QByteArray corpus(const char* nom) {
  QFile f(QStringLiteral(TM_CORPUS "/xlsform/") + QLatin1String(nom));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Workbooks written by LibreOffice, Excel and Google Sheets.
TEST(LectureClasseur, ClasseursReels) {
  const QByteArray biomasse = corpus("UCL_Biomass_Plot_Form.xlsx");  // LibreOffice 7.2
  // This first workbook stands for the whole corpus: without it the test is skipped, and once it
  // is there the other files are expected too.
  if (biomasse.isEmpty()) GTEST_SKIP() << "corpus absent";
  const auto feuilles = lireClasseur(biomasse);
  // The names are gathered in the order of the sheets, so a position found in this list is also
  // the index in `feuilles`.
  QStringList noms;
  for (const auto& f : feuilles) noms << f.nom;
  EXPECT_TRUE(noms.contains("survey") && noms.contains("choices") && noms.contains("settings"));
  const auto& choix = feuilles[noms.indexOf("choices")].lignes;
  // The header "name " is trimmed; the first list is yes_no.
  EXPECT_TRUE(choix[0].contains(std::optional<QString>("name")));
  const auto& premiere = choix[1];
  EXPECT_TRUE(premiere.contains(std::optional<QString>("yes_no")));
  EXPECT_TRUE(premiere.contains(std::optional<QString>("Ndiyo")));
  // A formula cell gives its stored value: version =NOW() cached as a date-time.
  const auto& reglages = feuilles[noms.indexOf("settings")].lignes;
  // The column is found by its header and then used on the next row, which works because gaps are
  // kept as empty cells and both rows share the same positions.
  const qsizetype colVersion = reglages[0].indexOf(std::optional<QString>("version"));
  ASSERT_GE(colVersion, 0);
  EXPECT_EQ(reglages[1].value(colVersion), std::optional<QString>("2022-04-11 16:26"));

  const QByteArray filtre = corpus("choice_filter_test.xlsx");  // LibreOffice 6.0
  const auto f2 = lireClasseur(filtre, true);
  ASSERT_EQ(f2.size(), 1);
  EXPECT_EQ(f2[0].nom, "survey");

  // For these workbooks it is enough that they are read without an exception and that the first
  // sheet has at least one row beyond its headers.
  for (const char* nom : {"all-question-types-v2024091201-3.xlsx", "xlsform_spec_test.xlsx",
                          "socio-economic-survey-v20240515.xlsx", "philsa-disaster-incidence-v20240917.xlsx",
                          "geo.xlsx", "xl_date_ambiguous_v1.xlsx"}) {
    const auto lues = lireClasseur(corpus(nom));
    EXPECT_FALSE(lues.isEmpty()) << nom;
    EXPECT_GT(lues.front().lignes.size(), 1) << nom;
  }
}

}  // namespace
}  // namespace tessamuro
