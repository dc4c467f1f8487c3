// Ink read relative to the paper around each box: pencil marks under any
// light, in square and round boxes, a dim or unevenly lit page read as it is,
// boxes filled in or scribbled over left for a person to tell, a box found
// where its outline lies when the sheet was not flat; and, beside the blank
// page, ticks that run outside their box, creases and a stain's rim, none
// read wrong without a flag.
#include "qt/exemple_papier.h"
#include "papier/cases.h"
#include "papier/images.h"
#include "papier/masque.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tessamuro {
namespace {

enum class Marque { aucune, croix, coche, plein, rature };

// Page 1 of the printed fixture at 2 pixels per point, with marks drawn in
// the boxes (indexes into the printer's boxes) in a grey level, each moved
// off its box by `decalage` of the side at `angle` degrees.
QImage pageMarquee(const sortie_pdf::QuestionnaireImprime& doc, const std::vector<std::pair<int, Marque>>& marques,
                   int gris = 0, double trait = 1.6, double decalage = 0, double angle = 0) {
  QImage image = doc.image(0, 144).convertToFormat(QImage::Format_RGB32);
  const std::vector<QRectF> cases = essais::casesDessinees(doc, 0);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(2, 2);
  const QColor encre(gris, gris, gris);
  for (const auto& [k, m] : marques) {
    const QRectF boite = cases.at(size_t(k));
    const double a = angle * 3.14159265 / 180;
    const QRectF c = boite.translated(decalage * boite.width() * std::cos(a), decalage * boite.height() * std::sin(a))
                         .adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(encre, trait, Qt::SolidLine, Qt::RoundCap));
    switch (m) {
      case Marque::aucune:
        break;
      case Marque::croix:
        p.drawLine(c.topLeft(), c.bottomRight());
        p.drawLine(c.topRight(), c.bottomLeft());
        break;
      case Marque::coche:
        p.drawPolyline(QPolygonF{QPointF(c.left(), c.center().y()), QPointF(c.left() + 0.4 * c.width(), c.bottom()),
                                 c.topRight()});
        break;
      case Marque::plein:
        p.fillRect(boite.adjusted(0.8, 0.8, -0.8, -0.8), encre);
        break;
      case Marque::rature: {
        p.drawPolyline(QPolygonF{QPointF(c.left(), c.center().y()), QPointF(c.left() + 0.4 * c.width(), c.bottom()),
                                 c.topRight()});
        // Scribbled over, side to side, the whole box.
        QPolygonF zigzag;
        for (int i = 0; i <= 14; ++i) zigzag << QPointF(i % 2 ? c.right() : c.left(), c.top() + c.height() * i / 14);
        p.setPen(QPen(encre, 1.6));
        p.drawPolyline(zigzag);
        break;
      }
    }
  }
  return image;
}

// Every pixel through `f` (a change of light), as a camera would see it.
ImageGris eclairee(const ImageGris& image, const std::function<double(int x, int y, int v)>& f) {
  ImageGris sortie = image;
  std::uint8_t* d = sortie.donneesModifiables();
  for (int y = 0; y < image.hauteur(); ++y)
    for (int x = 0; x < image.largeur(); ++x) {
      const size_t i = size_t(y) * size_t(image.largeur()) + size_t(x);
      d[i] = std::uint8_t(std::clamp(std::lround(f(x, y, d[i])), 0L, 255L));
    }
  return sortie;
}

class Encre : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    doc_ = std::make_unique<sortie_pdf::QuestionnaireImprime>(essais::questionnaireImprime(1));
    const auto blanche = images::traiterDroite(essais::gris(doc_->image(0, 144)));
    ASSERT_TRUE(blanche);
    vierge_ = blanche->image;
    for (const Cadre& c : vision::detecterCases(blanche->image))
      modele_.push_back(ZoneCase{c, vision::encreCase(blanche->image, c), {}, {}});
    ASSERT_EQ(modele_.size(), 23u);
  }
  static void TearDownTestSuite() { doc_.reset(); }

  // The state of each template box on the page, straightened as the scan
  // tab straightens it.
  static std::vector<EtatCase> etats(const ImageGris& photo) {
    const auto page = images::traiterDroite(photo);
    EXPECT_TRUE(page);
    std::vector<EtatCase> e;
    if (!page) return e;
    for (const ZoneCase& z : modele_) {
      const vision::LectureCase lu = vision::lireCase(page->image, z.cadre);
      e.push_back(masque::etatCase(lu.encre, z.encre, lu.plein));
    }
    return e;
  }
  // The same, read as the scan tab reads it, beside the template's blank page.
  static std::vector<EtatCase> etatsAvecVierge(const ImageGris& photo) {
    const auto page = images::traiterDroite(photo);
    EXPECT_TRUE(page);
    std::vector<EtatCase> e;
    if (!page) return e;
    for (const ZoneCase& z : modele_) e.push_back(masque::lireCase(page->image, z, &vierge_));
    return e;
  }
  // The printer's boxes are the template's, in the same order.
  static std::vector<EtatCase> voulus(const std::vector<std::pair<int, EtatCase>>& marquees) {
    std::vector<EtatCase> e(modele_.size(), EtatCase::vide);
    for (const auto& [k, etat] : marquees) e[size_t(k)] = etat;
    return e;
  }

  static inline std::unique_ptr<sortie_pdf::QuestionnaireImprime> doc_;
  static inline std::vector<ZoneCase> modele_;
  static inline ImageGris vierge_;
};

