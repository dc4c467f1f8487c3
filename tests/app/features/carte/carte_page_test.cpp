// The map screen: labels by zoom and frame, where a point lies, the search of
// places and coordinates, the starting frame, the zoom limits, the pins and
// their card, pick mode, the rebuilds of online panning, the attribution, and
// a gazetteer that fails to load.
#include "features/carte/carte_page.h"

#include "design/bouton.h"
#include "design/champ.h"
#include "carte_essai.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/carte/vue_carte.h"
#include "qt/serveur_tuiles.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <stdexcept>

namespace tessamuro {
namespace {

using namespace essais;
namespace cp = carte_page;

// Checks the map at two levels: first the functions of carte_page, called directly on small lists,
// then a whole CartePage driven by searches, clicks and camera moves. Screen tests fill an
// EntreesCartePage, pass it to ouvrir, which shows the page and waits for its gazetteer, then read
// the page's state or look up widgets by object name. CarteEnLigne adds a tile server and a cache
// folder to the same fixture. Expected labels, search results and distances come from the shared
// gazetteer, so changing a place there changes results here.
QStringList noms(const std::vector<const Localite*>& lieux) {
  QStringList r;
  for (const Localite* l : lieux) r << l->nom;
  return r;
}

// --- Labels ------------------------------------------------------------------------------------

TEST(EtiquettesCarte, LeZoomChoisitLesGenres) {
  const auto g = gazetteer();
  // The frame is south, west, north, east. Bouaké (7.69) and Bouaflé (6.99) lie north of 5.6, so
  // they are missing at every zoom, whatever their kind.
  const CadreGeo abidjan{5.2, -4.2, 5.6, -3.8};
  struct Cas {
    double zoom;
    QStringList attendus;
  } cas[] = {
      {6.9, {}},
      {7, {"Abidjan"}},
      {8.49, {"Abidjan"}},
      {9, {"Abidjan", "Bingerville", "Adjamé"}},
      {10, {"Abidjan", "Bingerville", "Adjamé", "Anyama"}},
      {12, {"Abidjan", "Bingerville", "Adjamé", "Anyama", "Akoupé-Zeudji"}},
  };
  // The kinds add up as the zoom grows: towns from 7, bourg and quartier by 9, village by 10,
  // hameau by 12. The lists are compared in order, so labels must keep the gazetteer's order too.
  for (const Cas& c : cas) EXPECT_EQ(noms(cp::aEtiqueter(*g, c.zoom, abidjan)), c.attendus) << c.zoom;
}

TEST(EtiquettesCarte, Au_plus250DansLOrdreDuFichier) {
  std::vector<Localite> lieux;
  // The 300 places are all towns, at latitudes 7 to 7.299, inside the frame used below and of a
  // kind labelled at zoom 7. Only the cap of 250 can therefore drop any, and it must drop the last
  // ones.
  for (int i = 0; i < 300; ++i)
    lieux.push_back(lieu(QStringLiteral("V%1").arg(i).toUtf8().constData(), 7 + i * 0.001, -5, GenreLocalite::ville));
  const Localites g(std::move(lieux));
  const auto choisis = cp::aEtiqueter(g, 7, {6, -6, 8, -4});
  ASSERT_EQ(choisis.size(), 250u);
  EXPECT_EQ(choisis.front()->nom, QStringLiteral("V0"));
  EXPECT_EQ(choisis.back()->nom, QStringLiteral("V249"));
}

// --- Texts -------------------------------------------------------------------------------------

// A point `km` kilometres north of the place.
double auNord(double latitude, double km) { return latitude + km / 6371.0088 * 180.0 / M_PI; }

// auNord moves along the meridian only, so the distance to the place is the number of kilometres
// given. The smaller area, zone2, is written before zone1 in the brackets.
TEST(SituationCarte, DistancesEtLangues) {
  const Localites g({lieu("Tiassalé", 5.9, -4.8, GenreLocalite::bourg, "Lagunes", "Agnéby-Tiassa")});
  {
    // The inner block ends this French setting before the English one is made below.
    Langue fr(QLocale::French);
    EXPECT_EQ(cp::situation(&g, auNord(5.9, 0.4), -4.8), QStringLiteral("À Tiassalé (Agnéby-Tiassa, Lagunes)"));
    // Just past half a kilometre the text changes from "at" to a distance: 0.4 km gives no figure,
    // 0.50004 km gives 0,5 and 2.46 km rounds to 2,5.
    EXPECT_EQ(cp::situation(&g, auNord(5.9, 0.50004), -4.8),
              QStringLiteral("À 0,5 km de Tiassalé (Agnéby-Tiassa, Lagunes)"));
    EXPECT_EQ(cp::situation(&g, auNord(5.9, 2.46), -4.8), QStringLiteral("À 2,5 km de Tiassalé (Agnéby-Tiassa, Lagunes)"));
    // Having no gazetteer and being too far from its places give the same sentence, so a caller
    // may ask before the places are loaded.
    EXPECT_EQ(cp::situation(nullptr, 5.9, -4.8), QStringLiteral("Loin de toute localité connue de Côte d'Ivoire"));
    EXPECT_EQ(cp::situation(&g, 48.85, 2.35), QStringLiteral("Loin de toute localité connue de Côte d'Ivoire"));
    // "de" elides before a place that starts with a vowel.
    const Localites anyama({lieu("Anyama", 5.49, -4.05, GenreLocalite::village, "Abidjan")});
    EXPECT_EQ(cp::situation(&anyama, auNord(5.49, 2.46), -4.05), QStringLiteral("À 2,5 km d'Anyama (Abidjan)"));
  }
  Langue en(QLocale::English);
  EXPECT_EQ(cp::situation(&g, auNord(5.9, 0.4), -4.8), QStringLiteral("At Tiassalé (Agnéby-Tiassa, Lagunes)"));
  EXPECT_EQ(cp::situation(&g, auNord(5.9, 0.50004), -4.8),
            QStringLiteral("0.5 km from Tiassalé (Agnéby-Tiassa, Lagunes)"));
  EXPECT_EQ(cp::situation(nullptr, 5.9, -4.8), QStringLiteral("Far from any known place in Côte d'Ivoire"));
}

TEST(SituationCarte, CoordonneesEtAttribution) {
  Langue fr(QLocale::French);
  EXPECT_EQ(cp::coordonnees(5.36, -4.01), QStringLiteral("5.36000, -4.01000"));
  EXPECT_EQ(cp::attribution(false), QStringLiteral("Régions : Who's On First (CC0) · Localités : GeoNames (CC BY 4.0)"));
  EXPECT_EQ(cp::attribution(true), QStringLiteral("© contributeurs d'OpenStreetMap"));
  Langue en(QLocale::English);
  EXPECT_EQ(cp::attribution(false), QStringLiteral("Regions: Who's On First (CC0) · Places: GeoNames (CC BY 4.0)"));
  EXPECT_EQ(cp::attribution(true), QStringLiteral("© OpenStreetMap contributors"));
}

// A point needs both latitude and longitude. Of the four respondents, the second has only a
// latitude and the fourth has neither, so two points remain, in the order of the input.
TEST(PointsCarte, SeulsLesRepondantsPlacesDeuxFois) {
  QList<Repondant> r(4);
  for (int i = 0; i < 4; ++i) {
    r[i].id = QStringLiteral("r%1").arg(i + 1);
    r[i].numero = i + 1;
    // Every respondent gets a creation date, which serves as the point's date when debut is not
    // set: the first point takes debut, the other falls back to creeLe.
    r[i].creeLe = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
  }
  r[0].latitude = 5.3;
  r[0].longitude = -4.0;
  r[0].debut = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
  r[1].latitude = 5.4;  // no longitude
  r[2].latitude = 6.0;
  r[2].longitude = -5.0;
  r[2].enqueteur = QStringLiteral("Awa");
  const auto points = cp::pointsDe(r);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].repondantId, QStringLiteral("r1"));
  EXPECT_EQ(points[0].date, r[0].debut);
  // The number comes from the respondent, not from the place in the result: the second point keeps
  // number 3.
  EXPECT_EQ(points[1].numero, 3);
  EXPECT_EQ(points[1].enqueteur, QStringLiteral("Awa"));
  EXPECT_EQ(points[1].date, r[2].creeLe);
}

