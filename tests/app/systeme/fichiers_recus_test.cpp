// Received files and the registration of the file type and link protocol:
// the argument table, and a desktop registration that runs its programs only
// when the entry no longer names the running executable.
#include "systeme/fichiers_recus.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <fcntl.h>
#include <unistd.h>

namespace tessamuro {
namespace {

using namespace fichiers_recus;

void creerFichier(const QString& chemin) {
  QDir().mkpath(QFileInfo(chemin).absolutePath());
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << chemin.toStdString();
  f.write("x");
}

QByteArray lire(const QString& chemin) {
  QFile f(chemin);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(FichiersRecus, NeGardeQueLesFichiersDeProjetExistantsDansLeurOrdre) {
  QTemporaryDir d;
  creerFichier(d.filePath("Enquete.TESSAMURO"));
  creerFichier(d.filePath("notes.txt"));
  creerFichier(d.filePath("b.tessamuro"));
  creerFichier(d.filePath("x.tessamuro.bak"));
  creerFichier(d.filePath("dossier.tessamuro/dedans"));  // a folder with the extension
  creerFichier(d.filePath("v1.tessamuro/sans"));          // the dot is in a folder's name
  const QStringList arguments{d.filePath("Enquete.TESSAMURO"), d.filePath("notes.txt"),
                              d.filePath("absent.tessamuro"),  d.filePath("dossier.tessamuro"),
                              d.filePath("x.tessamuro.bak"),   d.filePath("v1.tessamuro/sans"),
                              "tessamuro:ouvrir?x=1",          "--option",
                              d.filePath("b.tessamuro")};
  FichiersRecus recus(arguments);
  EXPECT_FALSE(recus.prendreRefusTropGros());
  EXPECT_EQ(recus.prendre(), QStringList({d.filePath("Enquete.TESSAMURO"), d.filePath("b.tessamuro")}));
  EXPECT_TRUE(recus.prendre().isEmpty());
  EXPECT_FALSE(recus.prendreRefusTropGros());
}

// A name in Latin-1 reaches the program decoded as UTF-8, with U+FFFD for
// its bytes, as QCoreApplication::arguments gives it: it names no file any
// more, and is given back to be reported.
TEST(FichiersRecus, UnNomQuiNEstPasEnUtf8EstRenduPourEtreSignale) {
  QTemporaryDir d;
  const QByteArray dossier = QFile::encodeName(d.path());
  const QByteArray latin1 = dossier + "/Enqu\xE9te.tessamuro";
  const int fd = ::open(latin1.constData(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);
  creerFichier(d.filePath(QString::fromUtf8("vrai \uFFFD.tessamuro")));  // U+FFFD really in the name
  const QStringList arguments{QString::fromLocal8Bit(latin1), QString::fromLocal8Bit(dossier + "/notes\xE9.txt"),
                              d.filePath("absent.tessamuro"), d.filePath(QString::fromUtf8("vrai \uFFFD.tessamuro"))};
  FichiersRecus recus(arguments);
  EXPECT_EQ(recus.prendre(), QStringList{d.filePath(QString::fromUtf8("vrai \uFFFD.tessamuro"))});
  EXPECT_EQ(recus.prendreNomsIllisibles(), QStringList{QString::fromUtf8("Enqu\uFFFDte.tessamuro")});
  EXPECT_TRUE(recus.prendreNomsIllisibles().isEmpty());
}

TEST(FichiersRecus, SansArgumentRienNEstRecu) {
  FichiersRecus recus({});
  EXPECT_TRUE(recus.prendre().isEmpty());
}

TEST(Inscription, InstalleParLeStoreOuDansUnBacASable) {
  EXPECT_TRUE(installeParLeStore("C:\\Program Files\\WindowsApps\\Tessamuro_1.0\\tessamuro.exe"));
  EXPECT_FALSE(installeParLeStore("C:\\Program Files\\Tessamuro\\tessamuro.exe"));
  EXPECT_FALSE(installeParLeStore("/opt/windowsapps/tessamuro"));

  QProcessEnvironment env;
  EXPECT_FALSE(dansUnBacASable(env));
  env.insert("FLATPAK_ID", "");
  EXPECT_FALSE(dansUnBacASable(env));
  env.insert("FLATPAK_ID", "org.example.Tessamuro");
  EXPECT_TRUE(dansUnBacASable(env));
  QProcessEnvironment snap;
  snap.insert("SNAP", "/snap/tessamuro/12");
  EXPECT_TRUE(dansUnBacASable(snap));
}

struct CasExec {
  const char* executable;
  const char* attendu;  // the Exec value, as written in the file
};

class ExecCite : public ::testing::TestWithParam<CasExec> {};

TEST_P(ExecCite, GuillemetsEtEchappementsDuStandard) {
  EXPECT_EQ(linux_bureau::execCite(QString::fromUtf8(GetParam().executable)), QString::fromUtf8(GetParam().attendu));
}

const CasExec casExec[] = {
    {"/opt/tessamuro/tessamuro", R"("/opt/tessamuro/tessamuro")"},
    {"/home/ana/Mes programmes/tessamuro", R"("/home/ana/Mes programmes/tessamuro")"},
    {"/opt/été/tessamuro", R"("/opt/été/tessamuro")"},
    {"/opt/a\"b/t", R"("/opt/a\\"b/t")"},
    {"/opt/$HOME/t", R"("/opt/\\$HOME/t")"},
    {"/opt/`id`/t", R"("/opt/\\`id\\`/t")"},
    {"/opt/a\\b/t", R"("/opt/a\\\\b/t")"},
    {"/opt/100%/t", R"("/opt/100%%/t")"},
    {"/opt/a\nExec=evil/t", ""},
    {"/opt/a\tb/t", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, ExecCite, ::testing::ValuesIn(casExec));

// Records the argument lists instead of running anything.
class LanceurFactice : public LanceurProcessus {
 public:
  QCoro::Task<FinProcessus> executer(QString programme, QStringList arguments) override {
    appels << (QStringList{programme} + arguments);
    co_return FinProcessus{.demarre = demarre, .code = 0};
  }
  QList<QStringList> appels;
  bool demarre = true;
};

class InscriptionLinux : public ::testing::Test {
 protected:
  Programme programme(const QString& exe) const {
    return {.executable = exe, .dossierDonnees = donnees_.path(), .environnement = QProcessEnvironment()};
  }
  QString entree() const { return donnees_.filePath("applications/tessamuro.desktop"); }
  QString paquet() const { return donnees_.filePath("mime/packages/tessamuro.xml"); }
  QList<QStringList> attendus() const {
    return {{"update-mime-database", donnees_.filePath("mime")},
            {"update-desktop-database", donnees_.filePath("applications")},
            {"xdg-mime", "default", "tessamuro.desktop", "application/x-tessamuro", "x-scheme-handler/tessamuro"}};
  }

  QTemporaryDir donnees_;
  LanceurFactice lanceur_;
};

TEST_F(InscriptionLinux, EcritLEntreeEtLeTypePuisMetAJourLesBases) {
  QCoro::waitFor(inscrireAssociation(lanceur_, programme("/opt/Tessamuro 2/tessamuro")));
  EXPECT_EQ(lanceur_.appels, attendus());
  const QString texte = QString::fromUtf8(lire(entree()));
  EXPECT_TRUE(texte.startsWith("[Desktop Entry]\n"));
  EXPECT_TRUE(texte.contains("\nExec=\"/opt/Tessamuro 2/tessamuro\" %u\n")) << texte.toStdString();
  EXPECT_TRUE(texte.contains("\nMimeType=application/x-tessamuro;x-scheme-handler/tessamuro;\n"));
  EXPECT_TRUE(texte.contains("\nType=Application\n"));

  QXmlStreamReader xml(lire(paquet()));
  QStringList globs;
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("glob"))
      globs << xml.attributes().value("pattern").toString();
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(globs, QStringList{"*.tessamuro"});

  // The protocol rides on the same entry: nothing more runs.
  lanceur_.appels.clear();
  QCoro::waitFor(inscrireProtocole(lanceur_, programme("/opt/Tessamuro 2/tessamuro")));
  EXPECT_TRUE(lanceur_.appels.isEmpty());
}

TEST_F(InscriptionLinux, RienNeTourneQuandLEntreeEstAJourToutEstReecritApresUnDeplacement) {
  QCoro::waitFor(inscrireAssociation(lanceur_, programme("/opt/tessamuro/tessamuro")));
  lanceur_.appels.clear();

  QCoro::waitFor(inscrireAssociation(lanceur_, programme("/opt/tessamuro/tessamuro")));
  EXPECT_TRUE(lanceur_.appels.isEmpty());

  QCoro::waitFor(inscrireAssociation(lanceur_, programme("/home/ana/bin/tessamuro")));
  EXPECT_EQ(lanceur_.appels, attendus());
  EXPECT_TRUE(lire(entree()).contains("\nExec=\"/home/ana/bin/tessamuro\" %u\n"));

  // A deleted type package is written again too.
  lanceur_.appels.clear();
  ASSERT_TRUE(QFile::remove(paquet()));
  QCoro::waitFor(inscrireAssociation(lanceur_, programme("/home/ana/bin/tessamuro")));
  EXPECT_EQ(lanceur_.appels, attendus());
  EXPECT_TRUE(QFile::exists(paquet()));
}

TEST_F(InscriptionLinux, UnOutilAbsentNEmpechePasLesAutres) {
  lanceur_.demarre = false;
  QCoro::waitFor(inscrireAssociation(lanceur_, programme("/opt/tessamuro/tessamuro")));
  EXPECT_EQ(lanceur_.appels, attendus());
}

TEST_F(InscriptionLinux, RienDansUnBacASableNiPourUnCheminInscriptible) {
  Programme flatpak = programme("/app/bin/tessamuro");
  flatpak.environnement.insert("FLATPAK_ID", "org.example.Tessamuro");
  QCoro::waitFor(inscrireAssociation(lanceur_, flatpak));
  QCoro::waitFor(inscrireAssociation(lanceur_, programme("/opt/a\nb/tessamuro")));
  EXPECT_TRUE(lanceur_.appels.isEmpty());
  EXPECT_FALSE(QFile::exists(entree()));
  EXPECT_FALSE(QFile::exists(paquet()));
}

TEST(LanceurQProcess, ExecuteAvecUneListeDArgumentsSansInterpreteur) {
  LanceurQProcess lanceur;
  const FinProcessus fin = QCoro::waitFor(lanceur.executer("printf", {"%s|", "a b", "$HOME", ";echo x"}));
  EXPECT_TRUE(fin.demarre);
  EXPECT_EQ(fin.code, 0);
  EXPECT_EQ(fin.sortie, "a b|$HOME|;echo x|");
  const FinProcessus echec = QCoro::waitFor(lanceur.executer("false", {}));
  EXPECT_TRUE(echec.demarre);
  EXPECT_EQ(echec.code, 1);
}

// What cannot start is given up at once, never after a time-out: at start-up
// every desktop tool the system lacks goes through here.
TEST(LanceurQProcess, ProgrammeQuiNePeutDemarrer) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  QFile texte(dossier.filePath("texte.sh"));
  ASSERT_TRUE(texte.open(QIODevice::WriteOnly));
  texte.write("#!/bin/sh\necho non\n");
  texte.close();  // not executable
  const QString cas[] = {"programme-qui-n-existe-pas", dossier.filePath("absent"), texte.fileName(), dossier.path()};
  LanceurQProcess lanceur;
  for (const QString& programme : cas) {
    SCOPED_TRACE(programme.toStdString());
    const FinProcessus fin = QCoro::waitFor(lanceur.executer(programme, {}));
    EXPECT_FALSE(fin.demarre);
    EXPECT_EQ(fin.code, -1);
    EXPECT_TRUE(fin.sortie.isEmpty());
  }
}

}  // namespace
}  // namespace tessamuro
