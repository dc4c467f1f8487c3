// Sound drawn as bars: which bars show as played, the placeholder and empty
// cases, seeking by tap, drag and keys, repainting only on a change, the live
// band, and the timed sentence as one button.
#include "design/onde_sonore.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

namespace tessamuro {
namespace {

const QColor jouee(200, 0, 0);
const QColor nonJouee(0, 0, 200);
const QColor fond(Qt::white);

QImage dessin(const std::optional<QList<double>>& barres, double position, int largeur = 400) {
  QImage image(largeur, onde_sonore::hauteurBande, QImage::Format_RGB32);
  image.fill(fond);
  QPainter p(&image);
  onde_sonore::peindre(p, QRectF(0, 0, largeur, onde_sonore::hauteurBande), barres, position, jouee, nonJouee);
  return image;
}

TEST(PeindreOnde, PlayedBarsUpToThePosition) {
  // 40 slots of 10: bars 6 thick centred at 5, 15, …; the line at 220.
  QList<double> barres(40, 1.0);
  barres[30] = 0.5;
  const QImage image = dessin(barres, 0.55);
  EXPECT_EQ(image.pixelColor(215, 24), jouee);     // bar 21: its middle, 0.5375, is before the position
  EXPECT_EQ(image.pixelColor(225, 24), nonJouee);  // bar 22: 0.5625 is after it
  EXPECT_EQ(image.pixelColor(5, 24), jouee);
  EXPECT_EQ(image.pixelColor(395, 24), nonJouee);
  EXPECT_EQ(image.pixelColor(220, 1), jouee);      // the position line crosses the whole band
  EXPECT_EQ(image.pixelColor(210, 24), fond);      // between two bars
  // A full bar spans the band less 4 pixels at each end, plus its round caps;
  // a bar at 0.5 half of that.
  EXPECT_EQ(image.pixelColor(215, 6), jouee);
  EXPECT_EQ(image.pixelColor(305, 24), nonJouee);
  EXPECT_EQ(image.pixelColor(305, 6), fond);
}

TEST(PeindreOnde, LevelsAreClampedAndNeverVanish) {
  QList<double> barres(40, 0.0);
  barres[5] = 5.0;
  barres[10] = -1.0;
  barres[15] = std::nan("");
  const QImage image = dessin(barres, 0);
  EXPECT_EQ(image.pixelColor(55, 6), nonJouee);  // clamped to 1
  for (const int x : {105, 155, 205}) {          // at least 2 high
    EXPECT_EQ(image.pixelColor(x, 24), nonJouee) << x;
    EXPECT_EQ(image.pixelColor(x, 18), fond) << x;
  }
}

TEST(PeindreOnde, PlaceholderBarsWithoutAWaveformAndNothingForAnEmptyOne) {
  const QImage attente = dessin(std::nullopt, 0, 600);
  // 60 placeholder bars of 0.3: 12 high around the middle, slots of 10.
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(attente.pixelColor(i * 10 + 5, 24), nonJouee) << i;
    EXPECT_EQ(attente.pixelColor(i * 10 + 5, 10), fond) << i;
  }
  QImage vide(400, 48, QImage::Format_RGB32);
  vide.fill(fond);
  EXPECT_EQ(dessin(QList<double>{}, 0.5), vide);  // not even the position line
}

TEST(TmOndeSonore, TapsDragsAndKeysSeekClampedToTheBand) {
  QList<double> allees;
  TmOndeSonore o({.barres = QList<double>(120, 0.5), .position = 0.5, .aller = [&](double f) { allees << f; },
                  .libelle = "Position", .valeur = "0:30 / 1:00"});
  o.resize(400, 48);
  o.show();
  QApplication::processEvents();
  EXPECT_EQ(o.focusPolicy(), Qt::StrongFocus);
  QTest::mouseClick(&o, Qt::LeftButton, {}, QPoint(100, 24));
  QTest::mousePress(&o, Qt::LeftButton, {}, QPoint(200, 24));
  for (const int x : {300, 500, -40}) {
    QMouseEvent glisse(QEvent::MouseMove, QPointF(x, 24), o.mapToGlobal(QPointF(x, 24)), Qt::NoButton,
                       Qt::LeftButton, {});
    QApplication::sendEvent(&o, &glisse);
  }
  QTest::mouseRelease(&o, Qt::LeftButton, {}, QPoint(0, 24));
  QTest::keyClick(&o, Qt::Key_Right);
  QTest::keyClick(&o, Qt::Key_Left);
  EXPECT_EQ(allees, (QList<double>{0.25, 0.5, 0.75, 1.0, 0.0, 0.55, 0.45}));

  // At the ends the actions stay inside 0..1.
  allees.clear();
  o.setPosition(0.98);
  o.regler(true);
  o.setPosition(-0.3);  // drawn at 0
  EXPECT_EQ(o.position(), 0.0);
  o.regler(false);
  EXPECT_EQ(allees, (QList<double>{1.0, 0.0}));

  // Without `aller`: no focus, and a tap changes nothing.
  o.setAller(nullptr);
  EXPECT_EQ(o.focusPolicy(), Qt::NoFocus);
  QTest::mouseClick(&o, Qt::LeftButton, {}, QPoint(100, 24));
  EXPECT_EQ(allees.size(), 2);
}

// A position reported many times a second repaints only when it moves.
TEST(TmOndeSonore, RepaintsOnlyOnAChange) {
  struct Compteur : QObject {
    int peintures = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++peintures;
      return false;
    }
  } compteur;
  TmOndeSonore o({.barres = QList<double>{0.2, 0.4}, .position = 0.25});
  o.resize(200, 48);
  o.show();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  o.installEventFilter(&compteur);
  const auto apres = [&](auto changer) {
    compteur.peintures = 0;
    changer();
    QApplication::processEvents();
    return compteur.peintures;
  };
  EXPECT_EQ(apres([&] { o.setPosition(0.25); }), 0);
  EXPECT_EQ(apres([&] { o.setBarres(QList<double>{0.2, 0.4}); }), 0);
  EXPECT_EQ(apres([&] { o.setPosition(0.5); }), 1);
  EXPECT_EQ(apres([&] { o.setBarres(std::nullopt); }), 1);
}