// --- The screen --------------------------------------------------------------------------------

class Carte : public ::testing::Test {
 protected:
  // The wait ends on a non-null gazetteer, which a failing loader never gives; a test of that
  // failure has to build the page itself. The last wait lets pending events run before widgets are
  // looked up.
  void ouvrir(EntreesCartePage e) {
    page_ = std::make_unique<CartePage>(std::move(e));
    page_->resize(1280, 720);
    page_->show();
    attendreQue([&] { return page_->localites() != nullptr; });
    attendre();
  }
  QString resume() const { return trouver<TmTexte>(*page_, QStringLiteral("resume"))->texte(); }
  TmBouton* bouton(const char* nom) const { return trouver<TmBouton>(*page_, QString::fromLatin1(nom)); }
  // Calls the page's search directly after typing, then lets events run so that the cards and
  // lists it changes can be looked up.
  void chercher(const QString& texte) {
    taper(page_->champ(), texte);
    page_->chercher();
    attendre();
  }

  // Declared before the page, so the French setting is in place before the page is built and lasts
  // until after it is destroyed.
  Langue langue_{QLocale::French};
  std::unique_ptr<CartePage> page_;
};

TEST_F(Carte, SansPointLaVueMontreLePays) {
  ouvrir(entrees());
  EXPECT_TRUE(resume().startsWith(QStringLiteral("0 entretien(s) sur la carte · 0 sans position GPS")));
  // The bounds are inequalities because a 1280 by 720 window rarely has the shape of the country:
  // the frame must contain it and may show more on two sides.
  const CadreGeo vu = page_->vue()->cadreVisible();
  EXPECT_LE(vu.sud, 4.25);
  EXPECT_GE(vu.nord, 10.85);
  EXPECT_LE(vu.ouest, -8.7);
  EXPECT_GE(vu.est, -2.4);
  EXPECT_FALSE(page_->enLigne());
  // No tile server: no choice of background.
  EXPECT_EQ(trouver<QWidget>(*page_, QStringLiteral("fond")), nullptr);
}