TEST_F(Encre, MarquesLuesSousToutesLesLumieres) {
  const std::vector<std::pair<int, Marque>> stylo = {{0, Marque::croix}, {3, Marque::coche}, {12, Marque::croix}};
  const std::vector<std::pair<int, EtatCase>> cochees = {
      {0, EtatCase::cochee}, {3, EtatCase::cochee}, {12, EtatCase::cochee}};
  const auto tel = [](const ImageGris& i) { return i; };
  const struct {
    const char* nom;
    QImage page;
    std::function<ImageGris(const ImageGris&)> lumiere;
  } cas[] = {
      {"stylo, scan", pageMarquee(*doc_, stylo), tel},
      {"crayon gris 140", pageMarquee(*doc_, stylo, 140, 1.0), tel},
      {"crayon gris 160", pageMarquee(*doc_, stylo, 160, 1.0), tel},
      // The paper at grey 122: every box below 128 for a fixed threshold.
      {"pièce sombre",
       pageMarquee(*doc_, stylo),
       [](const ImageGris& i) { return eclairee(i, [](int, int, int v) { return v * 0.48; }); }},
      {"crayon 160 à demi-lumière",
       pageMarquee(*doc_, stylo, 160, 1.0),
       [](const ImageGris& i) { return eclairee(i, [](int, int, int v) { return v * 0.5; }); }},
      // Light falling from full on the left to half on the right.
      {"lumière en dégradé",
       pageMarquee(*doc_, stylo),
       [](const ImageGris& i) {
         return eclairee(i, [w = i.largeur()](int x, int, int v) { return v * (1 - 0.5 * x / w); });
       }},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(etats(c.lumiere(essais::gris(c.page))), voulus(cochees));
  }
  // A page with no mark reads empty under the dim light too.
  EXPECT_EQ(etats(eclairee(essais::gris(pageMarquee(*doc_, {})), [](int, int, int v) { return v * 0.48; })),
            voulus({}));
}

TEST_F(Encre, CasesPleinesOuRaturéesADireParUnePersonne) {
  const QImage page =
      pageMarquee(*doc_, {{0, Marque::plein}, {3, Marque::rature}, {5, Marque::croix}, {12, Marque::coche}});
  EXPECT_EQ(etats(essais::gris(page)), voulus({{0, EtatCase::douteuse},
                                              {3, EtatCase::douteuse},
                                              {5, EtatCase::cochee},
                                              {12, EtatCase::cochee}}));
}

// What a page shows besides the marks, drawn over it in points: a crease or
// a stain's rim, dark and thin, that runs across boxes and well beyond them.
using Dessin = std::function<void(QPainter&, const std::vector<QRectF>& cases)>;
ImageGris avecDessin(QImage page, const sortie_pdf::QuestionnaireImprime& doc, const Dessin& dessin) {
  if (dessin) {
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    dessin(p, essais::casesDessinees(doc, 0));
  }
  return essais::gris(page);
}