TEST(TmOndeDirecte, SixtyBarsInTheErrorColourNewestOnTheRight) {
  TmOndeDirecte d({0.9}, "Enregistrement");
  QList<double> attendu(59, 0.0);
  attendu << 0.9;
  EXPECT_EQ(d.barres(), attendu);
  QList<double> beaucoup;
  for (int i = 0; i < 75; ++i) beaucoup << i / 75.0;
  d.setNiveaux(beaucoup);
  EXPECT_EQ(d.barres(), beaucoup.mid(15));

  d.resize(600, 48);
  const QImage image = d.grab().toImage();
  const QColor erreur = TmTheme::de(&d).couleur(TmCouleur::error);
  EXPECT_EQ(image.pixelColor(595, 10), erreur);  // the newest, loudest bar
  EXPECT_EQ(image.pixelColor(599, 2), erreur);   // the position line at the right edge
  EXPECT_NE(image.pixelColor(5, 10), erreur);    // a quiet old bar is short
  EXPECT_EQ(image.pixelColor(5, 24), erreur);
}

TEST(TmPhraseHorodatee, OneButtonWithItsLabelAndAction) {
  int appuis = 0;
  TmPhraseHorodatee ligne({.horodatage = "1:05", .texte = "Nous sommes arrivés au marché.",
                           .libelle = "1:05, Nous sommes arrivés au marché.", .action = [&] { ++appuis; }});
  ligne.resize(500, ligne.heightForWidth(500));
  ligne.show();
  QApplication::processEvents();
  EXPECT_GE(ligne.height(), 48);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&ligne);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->role(), QAccessible::Button);
  EXPECT_EQ(a->text(QAccessible::Name), "1:05, Nous sommes arrivés au marché.");
  a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QTest::mouseClick(&ligne, Qt::LeftButton, {}, QPoint(250, ligne.height() / 2));
  EXPECT_EQ(appuis, 2);
}

}  // namespace
}  // namespace tessamuro
