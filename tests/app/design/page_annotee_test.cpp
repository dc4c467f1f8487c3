// The annotated paper page: outlines 2 pixels outside each zone, taps taken
// within 3 points in list order, drags turned into rectangles in points
// (too small ones dropped), taps refused without a tap action, the three
// colours read from the theme; and a writing area's crop in the same frame.
#include "design/page_annotee.h"
#include "qt/outils_documents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tessamuro {
namespace {

using page_annotee::contour;
using page_annotee::zoneTouchee;

QByteArray pngBlanc() {
  QImage i(60, 85, QImage::Format_RGB32);
  i.fill(Qt::white);
  return essais::encoder(i);
}

// Sends a mouse event at a position in points of the page.
void souris(TmPageAnnotee& page, QEvent::Type type, QPointF points, bool* accepte = nullptr) {
  const QPointF pixels = points * page.echelle();
  QMouseEvent e(type, pixels, page.mapToGlobal(pixels), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&page, &e);
  if (accepte) *accepte = e.isAccepted();
}

void glisser(TmPageAnnotee& page, QPointF de, QPointF a) {
  souris(page, QEvent::MouseButtonPress, de);
  souris(page, QEvent::MouseMove, (de + a) / 2);
  souris(page, QEvent::MouseMove, a);
  souris(page, QEvent::MouseButtonRelease, a);
}

void toucher(TmPageAnnotee& page, QPointF points, bool* accepte = nullptr) {
  souris(page, QEvent::MouseButtonPress, points, accepte);
  souris(page, QEvent::MouseButtonRelease, points);
}

TEST(PageAnnotee, ContourDeuxPixelsAutour) {
  const QRectF r = contour({100, 200, 10, 10, TmGenreZone::libre}, 1);
  EXPECT_DOUBLE_EQ(r.left(), 98);
  EXPECT_DOUBLE_EQ(r.top(), 198);
  EXPECT_DOUBLE_EQ(r.right(), 112);
  EXPECT_DOUBLE_EQ(r.bottom(), 212);
  // At 2 pixels per point the zone doubles, the margin stays 2 pixels.
  EXPECT_EQ(contour({100, 200, 10, 10, TmGenreZone::libre}, 2), QRectF(QPointF(198, 398), QPointF(222, 422)));
}

TEST(PageAnnotee, ToucheDansLaMarge) {
  const std::vector<TmZonePage> zones{{100, 200, 10, 10, TmGenreZone::libre}};
  const struct {
    QPointF point;
    std::optional<int> zone;
  } cas[] = {
      {{97, 205}, 0},           // 3 points left
      {{96.9, 205}, std::nullopt},  // 3.1 points left
      {{113, 213}, 0},          // 3 points past the bottom-right corner
      {{105, 213.1}, std::nullopt},
      {{105, 196.95}, std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(zoneTouchee(zones, c.point), c.zone) << c.point.x() << "," << c.point.y();
  // Overlapping zones: the earlier one wins.
  const std::vector<TmZonePage> chevauchees{{100, 200, 10, 10, TmGenreZone::texte},
                                            {105, 205, 10, 10, TmGenreZone::libre}};
  EXPECT_EQ(zoneTouchee(chevauchees, {108, 208}), 0);
  EXPECT_EQ(zoneTouchee(chevauchees, {114, 214}), 1);
}

TEST(PageAnnotee, TouchesEtTraces) {
  std::vector<int> touchees;
  std::vector<QRectF> traces;
  TmPageAnnotee page({.image = pngBlanc(),
                      .zones = {{100, 200, 10, 10, TmGenreZone::reliee}, {300, 400, 50, 20, TmGenreZone::texte}},
                      .libelle = "Page 1",
                      .surZone = [&](int i) { touchees.push_back(i); },
                      .dessin = false,
                      .surRectangle = [&](double x, double y, double l, double h) {
                        traces.push_back(QRectF(x, y, l, h));
                      }});
  page.resize(460, page.heightForWidth(460));
  EXPECT_EQ(page.heightForWidth(460), 651);
  toucher(page, {97.2, 205});
  toucher(page, {320, 410});
  toucher(page, {5, 5});
  EXPECT_EQ(touchees, (std::vector<int>{0, 1}));

  // Drawing mode: taps are ignored, drags give rectangles in points.
  page.setDessin(true);
  toucher(page, {105, 205});
  EXPECT_EQ(touchees.size(), 2u);
  glisser(page, {50, 60}, {59.9, 80});   // 9.9 × 20: dropped
  glisser(page, {50, 60}, {60, 66});     // 10 × 6
  glisser(page, {60, 66}, {50, 60});     // the same, dragged backwards
  glisser(page, {50, 60}, {80, 65.9});   // 30 × 5.9: dropped
  ASSERT_EQ(traces.size(), 2u);
  for (const QRectF& r : traces) {
    EXPECT_NEAR(r.x(), 50, 1e-9);
    EXPECT_NEAR(r.y(), 60, 1e-9);
    EXPECT_NEAR(r.width(), 10, 1e-9);
    EXPECT_NEAR(r.height(), 6, 1e-9);
  }
  // While dragging, the rectangle in progress is there; after, it is gone.
  souris(page, QEvent::MouseButtonPress, {10, 10});
  souris(page, QEvent::MouseMove, {40, 30});
  ASSERT_TRUE(page.enCours());
  EXPECT_NEAR(page.enCours()->width(), 30, 1e-9);
  souris(page, QEvent::MouseButtonRelease, {40, 30});
  EXPECT_FALSE(page.enCours());
}

TEST(PageAnnotee, SansActionAucuneToucheNEstPrise) {
  TmPageAnnotee page({.image = pngBlanc(), .zones = {{100, 200, 10, 10, TmGenreZone::libre}}, .libelle = "Page 1"});
  page.resize(595, page.heightForWidth(595));
  bool accepte = true;
  toucher(page, {105, 205}, &accepte);
  // The press goes on to the page's parents: the component takes no tap at all.
  EXPECT_FALSE(accepte);
  EXPECT_EQ(page.cursor().shape(), Qt::ArrowCursor);

  int appels = 0;
  TmPageAnnotee avec({.image = pngBlanc(), .zones = {{100, 200, 10, 10, TmGenreZone::libre}}, .libelle = "Page 1",
                      .surZone = [&](int) { ++appels; }});
  avec.resize(595, avec.heightForWidth(595));
  toucher(avec, {105, 205}, &accepte);
  EXPECT_TRUE(accepte);
  EXPECT_EQ(appels, 1);
}

namespace {

// WCAG's contrast ratio of two colours.
double rapportDeContraste(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// The zones lie on a white page in every look: a dark theme takes the
// colours of its light counterpart, so linked boxes stand out from the paper
// as a graphic element must (3:1).
TEST(PageAnnotee, CouleursLisiblesSurLaFeuille) {
  const struct {
    const char* nom;
    TmTheme theme;
    TmTheme clair;
  } cas[] = {{"clair", TmTheme::clair(), TmTheme::clair()},
             {"sombre", TmTheme::sombre(), TmTheme::clair()},
             {"contraste", TmTheme::contraste(), TmTheme::contraste()},
             {"contraste sombre", TmTheme::contrasteSombre(), TmTheme::contraste()}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const auto couleurs = page_annotee::couleurs(c.theme);
    EXPECT_EQ(couleurs, page_annotee::couleurs(c.clair));
    EXPECT_GE(rapportDeContraste(couleurs[0], Qt::white), 3.0) << couleurs[0].name().toStdString();
  }
}

// Painted at scale 1 on a white picture: each kind in its theme colour, the
// stroke covering the outline's edge.
TEST(PageAnnotee, CouleursDuTheme) {
  for (const TmTheme& theme : {TmTheme::clair(), TmTheme::contraste()}) {
    const auto couleurs = page_annotee::couleurs(theme);
    EXPECT_EQ(couleurs[0], theme.schema().primary);
    EXPECT_EQ(couleurs[1], theme.etats().avertissement);
    EXPECT_EQ(couleurs[2], theme.schema().tertiary.isValid() ? theme.schema().tertiary : theme.schema().secondary);
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
      QPainter p(&image);
      page_annotee::peindreZones(p,
                                 {{10, 10, 20, 20, TmGenreZone::reliee}, {60, 10, 20, 20, TmGenreZone::libre},
                                  {110, 10, 20, 20, TmGenreZone::texte}},
                                 1, couleurs, QRectF(10, 100, 50, 50));
    }
    // The left edges of the outlines lie at x - 2.
    EXPECT_EQ(image.pixelColor(8, 20), couleurs[0]);
    EXPECT_EQ(image.pixelColor(58, 20), couleurs[1]);
    EXPECT_EQ(image.pixelColor(108, 20), couleurs[2]);
    EXPECT_EQ(image.pixelColor(10, 120), couleurs[2]);  // the rectangle being drawn
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::white));  // inside stays clear
  }
}

TEST(PageAnnotee, ImageGardeeEntreLesPeintures) {
  TmPageAnnotee page({.image = pngBlanc(), .libelle = "Page 3"});
  EXPECT_EQ(page.accessibleName(), "Page 3");
  page.resize(300, page.heightForWidth(300));
  const QImage avant = page.grab().toImage();
  // Bytes that are no picture leave the previous one shown.
  page.setImage("pas une image");
  EXPECT_EQ(page.grab().toImage(), avant);
}

// A writing area's crop takes the width it is given at its own aspect
// ratio, inside the page pictures' frame: its corners show the surface, its
// middle the picture.
TEST(Extrait, AjusteALaLargeurDansLeCadre) {
  QImage noir(400, 56, QImage::Format_RGB32);
  noir.fill(Qt::black);
  const struct {
    QImage image;
    int largeur;
    int hauteur;
  } cas[] = {{noir, 400, 56}, {noir, 200, 28}, {noir, 800, 112}, {QImage(), 300, 24}, {noir.scaled(400, 2), 300, 24}};
  for (const auto& c : cas) EXPECT_EQ(TmExtrait(c.image, "x").heightForWidth(c.largeur), c.hauteur) << c.largeur;
  TmExtrait extrait(noir, "Réponse écrite à la main : Q3. Âge");
  EXPECT_EQ(extrait.nomSemantique(), "Réponse écrite à la main : Q3. Âge");
  EXPECT_EQ(extrait.roleSemantique(), QAccessible::Graphic);
  TmTheme::appliquer(&extrait, TmTheme::clair());
  extrait.resize(200, 28);
  const QImage rendu = extrait.grab().toImage();
  EXPECT_EQ(rendu.pixelColor(100, 14), QColor(Qt::black));
  EXPECT_NE(rendu.pixelColor(0, 0), QColor(Qt::black));
}

}  // namespace
}  // namespace tessamuro
