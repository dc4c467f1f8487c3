// The map's geometry and tiles: the tile of a position against the usual
// formula (values computed apart in Python), cameras fitted to frames, and
// tiles fetched from a loopback server: their path and User-Agent, the disk
// cache answering a map opened again, nothing asked without an address.
#include "carte/tuiles.h"

#include "qt/serveur_tuiles.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

struct CasTuile {
  double latitude, longitude;
  int zoom, x, y;
};

// python3: n = 2**z; x = int((lon + 180) / 360 * n);
// y = int((1 - log(tan(r) + 1 / cos(r)) / pi) / 2 * n), r = radians(lat)
const CasTuile casTuiles[] = {
    {5.36, -4.01, 12, 2002, 1986},     {5.36, -4.01, 16, 32038, 31790}, {7.69385, -5.03031, 9, 248, 245},
    {10.85, -8.7, 2, 1, 1},            {4.25, -2.4, 18, 129324, 127974}, {-33.9, 18.4, 10, 564, 614},
    {0, 0, 2, 2, 2},
};

TEST(Mercator, LaTuileDUnePositionSuitLaFormuleUsuelle) {
  for (const CasTuile& c : casTuiles) {
    const auto [x, y] = mercator::tuile(c.latitude, c.longitude, c.zoom);
    EXPECT_EQ(x, c.x) << c.latitude << ", " << c.longitude << " z" << c.zoom;
    EXPECT_EQ(y, c.y) << c.latitude << ", " << c.longitude << " z" << c.zoom;
  }
}

TEST(Mercator, UnePositionRevientDuMonde) {
  const auto [latitude, longitude] = mercator::depuisMonde(mercator::versMonde(7.69385, -5.03031));
  EXPECT_NEAR(latitude, 7.69385, 1e-9);
  EXPECT_NEAR(longitude, -5.03031, 1e-9);
  // The poles are held where the projection ends, never infinite.
  EXPECT_NEAR(mercator::versMonde(90, 0).y(), 0, 1e-12);
  EXPECT_NEAR(mercator::versMonde(-90, 0).y(), 1, 1e-12);
}

TEST(Camera, UnCadreRemplitLaVueSansDepasserLePlafond) {
  const QSizeF vue(1000, 600);
  // The country: both corners inside the view, one side touching its margin.
  const CadreGeo pays{4.25, -8.7, 10.85, -2.4};
  const Camera c = Camera::ajustee(pays, vue, 24);
  const QPointF no = c.versEcran(mercator::versMonde(pays.nord, pays.ouest), vue);
  const QPointF se = c.versEcran(mercator::versMonde(pays.sud, pays.est), vue);
  EXPECT_GE(no.x(), 24 - 1e-6);
  EXPECT_GE(no.y(), 24 - 1e-6);
  EXPECT_LE(se.x(), 976 + 1e-6);
  EXPECT_LE(se.y(), 576 + 1e-6);
  EXPECT_TRUE(std::abs(no.y() - 24) < 1e-6 || std::abs(no.x() - 24) < 1e-6);

  // One point: the ceiling; a tiny frame too; a world-wide frame: no less than 2.
  EXPECT_DOUBLE_EQ(Camera::ajustee({5.36, -4.01, 5.36, -4.01}, vue, 48, 14).zoom, 14);
  EXPECT_DOUBLE_EQ(Camera::ajustee({5.36, -4.01, 5.3601, -4.0099}, vue, 48, 14).zoom, 14);
  EXPECT_DOUBLE_EQ(Camera::ajustee({-80, -180, 80, 180}, QSizeF(200, 200), 48).zoom, 2);

  // What the camera shows is the frame it was fitted to, give or take the margins.
  const CadreGeo vu = c.cadre(vue);
  EXPECT_LT(vu.sud, pays.sud);
  EXPECT_GT(vu.nord, pays.nord);
  EXPECT_LT(vu.ouest, pays.ouest);
  EXPECT_GT(vu.est, pays.est);
}

TEST(Tuiles, AdresseDUneTuile) {
  EXPECT_EQ(tuiles::adresseTuile(QStringLiteral("https://tuiles.example"), 12, 2002, 1986).toString(),
            QStringLiteral("https://tuiles.example/12/2002/1986.png"));
  EXPECT_EQ(tuiles::adresseTuile(QStringLiteral("https://tuiles.example/osm/"), 3, 4, 5).toString(),
            QStringLiteral("https://tuiles.example/osm/3/4/5.png"));
}

TEST(Tuiles, LaConstructionNeNommeAucunServeur) {
  // Without a server named at build time, nothing is ever sent.
  EXPECT_TRUE(tuiles::reglagesDeConstruction().adresse.isEmpty());
  SourceTuiles source(tuiles::reglagesDeConstruction());
  EXPECT_FALSE(source.active());
  EXPECT_EQ(source.tuile(12, 2002, 1986), nullptr);
  EXPECT_EQ(source.enCours() + source.enFile(), 0);
}

class TuilesEnLigne : public ::testing::Test {
 protected:
  ReglagesTuiles reglages() const {
    return {serveur_.adresse(), QStringLiteral("Tessamuro-essai/1.0"), cache_.path()};
  }
  const QImage* attendreTuile(SourceTuiles& source, int z, int x, int y) {
    source.tuile(z, x, y);
    essais::attendreQue([&] { return source.tuile(z, x, y) || source.enCours() + source.enFile() == 0; });
    return source.tuile(z, x, y);
  }
  essais::ServeurTuiles serveur_;
  QTemporaryDir cache_;
};

TEST_F(TuilesEnLigne, UneTuileEstDemandeeAvecLAgentPuisServieParLeCache) {
  {
    SourceTuiles source(reglages());
    QSignalSpy arrivees(&source, &SourceTuiles::arrivee);
    const QImage* image = attendreTuile(source, 12, 2002, 1986);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(256, 256));
    EXPECT_EQ(arrivees.count(), 1);
    ASSERT_EQ(serveur_.recues.size(), 1);
    EXPECT_EQ(serveur_.recues[0].chemin, QStringLiteral("/tuiles/12/2002/1986.png"));
    EXPECT_EQ(serveur_.recues[0].agent, "Tessamuro-essai/1.0");
    // Held in memory: asked again, nothing is sent.
    EXPECT_NE(source.tuile(12, 2002, 1986), nullptr);
    EXPECT_EQ(serveur_.recues.size(), 1);
  }
  // The map opened again: the disk cache answers.
  SourceTuiles encore(reglages());
  ASSERT_NE(attendreTuile(encore, 12, 2002, 1986), nullptr);
  EXPECT_EQ(serveur_.recues.size(), 1);
}

TEST_F(TuilesEnLigne, UneTuileAbsenteNEstPasRedemandee) {
  serveur_.absentes << QStringLiteral("/tuiles/16/32038/31790.png");
  SourceTuiles source(reglages());
  EXPECT_EQ(attendreTuile(source, 16, 32038, 31790), nullptr);
  EXPECT_EQ(source.tuile(16, 32038, 31790), nullptr);
  essais::attendre();
  EXPECT_EQ(serveur_.recues.size(), 1);
}

TEST_F(TuilesEnLigne, UneDemandeEnAttenteNEstEnvoyeeQuUneFois) {
  SourceTuiles source(reglages());
  for (int i = 0; i < 5; ++i) source.tuile(9, 248, 245);
  essais::attendreQue([&] { return source.tuile(9, 248, 245) != nullptr; });
  EXPECT_EQ(serveur_.recues.size(), 1);
}

}  // namespace
}  // namespace tessamuro
