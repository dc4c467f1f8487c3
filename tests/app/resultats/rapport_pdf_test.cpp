// The report and chart PDFs: what outside tools find in them (qpdf, pdfinfo,
// pdffonts, pdftotext, pdfimages), the pixels of shapes rendered by pdftoppm,
// and the fonts, places and rules of tables recorded by a paint device.
#include "exemple_rapport.h"
#include "qt/outils_documents.h"
#include "qt/peinture_enregistree.h"
#include "resultats/markdown_pdf.h"
#include "resultats/rapport_pdf.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

namespace tessamuro {
namespace {

namespace mp = mise_en_page;
using essais::executer;

const QString dossier = QStringLiteral("rapport");

QString francais(int page, int pages) { return QStringLiteral("Page %1 sur %2").arg(page).arg(pages); }

QString ecrirePdf(const QString& nom, const QByteArray& pdf) { return essais::ecrireSortie(dossier, nom, pdf); }

QByteArray pdfDuRapport(const Document& d) {
  return rapport_pdf::documentEnPdf(d, francais, exemples::papier(), QStringLiteral("Réalisé avec Tessamuro by Varnolie"),
                                    essais::policeGrasse(), essais::policeNormale());
}

QByteArray pdfDuDessin(const Dessin& d) {
  return rapport_pdf::dessinEnPdf(d, exemples::papier(), essais::policeGrasse(), essais::policeNormale());
}

QString textePage(const QString& chemin, int page) {
  return executer("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), chemin, "-"});
}

// The lines of a page's text that hold more than white space.
QStringList lignes(const QString& texte) {
  QStringList r;
  for (const QString& l : texte.split('\n'))
    if (!l.trimmed().isEmpty()) r << l;
  return r;
}

int nombrePages(const QString& chemin) {
  const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(executer("pdfinfo", {chemin}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A region of page 1 rendered at `pixelsParPoint`, the region given in points.
QImage rendu(const QString& chemin, double pixelsParPoint, QRectF region, const QString& nom) {
  const auto px = [&](double v) { return QString::number(qRound(v * pixelsParPoint)); };
  const QString racine = QFileInfo(chemin).absolutePath() + "/" + nom;
  executer("pdftoppm", {"-r", QString::number(72 * pixelsParPoint), "-f", "1", "-l", "1", "-singlefile", "-png",
                        "-x", px(region.x()), "-y", px(region.y()), "-W", px(region.width()), "-H",
                        px(region.height()), chemin, racine});
  return QImage(racine + ".png");
}

// Whether the pixel under a point of the page is dark, in a picture of the
// region whose top-left corner is `region`.
bool fonce(const QImage& image, double pixelsParPoint, QPointF region, QPointF point) {
  const QPointF p = (point - region) * pixelsParPoint;
  return qGray(image.pixel(int(p.x()), int(p.y()))) < 128;
}

Dessin colonnesVides() { return Dessin{.largeur = 100, .hauteur = 50, .formes = {}, .titre = {}}; }

// --- The report -------------------------------------------------------------

TEST(RapportPdf, OutilsExterieursSurLeRapportExemple) {
  const QString chemin = ecrirePdf("rapport.pdf", pdfDuRapport(exemples::rapport()));
  executer("qpdf", {"--check", chemin});
  const QString info = executer("pdfinfo", {chemin});
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595.28 x 841.89 pts \\(A4\\)"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Enquête ménages 2024"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Tessamuro"))) << info.toStdString();
  ASSERT_EQ(nombrePages(chemin), 7);
  const QString polices = executer("pdffonts", {chemin});
  for (const char* face : {"Inter-Regular", "Inter-Bold"}) {
    const auto ligne = QRegularExpression(QStringLiteral("\\S*%1\\s.*").arg(face)).match(polices);
    ASSERT_TRUE(ligne.hasMatch()) << face << "\n" << polices.toStdString();
    // "emb" column: yes.
    EXPECT_TRUE(ligne.captured(0).contains(QRegularExpression("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+0\\s*$")))
        << ligne.captured(0).toStdString();
  }

  // Every page's footer: the made-with line at the left, its label at the right.
  for (int page = 1; page <= 7; ++page) {
    SCOPED_TRACE(page);
    const QStringList texte = lignes(textePage(chemin, page));
    ASSERT_FALSE(texte.isEmpty());
    const QString pied = texte.last().trimmed();
    EXPECT_TRUE(pied.startsWith("Réalisé avec Tessamuro by Varnolie")) << pied.toStdString();
    EXPECT_TRUE(pied.endsWith(francais(page, 7))) << pied.toStdString();
  }
  const QString page1 = textePage(chemin, 1);
  const QString page2 = textePage(chemin, 2);
  // The opening, then the 60-row table: it starts on page 1 and continues on
  // page 2 under its header row again.
  EXPECT_TRUE(page1.contains("Enquête ménages 2024") && page1.contains("Rapport d'étude · 12 mars 2025"));
  EXPECT_TRUE(page1.contains("Tableau 1. Ménages par commune") && page1.contains("Commune n° 1 "));
  EXPECT_FALSE(page1.contains("Commune n° 60"));
  const QStringList lignes2 = lignes(page2);
  ASSERT_FALSE(lignes2.isEmpty());
  EXPECT_TRUE(lignes2[0].contains(QRegularExpression("Commune\\s+Ménages\\s+Part"))) << lignes2[0].toStdString();
  EXPECT_TRUE(lignes2.value(1).contains("Commune n° ")) << lignes2.value(1).toStdString();
  const QString tout = executer("pdftotext", {"-layout", chemin, "-"});
  EXPECT_TRUE(tout.contains(QRegularExpression("Commune n° 60\\s+520\\s+1,7 %\\s")));
  EXPECT_TRUE(tout.contains(QRegularExpression("Total\\s+18810\\s+100 %")));

  // The 25-category figure, taller than a page's text height, is scaled down
  // onto one page: every label on the same page, under its caption (which
  // may end the page before, as no block is held with the next one).
  EXPECT_TRUE(tout.contains("Figure 2. Répartition des 25 catégories"));
  EXPECT_LT(tout.indexOf("Figure 2. Répartition des 25 catégories"), tout.indexOf("Catégorie 1 "));
  const QStringList pages = tout.split('\f');
  const auto ou = std::find_if(pages.begin(), pages.end(), [](const QString& p) { return p.contains("Catégorie 1 "); });
  ASSERT_NE(ou, pages.end());
  for (int i = 1; i <= 25; ++i) EXPECT_TRUE(ou->contains(QStringLiteral("Catégorie %1 ").arg(i))) << i;
  EXPECT_EQ(executer("pdfimages", {"-list", chemin}).count('\n'), 2) << "only the header of the list";

  // Each page as a picture, to look at.
  executer("pdftoppm", {"-r", "60", "-png", chemin, QFileInfo(chemin).absolutePath() + "/rapport"});
}

TEST(RapportPdf, DocumentSansBlocsEtSansSousTitre) {
  struct Cas {
    const char* sousTitre;
    int lignes;  // title, subtitle, footer
  };
  for (const Cas& c : {Cas{"Modèle · 1er avril 2025", 3}, Cas{"", 2}}) {
    SCOPED_TRACE(c.sousTitre);
    const Document d{.titre = "Seul titre", .sousTitre = QString::fromUtf8(c.sousTitre), .blocs = {}};
    const QString chemin = ecrirePdf("vide.pdf", pdfDuRapport(d));
    EXPECT_EQ(nombrePages(chemin), 1);
    const QStringList texte = lignes(textePage(chemin, 1));
    EXPECT_EQ(texte.size(), c.lignes) << texte.join('|').toStdString();
    EXPECT_EQ(texte.value(0).trimmed(), "Seul titre");
    EXPECT_TRUE(texte.last().contains("Page 1 sur 1"));
  }
}

TEST(RapportPdf, PoliceIllisibleRefusee) {
  // The writers raise the page engine's error and write nothing.
  const QByteArray pasUnePolice("pas une police");
  const Document d{.titre = "T", .sousTitre = "", .blocs = {}};
  const std::function<QByteArray()> ecritures[] = {
      [&] { return rapport_pdf::documentEnPdf(d, francais, exemples::papier(), "", pasUnePolice, essais::policeNormale()); },
      [&] { return rapport_pdf::documentEnPdf(d, francais, exemples::papier(), "", essais::policeGrasse(), pasUnePolice); },
      [&] { return rapport_pdf::dessinEnPdf(colonnesVides(), exemples::papier(), pasUnePolice, pasUnePolice); },
      [&] { return markdown_pdf::markdownEnPdf("Texte", "", essais::policeGrasse(), QByteArray(), "T"); },
  };
  for (const auto& ecrire : ecritures) EXPECT_THROW(ecrire(), mp::ErreurMiseEnPage);
}

// --- Tables -----------------------------------------------------------------

struct TableauPeint {
  essais::PeintureEnregistree peinture;
  std::vector<double> hauts;  // the top of each row
};

TableauPeint peindreTableau(const BlocTableau& t) {
  const mp::Polices polices = mp::Polices::depuisOctets(essais::policeGrasse(), essais::policeNormale());
  const mp::Bloc bloc = rapport_pdf::tableau(t, polices);
  essais::EnregistrementPeinture e;
  TableauPeint r;
  {
    QPainter p(&e);
    double y = 0;
    for (const mp::Morceau& m : bloc.morceaux) {
      r.hauts.push_back(y);
      p.save();
      p.translate(0, y);
      m.peindre(p);
      p.restore();
      y += m.hauteur;
    }
  }
  r.peinture = e.peinture;
  return r;
}

const essais::EcritEnregistre& ecrit(const essais::PeintureEnregistree& p, const QString& texte) {
  const auto it = std::find_if(p.ecrits.begin(), p.ecrits.end(), [&](const auto& e) { return e.texte == texte; });
  if (it == p.ecrits.end()) throw std::runtime_error(("texte absent : " + texte).toStdString());
  return *it;
}

TEST(RapportPdf, TableauFacesAlignementsEtRegles) {
  for (const bool total : {true, false}) {
    SCOPED_TRACE(total);
    const BlocTableau t{.titre = "T", .entetes = {"Modalité", "Effectif", "%"},
                        .lignes = {{"Oui", "12", "60,0 %"}, {"Non", "8", "40,0 %"}, {"Total", "20", "100,0 %"}},
                        .note = "", .total = total};
    const TableauPeint r = peindreTableau(t);
    // Header and the total row bold at 9.5; the other rows regular.
    for (const char* e : {"Modalité", "Effectif", "%"}) {
      EXPECT_TRUE(ecrit(r.peinture, e).gras) << e;
      EXPECT_NEAR(ecrit(r.peinture, e).taille, 9.5, 1e-6);
    }
    EXPECT_FALSE(ecrit(r.peinture, "Oui").gras);
    EXPECT_FALSE(ecrit(r.peinture, "60,0 %").gras);
    EXPECT_EQ(ecrit(r.peinture, "Total").gras, total);
    EXPECT_EQ(ecrit(r.peinture, "100,0 %").gras, total);
    // Columns of 2, 1 and 1 shares of 471.28; 3 points inside each cell: the
    // first column to the left, the others to the right.
    const double part = 471.28 / 4;
    EXPECT_NEAR(ecrit(r.peinture, "Oui").origine.x(), 3, 0.01);
    const auto& effectif = ecrit(r.peinture, "12");
    EXPECT_NEAR(effectif.origine.x() + effectif.largeur, 3 * part - 3, 0.05);
    const auto& pourcent = ecrit(r.peinture, "60,0 %");
    EXPECT_NEAR(pourcent.origine.x() + pourcent.largeur, 4 * part - 3, 0.05);
  }
  // Rules: 1.2 along the top and the bottom, 0.6 under the header; none
  // between body rows. The rules are recorded as lines across the width.
  const BlocTableau t{.titre = "", .entetes = {"A", "B"}, .lignes = {{"a", "1"}, {"b", "2"}, {"c", "3"}},
                      .note = "", .total = false};
  const TableauPeint r = peindreTableau(t);
  ASSERT_EQ(r.peinture.traits.size(), 3u);
  for (const QLineF& l : r.peinture.traits) {
    EXPECT_NEAR(l.x1(), 0, 1e-6);
    EXPECT_NEAR(l.x2(), 471.28, 1e-6);
  }
  ASSERT_EQ(r.hauts.size(), 3u);  // header with the first row, then one piece a row
  EXPECT_NEAR(r.peinture.traits[0].y1(), 0, 1e-6);
}

// --- Shapes, in pixels -------------------------------------------------------

TEST(RapportPdf, FormesEnPixels) {
  Dessin d{.largeur = 200, .hauteur = 60, .formes = {}, .titre = "Formes"};
  const Teinte noire{0, Encre::texte, 1};
  // A radius of 10 on a height of 6 is drawn with radius 3: a stadium.
  d.formes.push_back(Rect{noire, 10, 10, 40, 6, 10});
  // Nothing for an empty or negative size.
  d.formes.push_back(Rect{noire, 60, 10, 0, 30, 0});
  d.formes.push_back(Rect{noire, 80, 10, -15, 30, 0});
  d.formes.push_back(Rect{noire, 100, 10, 20, -30, 0});
  // A colour with alpha is painted opaque.
  Palette palette = exemples::papier();
  palette.series = {0x40FF0000};
  d.formes.push_back(Rect{Teinte{0, Encre::serie, 1}, 130, 10, 20, 20, 0});
  // A text anchored at its end ends at its x.
  d.formes.push_back(Ecrit{noire, 190, 50, 14, "MMMM", true, Ancre::fin});
  d.formes.push_back(Ecrit{noire, 190, 30, 0, "taille nulle", false, Ancre::fin});
  const QString chemin = ecrirePdf(
      "formes.pdf", rapport_pdf::dessinEnPdf(d, palette, essais::policeGrasse(), essais::policeNormale()));
  const double k = 10;
  const QRectF region(24, 24, 200, 60);
  const QImage image = rendu(chemin, k, region, "formes");
  ASSERT_FALSE(image.isNull());
  const auto a = [&](double x, double y) { return fonce(image, k, region.topLeft(), QPointF(24 + x, 24 + y)); };
  struct Cas {
    double x, y;
    bool fonce;
  };
  const Cas cas[] = {
      {10.3, 10.3, false},  // rounded corner
      {13, 10.3, true},     // radius 3: the top edge is straight from x + 3
      {12, 10.3, true},     // inside the quarter circle of radius 3
      {10.3, 13, true},     // the middle of the left end
      {30, 13, true},       {49.7, 13, true},   {50.5, 13, false},
      {60, 20, false},      {72, 20, false},    {67, 20, false},   {110, 20, false}, {110, 0.5, false},
      {150, 30, false},  // the text of size 0
  };
  for (const Cas& c : cas) EXPECT_EQ(a(c.x, c.y), c.fonce) << c.x << "," << c.y;
  // The anchored text's ink ends just before x = 190, less the side bearing
  // of its last letter.
  double droite = 0;
  for (double x = 150; x < 200; x += 0.1)
    for (double y = 38; y < 50; y += 0.5)
      if (a(x, y)) droite = std::max(droite, x);
  EXPECT_LE(droite, 190.1);
  EXPECT_GE(droite, 188.5);
  const QRgb rouge = image.pixel(int((140 - 0) * k), int((20 - 0) * k));
  EXPECT_EQ(qRed(rouge), 255);
  EXPECT_EQ(qGreen(rouge), 0);
  EXPECT_EQ(qBlue(rouge), 0);
}

// The shapes of a figure as painted at a scale, recorded.
essais::PeintureEnregistree peindreFigure(const Dessin& d, double echelle) {
  const mp::Polices polices = mp::Polices::depuisOctets(essais::policeGrasse(), essais::policeNormale());
  const mp::Morceau m = rapport_pdf::figure(d, exemples::papier(), polices, echelle);
  EXPECT_DOUBLE_EQ(m.hauteur, d.hauteur * echelle);
  essais::EnregistrementPeinture e;
  {
    QPainter p(&e);
    m.peindre(p);
  }
  return e.peinture;
}

TEST(RapportPdf, FormesPeintesALEchelle) {
  const Teinte serie{1, Encre::serie, 1};
  const Teinte pale{1, Encre::serie, 0.5};
  Dessin d{.largeur = 600, .hauteur = 200, .formes = {}, .titre = {}};
  d.formes.push_back(Trace{serie, {}, 2, true, false});                                   // nothing
  d.formes.push_back(Trace{serie, {{0, 0}, {100, 0}, {100, 50}}, 2, true, false});       // filled only
  d.formes.push_back(Trace{serie, {{0, 100}, {200, 150}}, 3, false, false});             // stroked only
  d.formes.push_back(Trait{pale, 10, 20, 110, 20, 4});
  d.formes.push_back(Disque{serie, 300, 100, 10});
  d.formes.push_back(Ecrit{teinteTexte, 400, 50, 12, "", false, Ancre::debut});         // nothing
  d.formes.push_back(Ecrit{teinteTexte, 400, 50, 12, "Fin", true, Ancre::fin});
  d.formes.push_back(Ecrit{teinteDoux, 400, 80, 10, "Milieu", false, Ancre::milieu});
  for (const double s : {1.0, 471.28 / 600}) {
    SCOPED_TRACE(s);
    const essais::PeintureEnregistree p = peindreFigure(d, s);
    ASSERT_EQ(p.chemins.size(), 3u);  // filled trace, stroked trace, disc
    EXPECT_TRUE(p.styles[0].rempli && !p.styles[0].trace);
    EXPECT_EQ(p.styles[0].couleur, QColor::fromRgb(exemples::papier().series[1]));
    EXPECT_TRUE(p.styles[1].trace && !p.styles[1].rempli);
    EXPECT_NEAR(p.styles[1].epaisseur, 3 * s, 1e-9);
    EXPECT_NEAR(p.chemins[2].width(), 20 * s, 1e-6);
    EXPECT_NEAR(p.chemins[2].center().x(), 300 * s, 1e-6);
    // The line, at scale.
    ASSERT_EQ(p.traits.size(), 1u);
    EXPECT_NEAR(p.traits[0].x2(), 110 * s, 1e-9);
    EXPECT_NEAR(p.traits[0].y1(), 20 * s, 1e-9);
    // Texts: "Fin" ends at 400, "Milieu" is centred on it, both shrunk.
    ASSERT_EQ(p.ecrits.size(), 2u);
    EXPECT_NEAR(p.ecrits[0].origine.x() + p.ecrits[0].largeur, 400 * s, 1e-3);
    EXPECT_NEAR(p.ecrits[0].origine.y(), 50 * s, 1e-3);
    EXPECT_NEAR(p.ecrits[0].taille, 12 * s, 1e-6);
    EXPECT_TRUE(p.ecrits[0].gras);
    EXPECT_EQ(p.ecrits[0].couleur, QColor(0xFF1A1724));
    EXPECT_NEAR(p.ecrits[1].origine.x() + p.ecrits[1].largeur / 2, 400 * s, 1e-3);
    EXPECT_FALSE(p.ecrits[1].gras);
    EXPECT_EQ(p.ecrits[1].couleur, QColor(0xFF5A546B));
  }
}

// Three columns with their labels and a line over them, drawn by hand to
// the size given.
Dessin colonnes(double largeur, double hauteur) {
  Dessin d{.largeur = largeur, .hauteur = hauteur, .formes = {}, .titre = {}};
  const double bas = hauteur - 30;
  d.formes.push_back(Trait{teinteTexte, 40, bas, largeur - 10, bas, 1});
  const QStringList sites{QStringLiteral("Nord"), QStringLiteral("Centre"), QStringLiteral("Sud")};
  for (int i = 0; i < sites.size(); ++i) {
    const double x = 60 + i * (largeur - 80) / 3;
    const double h = (bas - 20) * (0.4 + 0.2 * i);
    d.formes.push_back(Rect{Teinte{i, Encre::serie, 1}, x, bas - h, 60, h, 4});
    d.formes.push_back(Ecrit{teinteTexte, x + 30, bas + 18, 11, sites[i], false, Ancre::milieu});
  }
  d.formes.push_back(Trace{Teinte{4, Encre::serie, 1}, {{60, 80}, {200, 60}, {340, 100}}, 2, false, false});
  d.formes.push_back(Disque{Teinte{4, Encre::serie, 1}, 200, 60, 4});
  return d;
}

TEST(RapportPdf, GraphiqueSurUnePage) {
  Dessin d = colonnes(640, 400);
  d.titre = "Répartition par région";
  d.formes.push_back(Rect{teinteTexte, 0, 0, 10, 10, 0});  // the drawing's top-left corner
  d.formes.push_back(Ecrit{teinteDoux, 630, 390, 10, "Source : enquête", false, Ancre::fin});
  const QString chemin = ecrirePdf("graphique.pdf", pdfDuDessin(d));
  executer("qpdf", {"--check", chemin});
  const QString info = executer("pdfinfo", {chemin});
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+688 x 448 pts"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n")));
  EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Répartition par région"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Tessamuro"))) << info.toStdString();
  // Vector shapes only: no picture in the file.
  EXPECT_EQ(executer("pdfimages", {"-list", chemin}).count('\n'), 2);
  const QString texte = executer("pdftotext", {"-layout", chemin, "-"});
  for (const char* libelle : {"Nord", "Centre", "Sud", "Source : enquête"})
    EXPECT_TRUE(texte.contains(QString::fromUtf8(libelle))) << libelle;
  // The drawing inside 24-point margins.
  const QImage image = rendu(chemin, 4, QRectF(0, 0, 688, 448), "graphique");
  const auto a = [&](double x, double y) { return fonce(image, 4, {0, 0}, {x, y}); };
  EXPECT_TRUE(a(24.5, 24.5));
  EXPECT_TRUE(a(33.5, 33.5));
  EXPECT_FALSE(a(23.5, 24.5));
  EXPECT_FALSE(a(24.5, 23.5));
  EXPECT_FALSE(a(34.5, 30));
  executer("pdftoppm", {"-r", "72", "-png", chemin, QFileInfo(chemin).absolutePath() + "/graphique-page"});
}