// Boxes 0 and 5 are square (consent, multiple choice), 3, 12 and 20 round
// (single choice, scale, grid); the scale's row holds boxes 8 to 18.
TEST_F(Encre, NiManqueNiCocheMuette) {
  const std::vector<std::pair<int, Marque>> croix = {{0, Marque::croix}, {3, Marque::coche}, {5, Marque::coche},
                                                     {12, Marque::croix}, {20, Marque::coche}};
  const std::vector<int> cochees = {0, 3, 5, 12, 20};
  const Dessin pliDuRang = [](QPainter& p, const std::vector<QRectF>& c) {
    p.setPen(QPen(QColor(70, 70, 70), 1.1));
    const double y = c[8].center().y();
    p.drawLine(QPointF(0, y - 1.5), QPointF(595, y + 1.5));
  };
  const Dessin pliEnDiagonale = [](QPainter& p, const std::vector<QRectF>& c) {
    // From the page's top-left corner through the centre of box 3.
    p.setPen(QPen(QColor(70, 70, 70), 1.1));
    const QPointF centre = c[3].center();
    p.drawLine(QPointF(0, 0), centre * (841.0 / centre.y()));
  };
  const Dessin bordDeTache = [](QPainter& p, const std::vector<QRectF>& c) {
    // A dried stain of 45 points whose rim runs through the empty box 2.
    p.setPen(QPen(QColor(115, 115, 115), 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c[2].center() - QPointF(45 * 0.866, 45 * 0.5), 45, 45);
  };
  const Dessin traitDeLaMain = [](QPainter& p, const std::vector<QRectF>& c) {
    // One stroke through the empty box 4, 2 points beyond its corners.
    p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c[4].bottomLeft() + QPointF(-2, 2), c[4].topRight() + QPointF(2, -2));
  };
  const struct Cas {
    const char* nom;
    QImage page;
    Dessin dessin;
    std::vector<int> cochees;
    // Ticked boxes may also be doubtful, and other boxes may be doubtful
    // when `douteusesPermises` holds them; none may be empty or ticked wrong.
    bool douteusesCochees = false;
    std::vector<int> douteusesPermises = {};
  } cas[] = {
      {"crayon gris 170", pageMarquee(*doc_, croix, 170, 1.0), nullptr, cochees},
      {"crayon gris 190", pageMarquee(*doc_, croix, 190, 1.0), nullptr, cochees},
      {"crayon gris 200", pageMarquee(*doc_, croix, 200, 1.0), nullptr, cochees, true},
      {"décalées de 35 % à droite", pageMarquee(*doc_, croix, 0, 1.6, 0.35, 0), nullptr, cochees, true},
      {"décalées de 35 % vers le bas", pageMarquee(*doc_, croix, 0, 1.6, 0.35, 90), nullptr, cochees, true},
      {"décalées de 50 % à gauche", pageMarquee(*doc_, croix, 0, 1.6, 0.5, 180), nullptr, cochees, true},
      {"décalées de 50 % vers le haut", pageMarquee(*doc_, croix, 0, 1.6, 0.5, 270), nullptr, cochees, true},
      {"décalées de 50 % en biais", pageMarquee(*doc_, croix, 0, 1.6, 0.5, 45), nullptr, cochees, true},
      {"pli à travers le rang de l'échelle", pageMarquee(*doc_, croix), pliDuRang, cochees, true},
      {"pli en diagonale", pageMarquee(*doc_, croix), pliEnDiagonale, cochees, true},
      {"bord de tache sur une case vide", pageMarquee(*doc_, croix), bordDeTache, cochees, true, {2}},
      {"trait de la main à travers une case", pageMarquee(*doc_, croix), traitDeLaMain, {0, 3, 4, 5, 12, 20}, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const std::vector<EtatCase> lus = etatsAvecVierge(avecDessin(c.page, *doc_, c.dessin));
    ASSERT_EQ(lus.size(), modele_.size());
    for (int k = 0; k < int(lus.size()); ++k) {
      const bool cochee = std::find(c.cochees.begin(), c.cochees.end(), k) != c.cochees.end();
      const bool douteusePermise =
          std::find(c.douteusesPermises.begin(), c.douteusesPermises.end(), k) != c.douteusesPermises.end();
      if (cochee && c.douteusesCochees)
        EXPECT_NE(lus[size_t(k)], EtatCase::vide) << "case " << k;
      else if (cochee)
        EXPECT_EQ(lus[size_t(k)], EtatCase::cochee) << "case " << k;
      else if (douteusePermise)
        EXPECT_NE(lus[size_t(k)], EtatCase::cochee) << "case " << k;
      else
        EXPECT_EQ(lus[size_t(k)], EtatCase::vide) << "case " << k;
    }
  }
}

TEST_F(Encre, CaseTrouveeSurUneFeuilleOndulee) {
  // The middle of the sheet bulges: its print lies up to 5 pixels off the
  // places the marks give; the outlines must not be read as ink.
  const ImageGris plate = essais::gris(pageMarquee(*doc_, {{3, Marque::croix}}));
  const ImageGris ondulee = eclairee(plate, [&plate](int x, int y, int) {
    const double dy = 5 * std::sin(3.14159 * x / plate.largeur()) * std::sin(3.14159 * y / plate.hauteur());
    return plate.bilineaire(x, y - dy);
  });
  EXPECT_EQ(etats(ondulee), voulus({{3, EtatCase::cochee}}));
}

}  // namespace
}  // namespace tessamuro
