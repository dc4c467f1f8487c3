// A blank printed page, as the program's printer lays it out and as pdftoppm
// renders it at 2 pixels per point: straightened on its marks, its code read,
// and its tick boxes found where the printer drew them, in reading order.
#include "qt/exemple_papier.h"
#include "papier/cases.h"
#include "papier/code_page.h"
#include "papier/vision.h"
#include "qt/outils_documents.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace tessamuro {
namespace {

TEST(PageBlanche, CasesDuQuestionnaireImprimeDansLOrdre) {
  const sortie_pdf::QuestionnaireImprime doc = essais::questionnaireImprime(2);
  const int parCopie = doc.nombrePages() / 2;
  // The fixture script prints this very document and ticks these boxes.
  essais::ecrireSortie("papier", "questionnaire.pdf", doc.pdf());
  QByteArray cases;
  for (const QRectF& r : essais::casesDessinees(doc, 0))
    cases += QByteArray::number(r.x(), 'f', 2) + ' ' + QByteArray::number(r.y(), 'f', 2) + ' ' +
             QByteArray::number(r.width(), 'f', 2) + ' ' + QByteArray::number(r.height(), 'f', 2) + '\n';
  essais::ecrireSortie("papier", "cases-page1.txt", cases);
  ASSERT_EQ(parCopie, 2);
  // The first page's boxes: consent, the three kinds of choice and the scale.
  EXPECT_EQ(vision::detecterCases(essais::gris(doc.image(0, 144))).size(), 23u);
  for (int page = 0; page < parCopie; ++page) {
    SCOPED_TRACE(page);
    const ImageGris image = essais::gris(doc.image(page, 144));
    const std::vector<Cadre> trouvees = vision::detecterCases(image);
    const std::vector<QRectF> dessinees = essais::casesDessinees(doc, page);
    std::vector<Cadre> attendues;
    for (const QRectF& r : dessinees) attendues.push_back({r.x(), r.y(), r.width(), r.height()});
    attendues = vision::ordreDeLecture(attendues);
    ASSERT_EQ(trouvees.size(), attendues.size());
    for (size_t i = 0; i < trouvees.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(trouvees[i].x + trouvees[i].l / 2, attendues[i].x + attendues[i].l / 2, 0.6);
      EXPECT_NEAR(trouvees[i].y + trouvees[i].h / 2, attendues[i].y + attendues[i].h / 2, 0.6);
    }
    const std::optional<PageTraitee> droite = vision::traiterPhoto(image);
    ASSERT_TRUE(droite);
    EXPECT_TRUE(droite->avecReperes);
    EXPECT_FALSE(droite->floue);
    EXPECT_EQ(code_page::lireCodePage(droite->image),
              (CodePage{essais::projetExemple, 4, page + 1, 1}));
    EXPECT_EQ(vision::detecterCases(droite->image).size(), attendues.size());
  }
}

// The page as pdftoppm renders it at 2 pixels per point (committed by the
// fixture script): exactly the boxes the printer drew, in reading order.
TEST(PageBlanche, RenduParPdftoppm) {
  const QImage rendu(essais::reference("blanche_p1.png"));
  // pdftoppm rounds the page: 1190 × 1684 pixels.
  ASSERT_EQ(rendu.width(), 1190);
  ASSERT_EQ(rendu.height(), 1684);
  std::vector<Cadre> attendues;
  for (const QRectF& r : essais::casesDessinees(essais::questionnaireImprime(2), 0))
    attendues.push_back({r.x(), r.y(), r.width(), r.height()});
  attendues = vision::ordreDeLecture(attendues);
  const std::vector<Cadre> trouvees = vision::detecterCases(essais::gris(rendu));
  ASSERT_EQ(trouvees.size(), 23u);
  for (size_t i = 0; i < trouvees.size(); ++i) {
    EXPECT_NEAR(trouvees[i].x + trouvees[i].l / 2, attendues[i].x + attendues[i].l / 2, 0.6) << i;
    EXPECT_NEAR(trouvees[i].y + trouvees[i].h / 2, attendues[i].y + attendues[i].h / 2, 0.6) << i;
  }
}

// zbar, the reader users' peers run, reads on every rendered page the text
// whose code lireCodePage gives.
TEST(PageBlanche, CodesLusAussiParZbar) {
  const sortie_pdf::QuestionnaireImprime doc = essais::questionnaireImprime(2);
  for (int page = 0; page < doc.nombrePages(); ++page) {
    SCOPED_TRACE(page);
    const QImage image = doc.image(page, 144);
    QByteArray png;
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "png");
    const QString chemin = essais::ecrireSortie("papier", QStringLiteral("page%1.png").arg(page + 1), png);
    const QString zbar = essais::executer("zbarimg", {"--raw", "-q", "-Sdisable", "-Sqrcode.enable", chemin}).trimmed();
    const std::optional<CodePage> code = code_page::lireCodePage(essais::gris(image));
    ASSERT_TRUE(code);
    EXPECT_EQ(code_page::lireTexteCode(zbar), code);
    EXPECT_EQ(*code, (CodePage{essais::projetExemple, 4, page % 2 + 1, page / 2 + 1}));
  }
}

}  // namespace
}  // namespace tessamuro
