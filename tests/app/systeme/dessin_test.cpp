// The drawing model: the palette's colour of a tint, the text measures with
// which charts are laid out without a font, and sector outlines.
#include "systeme/dessin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tessamuro {
namespace {

struct CasLargeur {
  const char* texte;
  double taille;
  double attendu;
};

TEST(Dessin, LargeurTexteParCaractere) {
  const CasLargeur cas[] = {
      {"Total", 12, 31.92},
      {"100 %", 12, 34.56},
      {"École", 12, 31.92},  // an accented capital is a capital
      {"", 12, 0},
      {"ijl.,;:!|' ", 10, 33},
      {"mwMW%", 10, 45},
      {"…", 10, 5.6},
      {"😀", 10, 5.6},  // a surrogate pair is one character
      {"ß", 10, 5.6},   // upper-casing changes it: not a capital
  };
  for (const auto& c : cas)
    EXPECT_NEAR(dessin::largeurTexte(QString::fromUtf8(c.texte), c.taille), c.attendu, 1e-9) << c.texte;
}

TEST(Dessin, CouperAvecPointsDeSuspension) {
  EXPECT_EQ(dessin::couper(QStringLiteral("Très satisfait"), 60), QStringLiteral("Très sat…"));
  // The space before the ellipsis goes.
  EXPECT_EQ(dessin::couper(QStringLiteral("Je me sens en sécurité au travail"), 80), QStringLiteral("Je me sens…"));
  EXPECT_EQ(dessin::couper(QStringLiteral("Oui"), 80), QStringLiteral("Oui"));
  EXPECT_EQ(dessin::couper(QStringLiteral("W"), 1), QStringLiteral("W…"));
  // A surrogate pair is removed whole, never split in half.
  const QString emoji = QString::fromUtf8("😀😀😀😀😀");
  const QString coupe = dessin::couper(emoji, 25);
  EXPECT_EQ(coupe, QString::fromUtf8("😀😀…"));
  EXPECT_EQ(dessin::couper(emoji, 0), QString::fromUtf8("😀…"));
}

TEST(Dessin, PlierSurLesEspaces) {
  const QString question = QStringLiteral("Combien de personnes vivent dans le ménage ?");
  const QStringList deux{QStringLiteral("Combien de personnes"), QStringLiteral("vivent dans le ménage ?")};
  EXPECT_EQ(dessin::plier(question, 200, 16), deux);
  EXPECT_EQ(dessin::plier(question, 150, 12), deux);
  EXPECT_EQ(dessin::plier(question, 250, 12),
            (QStringList{QStringLiteral("Combien de personnes vivent dans le"), QStringLiteral("ménage ?")}));
  EXPECT_EQ(dessin::plier(QStringLiteral("Anticonstitutionnellement"), 20, 12),
            QStringList{QStringLiteral("Anticonstitutionnellement")});
  EXPECT_EQ(dessin::plier(QStringLiteral("Un mot trop long: anticonstitutionnellement fin"), 60, 12),
            (QStringList{QStringLiteral("Un mot"), QStringLiteral("trop long:"),
                         QStringLiteral("anticonstitutionnellement"), QStringLiteral("fin")}));
  EXPECT_TRUE(dessin::plier({}, 100, 12).isEmpty());
}

TEST(Dessin, SecteurDeCamembertEtDAnneau) {
  // A sweep of 0: three outer points at the start angle, then the centre.
  const auto nul = dessin::secteur(100, 100, 50, std::numbers::pi / 2, 0, 0);
  ASSERT_EQ(nul.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(nul[size_t(i)].x(), 150, 1e-9);
    EXPECT_NEAR(nul[size_t(i)].y(), 100, 1e-9);
  }
  EXPECT_EQ(nul[3], QPointF(100, 100));

  const auto plein = dessin::secteur(0, 0, 10, 0, 2 * std::numbers::pi, 0);
  ASSERT_EQ(plein.size(), 122u);  // 121 outer points and the centre
  EXPECT_NEAR(plein.front().x(), 0, 1e-9);
  EXPECT_NEAR(plein.front().y(), -10, 1e-9);  // straight up first
  EXPECT_NEAR(plein[30].x(), 10, 1e-9);       // clockwise: a quarter turn is to the right
  EXPECT_NEAR(plein[30].y(), 0, 1e-9);

  // A ring sector: the outer arc, then the inner arc backwards.
  const auto anneau = dessin::secteur(0, 0, 10, 0, std::numbers::pi / 2, 5);
  ASSERT_EQ(anneau.size(), 62u);
  EXPECT_NEAR(anneau[30].x(), 10, 1e-9);
  EXPECT_NEAR(anneau[31].x(), 5, 1e-9);
  EXPECT_NEAR(anneau[61].y(), -5, 1e-9);
  // A counter-clockwise sweep takes as many steps.
  EXPECT_EQ(dessin::secteur(0, 0, 10, 0, -std::numbers::pi / 2, 0).size(), 32u);
}

class PaletteCouleur : public ::testing::Test {
 protected:
  Palette palette{0xFF101010, 0xFF202020, 0xFF303030, 0xFFFFFFFF,
                  {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0x80000006}};
};

TEST_F(PaletteCouleur, EncresEtIndicesDeSerie) {
  EXPECT_EQ(palette.couleur(teinteTexte), 0xFF101010u);
  EXPECT_EQ(palette.couleur(teinteDoux), 0xFF202020u);
  EXPECT_EQ(palette.couleur(teinteGrille), 0xFF303030u);
  EXPECT_EQ(palette.couleur(teinteFond), 0xFFFFFFFFu);
  EXPECT_EQ(palette.couleur({7, Encre::serie, 1}), 0xFF000002u);
  EXPECT_EQ(palette.couleur({-1, Encre::serie, 1}), 0x80000006u);  // alpha kept at full strength
  EXPECT_EQ(palette.couleur({-7, Encre::serie, 1}), 0x80000006u);
  // The series index is read only with the series ink.
  EXPECT_EQ(palette.couleur({3, Encre::texte, 1}), 0xFF101010u);
}

TEST_F(PaletteCouleur, ForceMelangeVersLeFond) {
  EXPECT_EQ(palette.couleur({0, Encre::texte, 0}), 0xFFFFFFFFu);
  EXPECT_EQ(palette.couleur({0, Encre::texte, -3}), 0xFFFFFFFFu);
  EXPECT_EQ(palette.couleur({0, Encre::texte, 4}), 0xFF101010u);
  // 255 + (16 - 255) * 0.5 = 135.5, rounded away from zero.
  EXPECT_EQ(palette.couleur({0, Encre::texte, 0.5}), 0xFF888888u);
  // Below full strength the result is opaque, whatever the base alpha.
  EXPECT_EQ(palette.couleur({5, Encre::serie, 0.999}) >> 24, 0xFFu);
  // A strength that is not a number counts as none, not as garbage.
  EXPECT_EQ(palette.couleur({0, Encre::texte, std::nan("")}), 0xFFFFFFFFu);
}

TEST(Palette, SansCouleurDeSerieEchoueSurUneSerie) {
  const Palette vide{0xFF000000, 0xFF000000, 0xFF000000, 0xFFFFFFFF, {}};
  EXPECT_EQ(vide.couleur(teinteTexte), 0xFF000000u);
  EXPECT_THROW(vide.couleur({0, Encre::serie, 1}), std::invalid_argument);
}

TEST(Dessin, TeinteDeChaqueForme) {
  const Teinte t{2, Encre::serie, 0.5};
  const std::vector<Forme> formes{Rect{t}, Trait{t}, Trace{t}, Disque{t}, Ecrit{t}};
  for (const Forme& f : formes) EXPECT_EQ(teinteDe(f), t);
}

}  // namespace
}  // namespace tessamuro
