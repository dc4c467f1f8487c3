// Renders the map screen to PNG files under the build folder, in the six
// looks, in French and English, wide and compact: the offline background with
// labels, pins and a chosen pin's card; a list of places found; pick mode with
// a point placed; the online background over tiles of a loopback server; the
// shipped region outlines over the whole country, offline and online.
#include "features/carte/carte_page.h"

#include "carte_essai.h"
#include "features/carte/vue_carte.h"
#include "qt/serveur_tuiles.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"

#include <QDir>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

using namespace essais;

std::vector<PointCarte> points() {
  std::vector<PointCarte> p;
  const double positions[][2] = {{5.345, -4.024}, {5.360, -4.008}, {5.372, -4.031}, {5.330, -3.990},
                                 {5.355, -3.885}, {5.388, -4.000}, {5.318, -4.015}, {5.349, -4.050}};
  for (int i = 0; i < 8; ++i)
    p.push_back(point(i + 1, positions[i][0], positions[i][1], i % 3 == 2 ? "" : (i % 2 ? "Awa Koné" : "Yao N'Guessan")));
  p.push_back(point(124, 5.341, -3.960));
  return p;
}

class RenduCarte : public ::testing::TestWithParam<Variante> {
 protected:
  QString sortie(const QString& nom, const char* langue) const {
    const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/carte");
    QDir().mkpath(dossier);
    return dossier + QStringLiteral("/%1-%2-%3.png").arg(nom, QString::fromLatin1(GetParam().nom),
                                                          QString::fromLatin1(langue));
  }
  std::unique_ptr<CartePage> ouvrir(EntreesCartePage e) {
    auto page = std::make_unique<CartePage>(std::move(e));
    TmTheme::appliquer(page.get(), GetParam().theme());
    page->resize(GetParam().compact ? 420 : 1280, GetParam().compact ? 860 : 720);
    page->show();
    attendreQue([&] { return page->localites() != nullptr; });
    attendre();
    return page;
  }
  void enregistrer(QWidget& page, const QString& nom, const char* langue) {
    attendre();
    ASSERT_TRUE(page.grab().toImage().save(sortie(nom, langue)));
  }
  void rendre(QLocale::Language langue, const char* code) {
    Langue l(langue);
    {
      EntreesCartePage e = entrees(points());
      e.sansPosition = 3;
      auto page = ouvrir(std::move(e));
      page->allerA(5.35, -3.99, 11.2, QStringLiteral("Cocody"));
      page->choisirPastille(1);
      enregistrer(*page, QStringLiteral("hors-ligne"), code);
    }
    {
      auto page = ouvrir(entrees(points()));
      taper(page->champ(), QStringLiteral("Bou"));
      page->chercher();
      enregistrer(*page, QStringLiteral("resultats"), code);
    }
    {
      EntreesCartePage e = entrees();
      e.choix = true;
      e.sousTitre = langue == QLocale::French ? QStringLiteral("Ajouter une zone") : QStringLiteral("Add an area");
      auto page = ouvrir(std::move(e));
      page->toucher(mercator::versMonde(7.70, -5.02));
      enregistrer(*page, QStringLiteral("choix"), code);
    }
    {
      EntreesCartePage e = entrees(points());
      e.tuiles = {serveur_.adresse(), QStringLiteral("Tessamuro-essai/1.0"), cache_.path()};
      e.ouvrirPage = [](const QString&) {};
      auto page = ouvrir(std::move(e));
      // Every tile of the view arrived: the server (or the cache) has gone quiet.
      qsizetype avant = -1;
      for (int i = 0; i < 40 && avant != serveur_.recues.size(); ++i) {
        avant = serveur_.recues.size();
        QTest::qWait(150);
      }
      enregistrer(*page, QStringLiteral("en-ligne"), code);
    }
    // The shipped region outlines over the whole country, offline (filled,
    // bordered) and online (borders over the tiles).
    for (const bool enLigne : {false, true}) {
      EntreesCartePage e = entrees(points());
      e.chargerRecensement = &recensement::chargerRecensement;
      if (enLigne) e.tuiles = {serveur_.adresse(), QStringLiteral("Tessamuro-essai/1.0"), cache_.path()};
      auto page = ouvrir(std::move(e));
      attendreQue([&] { return page->recensement() != nullptr; });
      page->allerA(6.9, -5.55, GetParam().compact ? 5.4 : 6.3);
      for (int i = 0; enLigne && i < 20; ++i) QTest::qWait(100);
      enregistrer(*page, enLigne ? QStringLiteral("regions-en-ligne") : QStringLiteral("regions-hors-ligne"), code);
    }
  }

  ServeurTuiles serveur_;
  QTemporaryDir cache_;
};

TEST_P(RenduCarte, Francais) { rendre(QLocale::French, "fr"); }
TEST_P(RenduCarte, Anglais) { rendre(QLocale::English, "en"); }

INSTANTIATE_TEST_SUITE_P(Variantes, RenduCarte, variantesRendu(1280), nomVariante);

}  // namespace
}  // namespace tessamuro
