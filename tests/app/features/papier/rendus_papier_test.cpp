// Renderings of the paper screens, in the six looks, in French and English,
// written as PNG files to be looked at: the template tab (the empty
// template, two linked pages with a writing area, drawing mode, and the link
// dialog), the scan tab with its message, the to-check tab with its cards,
// and the verification screen, wide and compact.
#include "essais_papier.h"
#include "features/papier/verification_page.h"

#include "design/dialogue.h"
#include "design/theme.h"
#include "qt/attendre.h"
#include "qt/pdf_fabrique.h"
#include "qt/rendu_dialogue.h"
#include "qt/variantes_rendu.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>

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
    // Sheets read on that template: one with its answers to confirm and a
    // blurred page, two more, one already verified.
    lectures_ = std::make_unique<essais::ProjetPapier>(essais::ProjetPapier::Copie{*projet_});
    const sortie_pdf::QuestionnaireImprime doc = essais::impression(2, 1);
    const QByteArray recto = essais::encoder(essais::pageRemplie(doc, 0, {0, 3, 5, 6, 12, 21}));
    const QByteArray verso = essais::encoder(essais::pageRemplie(doc, 1));
    lectures_->avec([&](FichierProjet& f) {
      const auto feuille = [&](std::optional<qint64> exemplaire, bool floue, std::vector<Proposition> propositions) {
        PageRemplie p1{.octets = recto, .nomFichier = "p1.png", .typeMime = "image/png", .png = recto,
                       .propositions = std::move(propositions)};
        PageRemplie p2{.octets = verso, .nomFichier = "p2.png", .typeMime = "image/png", .png = verso,
                       .propositions = {Proposition{"q-nom", {}, false, true}}, .floue = floue};
        return papier::enregistrerFeuille(f, "poste-1", exemplaire, {p1, p2});
      };
      verifiee_ = feuille(1, true,
                          {Proposition{"@consentement", {"1"}, false, false}, Proposition{"q-sexe", {"2"}, false, false},
                           Proposition{"q-medias", {"2", "3"}, false, false},
                           Proposition{"q-radio", {"4"}, false, false},
                           Proposition{"q-services#a", {"1", "2"}, true, false},
                           Proposition{"q-services#b", {}, true, false}})
                      .repondant;
      feuille(2, false, {Proposition{"q-sexe", {"1"}, false, false}});
      feuille(std::nullopt, false, {Proposition{"q-sexe", {"1"}, true, false}});
      const LecturePapier faite = feuille(std::nullopt, false, {});
      papier::validerFeuille(f, {}, *f.questionnairePublie(), faite.repondant, {});
    });
  }
  static void TearDownTestSuite() {
    vide_.reset();
    projet_.reset();
    lectures_.reset();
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

  essais::Deposant appareil_;
  static inline std::unique_ptr<essais::ProjetPapier> vide_;
  static inline std::unique_ptr<essais::ProjetPapier> projet_;
  static inline std::unique_ptr<essais::ProjetPapier> lectures_;
  static inline QString verifiee_;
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

TEST_P(RendusPapier, NumeriserEtAVerifier) {
  for (const auto& [langue, code] : {std::pair{QLocale::French, "fr"}, std::pair{QLocale::English, "en"}}) {
    essais::Langue l(langue);
    {
      auto page = ouvrir(*vide_, 720);
      page->choisirOnglet(PapierPage::Onglet::numeriser);
      essais::attendre();
      rendre(*page, "numeriser-sans-masque", code);
    }
    auto page = ouvrir(*projet_, 720);
    page->choisirOnglet(PapierPage::Onglet::numeriser);
    // The second page's photograph cancelled: the message shows.
    appareil_.ajouter(essais::pagesImprimees(exemple::complet())[0]);
    essais::attendre(page->numeriserFeuille());
    essais::attendre();
    rendre(*page, "numeriser", code);
    // Attached pages sorted: a page of another project and one without a code.
    appareil_.choisis.clear();
    appareil_.joindre(essais::encoder(essais::pageRemplie(essais::impression(1), 0)), "a.png");
    appareil_.joindre(essais::encoder(essais::pageSansCode()), "b.png");
    essais::attendre(page->joindreRemplis());
    essais::attendre();
    rendre(*page, "numeriser-tri", code);
    // A sheet refused: its first page belongs to another questionnaire.
    appareil_.ajouter(essais::encoder(essais::pageRemplie(essais::impression(0, 4, "un-autre-projet"), 0)));
    appareil_.ajouter(essais::encoder(essais::pageRemplie(essais::impression(0), 1)));
    essais::attendre(page->numeriserFeuille());
    essais::attendre();
    rendre(*page, "numeriser-refus", code);
    // A PDF of more pages than are read from one document, refused by name.
    appareil_.choisis.clear();
    appareil_.joindre(essais::pdfDePages(201), "pile de questionnaires.pdf", "application/pdf");
    essais::attendre(page->joindreRemplis());
    essais::attendre();
    rendre(*page, "numeriser-pdf-refuse", code);
    auto aVerifier = ouvrir(*lectures_, 720);
    aVerifier->choisirOnglet(PapierPage::Onglet::verifier);
    essais::attendre();
    rendre(*aVerifier, "a-verifier", code);
  }
}

TEST_P(RendusPapier, Verification) {
  const Variante& v = GetParam();
  for (const auto& [langue, code] : {std::pair{QLocale::French, "fr"}, std::pair{QLocale::English, "en"}}) {
    essais::Langue l(langue);
    VerificationPage page(lectures_->chemin(), verifiee_, appareil_);
    TmTheme::appliquer(&page, v.theme());
    page.resize(v.largeur, v.compact ? 860 : 720);
    page.show();
    essais::attendreQue([&] { return page.charge(); });
    essais::attendre();
    rendre(page, "verification", code);
    // The last fields: those to confirm, and the writing area's crop.
    auto* champs = page.findChild<QScrollArea*>(QStringLiteral("defilement-champs"));
    ASSERT_NE(champs, nullptr);
    champs->verticalScrollBar()->setValue(champs->verticalScrollBar()->maximum());
    essais::attendre();
    rendre(page, "verification-fin", code);
    champs->verticalScrollBar()->setValue(0);
    page.allerPage(1);
    essais::attendre();
    rendre(page, "verification-page2", code);
  }
}

INSTANTIATE_TEST_SUITE_P(Variantes, RendusPapier, essais::variantesRendu(1280), essais::nomVariante);

}  // namespace
}  // namespace tessamuro
