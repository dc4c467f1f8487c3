// The census card of the home screen: its texts in both languages, the map
// only where regions have outlines (the source line standing alone
// otherwise), the row from a width of 900; the home screen that loads the
// census when it starts and shows the card after "Par où commencer ?" on the
// classic desktop layout and as the library's third section in the new
// design; a load that gives nothing leaves the card out. PNG renderings.
#include "features/accueil/carte_recensement.h"

#include "design/alerte.h"
#include "design/composants_carte.h"
#include "design/composants_mobile.h"
#include "design/formulaire.h"
#include "design/texte.h"
#include "design/theme.h"
#include "echantillon/recensement.h"
#include "features/accueil/accueil_page.h"
#include "features/accueil/accueil_simple.h"
#include "l10n/app_localizations.h"
#include "projet/depot_projets.h"
#include "qt/attendre.h"
#include "qt/vues_essais.h"
#include "reglages.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>

namespace tessamuro {
namespace {

Recensement petitRecensement(bool contours) {
  Recensement r;
  r.source = QStringLiteral("ANStat");
  r.annee = 2021;
  r.limites = QStringLiteral("Contours simplifiés");
  r.total = 29389150;
  r.hommes = 15344990;
  r.femmes = 14044160;
  r.partUrbaine = 52.49882;
  r.regions = {{QStringLiteral("Abidjan"), 6321017, {}}, {QStringLiteral("Gbêkê"), 1697977, {}}};
  if (contours) {
    r.regions[0].contours = {{{-4.3, 5.2}, {-3.7, 5.2}, {-3.7, 5.6}, {-4.3, 5.6}}};
    r.regions[1].contours = {{{-5.5, 7.4}, {-4.6, 7.4}, {-4.6, 8.2}, {-5.5, 8.2}}};
  }
  return r;
}

// The census shipped with the program, every region given a rectangle of a
// grid over the country, to see the map as it will be once outlines ship.
Recensement recensementQuadrille() {
  Recensement r = *essais::attendre(recensement::chargerRecensement());
  for (size_t i = 0; i < r.regions.size(); ++i) {
    const double x = -8.6 + double(i % 6) * 1.0;
    const double y = 10.7 - double(i / 6) * 1.05;
    r.regions[i].contours = {{{x, y}, {x + 0.95, y}, {x + 0.95, y - 1.0}, {x, y - 1.0}}};
  }
  return r;
}

class CarteRecensementTest : public ::testing::Test {
 protected:
  essais::Langue francais_{QLocale::French};
};

TEST_F(CarteRecensementTest, TextesDansLesDeuxLangues) {
  const Recensement r = petitRecensement(true);
  const struct {
    QLocale::Language langue;
    QString phrase, source, detail;
  } cas[] = {
      {QLocale::French,
       QStringLiteral("29\u202F389\u202F150 habitants (recensement 2021). Pour répartir un échantillon par région, "
                      "sexe ou milieu."),
       QStringLiteral("Population : ANStat, 2021. Contours simplifiés."),
       QStringLiteral("6\u202F321\u202F017 habitants (RGPH 2021)")},
      {QLocale::English,
       QStringLiteral("29,389,150 inhabitants (2021 census). To allocate a sample by region, sex or setting."),
       QStringLiteral("Population: ANStat, 2021. Contours simplifiés."),
       QStringLiteral("6,321,017 inhabitants (RGPH 2021)")},
  };
  for (const auto& c : cas) {
    essais::Langue langue(c.langue);
    // The French group separator is the locale's own (a narrow no-break space in Qt 6).
    const QString sep = QLocale(c.langue).groupSeparator();
    QString phrase = c.phrase;
    QString detail = c.detail;
    if (c.langue == QLocale::French) {
      phrase.replace(QChar(0x202F), sep);
      detail.replace(QChar(0x202F), sep);
    }
    EXPECT_EQ(carte_recensement::phrase(r), phrase);
    EXPECT_EQ(carte_recensement::source(r), c.source);
    const auto regions = carte_recensement::regions(r);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].nom, QStringLiteral("Abidjan"));
    EXPECT_EQ(regions[0].detail, detail);
    EXPECT_EQ(regions[0].valeur, 6321017);
    EXPECT_EQ(regions[1].contours, r.regions[1].contours);
  }
}

