// The report as a Word document: the package's entries and their order, every
// XML part well-formed (xmllint), pictures numbered among the figures that
// have bytes and sized in EMU, tables and headings as word processors read
// them, and what LibreOffice Writer lays out from the sample report.
#include "exemple_rapport.h"
#include "qt/outils_documents.h"
#include "resultats/rapport_word.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

namespace tessamuro {
namespace {

using essais::ouvrirPaquet;
using essais::Paquet;

const QString realiseAvec = QStringLiteral("Réalisé avec Tessamuro by Varnolie");

// The sample report with a picture for each figure.
QByteArray docxExemple() {
  const Document d = exemples::rapport();
  rapport_word::Images images;
  for (std::size_t i = 0; i < d.blocs.size(); ++i)
    if (const auto* f = std::get_if<BlocFigure>(&d.blocs[i]))
      images[i] = composants_graphiques::enPng(f->dessin, exemples::papier());
  return rapport_word::documentEnWord(d, images, realiseAvec);
}

QString document(const QByteArray& docx) {
  return QString::fromUtf8(ouvrirPaquet(docx).parties["word/document.xml"]);
}

// The value of an attribute in each element `balise` of the XML, in order.
QStringList valeurs(const QString& xml, const QString& balise, const QString& attribut) {
  QStringList r;
  const QRegularExpression motif(QStringLiteral("<%1 [^>]*%2=\"([^\"]*)\"").arg(balise, attribut));
  for (auto it = motif.globalMatch(xml); it.hasNext();) r << it.next().captured(1);
  return r;
}

TEST(RapportWord, PaquetDeLExempleDansLOrdre) {
  const QByteArray docx = docxExemple();
  essais::ecrireSortie("rapport", "rapport.docx", docx);
  const Paquet p = ouvrirPaquet(docx);
  EXPECT_EQ(p.noms, QStringList({"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml",
                                 "word/_rels/document.xml.rels", "word/media/image1.png", "word/media/image2.png"}));
  for (const auto& [nom, contenu] : p.parties) {
    if (!nom.endsWith(".xml") && !nom.endsWith(".rels")) continue;
    SCOPED_TRACE(nom.toStdString());
    EXPECT_TRUE(contenu.startsWith(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"));
    EXPECT_FALSE(contenu.contains('\n'));
    EXPECT_EQ(essais::erreursXml(contenu), QString());
  }
  const QString rels = QString::fromUtf8(p.parties.at("word/_rels/document.xml.rels"));
  EXPECT_EQ(valeurs(rels, "Relationship", "Id"), QStringList({"rStyles", "rImage1", "rImage2"}));
  EXPECT_EQ(valeurs(rels, "Relationship", "Target"), QStringList({"styles.xml", "media/image1.png", "media/image2.png"}));

  // The 25-category figure is taller than the text height: scaled down to
  // 690 points, its width with it.
  const QString doc = document(docx);
  const QStringList cx = valeurs(doc, "wp:extent", "cx");
  const QStringList cy = valeurs(doc, "wp:extent", "cy");
  ASSERT_EQ(cy.size(), 2);
  const Dessin colonnes = exemples::colonnes();
  EXPECT_EQ(cx[0].toLongLong(), rapport_word::unites(colonnes.largeur));
  EXPECT_EQ(cy[0].toLongLong(), rapport_word::unites(colonnes.hauteur));
  const Dessin barres = exemples::barresHorizontales(25);
  ASSERT_GT(barres.hauteur, 690);
  EXPECT_EQ(cy[1].toLongLong(), 690 * 12700);
  EXPECT_EQ(cx[1].toLongLong(), rapport_word::unites(450 * 690 / barres.hauteur));
  // Headings, captions and the document's texts in reading order.
  const QStringList textes = essais::paragraphes(p.parties.at("word/document.xml"));
  EXPECT_EQ(textes.value(0), "Enquête ménages 2024");
  EXPECT_EQ(textes.value(1), "Rapport d'étude · 12 mars 2025");
  EXPECT_EQ(textes.value(2), "1. Introduction");
  EXPECT_EQ(textes.last(), realiseAvec);
  EXPECT_TRUE(doc.endsWith(R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1417" w:right="1417" )"
                           R"(w:bottom="1417" w:left="1417" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr>)"
                           R"(</w:body></w:document>)"));
}

TEST(RapportWord, SeulesLesFiguresAvecOctetsDeviennentDesImages) {
  const Document d{.titre = "T", .sousTitre = "", .blocs = {
      BlocFigure{"Figure 1. Sans image", exemples::colonnes()},
      BlocTexte{"Entre les deux.", false},
      BlocFigure{"Figure 2. Avec image", Dessin{.largeur = 450, .hauteur = 300, .formes = {}, .titre = {}}},
  }};
  const QByteArray octets = exemples::png(4, 3);
  const Paquet p = ouvrirPaquet(rapport_word::documentEnWord(d, {{2, octets}}, ""));
  EXPECT_EQ(p.noms.last(), "word/media/image1.png");
  EXPECT_EQ(p.parties.at("word/media/image1.png"), octets);
  const QString doc = QString::fromUtf8(p.parties.at("word/document.xml"));
  EXPECT_EQ(doc.count("<w:drawing>"), 1);
  EXPECT_LT(doc.indexOf("Figure 2. Avec image"), doc.indexOf("<w:drawing>"));
  EXPECT_EQ(valeurs(doc, "wp:docPr", "id"), QStringList{"1"});
  EXPECT_EQ(valeurs(doc, "wp:docPr", "name"), QStringList{"Figure 1"});
  EXPECT_EQ(valeurs(doc, "wp:docPr", "descr"), QStringList{"Figure 2. Avec image"});
  EXPECT_EQ(valeurs(doc, "pic:cNvPr", "name"), QStringList{"image1.png"});
  EXPECT_EQ(valeurs(doc, "a:blip", "r:embed"), QStringList{"rImage1"});
  EXPECT_EQ(valeurs(doc, "wp:extent", "cx"), QStringList{"5715000"});
  EXPECT_EQ(valeurs(doc, "wp:extent", "cy"), QStringList{"3810000"});
  EXPECT_EQ(valeurs(doc, "a:ext", "cx"), QStringList{"5715000"});
  // The picture's paragraph: no justification, 200 after.
  EXPECT_TRUE(doc.contains(R"(<w:p><w:pPr><w:spacing w:before="0" w:after="200"/></w:pPr><w:r><w:drawing>)"));

  // Without figures the "png" type is still declared and the styles are the
  // one relationship.
  const Paquet sans = ouvrirPaquet(rapport_word::documentEnWord({.titre = "", .sousTitre = "", .blocs = {}}, {}, ""));
  EXPECT_EQ(sans.noms.size(), 5);
  EXPECT_TRUE(sans.parties.at("[Content_Types].xml").contains(R"(<Default Extension="png" ContentType="image/png"/>)"));
  EXPECT_EQ(valeurs(QString::fromUtf8(sans.parties.at("word/_rels/document.xml.rels")), "Relationship", "Id"),
            QStringList{"rStyles"});
  // An empty title still writes the "Title" paragraph, with an empty run; an
  // empty subtitle and made-with line write nothing.
  const QString vide = QString::fromUtf8(sans.parties.at("word/document.xml"));
  EXPECT_EQ(vide.count("<w:p>"), 1);
  EXPECT_TRUE(vide.contains(R"(<w:pStyle w:val="Title"/><w:spacing w:before="0" w:after="60"/></w:pPr><w:r>)"));
  EXPECT_TRUE(vide.contains(R"(<w:t xml:space="preserve"></w:t>)"));
}

TEST(RapportWord, ParagraphesTitresEtTableaux) {
  const Document d{.titre = "R", .sousTitre = "S", .blocs = {
      BlocTitre{"1. Un", 1, "a"},
      BlocTitre{"1.1. Sous", 2, "b"},
      BlocTexte{"Corps", false},
      BlocTexte{"Remarque", true},
      BlocTableau{"Tableau 1. T", {"Modalité", "Effectif", "%"},
                  {{"Oui", "12", "60 %"}, {"Non", "8", "40 %"}, {"Total", "20", "100 %"}}, "Source", true},
      BlocTableau{"", {"A", "B"}, {{"a", "1"}}, "", false},
  }};
  const QString doc = document(rapport_word::documentEnWord(d, {}, realiseAvec));
  EXPECT_EQ(essais::erreursXml(doc.toUtf8()), QString());
  const auto paragraphe = [&](const QString& texte) {
    const qsizetype fin = doc.indexOf(QStringLiteral(">%1</w:t>").arg(texte));
    return doc.mid(doc.lastIndexOf("<w:p>", fin), fin - doc.lastIndexOf("<w:p>", fin));
  };
  struct Cas {
    const char* texte;
    const char* proprietes;  // w:pPr and the run's properties
  };
  const Cas cas[] = {
      {"R", R"(<w:pStyle w:val="Title"/><w:spacing w:before="0" w:after="60"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:b/><w:color w:val="1A1724"/><w:sz w:val="40"/>)"},
      {"S", R"(<w:spacing w:before="0" w:after="360"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:color w:val="5A546B"/><w:sz w:val="22"/>)"},
      {"1. Un", R"(<w:pStyle w:val="Heading1"/><w:keepNext/><w:spacing w:before="360" w:after="120"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:b/><w:color w:val="1A1724"/><w:sz w:val="30"/><w:szCs w:val="30"/>)"},
      {"1.1. Sous", R"(<w:pStyle w:val="Heading2"/><w:keepNext/><w:spacing w:before="240" w:after="120"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:b/><w:color w:val="1A1724"/><w:sz w:val="25"/>)"},
      {"Corps", R"(<w:spacing w:before="0" w:after="120"/><w:jc w:val="both"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:color w:val="1A1724"/><w:sz w:val="22"/>)"},
      {"Remarque", R"(<w:spacing w:before="0" w:after="120"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:color w:val="5A546B"/><w:sz w:val="18"/>)"},
      {"Tableau 1. T", R"(<w:keepNext/><w:spacing w:before="120" w:after="60"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:b/><w:color w:val="1A1724"/><w:sz w:val="20"/>)"},
      {"Source", R"(<w:spacing w:before="60" w:after="200"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:color w:val="5A546B"/><w:sz w:val="18"/>)"},
      {"Réalisé avec Tessamuro by Varnolie", R"(<w:spacing w:before="360" w:after="120"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:color w:val="5A546B"/><w:sz w:val="17"/>)"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.texte);
    EXPECT_TRUE(paragraphe(QString::fromUtf8(c.texte)).contains(QString::fromUtf8(c.proprietes)))
        << paragraphe(QString::fromUtf8(c.texte)).toStdString();
  }
  // Cells: bold in the header and the total row, right-aligned from the
  // second column; the header row repeats and has a rule under each cell.
  for (const char* texte : {"Modalité", "Effectif", "Total", "20", "100 %"})
    EXPECT_TRUE(paragraphe(texte).contains("<w:b/>")) << texte;
  for (const char* texte : {"Oui", "12", "60 %", "Non"}) EXPECT_FALSE(paragraphe(texte).contains("<w:b/>")) << texte;
  for (const char* texte : {"Effectif", "12", "60 %", "20"})
    EXPECT_TRUE(paragraphe(texte).contains(R"(<w:spacing w:before="30" w:after="30"/><w:jc w:val="right"/>)")) << texte;
  for (const char* texte : {"Modalité", "Oui", "Total"})
    EXPECT_TRUE(paragraphe(texte).contains(R"(<w:spacing w:before="30" w:after="30"/></w:pPr>)")) << texte;
  EXPECT_EQ(doc.count("<w:tblHeader/>"), 2);
  EXPECT_EQ(doc.count(R"(<w:tcBorders><w:bottom w:val="single" w:sz="6" w:space="0" w:color="1A1724"/></w:tcBorders>)"),
            5);
  // A grid of equal columns over the 9072 twips of text width.
  EXPECT_TRUE(doc.contains(R"(<w:tblGrid><w:gridCol w:w="3024"/><w:gridCol w:w="3024"/><w:gridCol w:w="3024"/></w:tblGrid>)"));
  EXPECT_TRUE(doc.contains(R"(<w:tblGrid><w:gridCol w:w="4536"/><w:gridCol w:w="4536"/></w:tblGrid>)"));
  EXPECT_TRUE(doc.contains(R"(<w:tblPr><w:tblW w:w="5000" w:type="pct"/><w:tblBorders><w:top w:val="single" w:sz="12" w:space="0" w:color="1A1724"/><w:bottom w:val="single" w:sz="12" w:space="0" w:color="1A1724"/></w:tblBorders><w:tblCellMar><w:left w:w="60" w:type="dxa"/><w:right w:w="60" w:type="dxa"/></w:tblCellMar></w:tblPr>)"));
  // The note's paragraph is written without a run when the note is empty.
  EXPECT_TRUE(doc.contains(R"(</w:tbl><w:p><w:pPr><w:spacing w:before="60" w:after="200"/></w:pPr></w:p>)"));
}

TEST(RapportWord, TextesEchappes) {
  const QString abime = QStringLiteral("Eau & <gaz> \"l'été\"") + QChar(0x01) + QChar(0xFFFF) + QStringLiteral(" fin");
  const Document d{.titre = abime, .sousTitre = "", .blocs = {
      BlocTexte{abime, false},
      BlocTableau{abime, {abime}, {{abime}}, abime, false},
      BlocFigure{abime, exemples::colonnes()},
  }};
  const QByteArray docx = rapport_word::documentEnWord(d, {{2, exemples::png(2, 2)}}, abime);
  const QString doc = document(docx);
  EXPECT_EQ(essais::erreursXml(doc.toUtf8()), QString());
  const QString attendu = QStringLiteral("Eau &amp; &lt;gaz&gt; &quot;l'été&quot; fin");
  EXPECT_EQ(doc.count(attendu), 9);  // eight texts and the picture's description
  for (const QString& t : essais::paragraphes(doc.toUtf8()))
    if (!t.isEmpty()) {
      EXPECT_EQ(t, "Eau & <gaz> \"l'été\" fin");
    }
}

TEST(RapportWord, Unites) {
  struct Cas {
    double points;
    std::int64_t emu;
  };
  for (const Cas& c : {Cas{450, 5715000}, Cas{300, 3810000}, Cas{0, 0}, Cas{12.5, 158750}, Cas{1.0 / 127, 100},
                       Cas{-2, -25400}, Cas{0.00003, 0}, Cas{0.00004, 1}})
    EXPECT_EQ(rapport_word::unites(c.points), c.emu) << c.points;
}

TEST(RapportWord, LuParLibreOffice) {
  // The reference was made by scripts/references/resultats_word_libreoffice.sh:
  // LibreOffice Writer converted the sample report to PDF, read back by
  // pdftotext. It still stands for what the writer makes today...
  const QString dossier = QStringLiteral(TM_SOURCES "/tests/app/resultats/references/");
  const Paquet reference = ouvrirPaquet(essais::lireFichier(dossier + "rapport_libreoffice.docx"));
  const Paquet aujourdhui = ouvrirPaquet(docxExemple());
  ASSERT_EQ(reference.noms.join(", ").toStdString(), aujourdhui.noms.join(", ").toStdString());
  // The pictures are the caller's renderings: only the parts the writer
  // makes are compared.
  for (const QString& nom : aujourdhui.noms) {
    if (!nom.startsWith("word/media/")) {
      ASSERT_EQ(reference.parties.at(nom), aujourdhui.parties.at(nom))
          << nom.toStdString() << ": run scripts/references/resultats_word_libreoffice.sh again";
    }
  }
  // ...and LibreOffice laid out every heading, paragraph, cell and caption,
  // in order.
  const auto sansEspaces = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s+"))); };
  const QString lu = sansEspaces(QString::fromUtf8(essais::lireFichier(dossier + "rapport_libreoffice.txt")));
  qsizetype depuis = 0;
  int trouves = 0;
  for (const QString& paragraphe : essais::paragraphes(aujourdhui.parties.at("word/document.xml"))) {
    const QString attendu = sansEspaces(paragraphe);
    if (attendu.isEmpty()) continue;
    const qsizetype ici = lu.indexOf(attendu, depuis);
    ASSERT_GE(ici, 0) << paragraphe.toStdString();
    depuis = ici + attendu.size();
    ++trouves;
  }
  EXPECT_GT(trouves, 200);
  // The header row of the 60-row table comes back on the next page.
  const QString texte = QString::fromUtf8(essais::lireFichier(dossier + "rapport_libreoffice.txt"));
  EXPECT_GE(texte.count(QRegularExpression("Commune\\s+Ménages\\s+Part")), 3);
}

}  // namespace
}  // namespace tessamuro
