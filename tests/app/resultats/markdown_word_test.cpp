// A Markdown text as a Word document: the package, the title rule, headings,
// lists and their numbering instances, numeric cells set to the right, code
// and inline runs, and what LibreOffice Writer lays out (numbered lists that
// start again at 1, a page number in each footer).
#include "exemple_markdown.h"
#include "qt/outils_documents.h"
#include "resultats/markdown_word.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace tessamuro {
namespace {

using essais::ouvrirPaquet;
using essais::Paquet;

// The LibreOffice test compares today's parts with a stored document that was built with this same
// sentence, so rewording it means making that reference again.
const QString fermeture = QStringLiteral("Rédigé avec l'assistant IA de Tessamuro, à relire avant usage.");

// The title comes second here and the closing line last, while markdownEnWord takes the closing
// line before the title. All are QString, so a swapped call would still compile. A package without
// word/document.xml gives an empty string here, and the failure then shows in the assertions on
// its content.
QString document(const QString& texte, const QString& titre, const QString& fin = fermeture) {
  return QString::fromUtf8(ouvrirPaquet(markdown_word::markdownEnWord(texte, fin, titre)).parties["word/document.xml"]);
}

// The w:p elements of a document, whole.
QStringList paragraphesXml(const QString& doc) {
  // Paragraphs come in document order, those inside table cells and the empty ones used as spacing
  // included, so tests can count them and look at neighbours.
  QStringList r;
  // The closing bracket right after w:p keeps w:pPr and w:pStyle from matching, and the lazy .*?
  // stops at the first end tag. The dot does not cross a line break, so a paragraph must be
  // written on one line to be found.
  static const QRegularExpression motif(QStringLiteral("<w:p>.*?</w:p>"));
  for (auto it = motif.globalMatch(doc); it.hasNext();) r << it.next().captured(0);
  return r;
}

// Finds the first paragraph in which one run holds exactly this text: the > before it ends the w:t
// start tag, so "a" does not find a run "abc", nor "12" a run "12,5 %". The text is compared as it
// stands in the XML, already escaped.
QString paragrapheDe(const QString& doc, const QString& texte) {
  for (const QString& p : paragraphesXml(doc))
    if (p.contains(QStringLiteral(">%1</w:t>").arg(texte))) return p;
  // With no such paragraph the result is empty, and a search for any property in it fails.
  return {};
}

TEST(MarkdownWord, PaquetEtParties) {
  const QByteArray docx = markdown_word::markdownEnWord(exemples::reponseMarkdown(), fermeture, "Réponse");
  essais::ecrireSortie("markdown", "reponse.docx", docx);
  const Paquet p = ouvrirPaquet(docx);
  // The names are compared as a list, so the order of the entries in the package counts as well as
  // their presence.
  EXPECT_EQ(p.noms, QStringList({"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml",
                                 "word/numbering.xml", "word/footer1.xml", "word/_rels/document.xml.rels"}));
  for (const auto& [nom, contenu] : p.parties) {
    SCOPED_TRACE(nom.toStdString());
    EXPECT_TRUE(contenu.startsWith(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"));
    EXPECT_EQ(essais::erreursXml(contenu), QString());
  }
  const QString types = QString::fromUtf8(p.parties.at("[Content_Types].xml"));
  EXPECT_FALSE(types.contains("png"));
  for (const char* partie : {"/word/document.xml", "/word/styles.xml", "/word/numbering.xml", "/word/footer1.xml"})
    EXPECT_TRUE(types.contains(QStringLiteral("PartName=\"%1\"").arg(partie))) << partie;
  // Each relationship ties an Id to a part. The rPied declared here is the one that the section
  // properties at the end of the document name for their footer, so both must change together.
  const QString rels = QString::fromUtf8(p.parties.at("word/_rels/document.xml.rels"));
  EXPECT_TRUE(rels.contains(R"(Id="rStyles" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml")"));
  EXPECT_TRUE(rels.contains(R"(Id="rNumeros" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering" Target="numbering.xml")"));
  EXPECT_TRUE(rels.contains(R"(Id="rPied" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml")"));
  // The page number is a PAGE field in three runs: begin, instruction, end. No result is stored
  // between them, so the application that lays out the pages works out the number. Sizes are in
  // half points: 18 is 9 pt.
  EXPECT_EQ(QString::fromUtf8(p.parties.at("word/footer1.xml")),
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:ftr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
            R"(<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:rPr><w:sz w:val="18"/></w:rPr><w:fldChar w:fldCharType="begin"/></w:r>)"
            R"(<w:r><w:rPr><w:sz w:val="18"/></w:rPr><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r>)"
            R"(<w:r><w:rPr><w:sz w:val="18"/></w:rPr><w:fldChar w:fldCharType="end"/></w:r></w:p></w:ftr>)");
  const QString doc = QString::fromUtf8(p.parties.at("word/document.xml"));
  // Lengths are in twentieths of a point: 11906 by 16838 is about 595.3 by 841.9 pt, an A4 page,
  // and 1417 is about 2.5 cm. The text width left is 11906 - 2 × 1417 = 9072, which the table
  // columns share out in CellulesNumeriques.
  EXPECT_TRUE(doc.endsWith(R"(<w:sectPr><w:footerReference w:type="default" r:id="rPied"/><w:pgSz w:w="11906" w:h="16838"/>)"
                           R"(<w:pgMar w:top="1417" w:right="1417" w:bottom="1417" w:left="1417" w:header="708" w:footer="708" w:gutter="0"/>)"
                           R"(</w:sectPr></w:body></w:document>)"));
  const QString styles = QString::fromUtf8(p.parties.at("word/styles.xml"));
  EXPECT_TRUE(styles.contains(R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:sz w:val="22"/><w:lang w:val="fr-FR"/></w:rPr></w:rPrDefault></w:docDefaults>)"));
  // Outline levels count from 0, so heading 3 carries the value 2.
  EXPECT_TRUE(styles.contains(R"(<w:style w:type="paragraph" w:styleId="Heading3"><w:name w:val="heading 3"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:pPr><w:keepNext/><w:outlineLvl w:val="2"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>)"));
  EXPECT_TRUE(styles.contains(R"(<w:style w:type="paragraph" w:styleId="ListParagraph"><w:name w:val="List Paragraph"/><w:basedOn w:val="Normal"/><w:pPr><w:ind w:left="720"/></w:pPr></w:style>)"));
  // Two numbered lists: instances 101 and 102, each starting again at 1.
  const QString numeros = QString::fromUtf8(p.parties.at("word/numbering.xml"));
  // The marker hangs 360 to the left of a text set at 720, so it stands 360 from the margin. The
  // %1 is Word's own placeholder for the number of level 0, not a QString argument.
  EXPECT_TRUE(numeros.contains(R"(<w:abstractNum w:abstractNumId="1"><w:multiLevelType w:val="singleLevel"/><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl></w:abstractNum>)"));
  // Instance 1 points at the bullets, abstract list 0. Both numbered instances share abstract list
  // 1, and without their startOverride the second list would go on counting from the first.
  EXPECT_TRUE(numeros.endsWith(R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)"
                               R"(<w:num w:numId="101"><w:abstractNumId w:val="1"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="1"/></w:lvlOverride></w:num>)"
                               R"(<w:num w:numId="102"><w:abstractNumId w:val="1"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="1"/></w:lvlOverride></w:num>)"
                               R"(</w:numbering>)"));
  // Without lists the part is still written, with the bullets alone.
  const Paquet sans = ouvrirPaquet(markdown_word::markdownEnWord("Texte", "", ""));
  EXPECT_TRUE(sans.parties.at("word/numbering.xml").endsWith(R"(<w:abstractNumId w:val="0"/></w:num></w:numbering>)"));
}

// A level 1 heading that opens the text becomes the title and replaces the one given. Otherwise
// the given title is written, and an empty one leaves no "Title" paragraph at all.
TEST(MarkdownWord, TitreDonneOuTitreDuTexte) {
  struct Cas {
    const char* texte;
    const char* titre;
    QStringList titres;  // the texts of the "Title" paragraphs
  };
  // The level 2 heading in the fourth case does not take the title's place, and an empty text
  // still gets the title it was given.
  const Cas cas[] = {
      {"# Bilan\n\nTexte", "Réponse", {"Bilan"}},
      {"Texte", "", {}},
      {"Texte", "Réponse", {"Réponse"}},
      {"## Sous-titre\n\nTexte", "Réponse", {"Réponse"}},
      {"", "Réponse", {"Réponse"}},
      {"", "", {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.texte);
    const QString doc = document(QString::fromUtf8(c.texte), QString::fromUtf8(c.titre));
    // Gathering every "Title" paragraph, rather than looking for the expected one, also catches a
    // title written twice.
    QStringList titres;
    for (const QString& p : paragraphesXml(doc))
      if (p.contains(R"(<w:pStyle w:val="Title"/>)"))
        titres << QRegularExpression(R"(<w:t xml:space="preserve">(.*?)</w:t>)").match(p).captured(1);
    EXPECT_EQ(titres, c.titres);
  }
  // The title: 0 before, 240 after, bold 40 in ink.
  EXPECT_TRUE(document("", "Réponse").contains(
      R"(<w:p><w:pPr><w:pStyle w:val="Title"/><w:spacing w:before="0" w:after="240" w:line="276" w:lineRule="auto"/></w:pPr>)"
      R"(<w:r><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:b/><w:color w:val="1A1724"/><w:sz w:val="40"/><w:szCs w:val="40"/></w:rPr>)"
      R"(<w:t xml:space="preserve">Réponse</w:t></w:r></w:p>)"));
  // An empty text: the title, then the closing line alone.
  const QStringList vide = paragraphesXml(document("", "Réponse"));
  // Fatal, because the next checks index the second paragraph.
  ASSERT_EQ(vide.size(), 2);
  EXPECT_TRUE(vide[1].contains(R"(<w:spacing w:before="360" w:after="120" w:line="276" w:lineRule="auto"/>)"));
  EXPECT_TRUE(vide[1].contains(R"(<w:color w:val="5A546B"/><w:sz w:val="17"/>)"));
  // An empty closing line writes no paragraph, so the title stands alone.
  EXPECT_EQ(paragraphesXml(document("", "Réponse", "")).size(), 1);
}

TEST(MarkdownWord, TitresParagraphesEtCitations) {
  // "Avant" comes first so that "# Un" does not open the text: it stays a Heading1 and "T" remains
  // the title.
  const QString doc = document("Avant\n\n# Un\n\n## Deux\n\n### Trois\n\n#### Quatre\n\n> Cité\n\nSimple", "T");
  struct Cas {
    const char* texte;
    const char* proprietes;
  };
  // Each entry runs from the paragraph's properties into its first run's, so it checks their order
  // too. Levels 1 to 4 measure 16, 14, 12 and 11 pt; levels 1 and 2 have 18 pt above them, levels
  // 3 and 4 have 12 pt. For "Simple", w:jc directly after the spacing shows there is no indent,
  // unlike the quote.
  const Cas cas[] = {
      {"Un", R"(<w:pStyle w:val="Heading1"/><w:keepNext/><w:spacing w:before="360" w:after="120" w:line="276" w:lineRule="auto"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:b/><w:color w:val="1A1724"/><w:sz w:val="32"/>)"},
      {"Deux", R"(<w:pStyle w:val="Heading2"/><w:keepNext/><w:spacing w:before="360" w:after="120" w:line="276" w:lineRule="auto"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:b/><w:color w:val="1A1724"/><w:sz w:val="28"/>)"},
      {"Trois", R"(<w:pStyle w:val="Heading3"/><w:keepNext/><w:spacing w:before="240" w:after="120" w:line="276" w:lineRule="auto"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:b/><w:color w:val="1A1724"/><w:sz w:val="24"/>)"},
      {"Quatre", R"(<w:pStyle w:val="Heading4"/><w:keepNext/><w:spacing w:before="240" w:after="120" w:line="276" w:lineRule="auto"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:b/><w:color w:val="1A1724"/><w:sz w:val="22"/>)"},
      {"Cité", R"(<w:spacing w:before="0" w:after="120" w:line="276" w:lineRule="auto"/><w:ind w:left="567"/><w:jc w:val="both"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:color w:val="5A546B"/><w:sz w:val="22"/>)"},
      {"Simple", R"(<w:spacing w:before="0" w:after="120" w:line="276" w:lineRule="auto"/><w:jc w:val="both"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:color w:val="1A1724"/><w:sz w:val="22"/>)"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.texte);
    EXPECT_TRUE(paragrapheDe(doc, QString::fromUtf8(c.texte)).contains(QString::fromUtf8(c.proprietes)))
        << paragrapheDe(doc, QString::fromUtf8(c.texte)).toStdString();
  }
}

TEST(MarkdownWord, ListesCodeEtMorceaux) {
  // "Entre" and "Milieu" keep lists of the same kind apart. That makes four lists: a and b, c, d
  // and e, then f.
  const QString doc = document(
      "1. a\n2. b\n\nEntre\n\n1. c\n\n- d\n- e\n\nMilieu\n\n- f\n\n```\nx = 1\ny = 2\nz = 3\n```\n\n"
      "Un **gras** et *italique* et `code`.",
      "");
  // Returns the numbering instance of the paragraph with this text, or 0 when it is not a list
  // item.
  const auto numero = [&](const char* texte) {
    // The x delimiter is needed because the pattern itself contains a parenthesis followed by a
    // quote, which would end a plain raw string.
    const auto m = QRegularExpression(R"x(<w:numId w:val="(\d+)"/>)x").match(paragrapheDe(doc, texte));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
  };
  struct Cas {
    const char* texte;
    int numero;
  };
  // Numbered lists each take a new instance from 101 up, while separate bullet lists share
  // instance 1, having no count to restart.
  for (const Cas& c : {Cas{"a", 101}, Cas{"b", 101}, Cas{"c", 102}, Cas{"d", 1}, Cas{"e", 1}, Cas{"f", 1}})
    EXPECT_EQ(numero(c.texte), c.numero) << c.texte;
  EXPECT_TRUE(paragrapheDe(doc, "a").startsWith(
      R"(<w:p><w:pPr><w:pStyle w:val="ListParagraph"/><w:numPr><w:ilvl w:val="0"/><w:numId w:val="101"/></w:numPr><w:spacing w:before="0" w:after="60" w:line="276" w:lineRule="auto"/><w:jc w:val="both"/></w:pPr>)"));
  const QString vide60 = R"(<w:p><w:pPr><w:spacing w:before="0" w:after="60" w:line="276" w:lineRule="auto"/></w:pPr></w:p>)";
  EXPECT_EQ(doc.count(vide60), 4);  // after each list

  // Three code lines, in Consolas at 19, then one empty paragraph 120 after.
  const QStringList paras = paragraphesXml(doc);
  // Each line of the code block is a paragraph of its own, so the two other lines and the spacer
  // follow this one directly in the list.
  const auto x = std::find_if(paras.begin(), paras.end(), [](const QString& p) { return p.contains(">x = 1<"); });
  ASSERT_NE(x, paras.end());
  for (int i = 0; i < 3; ++i) {
    // No space before or after keeps the lines together as a block; the gap below it comes from
    // the empty paragraph.
    EXPECT_TRUE(x[i].contains(
        R"(<w:spacing w:before="0" w:after="0" w:line="276" w:lineRule="auto"/><w:ind w:left="284"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Consolas" w:hAnsi="Consolas" w:cs="Consolas"/><w:color w:val="1A1724"/><w:sz w:val="19"/>)"))
        << x[i].toStdString();
  }
  EXPECT_EQ(x[3], R"(<w:p><w:pPr><w:spacing w:before="0" w:after="120" w:line="276" w:lineRule="auto"/></w:pPr></w:p>)");

  // Inline runs at the paragraph's size.
  const QString runs = paragrapheDe(doc, "gras");
  EXPECT_TRUE(runs.contains(R"(<w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:b/><w:color w:val="1A1724"/><w:sz w:val="22"/><w:szCs w:val="22"/></w:rPr><w:t xml:space="preserve">gras</w:t>)"));
  EXPECT_TRUE(runs.contains(R"(<w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:i/><w:color w:val="1A1724"/><w:sz w:val="22"/><w:szCs w:val="22"/></w:rPr><w:t xml:space="preserve">italique</w:t>)"));
  // Inline code changes face but keeps the paragraph's 22, where a code block uses 19.
  EXPECT_TRUE(runs.contains(R"(<w:rFonts w:ascii="Consolas" w:hAnsi="Consolas" w:cs="Consolas"/><w:color w:val="1A1724"/><w:sz w:val="22"/><w:szCs w:val="22"/></w:rPr><w:t xml:space="preserve">code</w:t>)"));
}

TEST(MarkdownWord, CellulesNumeriques) {
  // The narrow no-break space and the no-break space, as French typography sets them between
  // thousands and before a percent sign. The pattern must accept them like plain spaces.
  const QChar fine(0x202F), insecable(0x00A0);
  struct Cas {
    QString cellule;
    bool nombre;
  };
  // A number may have one sign, a percent sign and one closed parenthesis after it, whose content
  // is free, as in "(n = 40)". A second parenthesis, an unclosed one, a word outside it or a
  // parenthesis without a number before it makes the cell text.
  const Cas cas[] = {
      {"12,5 %", true},     {"1 234", true},         {"45 (12,3 %)", true},   {"-3", true},
      {"+0.5", true},       {" 7", true},            {QString("1") + fine + "234,5" + insecable + "%", true},
      {"12 % (n = 40)", true}, {"abc", false},       {"", false},             {"%", false},
      {"12 (a) (b)", false},   {"3 ans", false},     {"(12)", false},         {"--3", false},
      {"12 (3", false},
  };
  for (const Cas& c : cas) EXPECT_EQ(markdown_word::nombre().match(c.cellule).hasMatch(), c.nombre) << c.cellule.toStdString();

  // In a table: right-aligned from the second column when numeric, header
  // cells included; the first column never.
  const QString doc = document("| 12 | Effectif | 45 % |\n|---|---|---|\n| 1 234 | abc | 12,5 % |", "");
  const auto aDroite = [&](const char* texte) {
    return paragrapheDe(doc, texte).contains(R"(<w:jc w:val="right"/>)");
  };
  EXPECT_FALSE(aDroite("12"));
  EXPECT_FALSE(aDroite("Effectif"));
  EXPECT_TRUE(aDroite("45 %"));
  EXPECT_FALSE(aDroite("1 234"));
  EXPECT_FALSE(aDroite("abc"));
  EXPECT_TRUE(aDroite("12,5 %"));
  EXPECT_TRUE(paragrapheDe(doc, "Effectif").contains("<w:b/>"));
  EXPECT_FALSE(paragrapheDe(doc, "abc").contains("<w:b/>"));
  EXPECT_TRUE(paragrapheDe(doc, "abc").contains(R"(<w:sz w:val="19"/>)"));
  // This mark makes Word repeat the row at the top of each page the table continues on, so it
  // belongs to the header row alone.
  EXPECT_EQ(doc.count("<w:tblHeader/>"), 1);
  // Three equal columns fill the text width: 3 × 3024 = 9072.
  EXPECT_TRUE(doc.contains(R"(<w:tblGrid><w:gridCol w:w="3024"/><w:gridCol w:w="3024"/><w:gridCol w:w="3024"/></w:tblGrid>)"));
  EXPECT_TRUE(doc.contains(R"(</w:tbl><w:p><w:pPr><w:spacing w:before="0" w:after="160" w:line="276" w:lineRule="auto"/></w:pPr></w:p>)"));
}

TEST(MarkdownWord, TextesEchappes) {
  // U+000B is not allowed in XML 1.0, even as a character reference, so it has to be dropped
  // rather than escaped.
  const QString abime = QStringLiteral("a & b < c > \"d\" l'e") + QChar(0x0B);
  // The same text goes through the heading, a table header cell, a paragraph, the title and the
  // closing line.
  const QString doc = document(QStringLiteral("# ") + abime + QStringLiteral("\n\n| ") + abime +
                                   QStringLiteral(" |\n|---|\n| x |\n\n") + abime,
                               abime, abime);
  EXPECT_EQ(essais::erreursXml(doc.toUtf8()), QString());
  // Four and not five: the opening heading replaces the given title, which leaves the heading, the
  // cell, the paragraph and the closing line. The final < starts the end tag, which shows that the
  // control character before it is gone.
  EXPECT_EQ(doc.count(QStringLiteral("a &amp; b &lt; c &gt; &quot;d&quot; l'e<")), 4);
}

TEST(MarkdownWord, LuParLibreOffice) {
  // The reference was made by scripts/references/resultats_word_libreoffice.sh:
  // LibreOffice Writer converted the sample answer to PDF, read back by
  // pdftotext. It still stands for what the writer makes today...
  const QString dossier = QStringLiteral(TM_SOURCES "/tests/app/resultats/references/");
  const Paquet reference = ouvrirPaquet(essais::lireFichier(dossier + "markdown_libreoffice.docx"));
  const Paquet aujourdhui =
      ouvrirPaquet(markdown_word::markdownEnWord(exemples::reponseMarkdown(), fermeture, "Réponse"));
  // The names are compared first because the loop looks each one up in the reference with at().
  // These assertions are fatal: the stored text says nothing about today's output once the two
  // packages differ.
  ASSERT_EQ(reference.noms.join(", ").toStdString(), aujourdhui.noms.join(", ").toStdString());
  for (const QString& nom : aujourdhui.noms)
    ASSERT_EQ(reference.parties.at(nom), aujourdhui.parties.at(nom))
        << nom.toStdString() << ": run scripts/references/resultats_word_libreoffice.sh again";
  // ...in which both numbered lists start at "1.", the bullets show, and
  // every page ends with its number in the footer.
  const QString texte = QString::fromUtf8(essais::lireFichier(dossier + "markdown_libreoffice.txt"));
  const auto lignes = [](const QString& page) {
    QStringList r;
    for (const QString& l : page.split('\n'))
      if (!l.trimmed().isEmpty()) r << l.trimmed();
    return r;
  };
  const QStringList tout = lignes(texte);
  // Gives the index of the first line that starts this way, or the number of lines when none does.
  const auto ligne = [&](const char* debut) {
    return std::find_if(tout.begin(), tout.end(), [&](const QString& l) { return l.startsWith(debut); }) - tout.begin();
  };
  EXPECT_LT(ligne("1. Nettoyer"), ligne("2. Pondérer"));
  EXPECT_LT(ligne("2. Pondérer"), ligne("3. Croiser"));
  // The second list's "1." coming after the first list's "3." shows that the numbering restarted
  // in the layout, not just in the XML.
  EXPECT_LT(ligne("3. Croiser"), ligne("1. Décrire"));
  EXPECT_LT(ligne("1. Décrire"), ligne("2. Proposer"));
  EXPECT_EQ(tout.filter(QRegularExpression("^•\\s+(Une liste à puces|avec deux éléments)$")).size(), 2);
  // pdftotext ends each page with a form feed, so the split leaves a blank piece after the last
  // page, which must go before pages are counted.
  QStringList pages = texte.split('\f');
  while (!pages.isEmpty() && lignes(pages.last()).isEmpty()) pages.removeLast();
  // With a single page, a fixed "1" in the footer would pass for a page number.
  ASSERT_GE(pages.size(), 2);
  // The footer is the last line with text on a page, so page index 0 must end with "1", index 1
  // with "2".
  for (int i = 0; i < pages.size(); ++i) EXPECT_EQ(lignes(pages[i]).last(), QString::number(i + 1)) << i;
}

}  // namespace
}  // namespace tessamuro