TEST_F(CarteRecensementTest, LigneDeSourceSansPointDouble) {
  const struct {
    const char* limites;
    const char* attendu;
  } cas[] = {
      {"Contours des régions non fournis.", "Population : ANStat, 2021. Contours des régions non fournis."},
      {"Contours simplifiés", "Population : ANStat, 2021. Contours simplifiés."},
      {"", "Population : ANStat, 2021."},
      {"  ", "Population : ANStat, 2021."},
  };
  Recensement r = petitRecensement(false);
  for (const auto& c : cas) {
    r.limites = QString::fromUtf8(c.limites);
    EXPECT_EQ(carte_recensement::source(r), QString::fromUtf8(c.attendu)) << c.limites;
  }
}

TEST_F(CarteRecensementTest, CarteDesRegionsSeulementAvecDesContours) {
  for (bool contours : {false, true}) {
    SCOPED_TRACE(contours);
    const Recensement r = petitRecensement(contours);
    CarteRecensement carte(r);
    carte.resize(1000, 400);
    carte.show();
    QApplication::processEvents();
    const QStringList t = essais::textesVisibles(carte);
    EXPECT_TRUE(t.contains(QStringLiteral("La Côte d'Ivoire en chiffres")));
    EXPECT_TRUE(t.contains(carte_recensement::phrase(r)));
    EXPECT_EQ(carte.nomSemantique(), QStringLiteral("La Côte d'Ivoire en chiffres"));
    EXPECT_FALSE(carte.activable());
    auto* pied = carte.findChild<TmTexte*>(QStringLiteral("source-recensement"));
    if (!contours) {
      // No map, no help to hover it: the source line alone says where the figures come from.
      EXPECT_EQ(carte.carteRegions(), nullptr);
      EXPECT_EQ(carte.findChild<TmCarteRegions*>(), nullptr);
      ASSERT_NE(pied, nullptr);
      EXPECT_EQ(pied->texte(), carte_recensement::source(r));
      EXPECT_FALSE(t.join('\n').contains(QStringLiteral("Survolez")));
    } else {
      ASSERT_NE(carte.carteRegions(), nullptr);
      EXPECT_EQ(pied, nullptr);
      EXPECT_EQ(carte.carteRegions()->ligneInformation(),
                QStringLiteral("Survolez ou touchez une région pour voir sa population."));
      EXPECT_TRUE(essais::textesVisibles(*carte.carteRegions()).contains(carte_recensement::source(r)));
      carte.carteRegions()->setPointee(1);
      EXPECT_TRUE(carte.carteRegions()->ligneInformation().contains(QStringLiteral("Gbêkê")));
    }
  }
}

TEST_F(CarteRecensementTest, RangeeDesNeufCentsColonneEnDessous) {
  const Recensement r = petitRecensement(true);
  const struct {
    int largeur;
    bool rangee;
  } cas[] = {{1200, true}, {900, true}, {899, false}, {420, false}};
  for (const auto& c : cas) {
    CarteRecensement carte(r);
    TmTheme::appliquer(&carte, TmTheme::clair());
    carte.resize(c.largeur, 600);
    carte.show();
    QApplication::processEvents();
    auto* titre = carte.findChildren<TmTexte*>().front();
    const QRect texte = titre->geometry();
    const QRect plan = carte.carteRegions()->geometry();
    if (c.rangee) {
      EXPECT_EQ(plan.width(), CarteRecensement::largeurCarte) << c.largeur;
      EXPECT_GE(plan.left(), texte.right() + TmEcart::large) << c.largeur;
      EXPECT_EQ(plan.top(), texte.top()) << c.largeur;
    } else {
      EXPECT_GT(plan.width(), c.largeur / 2) << c.largeur;
      EXPECT_GT(plan.top(), texte.bottom()) << c.largeur;
    }
  }
}