// The shipped outlines offline: every unit, its islands and the lagoons
// inside it, filled in the surface colour; the sea and the neighbours keep
// the background; every border, shared or not, drawn once.
TEST_F(Carte, LesContoursLivresHorsLigne) {
  EntreesCartePage e = entrees();
  e.chargerRecensement = &recensement::chargerRecensement;
  e.localites = std::make_shared<const Localites>();  // no label over the points looked at
  ouvrir(std::move(e));
  // The theme is fixed so that the pixels read below can be compared with the surface colour of
  // that same theme.
  TmTheme::appliquer(page_.get(), TmTheme::clair());
  // ouvrir waits for the gazetteer only; the outlines come from the census, which needs its own
  // wait before the picture is taken.
  attendreQue([&] { return page_->recensement() != nullptr; });
  ASSERT_NE(page_->recensement(), nullptr);
  page_->allerA(5.25, -4.1, 10);
  attendre();
  VueCarte* vue = page_->vue();
  const QImage image = vue->grab().toImage();
  // Projects a position to world coordinates, then to the screen, and reads the pixel there. The
  // four positions tested lie within 0.25 degrees of the centre chosen above, so they fall inside
  // the picture.
  const auto couleurA = [&](double latitude, double longitude) {
    const QPointF ecran = vue->ecranDe(mercator::versMonde(latitude, longitude));
    return image.pixelColor(ecran.toPoint()).rgb();
  };
  const QRgb surface = TmTheme::clair().couleur(TmCouleur::surface).rgb();
  EXPECT_EQ(couleurA(5.30, -4.02), surface);  // the Ebrié lagoon off the Plateau
  EXPECT_EQ(couleurA(5.25, -4.33), surface);  // and off Dabou
  EXPECT_EQ(couleurA(5.45, -4.10), surface);  // land
  EXPECT_NE(couleurA(5.05, -4.10), surface);  // the sea
}

