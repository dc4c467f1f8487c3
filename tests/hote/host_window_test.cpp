#include "host_window.h"

#include "systeme/canaux.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST(HostWindow, FenetreInitiale) {
  tessamuro::hote::HostWindow fenetre(std::make_unique<QWidget>());
  EXPECT_EQ(fenetre.windowTitle(), "tessamuro");
  // 1280 by 720 on a screen that holds it (the table below); the test
  // platform's screen is 800 by 600.
  EXPECT_EQ(fenetre.size(), QSize(1280, 720).boundedTo(fenetre.screen()->availableGeometry().size()));
  ASSERT_NE(fenetre.centralWidget(), nullptr);
}

// 1280 by 720 at (10, 10) wherever the screen's available area holds it with
// the frame; moved, then shrunk, only as far as the area asks.
TEST(HostWindow, PlacementDansLaZoneDisponible) {
  const QMargins cadre(1, 30, 1, 1);
  const struct {
    QRect disponible;
    QMargins cadre;
    QRect attendue;
  } cas[] = {
      {{0, 0, 1920, 1040}, cadre, {11, 40, 1280, 720}},       // room to spare: the frame at (10, 10)
      {{0, 0, 1920, 1080}, {}, {10, 10, 1280, 720}},          // frame not known yet
      {{0, 0, 1280, 720}, {}, {0, 0, 1280, 720}},             // exactly the screen: moved in, not shrunk
      {{0, 0, 1280, 720}, cadre, {1, 30, 1278, 689}},         // with a title bar: shrunk to the area
      {{0, 0, 1280, 680}, {}, {0, 0, 1280, 680}},             // a task bar of 40 below
      {{0, 32, 1366, 736}, cadre, {11, 62, 1280, 705}},       // a top panel: under it, as high as it leaves
      {{1920, 0, 1280, 1024}, cadre, {1921, 40, 1278, 720}},  // a second screen, as wide as the window
  };
  for (const auto& c : cas) {
    const QRect r = tessamuro::hote::placementInitial(c.disponible, c.cadre);
    EXPECT_EQ(r, c.attendue) << c.disponible.x() << "," << c.disponible.y() << " " << c.disponible.width() << "x"
                             << c.disponible.height();
    EXPECT_TRUE(c.disponible.contains(r + c.cadre));
  }
}

// On the screen it opens on, the window and its frame stay in the available
// area, the frame's corner at (10, 10) when the area holds it there. Also
// run on an X server under a window manager that frames the window only
// after it is shown (hote.cadre.*: 1280 by 720, where it is shrunk, and
// 1920 by 1080, where it is not).
TEST(HostWindow, FenetreDansSonEcran) {
  tessamuro::hote::HostWindow fenetre(std::make_unique<QWidget>());
  fenetre.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
  // Framed, then placed again (a busy machine may take its time).
  const QRect zone = fenetre.screen()->availableGeometry();
  EXPECT_TRUE(QTest::qWaitFor([&] { return fenetre.frameGeometry() != fenetre.geometry(); }, 8000)) << "never framed";
  const bool dedans = QTest::qWaitFor([&] { return zone.contains(fenetre.frameGeometry()); }, 3000);
  QTest::qWait(100);
  const QRect cadre = fenetre.frameGeometry();
  EXPECT_TRUE(dedans && zone.contains(cadre))
      << zone.width() << "x" << zone.height() << " frame " << cadre.x() << "," << cadre.y() << " " << cadre.width()
      << "x" << cadre.height();
  const QSize bordure = cadre.size() - fenetre.geometry().size();
  if (zone.contains(QRect(QPoint(10, 10), QSize(1280, 720) + bordure))) {
    EXPECT_EQ(cadre.topLeft(), QPoint(10, 10));
    EXPECT_EQ(fenetre.size(), QSize(1280, 720));
  }
}

TEST(HostWindow, ArgumentsSansLeProgramme) {
  EXPECT_EQ(tessamuro::hote::commandLineArguments({"/opt/tessamuro", "a.tessamuro", "tessamuro:x"}),
            QStringList({"a.tessamuro", "tessamuro:x"}));
  EXPECT_TRUE(tessamuro::hote::commandLineArguments({"/opt/tessamuro"}).isEmpty());
}

TEST(HostWindow, LesUrlDeFichiersLocauxDeviennentDesChemins) {
  EXPECT_EQ(tessamuro::hote::commandLineArguments(
                {"/opt/tessamuro", "file:///home/ana/Mes%20projets/%C3%A9t%C3%A9.tessamuro",
                 "FILE:///tmp/a.tessamuro", "file://serveur/partage/b.tessamuro", "file:relatif",
                 "tessamuro:ouvrir", "/tmp/c.tessamuro"}),
            QStringList({QString::fromUtf8("/home/ana/Mes projets/été.tessamuro"), "/tmp/a.tessamuro",
                         "file://serveur/partage/b.tessamuro", "file:relatif", "tessamuro:ouvrir",
                         "/tmp/c.tessamuro"}));
}

TEST(HostWindow, AmenerDevantRestaure) {
  tessamuro::hote::HostWindow fenetre(std::make_unique<QWidget>());
  fenetre.showMinimized();
  fenetre.amenerDevant();
  EXPECT_FALSE(fenetre.isMinimized());
  EXPECT_TRUE(fenetre.isVisible());
}

// The real program: a second start with a link ends at once while the first
// keeps running; without a running window a link starts the program normally.
TEST(HostWindow, DeuxiemeLancementAvecLien) {
  QTemporaryDir execution;
  QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
  environnement.insert("XDG_RUNTIME_DIR", execution.path());
  environnement.insert("HOME", execution.path());
  // The program registers itself and keeps its files in the user's folders.
  environnement.insert("XDG_DATA_HOME", execution.filePath("donnees"));
  environnement.insert("XDG_CONFIG_HOME", execution.filePath("config"));
  environnement.insert("QT_QPA_PLATFORM", "offscreen");
  const QString programme = QStringLiteral(TM_BINAIRES "/tessamuro");

  QProcess premier;
  premier.setProcessEnvironment(environnement);
  premier.start(programme, {"tessamuro:premier"});
  ASSERT_TRUE(premier.waitForStarted());
  // The first instance is ready once its meeting point exists.
  const QString rendezVous = execution.filePath("tessamuro.instance");
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(rendezVous); }, 5000));

  QProcess second;
  second.setProcessEnvironment(environnement);
  second.start(programme, {"tessamuro:x"});
  ASSERT_TRUE(second.waitForFinished(5000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(premier.state(), QProcess::Running);

  premier.terminate();
  premier.waitForFinished(5000);
}

// The window closes only when the application answers true to "fermeture".
TEST(HostWindow, FermetureDemandeeALApplication) {
  auto& canal = tessamuro::CanalMethodes::nomme("tessamuro/fenetre");
  tessamuro::hote::HostWindow fenetre(std::make_unique<QWidget>());
  fenetre.show();
  int demandes = 0;
  bool reponse = false;
  canal.installer([&](const QString& methode, const QVariant&) -> std::optional<QVariant> {
    if (methode != "fermeture") return std::nullopt;
    ++demandes;
    return reponse;
  });
  EXPECT_FALSE(fenetre.close());
  EXPECT_TRUE(fenetre.isVisible());
  reponse = true;
  EXPECT_TRUE(fenetre.close());
  EXPECT_EQ(demandes, 2);
  canal.retirer();
  // Nothing answers: the window closes.
  fenetre.show();
  EXPECT_TRUE(fenetre.close());
}

}  // namespace