// --- On the home screen ---------------------------------------------------------------------

class AccueilAvecRecensement : public ::testing::Test {
 protected:
  void SetUp() override {
    depot_ = std::make_unique<DepotProjets>(racine_.filePath("projets"));
    depot_->creer(QStringLiteral("Enquête ménages Bouaké 2026"));
    depot_->creer(QStringLiteral("Marché de Treichville"));
    design_ = ReglageDesign::lire(racine_.filePath("support"));
  }
  // The home screen whose census load gives `recensement` (none: a failed load).
  void demarrer(std::shared_ptr<const Recensement> recensement, int largeur, std::optional<bool> nouveau = {},
                const TmTheme& theme = TmTheme::clair()) {
    page_.reset();
    if (nouveau) design_->choisir(*nouveau);
    AccueilPage::Entrees e{depot_.get()};
    e.design = nouveau ? design_.get() : nullptr;
    e.recensement = [this, recensement]() -> QCoro::Task<std::shared_ptr<const Recensement>> {
      ++chargements_;
      co_await QCoro::sleepFor(std::chrono::milliseconds(0));
      co_return recensement;
    };
    page_ = std::make_unique<AccueilPage>(std::move(e));
    TmTheme::appliquer(page_.get(), theme);
    page_->resize(largeur, 860);
    page_->show();
    essais::attendre();
  }

  template <class T = QWidget>
  T* trouver(const QString& nom = {}) {
    return page_->findChild<T*>(nom);
  }
  QWidget* carteVisible() {
    auto* c = trouver<CarteRecensement>(QStringLiteral("carte-recensement"));
    return c && c->isVisibleTo(page_.get()) ? c : nullptr;
  }

  essais::Langue francais_{QLocale::French};
  QTemporaryDir racine_;
  std::unique_ptr<DepotProjets> depot_;
  std::unique_ptr<ReglageDesign> design_;
  std::unique_ptr<AccueilPage> page_;
  int chargements_ = 0;
};

TEST_F(AccueilAvecRecensement, CarteApresParOuCommencerSurLeBureauClassique) {
  const auto r = std::make_shared<const Recensement>(petitRecensement(false));
  const struct {
    std::shared_ptr<const Recensement> recensement;
    int largeur;
    bool carte;
  } cas[] = {
      {r, 1280, true},
      {r, 1023, false},       // the compact layout has no census card
      {nullptr, 1280, false}, // a failed load: the screen goes on without it
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.largeur);
    chargements_ = 0;
    demarrer(c.recensement, c.largeur);
    EXPECT_EQ(chargements_, 1);
    EXPECT_EQ(page_->etat().recensement(), c.recensement);
    QWidget* carte = carteVisible();
    ASSERT_EQ(carte != nullptr, c.carte);
    if (!carte) continue;
    // Right under the "Where do I start?" notice, in the same column.
    auto* aide = trouver<TmAlerte>(QStringLiteral("par-ou-commencer"));
    ASSERT_NE(aide, nullptr);
    auto* colonne = aide->parentWidget()->layout();
    EXPECT_EQ(colonne->indexOf(carte), colonne->indexOf(aide) + 1);
    EXPECT_TRUE(essais::textesVisibles(*carte).contains(carte_recensement::source(*r)));
  }
}

