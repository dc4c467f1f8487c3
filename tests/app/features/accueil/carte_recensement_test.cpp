// The census card of the home screen: its texts in both languages, the map
// only where regions have outlines (the source line standing alone
// otherwise), the row from a width of 900; the shipped outlines under the
// pointer (each region's seat finds its region, the sea and the neighbours
// none, the lagoons their units); the home screen that loads the census when
// it starts and shows the card after "Par où commencer ?" on the classic
// desktop layout and as the library's third section in the new design; a
// load that gives nothing leaves the card out. PNG renderings.
#include "features/accueil/carte_recensement.h"

#include "design/alerte.h"
#include "design/composants_carte.h"
#include "design/composants_mobile.h"
#include "design/formulaire.h"
#include "design/texte.h"
#include "carte/localites.h"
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
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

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

// The seats of the shipped census ("chef_lieu", which the program's reader
// does not keep), in the census order.
QStringList chefsLieux() {
  QFile f(QString::fromLatin1(recensement::ressource));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList sieges;
  for (const auto& region : QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("regions")).toArray())
    sieges << region.toObject().value(QStringLiteral("chef_lieu")).toString();
  return sieges;
}

TEST_F(CarteRecensementTest, LesContoursLivresSousLePointeur) {
  const auto r = essais::attendre(recensement::chargerRecensement());
  const auto lieux = essais::attendre(localites::chargerLocalites());
  ASSERT_NE(r, nullptr);
  ASSERT_NE(lieux, nullptr);
  const std::vector<TmRegionCarte> regions = carte_recensement::regions(*r);
  const composants_carte::Projection projection(regions, CarteRecensement::largeurCarte);
  const auto sous = [&](double latitude, double longitude) -> QString {
    const auto i = projection.regionSous(projection.versCarte({longitude, latitude}));
    return i ? regions[size_t(*i)].nom : QString();
  };
  // Each seat, where the gazetteer puts the town of that name, lies in its own region.
  const QStringList sieges = chefsLieux();
  ASSERT_EQ(sieges.size(), 33);
  for (size_t i = 0; i < regions.size(); ++i) {
    const QString siege = sieges[qsizetype(i)];
    const auto ville = std::ranges::find_if(lieux->lieux(), [&](const Localite& l) {
      return l.genre == GenreLocalite::ville && localites::plierTexte(l.nom) == localites::plierTexte(siege);
    });
    ASSERT_NE(ville, lieux->lieux().end()) << siege.toStdString();
    EXPECT_EQ(sous(ville->latitude, ville->longitude), regions[i].nom) << siege.toStdString();
  }
  const struct {
    const char* ou;
    double latitude, longitude;
    const char* region;
  } cas[] = {
      {"Gulf of Guinea off Grand-Lahou", 4.0, -5.0, ""},
      {"Gulf of Guinea off San-Pédro", 4.5, -6.6, ""},
      {"Harper, Liberia, across the Cavally", 4.37, -7.71, ""},
      {"Nzérékoré, Guinea", 7.76, -8.82, ""},
      {"Bobo-Dioulasso, Burkina Faso", 11.18, -4.29, ""},
      {"Kumasi, Ghana", 6.69, -1.62, ""},
      // The lagoons lie inside the units, as in the source.
      {"Ebrié lagoon off Abidjan's Plateau", 5.30, -4.02, "Abidjan"},
      {"Ebrié lagoon off Dabou", 5.25, -4.33, "Grands-Ponts"},
      {"Aby lagoon", 5.25, -3.25, "Sud-Comoé"},
  };
  for (const auto& c : cas) EXPECT_EQ(sous(c.latitude, c.longitude), QString::fromUtf8(c.region)) << c.ou;
}