TEST_F(Carte, UnPointSeVoitAuZoom14AuPlus) {
  EntreesCartePage e = entrees({point(7, 5.36, -4.01)});
  e.sansPosition = 2;
  ouvrir(std::move(e));
  // A single point has no extent to frame, so the starting zoom stops at 14 with the point in the
  // middle, give or take a pixel.
  EXPECT_DOUBLE_EQ(page_->vue()->camera().zoom, 14);
  const QPointF centre = page_->vue()->ecranDe(mercator::versMonde(5.36, -4.01));
  EXPECT_NEAR(centre.x(), page_->vue()->width() / 2.0, 1);
  EXPECT_EQ(resume(), QStringLiteral("1 entretien(s) sur la carte · 2 sans position GPS"));
  // Two interviews lack a position here, and the summary is expected in the error colour.
  EXPECT_EQ(trouver<TmTexte>(*page_, QStringLiteral("resume"))->couleurTexte(), TmCouleur::error);
}

TEST_F(Carte, LesBoutonsDeZoomRestentEntre2Et18) {
  ouvrir(entrees());
  // Thirty clicks cross the 16 levels between the limits as long as one click moves more than
  // about half a level. A smaller step would need more clicks here.
  for (int i = 0; i < 30; ++i) trouver<TmBoutonIcone>(*page_, QStringLiteral("rapprocher"))->click();
  EXPECT_DOUBLE_EQ(page_->vue()->camera().zoom, 18);
  for (int i = 0; i < 30; ++i) trouver<TmBoutonIcone>(*page_, QStringLiteral("eloigner"))->click();
  EXPECT_DOUBLE_EQ(page_->vue()->camera().zoom, 2);
}

TEST_F(Carte, DesCoordonneesMenentAuZoom16) {
  ouvrir(entrees());
  chercher(QStringLiteral("5.36, -4.01"));
  EXPECT_DOUBLE_EQ(page_->vue()->camera().zoom, 16);
  ASSERT_TRUE(page_->cherche());
  EXPECT_DOUBLE_EQ(page_->cherche()->first, 5.36);
  const QString attendu = QStringLiteral("5.36000, -4.01000 · ") + page_->situationDe(5.36, -4.01);
  EXPECT_EQ(page_->texteCherche(), attendu);
  // Abidjan is about 1.1 km away and Adjamé about 1.4 km, so the text starts with "À 1," whichever
  // is taken as nearest. Only the start is checked, leaving the exact decimal and name free.
  EXPECT_TRUE(page_->situationDe(5.36, -4.01).startsWith(QStringLiteral("À 1,")));
  EXPECT_EQ(trouver<TmTexte>(*page_, QStringLiteral("texte-cherche"))->texte(), attendu);
}

TEST_F(Carte, UnLieuPlusieursOuAucun) {
  ouvrir(entrees());
  // Typed without capital or accent, the name still finds Adjamé. A single match moves the map at
  // once and leaves the list of results empty.
  chercher(QStringLiteral("adjame"));
  EXPECT_DOUBLE_EQ(page_->vue()->camera().zoom, 14);
  EXPECT_EQ(page_->texteCherche(), QStringLiteral("Adjamé · Abidjan"));
  EXPECT_TRUE(page_->resultats().empty());

  // Bouaké and Bouaflé both match, so the page lists them and waits for a choice.
  chercher(QStringLiteral("Bou"));
  ASSERT_EQ(page_->resultats().size(), 2u);
  EXPECT_NE(trouver<QWidget>(*page_, QStringLiteral("resultats")), nullptr);
  // A tap on a listed place goes there and closes the list.
  auto lignes = page_->findChildren<QWidget*>(QStringLiteral("resultat"));
  ASSERT_EQ(lignes.size(), 2);
  QTest::mouseClick(lignes[0], Qt::LeftButton);
  attendre();
  EXPECT_TRUE(page_->resultats().empty());
  // The zoom depends on the kind of place: 12 for the town of Bouaké, where the quartier Adjamé
  // gave 14.
  EXPECT_DOUBLE_EQ(page_->vue()->camera().zoom, 12);
  EXPECT_TRUE(page_->texteCherche()->startsWith(QStringLiteral("Bouaké · ")));

  chercher(QStringLiteral("x"));
  EXPECT_EQ(page_->message(), QStringLiteral("Aucun lieu ni coordonnées reconnus."));
  EXPECT_EQ(page_->champ()->erreur(), QStringLiteral("Aucun lieu ni coordonnées reconnus."));
  // What was found before stays.
  EXPECT_TRUE(page_->texteCherche()->startsWith(QStringLiteral("Bouaké · ")));
  // An empty search is not a failed one: it clears the message left by the search before.
  chercher(QString());
  EXPECT_FALSE(page_->message());
}

