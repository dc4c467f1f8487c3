// Page codes: the texts read back, the regions searched, and a batch sorted
// into copies.
#include "qt/exemple_papier.h"
#include "papier/code_page.h"
#include "systeme/code_qr.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace tessamuro {
namespace {

using Code = std::optional<CodePage>;

TEST(CodePage, LectureDuTexte) {
  struct Cas {
    const char* texte;
    Code attendu;
  };
  const Cas cas[] = {
      {"TESSAMURO|1|p1|3|2", CodePage{"p1", 3, 2, std::nullopt}},
      {"TESSAMURO|2|p1|3|2|7", CodePage{"p1", 3, 2, 7}},
      {"  TESSAMURO|2|p1|3|2|7\n", CodePage{"p1", 3, 2, 7}},
      {"TESSAMURO|1|p1|0|1", CodePage{"p1", 0, 1, std::nullopt}},
      {"TESSAMURO|1|p1|-4|1", CodePage{"p1", -4, 1, std::nullopt}},
      {"TESSAMURO|1||3|1", CodePage{"", 3, 1, std::nullopt}},
      {"tessamuro|1|p1|3|2", std::nullopt},
      {"TESSAMURO|1|p1|3|0", std::nullopt},
      {"TESSAMURO|2|p1|3|1|0", std::nullopt},
      {"TESSAMURO|2|p1|3|1", std::nullopt},
      {"TESSAMURO|1|p1|3|1|4", std::nullopt},
      {"TESSAMURO|3|p1|3|1", std::nullopt},
      {"TESSAMURO|1|p1|x|1", std::nullopt},
      {"TESSAMURO|1|p1|3|1.5", std::nullopt},
      {"TESSAMURO|2|p1|3|1|", std::nullopt},
      {"TESSAMURO|1|p1|3", std::nullopt},
      {"", std::nullopt},
      {"https://exemple.org", std::nullopt},
  };
  for (const Cas& c : cas) EXPECT_EQ(code_page::lireTexteCode(QString::fromUtf8(c.texte)), c.attendu) << c.texte;
  EXPECT_EQ(CodePage({"p1", 3, 2, 7}).texteDiagnostic(), "CodePage(p1, v3, p2, ex7)");
}

// A QR code of one pixel per module at (x, y) on a white picture.
ImageGris avecCode(const QString& texte, int largeur, int hauteur, int x, int y, int module = 1) {
  QImage image(largeur, hauteur, QImage::Format_Grayscale8);
  image.fill(255);
  const code_qr::Symbole s = code_qr::symbole(texte);
  {
    QPainter p(&image);
    p.fillPath(code_qr::chemin(s, QRectF(x, y, s.cote * module, s.cote * module)), Qt::black);
  }
  return essais::gris(image);
}

TEST(CodePage, RegionsCherchees) {
  // 40 pixels wide: the two top-right regions (18 and 20 pixels wide) are
  // skipped; the whole picture holds a code in its bottom left.
  const QString texte = "TESSAMURO|1|p|3|2";
  const ImageGris etroite = avecCode(texte, 40, 80, 5, 50);
  EXPECT_EQ(code_page::lireCodePage(etroite), (CodePage{"p", 3, 2, std::nullopt}));
  // A code outside the top right of a page is found in the third region,
  // with its place.
  const ImageGris page = avecCode("TESSAMURO|2|p|3|2|9", 400, 560, 40, 400, 3);
  const auto lu = code_page::lireCodePlace(page);
  ASSERT_TRUE(lu);
  EXPECT_EQ(lu->code.exemplaire, 9);
  EXPECT_NEAR(lu->centre.x(), 40 + 1.5 * 25, 6);
  EXPECT_NEAR(lu->centre.y(), 400 + 1.5 * 25, 6);
  // The decoder on one region: the text, or nothing.
  EXPECT_EQ(code_page::_decoder(page, 0, 300, 200, 260), "TESSAMURO|2|p|3|2|9");
  EXPECT_FALSE(code_page::_decoder(page, 200, 0, 200, 300));
  // A code of another program is no page code.
  EXPECT_FALSE(code_page::lireCodePage(avecCode("https://exemple.org", 300, 300, 200, 10, 3)));
  EXPECT_FALSE(code_page::lireCodePage(ImageGris(20, 20)));
}

TEST(CodePage, Classement) {
  const auto code = [](const char* projet, int page, std::optional<int> ex) {
    return Code{CodePage{projet, 4, page, ex}};
  };
  const std::vector<Code> lot = {
      code("p", 1, 3), std::nullopt,     code("p", 2, 3), code("p", 2, 3),       code("autre", 1, 3),
      code("p", 4, 3), code("p", 1, std::nullopt), code("p", 1, 5), code("p", 3, 5), code("p", 3, 3),
  };
  const ClassementPages c = code_page::classerPages(lot, 3, "p");
  EXPECT_EQ(c.sansCode, std::vector<int>{1});
  EXPECT_EQ(c.doublons, std::vector<int>{3});
  EXPECT_EQ(c.autres, (std::vector<int>{4, 5}));
  EXPECT_EQ(c.sansExemplaire, std::vector<int>{6});
  using Liste = std::vector<std::pair<int, std::vector<int>>>;
  EXPECT_EQ(c.complets(3), (Liste{{3, {0, 2, 9}}}));
  // Copy 5 has pages 1 and 3 of 3: incomplete, missing page 2.
  EXPECT_EQ(c.incomplets(3), (Liste{{5, {2}}}));

  // With a page count of 0 every code is of another questionnaire.
  const ClassementPages zero = code_page::classerPages(lot, 0, "p");
  EXPECT_EQ(zero.autres, (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(zero.exemplaires.empty());
  EXPECT_TRUE(code_page::classerPages({}, 2, "p").complets(2).empty());
}

}  // namespace
}  // namespace tessamuro