// The card on the home screen, pointed at as a person would: the pointer
// over Abidjan names it with its population, off the land brings back the help.
TEST_F(CarteRecensementTest, SurvolDeLaCarteLivree) {
  const auto r = essais::attendre(recensement::chargerRecensement());
  ASSERT_NE(r, nullptr);
  CarteRecensement carte(*r);
  TmTheme::appliquer(&carte, TmTheme::clair());
  carte.resize(1000, 600);
  carte.show();
  essais::attendre();
  TmCarteRegions* plan = carte.carteRegions();
  ASSERT_NE(plan, nullptr);
  QWidget* vue = plan->carte();
  ASSERT_EQ(vue->width(), CarteRecensement::largeurCarte);
  const composants_carte::Projection projection(carte_recensement::regions(*r), vue->width());
  QTest::mouseMove(vue, projection.versCarte({-4.00167, 5.35444}).toPoint());
  essais::attendre();
  const QString sep = QLocale(QLocale::French).groupSeparator();
  EXPECT_EQ(plan->ligneInformation(), QStringLiteral("Abidjan : 6") + sep + QStringLiteral("321") + sep +
                                          QStringLiteral("017 habitants (RGPH 2021)"));
  QTest::mouseMove(vue, projection.versCarte({-5.0, 4.2}).toPoint());  // at sea
  essais::attendre();
  EXPECT_EQ(plan->ligneInformation(), QStringLiteral("Survolez ou touchez une région pour voir sa population."));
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

// The card with the shipped outlines as users see it: the classic desktop
// layout at 1024 and 1920, the new design's library and its phone layout, in
// the light, dark and high-contrast themes, French and English; one with
// Abidjan pointed at.
TEST_F(AccueilAvecRecensement, RendusPng) {
  const QString sortie = QStringLiteral(TM_SORTIES_TESTS "/accueil");
  QDir().mkpath(sortie);
  const auto livre = essais::attendre(recensement::chargerRecensement());
  ASSERT_NE(livre, nullptr);
  const struct {
    const char* nom;
    QLocale::Language langue;
    std::optional<bool> nouveau;
    TmTheme theme;
    int largeur;
    bool pointee;
  } variantes[] = {{"bureau-1024-clair", QLocale::French, {}, TmTheme::clair(), 1024, false},
                   {"bureau-1920-sombre-en", QLocale::English, {}, TmTheme::sombre(), 1920, false},
                   {"bureau-1280-contraste", QLocale::French, {}, TmTheme::contraste(), 1280, true},
                   {"bureau-1920-contraste-sombre-en", QLocale::English, {}, TmTheme::contrasteSombre(), 1920, false},
                   {"simple-clair", QLocale::French, true, TmTheme::clair(), 1280, true},
                   {"simple-sombre-en", QLocale::English, true, TmTheme::sombre(), 1100, false},
                   {"mobile-sombre", QLocale::French, true, TmTheme::mobile(TmTheme::sombre()), 420, false},
                   {"mobile-contraste", QLocale::French, true, TmTheme::mobile(TmTheme::contraste()), 420, true}};
  for (const auto& v : variantes) {
    essais::Langue langue(v.langue);
    demarrer(livre, v.largeur, v.nouveau, v.theme);
    if (v.nouveau) {
      page_->etat().setPartieBibliotheque(2);
      page_->accueilSimple().choisirSimple(1);
      essais::attendre();
    }
    auto* carte = carteVisible();
    ASSERT_NE(carte, nullptr) << v.nom;
    // The card is no taller than its content: texts and map side by side, or one above the other.
    auto* plan = static_cast<CarteRecensement*>(carte)->carteRegions();
    ASSERT_NE(plan, nullptr) << v.nom;
    EXPECT_LE(carte->height(), plan->height() + 4 * TmEcart::large + (carte->width() < CarteRecensement::largeurRangee ? 200 : 0)) << v.nom;
    if (v.pointee) {
      plan->setPointee(0);
      essais::attendre();
    }
    const QImage image = page_->grab().toImage();
    ASSERT_TRUE(image.save(sortie + QStringLiteral("/recensement-%1.png").arg(v.nom)));
    // The map alone, at the size it is drawn.
    ASSERT_TRUE(plan->grab().toImage().save(sortie + QStringLiteral("/recensement-carte-%1.png").arg(v.nom)));
  }
}

}  // namespace
}  // namespace tessamuro
