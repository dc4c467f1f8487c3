// Ink read relative to the paper around each box: pencil marks under any
// light, a dim or unevenly lit page read as it is, boxes filled in or
// scribbled over left for a person to tell, and a box found where its
// outline lies when the sheet was not flat.
#include "qt/exemple_papier.h"
#include "papier/cases.h"
#include "papier/images.h"
#include "papier/masque.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace tessamuro {
namespace {

enum class Marque { aucune, croix, coche, plein, rature };

// Page 1 of the printed fixture at 2 pixels per point, with marks drawn in
// the boxes (indexes into the printer's boxes) in a grey level.
QImage pageMarquee(const sortie_pdf::QuestionnaireImprime& doc, const std::vector<std::pair<int, Marque>>& marques,
                   int gris = 0, double trait = 1.6) {
  QImage image = doc.image(0, 144).convertToFormat(QImage::Format_RGB32);
  const std::vector<QRectF> cases = essais::casesDessinees(doc, 0);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(2, 2);
  const QColor encre(gris, gris, gris);
  for (const auto& [k, m] : marques) {
    const QRectF c = cases.at(size_t(k)).adjusted(1.5, 1.5, -1.5, -1.5);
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
        p.fillRect(cases.at(size_t(k)).adjusted(0.8, 0.8, -0.8, -0.8), encre);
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
  // The printer's boxes are the template's, in the same order.
  static std::vector<EtatCase> voulus(const std::vector<std::pair<int, EtatCase>>& marquees) {
    std::vector<EtatCase> e(modele_.size(), EtatCase::vide);
    for (const auto& [k, etat] : marquees) e[size_t(k)] = etat;
    return e;
  }

  static inline std::unique_ptr<sortie_pdf::QuestionnaireImprime> doc_;
  static inline std::vector<ZoneCase> modele_;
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
