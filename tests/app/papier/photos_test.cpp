// Photos of printed pages (made by scripts/references/photos_papier.sh):
// turned, blurred, warped, noisy, upside down, on a dark table. Each is
// decoded, straightened, its code read and its boxes found or its ticks
// measured where the printer drew the boxes.
#include "qt/exemple_papier.h"
#include "papier/cases.h"
#include "papier/code_page.h"
#include "papier/images.h"
#include "papier/vision.h"
#include "qt/outils_documents.h"

#include <gtest/gtest.h>

#include <set>

namespace tessamuro {
namespace {

// The boxes the fixture script ticks on the first page.
const std::set<size_t> cochees = {0, 3, 6, 12, 21};

struct Photo {
  const char* fichier;
  int exemplaire;
  int page;
  bool avecReperes;
  bool floue;
  bool cochee;
  bool codeLu = true;
};

TEST(Photos, RedresseesLuesEtCasesRetrouvees) {
  const Photo photos[] = {
      {"photo_ex1_p1_coche_rot-8.jpg", 1, 1, true, false, true},
      {"photo_ex2_p1_rot8_flou.jpg", 2, 1, true, false, false},
      {"photo_ex1_p1_perspective_bruit.jpg", 1, 1, true, false, false},
      {"photo_ex2_p2_bruit.jpg", 2, 2, true, false, false},
      {"photo_ex2_p1_coche_envers.jpg", 2, 1, true, false, true},
      {"photo_ex1_p2_rot11.jpg", 1, 2, true, false, false},
      {"photo_ex1_p1_deformee.jpg", 1, 1, true, false, false},
      // Too blurred for its code, but straightened and flagged.
      {"photo_ex1_p2_tres_floue.jpg", 1, 2, true, true, false, false},
  };
  const sortie_pdf::QuestionnaireImprime doc = essais::questionnaireImprime(2);
  const std::vector<QRectF> dessinees = essais::casesDessinees(doc, 0);
  ASSERT_EQ(dessinees.size(), 23u);
  for (const Photo& p : photos) {
    SCOPED_TRACE(p.fichier);
    const std::optional<ImageGris> image = images::decoderPhoto(essais::lireFichier(essais::reference(p.fichier)));
    ASSERT_TRUE(image);
    const std::optional<PageTraitee> page = images::traiterDroite(*image);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->avecReperes, p.avecReperes);
    EXPECT_EQ(page->floue, p.floue);
    ASSERT_EQ(page->image.largeur(), 1191);
    ASSERT_EQ(page->image.hauteur(), 1684);
    const std::optional<CodePage> code = code_page::lireCodePage(page->image);
    if (p.codeLu)
      EXPECT_EQ(code, (CodePage{essais::projetExemple, 4, p.page, p.exemplaire}));
    else
      EXPECT_FALSE(code);
    if (p.page != 1) {
      EXPECT_TRUE(vision::detecterCases(page->image).empty());
      continue;
    }
    EXPECT_EQ(vision::detecterCases(page->image).size(), p.cochee ? 23 - cochees.size() : 23u);
    for (size_t i = 0; i < dessinees.size(); ++i) {
      const QRectF& r = dessinees[i];
      const double encre = vision::encreCase(page->image, Cadre{r.x(), r.y(), r.width(), r.height()});
      if (p.cochee && cochees.contains(i))
        EXPECT_GT(encre, 0.3) << i;
      else
        EXPECT_LT(encre, 0.06) << i;
    }
  }
}

// A warp of known geometry: once straightened, the marks' centres lie within
// 1.5 pixels of 42 pixels inside each corner of the grid.
TEST(Photos, ReperesALeurPlaceApresDeformation) {
  const auto image = images::decoderPhoto(essais::lireFichier(essais::reference("photo_ex1_p1_deformee.jpg")));
  ASSERT_TRUE(image);
  const auto page = vision::traiterPhoto(*image);
  ASSERT_TRUE(page && page->avecReperes);
  const auto reperes = vision::trouverReperes(page->image);
  ASSERT_TRUE(reperes);
  const QPointF attendus[] = {{42, 42}, {1149, 42}, {1149, 1642}, {42, 1642}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR((*reperes)[i].x(), attendus[i].x(), 1.5);
    EXPECT_NEAR((*reperes)[i].y(), attendus[i].y(), 1.5);
  }
}

// A table without a sheet gives no page; the batch of photos sorts into its
// copies: copy 2 complete from a blurred page 1 and a noisy page 2, copy 1
// complete from its first page 1 and its page 2 turned 11°, the later pictures
// of copy 1 page 1 as duplicates, the photo without a page without code.
TEST(Photos, LotClasseEnExemplaires) {
  EXPECT_FALSE(vision::traiterPhoto(*images::decoderPhoto(essais::lireFichier(essais::reference("photo_sans_page.jpg")))));
  const char* lot[] = {"photo_ex1_p1_coche_rot-8.jpg", "photo_ex2_p1_rot8_flou.jpg", "photo_sans_page.jpg",
                       "photo_ex1_p1_deformee.jpg", "photo_ex2_p2_bruit.jpg", "photo_ex1_p2_rot11.jpg"};
  std::vector<std::optional<CodePage>> codes;
  for (const char* f : lot) {
    const auto image = images::decoderPhoto(essais::lireFichier(essais::reference(f)));
    ASSERT_TRUE(image) << f;
    const auto page = images::traiterDroite(*image);
    codes.push_back(page ? code_page::lireCodePage(page->image) : std::nullopt);
  }
  const ClassementPages c = code_page::classerPages(codes, 2, essais::projetExemple);
  EXPECT_EQ(c.sansCode, std::vector<int>{2});
  EXPECT_EQ(c.doublons, std::vector<int>{3});
  using Liste = std::vector<std::pair<int, std::vector<int>>>;
  EXPECT_EQ(c.complets(2), (Liste{{1, {0, 5}}, {2, {1, 4}}}));
  EXPECT_TRUE(c.incomplets(2).empty());
}

}  // namespace
}  // namespace tessamuro
