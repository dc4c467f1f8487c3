// Renderings of the paper screen's template tab, in the six looks, in French
// and English, written as PNG files to be looked at: the empty template, two
// linked pages with a writing area, drawing mode, and the link dialog.
#include "essais_papier.h"

#include "design/dialogue.h"
#include "design/theme.h"
#include "qt/attendre.h"
#include "qt/rendu_dialogue.h"
#include "qt/variantes_rendu.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::Variante;

const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/papier-ecran");

class RendusPapier : public ::testing::TestWithParam<Variante> {
 protected:
  // One template for every look: the two printed pages of the example
  // questionnaire, linked, with a writing area on page 2.
  static void SetUpTestSuite() {
    essais::Langue francais(QLocale::French);
    vide_ = std::make_unique<essais::ProjetPapier>();
    projet_ = std::make_unique<essais::ProjetPapier>();
    essais::Photographe appareil;
    {
      PapierPage page(projet_->chemin(), appareil, QStringLiteral("poste-1"));
      for (const QByteArray& p : essais::pagesImprimees(exemple::complet())) {
        appareil.ajouter(p);
        essais::attendre(page.numeriserVierge());
      }
    }
    FichierProjet::avec(projet_->chemin(), [](FichierProjet& f) {
      Masque m = masque::lireMasque(f);
      std::vector<PageMasque> pages = m.pages;
      if (pages.size() == 2) pages[1].zonesTexte.push_back(ZoneTexte{{60, 120, 320, 28}, "q-nom"});
      masque::enregistrerMasque(f, m.copier(pages));
    });
  }
  static void TearDownTestSuite() {
    vide_.reset();
    projet_.reset();
  }
  void SetUp() override { QDir().mkpath(dossier); }

  std::unique_ptr<PapierPage> ouvrir(const essais::ProjetPapier& projet, int hauteur) {
    const Variante& v = GetParam();
    auto page = std::make_unique<PapierPage>(projet.chemin(), appareil_, QStringLiteral("poste-1"));
    TmTheme::appliquer(page.get(), v.theme());
    page->resize(v.largeur, hauteur);
    page->show();
    essais::attendre();
    return page;
  }
  void rendre(QWidget& w, const QString& nom, const char* langue) {
    const QImage image = w.grab().toImage();
    EXPECT_TRUE(image.save(dossier + QStringLiteral("/%1-%2-%3.png").arg(nom, GetParam().nom, langue)));
  }

  essais::Photographe appareil_;
  static inline std::unique_ptr<essais::ProjetPapier> vide_;
  static inline std::unique_ptr<essais::ProjetPapier> projet_;
};

TEST_P(RendusPapier, Masque) {
  ASSERT_EQ(projet_->masqueStocke().pages.size(), 2u);
  for (const auto& [langue, code] : {std::pair{QLocale::French, "fr"}, std::pair{QLocale::English, "en"}}) {
    essais::Langue l(langue);
    {
      auto page = ouvrir(*vide_, 720);
      rendre(*page, "vide", code);
    }
    auto page = ouvrir(*projet_, 2000);
    rendre(*page, "deux-pages", code);
    page->basculerTrace(1);
    essais::attendre();
    rendre(*page, "trace", code);
    page->basculerTrace(1);
    page->resize(page->width(), 720);
    essais::attendre();
    auto tache = page->toucherZone(0, 4);
    essais::attendre();
    auto* d = page->findChild<TmDialogue*>(QStringLiteral("relier-case"));
    ASSERT_NE(d, nullptr);
    const bool defile = essais::rendreDialogue(
        *d, *page, dossier + QStringLiteral("/dialogue-lien-%1-%2.png").arg(GetParam().nom, code));
    EXPECT_FALSE(defile);
    essais::attendre(std::move(tache));
  }
}

INSTANTIATE_TEST_SUITE_P(Variantes, RendusPapier, essais::variantesRendu(1280), essais::nomVariante);

}  // namespace
}  // namespace tessamuro