TEST(RapportPdf, FigureLargeReduiteAuTexte) {
  // A drawing 600 wide is painted at 471.28 / 600, a 450-wide one at its size.
  struct Cas {
    double largeur;
    double attendue;
  };
  for (const Cas& c : {Cas{600, 471.28}, Cas{450, 450}}) {
    SCOPED_TRACE(c.largeur);
    Dessin dessin{.largeur = c.largeur, .hauteur = 100, .formes = {}, .titre = {}};
    dessin.formes.push_back(Rect{teinteTexte, 0, 0, c.largeur, 100, 0});
    const Document d{.titre = "T", .sousTitre = "", .blocs = {BlocFigure{"Figure 1. Large", dessin}}};
    const QString chemin = ecrirePdf("large.pdf", pdfDuRapport(d));
    const QImage image = rendu(chemin, 2, QRectF(0, 0, 595, 400), "large");
    // The last dark column along a row through the figure.
    int derniere = -1;
    for (int x = 0; x < image.width(); ++x) {
      for (int y = 0; y < image.height(); ++y)
        if (qGray(image.pixel(x, y)) < 60) {
          derniere = std::max(derniere, x);
          break;
        }
    }
    EXPECT_NEAR(derniere / 2.0, 62 + c.attendue, 1.0);
  }
}

}  // namespace
}  // namespace tessamuro