TEST_F(Carte, UnePastilleOuvreSaFicheCourteEtLaFiche) {
  QStringList ouvertes;
  EntreesCartePage e = entrees({point(3, 5.36, -4.01), point(4, 5.37, -4.02, "")});
  e.ouvrirFiche = [&](const QString& id) { ouvertes << id; };
  ouvrir(std::move(e));
  // The centre is midway between the pins, 0.005 degrees from each, so both are in view and far
  // enough apart for a click to pick one.
  page_->allerA(5.365, -4.015, 15);
  attendre();
  const QPointF ou = page_->vue()->ecranDe(mercator::versMonde(5.37, -4.02));
  QTest::mouseClick(page_->vue(), Qt::LeftButton, {}, ou.toPoint());
  attendre();
  // The choice is an index into the points given, so interview 4 is 1 here. The record is opened
  // by its id, "r4".
  ASSERT_EQ(page_->choisie(), 1);
  const QStringList textes = textesVisibles(*trouver<QWidget>(*page_, QStringLiteral("fiche-courte")));
  EXPECT_EQ(textes.value(0), QStringLiteral("Entretien n° 4"));
  EXPECT_EQ(textes.value(1), QStringLiteral("Réponse en ligne · 2 mars 2026"));
  EXPECT_TRUE(textes.value(2).startsWith(QStringLiteral("5.37000, -4.02000 · À ")));
  bouton("ouvrir-fiche")->click();
  EXPECT_EQ(ouvertes, QStringList{QStringLiteral("r4")});

  // A tap beside the pins: the card of the searched place comes back.
  QTest::mouseClick(page_->vue(), Qt::LeftButton, {}, QPoint(20, 300));
  attendre();
  EXPECT_FALSE(page_->choisie());
  EXPECT_EQ(trouver<QWidget>(*page_, QStringLiteral("fiche-courte")), nullptr);
  EXPECT_NE(trouver<QWidget>(*page_, QStringLiteral("carte-cherchee")), nullptr);
}

TEST_F(Carte, LesPastillesSontDesBoutonsPourLesLecteursDEcran) {
  ouvrir(entrees({point(3, 5.36, -4.01), point(4, 5.37, -4.02), point(5, 9.5, -5.6)}));
  // The accessible children are those of the current frame, so the camera moves first. The point
  // at 9.5 is then left out, giving two children for three points.
  page_->allerA(5.365, -4.015, 15);
  QAccessibleInterface* vue = QAccessible::queryAccessibleInterface(page_->vue());
  ASSERT_NE(vue, nullptr);
  // Korhogo's pin is out of view.
  ASSERT_EQ(vue->childCount(), 2);
  QAccessibleInterface* pastille = vue->child(1);
  ASSERT_NE(pastille, nullptr);
  EXPECT_EQ(pastille->role(), QAccessible::Button);
  EXPECT_EQ(pastille->text(QAccessible::Name), QStringLiteral("Entretien n° 4"));
  EXPECT_EQ(vue->indexOfChild(pastille), 1);
  EXPECT_EQ(pastille->parent(), vue);
  // Pressing through accessibility must select the same pin as a mouse click would, without any
  // mouse event.
  pastille->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  attendre();
  EXPECT_EQ(page_->choisie(), 1);
}