TEST_F(AccueilAvecRecensement, TroisiemePartieDeLaBibliotheque) {
  const auto r = std::make_shared<const Recensement>(petitRecensement(false));
  for (int largeur : {420, 1280}) {
    for (const auto& recensement : {r, std::shared_ptr<const Recensement>()}) {
      SCOPED_TRACE(testing::Message() << largeur << (recensement ? " avec" : " sans"));
      demarrer(recensement, largeur, true, largeur < 1024 ? TmTheme::mobile(TmTheme::clair()) : TmTheme::clair());
      page_->etat().setPartieBibliotheque(2);
      page_->accueilSimple().choisirSimple(1);
      essais::attendre();
      int parties = 0;
      if (largeur < 1024) {
        auto* bascule = trouver<TmBascule>(QStringLiteral("bibliotheque-onglets"));
        ASSERT_NE(bascule, nullptr);
        parties = int(bascule->options().size());
      } else {
        auto* onglets = trouver<TmOnglets>(QStringLiteral("bibliotheque-onglets"));
        ASSERT_NE(onglets, nullptr);
        parties = int(onglets->onglets().size());
        if (recensement) {
          EXPECT_EQ(onglets->onglets()[2]->text(), QStringLiteral("La Côte d'Ivoire en chiffres"));
        }
      }
      EXPECT_EQ(parties, recensement ? 3 : 2);
      EXPECT_EQ(carteVisible() != nullptr, bool(recensement));
    }
  }
}

TEST_F(AccueilAvecRecensement, EcranFermeAvantLArrivee) {
  const auto r = std::make_shared<const Recensement>(petitRecensement(false));
  AccueilPage::Entrees e{depot_.get()};
  e.recensement = [r]() -> QCoro::Task<std::shared_ptr<const Recensement>> {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return r;
  };
  auto page = std::make_unique<AccueilPage>(std::move(e));
  QPointer<AccueilPage> garde(page.get());
  page.reset();
  essais::attendre();  // the load ends after the screen: nothing to store, nothing breaks
  EXPECT_TRUE(garde.isNull());
}

// The card as users see it on the classic desktop layout and in the new
// design's library, in light and dark, French and English; then with
// outlines, as it will be once they ship.
TEST_F(AccueilAvecRecensement, RendusPng) {
  const QString sortie = QStringLiteral(TM_SORTIES_TESTS "/accueil");
  QDir().mkpath(sortie);
  const auto livre = essais::attendre(recensement::chargerRecensement());
  ASSERT_NE(livre, nullptr);
  const auto quadrille = std::make_shared<const Recensement>(recensementQuadrille());
  const struct {
    const char* nom;
    QLocale::Language langue;
    std::optional<bool> nouveau;
    TmTheme theme;
    int largeur;
    bool contours;
  } variantes[] = {{"bureau-clair", QLocale::French, {}, TmTheme::clair(), 1280, false},
                   {"bureau-sombre-en", QLocale::English, {}, TmTheme::sombre(), 1280, false},
                   {"bureau-large", QLocale::French, {}, TmTheme::clair(), 1920, false},
                   {"simple-clair", QLocale::French, true, TmTheme::clair(), 1280, false},
                   {"mobile-sombre", QLocale::French, true, TmTheme::mobile(TmTheme::sombre()), 420, false},
                   {"contours-bureau", QLocale::French, {}, TmTheme::clair(), 1280, true},
                   {"contours-simple-sombre-en", QLocale::English, true, TmTheme::sombre(), 1100, true},
                   {"contours-mobile", QLocale::French, true, TmTheme::mobile(TmTheme::clair()), 420, true}};
  for (const auto& v : variantes) {
    essais::Langue langue(v.langue);
    demarrer(v.contours ? quadrille : livre, v.largeur, v.nouveau, v.theme);
    if (v.nouveau) {
      page_->etat().setPartieBibliotheque(2);
      page_->accueilSimple().choisirSimple(1);
      essais::attendre();
    }
    auto* carte = carteVisible();
    ASSERT_NE(carte, nullptr) << v.nom;
    if (v.contours) {
      // The card is no taller than its content: texts and map side by side, or one above the other.
      auto* plan = static_cast<CarteRecensement*>(carte)->carteRegions();
      ASSERT_NE(plan, nullptr);
      EXPECT_LE(carte->height(), plan->height() + 4 * TmEcart::large + (carte->width() < CarteRecensement::largeurRangee ? 200 : 0)) << v.nom;
    }
    const QImage image = page_->grab().toImage();
    ASSERT_TRUE(image.save(sortie + QStringLiteral("/recensement-%1.png").arg(v.nom)));
  }
}

}  // namespace
}  // namespace tessamuro
