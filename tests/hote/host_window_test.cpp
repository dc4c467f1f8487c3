#include "host_window.h"

#include "systeme/canaux.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST(HostWindow, FenetreInitiale) {
  tessamuro::hote::HostWindow fenetre(std::make_unique<QWidget>());
  EXPECT_EQ(fenetre.windowTitle(), "tessamuro");
  EXPECT_EQ(fenetre.size(), QSize(1280, 720));
  ASSERT_NE(fenetre.centralWidget(), nullptr);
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
