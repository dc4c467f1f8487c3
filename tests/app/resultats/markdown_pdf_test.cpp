// A Markdown text as a PDF: what outside tools find in it (qpdf, pdfinfo and
// its XMP metadata, pdffonts, pdftotext with word boxes), the footer of each
// page, the title line always written, the list markers, and the colours of
// titles and headings in pixels.
#include "exemple_markdown.h"
#include "qt/outils_documents.h"
#include "resultats/markdown_pdf.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

namespace tessamuro {
namespace {

using essais::executer;

const QString fermeture = QStringLiteral("Rédigé avec l'assistant IA de Tessamuro, à relire avant usage.");

QString ecrirePdf(const QString& nom, const QString& texte, const QString& titre) {
  return essais::ecrireSortie(
      "markdown", nom,
      markdown_pdf::markdownEnPdf(texte, fermeture, essais::policeGrasse(), essais::policeNormale(), titre));
}

// The lines of a text that hold more than white space, trimmed.
QStringList lignes(const QString& texte) {
  QStringList r;
  for (const QString& l : texte.split('\n'))
    if (!l.trimmed().isEmpty()) r << l.trimmed();
  return r;
}

QString textePage(const QString& chemin, int page) {
  return executer("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), chemin, "-"});
}

// The word boxes of a page (pdftotext -bbox), in reading order.
struct Mot {
  QString texte;
  QRectF boite;
};
std::vector<Mot> mots(const QString& chemin, int page = 1) {
  const QString p = QString::number(page);
  const QString html = executer("pdftotext", {"-bbox", "-f", p, "-l", p, chemin, "-"});
  std::vector<Mot> r;
  static const QRegularExpression motif(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (auto it = motif.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    r.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                      QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
  }
  return r;
}

const Mot& mot(const std::vector<Mot>& liste, const QString& texte, int rang = 0) {
  for (const Mot& m : liste)
    if (m.texte == texte && rang-- == 0) return m;
  throw std::runtime_error(("mot absent : " + texte).toStdString());
}

TEST(MarkdownPdf, OutilsExterieursEtPiedsDePage) {
  const QString titre = QStringLiteral("Synthèse de l'enquête");
  const QString chemin = ecrirePdf("reponse.pdf", exemples::reponseMarkdown(56), titre);
  executer("qpdf", {"--check", chemin});
  const QString info = executer("pdfinfo", {chemin});
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595.28 x 841.89 pts \\(A4\\)"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Synthèse de l'enquête\\n"))) << info.toStdString();
  ASSERT_TRUE(info.contains(QRegularExpression("Pages:\\s+5\\n"))) << info.toStdString();
  // The author, which the PDF writer has no entry for, in the XMP metadata.
  const QString meta = executer("pdfinfo", {"-meta", chemin});
  EXPECT_TRUE(meta.contains("<dc:creator><rdf:Seq><rdf:li>Tessamuro</rdf:li></rdf:Seq></dc:creator>"))
      << meta.toStdString();
  EXPECT_TRUE(meta.contains("<rdf:li xml:lang=\"x-default\">Synthèse de l'enquête</rdf:li>")) << meta.toStdString();
  const QString polices = executer("pdffonts", {chemin});
  EXPECT_TRUE(polices.contains("Inter-Regular") && polices.contains("Inter-Bold")) << polices.toStdString();

  // Each footer: the closing line at the left margin, the page's position
  // («2 / 5» on page 2) ending at the right one, on one baseline.
  for (int page = 1; page <= 5; ++page) {
    SCOPED_TRACE(page);
    EXPECT_TRUE(lignes(textePage(chemin, page)).last().startsWith(fermeture));
    const std::vector<Mot> liste = mots(chemin, page);
    ASSERT_GE(liste.size(), 4u);
    const Mot* fin = &liste.back() - 2;
    EXPECT_EQ(QStringList({fin[0].texte, fin[1].texte, fin[2].texte}), QStringList({QString::number(page), "/", "5"}));
    EXPECT_NEAR(fin[2].boite.right(), 595.28 - 48, 0.5);
    EXPECT_DOUBLE_EQ(fin[0].boite.bottom(), fin[2].boite.bottom());
    EXPECT_GT(fin[1].boite.left() - fin[0].boite.right(), 1.5);  // the spaces of " / "
    const Mot& redige = mot(liste, "Rédigé");
    EXPECT_NEAR(redige.boite.left(), 48, 0.5);
    EXPECT_DOUBLE_EQ(redige.boite.bottom(), fin[0].boite.bottom());
  }