TEST_F(Carte, EnModeChoixLePointNeSePrendQuApresUnToucher) {
  EntreesCartePage e = entrees();
  e.choix = true;
  e.sousTitre = QStringLiteral("Ajouter une zone");
  ouvrir(std::move(e));
  QSignalSpy fermee(page_.get(), &CartePage::fermee);
  EXPECT_EQ(resume(), QStringLiteral("Touchez la carte pour placer le centre de la zone."));
  EXPECT_EQ(bouton("prendre"), nullptr);
  // With no point placed, prendre() must do nothing: emitting the signal here would close the
  // screen without a choice.
  page_->prendre();
  EXPECT_EQ(fermee.count(), 0);

  QTest::mouseClick(page_->vue(), Qt::LeftButton, {}, QPoint(640, 300));
  attendre();
  ASSERT_NE(bouton("prendre"), nullptr);
  // Copied before the click, then compared with what the signal carries, so the point returned
  // must be the one the screen was showing.
  const auto pris = page_->cherche();
  ASSERT_TRUE(pris);
  bouton("prendre")->click();
  ASSERT_EQ(fermee.count(), 1);
  EXPECT_EQ(fermee[0][0].value<PointChoisi>(), pris);
}

TEST_F(Carte, EnModeChoixUneRechercheSuffitEtRetourNeRendRien) {
  EntreesCartePage e = entrees();
  e.choix = true;
  ouvrir(std::move(e));
  QSignalSpy fermee(page_.get(), &CartePage::fermee);
  chercher(QStringLiteral("Bingerville"));
  EXPECT_NE(bouton("prendre"), nullptr);
  trouver<TmBoutonIcone>(*page_, QStringLiteral("retour"))->click();
  ASSERT_EQ(fermee.count(), 1);
  // Going back still emits the closing signal once, but with an empty value, even though the
  // search had already found a point. The receiver tells a refusal from a choice by that.
  EXPECT_FALSE(fermee[0][0].value<PointChoisi>());
}

TEST_F(Carte, HorsLigneLesEtiquettesSuiventLeZoom) {
  ouvrir(entrees());
  page_->allerA(5.36, -4.0, 9);
  attendre();
  QStringList vus;
  for (const EtiquetteCarte& e : page_->vue()->etiquettes()) vus << e.nom;
  EXPECT_TRUE(vus.contains(QStringLiteral("Abidjan")));
  EXPECT_TRUE(vus.contains(QStringLiteral("Adjamé")));
  EXPECT_FALSE(vus.contains(QStringLiteral("Anyama")));
  // Read without letting events run: the labels must already match the new zoom when allerA
  // returns. 6.9 is just under the first label level.
  page_->allerA(5.36, -4.0, 6.9);
  EXPECT_TRUE(page_->vue()->etiquettes().empty());
  // Panning offline follows the frame.
  const int avant = page_->reconstructions();
  page_->vue()->deplacer({30, 0});
  // Offline, labels are chosen by frame, so even a pan of 30 pixels has to rebuild; online the
  // same counter must stay still.
  EXPECT_GT(page_->reconstructions(), avant);
}

class CarteEnLigne : public Carte {
 protected:
  EntreesCartePage enLigne() {
    EntreesCartePage e = entrees({point(1, 5.36, -4.01), point(2, 5.40, -4.05)});
    // Replaces the empty tile settings with the test server's address, the User-Agent and a
    // temporary cache folder. Each test gets a new folder, so tiles cannot come from an earlier
    // run and must be asked of the server.
    e.tuiles = {serveur_.adresse(), QStringLiteral("Tessamuro-essai/1.0"), cache_.path()};
    return e;
  }
  ServeurTuiles serveur_;
  QTemporaryDir cache_;
};