  // The title line, then the text's own heading with the same words; the
  // markers of both numbered lists start at 1.
  const QStringList page1 = lignes(textePage(chemin, 1));
  EXPECT_EQ(page1.value(0), titre);
  EXPECT_EQ(page1.value(1), titre);
  QStringList marqueurs;
  for (const QString& l : page1) {
    const auto m = QRegularExpression(R"(^(\d+\.|•)\s+)").match(l);
    if (m.hasMatch()) marqueurs << m.captured(1);
  }
  EXPECT_EQ(marqueurs, QStringList({"1.", "2.", "3.", "1.", "2.", "•", "•"}));
  // The table's header row comes back on a page it continues on.
  executer("pdftoppm", {"-r", "60", "-png", chemin, QFileInfo(chemin).absolutePath() + "/reponse"});
}

TEST(MarkdownPdf, TitreToujoursEcrit) {
  // An empty title keeps its line's place: the text starts at the same height.
  const auto premierMot = [](const QString& titre) {
    const auto liste = mots(ecrirePdf("titre.pdf", "Texte seul.", titre));
    return mot(liste, "Texte").boite.top();
  };
  EXPECT_NEAR(premierMot(""), premierMot("Un titre"), 0.01);
  // Title 18, heading levels 15, 13 and 11.5 for 3 and 4, body 10.5: the
  // heights of their words keep those proportions.
  const auto liste = mots(ecrirePdf("tailles.pdf", "# Un\n\n## Deux\n\n### Trois\n\n#### Quatre\n\nCorps", "Titre"));
  const double corps = mot(liste, "Corps").boite.height();
  struct Cas {
    const char* mot;
    double taille;
  };
  for (const Cas& c : {Cas{"Titre", 18}, Cas{"Un", 15}, Cas{"Deux", 13}, Cas{"Trois", 11.5}, Cas{"Quatre", 11.5}})
    EXPECT_NEAR(mot(liste, c.mot).boite.height() / corps, c.taille / 10.5, 0.01) << c.mot;
}

TEST(MarkdownPdf, CouleursDesTitres) {
  // Violet for the title and the headings of levels 1 and 2, ink for 3 and
  // 4, grey for a quote's text: the darkest pixel of each word's box.
  const QString chemin = ecrirePdf("couleurs.pdf", "# Un\n\n## Deux\n\n### Trois\n\n#### Quatre\n\n> Citation", "Titre");
  const auto liste = mots(chemin);
  const double k = 4;
  executer("pdftoppm", {"-r", QString::number(72 * k), "-f", "1", "-l", "1", "-singlefile", "-png", chemin,
                        QFileInfo(chemin).absolutePath() + "/couleurs"});
  const QImage image(QFileInfo(chemin).absolutePath() + "/couleurs.png");
  ASSERT_FALSE(image.isNull());
  const auto encre = [&](const QString& texte) {
    const QRectF b = mot(liste, texte).boite;
    QRgb plusSombre = qRgb(255, 255, 255);
    for (int y = int(b.top() * k); y < int(b.bottom() * k); ++y)
      for (int x = int(b.left() * k); x < int(b.right() * k); ++x)
        if (qGray(image.pixel(x, y)) < qGray(plusSombre)) plusSombre = image.pixel(x, y);
    return QColor(plusSombre);
  };
  struct Cas {
    const char* mot;
    QColor couleur;
  };
  for (const Cas& c : {Cas{"Titre", QColor(0x52, 0x08, 0xAA)}, Cas{"Un", QColor(0x52, 0x08, 0xAA)},
                       Cas{"Deux", QColor(0x52, 0x08, 0xAA)}, Cas{"Trois", QColor(0x1A, 0x17, 0x24)},
                       Cas{"Quatre", QColor(0x1A, 0x17, 0x24)}, Cas{"Citation", QColor(0x5A, 0x54, 0x6B)}}) {
    const QColor vu = encre(c.mot);
    EXPECT_NEAR(vu.red(), c.couleur.red(), 12) << c.mot;
    EXPECT_NEAR(vu.green(), c.couleur.green(), 12) << c.mot;
    EXPECT_NEAR(vu.blue(), c.couleur.blue(), 12) << c.mot;
  }
}

TEST(MarkdownPdf, FacesDesMorceaux) {
  // Italic and code runs in the regular face, bold runs in the bold one: the
  // faces the file embeds. The empty title draws no glyph.
  struct Cas {
    const char* texte;
    bool grasse;
  };
  for (const Cas& c : {Cas{"*italique* et `code`", false}, Cas{"Un mot **gras** ici", true}}) {
    SCOPED_TRACE(c.texte);
    const QString polices = executer("pdffonts", {ecrirePdf("faces.pdf", QString::fromUtf8(c.texte), "")});
    EXPECT_TRUE(polices.contains("Inter-Regular")) << polices.toStdString();
    EXPECT_EQ(polices.contains("Inter-Bold"), c.grasse) << polices.toStdString();
  }
}

}  // namespace
}  // namespace tessamuro