TEST_F(CarteEnLigne, PanoramiquerNeReconstruitRienSousUnPasDeZoom) {
  ouvrir(enLigne());
  ASSERT_TRUE(page_->enLigne());
  EXPECT_NE(trouver<QWidget>(*page_, QStringLiteral("fond")), nullptr);
  const int avant = page_->reconstructions();
  page_->vue()->deplacer({120, -40});
  page_->vue()->deplacer({-300, 10});
  // A zoom of 0.2 rebuilds nothing; the next 0.25 brings the total to 0.45 and must rebuild
  // exactly once, not once per call.
  page_->vue()->zoomer(0.2);
  EXPECT_EQ(page_->reconstructions(), avant);
  page_->vue()->zoomer(0.25);
  EXPECT_EQ(page_->reconstructions(), avant + 1);
  // Online, nothing is labelled at any zoom.
  page_->allerA(5.36, -4.0, 9);
  EXPECT_TRUE(page_->vue()->etiquettes().empty());
  // The tiles of the view were asked for, with the User-Agent.
  auto auZoom9 = [&] {
    return std::ranges::any_of(serveur_.recues,
                               [](const RequeteTuile& r) { return r.chemin.startsWith(QStringLiteral("/tuiles/9/")); });
  };
  // Tiles are requested in the background, so the test waits for one. The path holds the zoom
  // level after "/tuiles/".
  attendreQue(auZoom9);
  EXPECT_TRUE(auZoom9());
  ASSERT_FALSE(serveur_.recues.isEmpty());
  for (const RequeteTuile& r : serveur_.recues) EXPECT_EQ(r.agent, "Tessamuro-essai/1.0");

  // Offline again: the labels come back.
  page_->setEnLigne(false);
  // The camera has not moved since zoom 9 over Abidjan, so switching offline must label the places
  // there at once, with no further move.
  EXPECT_FALSE(page_->vue()->etiquettes().empty());
}

TEST_F(CarteEnLigne, LAttributionOuvreLaPageDesDonnees) {
  QStringList pages;
  EntreesCartePage e = enLigne();
  e.ouvrirPage = [&](const QString& a) { pages << a; };
  ouvrir(std::move(e));
  auto* attribution = trouver<QWidget>(*page_, QStringLiteral("attribution"));
  ASSERT_NE(attribution, nullptr);
  QTest::mouseClick(attribution, Qt::LeftButton);
  EXPECT_EQ(pages, QStringList{QStringLiteral("https://donnees.example/copyright")});
  page_->setEnLigne(false);
  attendre();
  // The widget is looked up again after the switch rather than reused, so the test does not depend
  // on the old one surviving. Offline the attribution names other sources, and a tap on it must
  // not open the online map's page.
  QTest::mouseClick(trouver<QWidget>(*page_, QStringLiteral("attribution")), Qt::LeftButton);
  EXPECT_EQ(pages.size(), 1);
}

QCoro::Task<std::shared_ptr<const Localites>> chargeEnEchec() {
  throw std::runtime_error("fichier abîmé");
  // Never reached, but it makes the function a coroutine: the exception is then kept in the task
  // and rethrown where the page awaits it, not at the call.
  co_return {};
}

QCoro::Task<std::shared_ptr<const Recensement>> recensementEnEchec() {
  throw std::runtime_error("fichier abîmé");
  co_return {};
}

TEST_F(Carte, UnGazetteerEnEchecLaisseLaCarteUtilisable) {
  EntreesCartePage e = entrees({point(1, 5.36, -4.01)});
  e.chargerLocalites = &chargeEnEchec;
  e.chargerRecensement = &recensementEnEchec;
  // Built by hand, since the wait in ouvrir is for a gazetteer that will not come. The two waits
  // below let both failing loaders finish.
  page_ = std::make_unique<CartePage>(std::move(e));
  page_->resize(1280, 720);
  page_->show();
  attendre();
  attendre();
  EXPECT_FALSE(page_->localites());
  chercher(QStringLiteral("Abidjan"));
  EXPECT_EQ(page_->message(), QStringLiteral("Aucun lieu ni coordonnées reconnus."));
  chercher(QStringLiteral("5.36, -4.01"));
  // Coordinates need no gazetteer, so this search still works; its description uses the sentence
  // given when no place is known.
  EXPECT_EQ(page_->texteCherche(),
            QStringLiteral("5.36000, -4.01000 · Loin de toute localité connue de Côte d'Ivoire"));
}

}  // namespace
}  // namespace tessamuro
