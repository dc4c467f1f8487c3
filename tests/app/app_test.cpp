// The start-up and the application object: the folder of projects, the
// device identifier, the themes and layout the settings give, and a start
// whose desktop registration is still running when the home shows.
#include "app.h"
#include "main.h"

#include "design/barre_vocale.h"
#include "design/theme.h"
#include "features/accueil/accueil_page.h"
#include "features/fermeture/gardien_fermeture.h"
#include "features/voix/mode_vocal.h"
#include "l10n/app_localizations.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <cmath>

namespace tessamuro {
namespace {

TEST(Demarrage, DossierDesProjets) {
  EXPECT_EQ(main::dossierProjets(QString("/srv/enquetes"), "/home/a/Documents"), "/srv/enquetes");
  EXPECT_EQ(main::dossierProjets(QString(""), "/home/a/Documents"), "/home/a/Documents/Tessamuro");
  EXPECT_EQ(main::dossierProjets(std::nullopt, "/home/a/Documents"), "/home/a/Documents/Tessamuro");
}

QString lire(const QString& chemin) {
  QFile f(chemin);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<absent>");
}

TEST(Demarrage, IdentifiantAppareil) {
  static const QRegularExpression uuid4(
      "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  QTemporaryDir d;
  const QString support = d.filePath("support/tessamuro");
  const QString premier = main::_identifiantAppareil(support);
  EXPECT_TRUE(uuid4.match(premier).hasMatch()) << premier.toStdString();
  EXPECT_EQ(lire(support + "/appareil.txt"), premier);
  EXPECT_EQ(main::_identifiantAppareil(support), premier);

  QFile blanc(support + "/appareil.txt");
  ASSERT_TRUE(blanc.open(QIODevice::WriteOnly));
  blanc.write("  \n\r\n ");
  blanc.close();
  const QString remplace = main::_identifiantAppareil(support);
  EXPECT_NE(remplace, premier);
  EXPECT_EQ(lire(support + "/appareil.txt"), remplace);

  // A support "folder" that is a file: a new identifier each run, nothing left.
  QFile fichier(d.filePath("pas-un-dossier"));
  ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
  fichier.close();
  const QString a = main::_identifiantAppareil(d.filePath("pas-un-dossier/x"));
  const QString b = main::_identifiantAppareil(d.filePath("pas-un-dossier/x"));
  EXPECT_NE(a, b);
  EXPECT_FALSE(QFile::exists(d.filePath("pas-un-dossier/x/appareil.txt")));
}

TEST(Application, ThemesEtGabarit) {
  const auto fond = [](const TmTheme& t) { return t.fond(); };
  const struct {
    bool malvoyant;
    Apparence apparence;
    bool systemeSombre, design;
    int largeur;
    TmTheme attendu;
  } cas[] = {
      {false, Apparence::clair, true, false, 1280, TmTheme::clair()},
      {false, Apparence::sombre, false, false, 1280, TmTheme::sombre()},
      {false, Apparence::appareil, true, false, 1280, TmTheme::sombre()},
      {false, Apparence::appareil, false, false, 1280, TmTheme::clair()},
      {true, Apparence::clair, false, false, 1280, TmTheme::contraste()},
      {true, Apparence::sombre, false, false, 1280, TmTheme::contrasteSombre()},
  };
  for (const auto& c : cas) {
    const TmTheme t = TessamuroApp::themePour(c.malvoyant, c.apparence, c.systemeSombre, c.design, c.largeur);
    EXPECT_EQ(fond(t), fond(c.attendu));
    EXPECT_EQ(t.couleur(TmCouleur::primary), c.attendu.couleur(TmCouleur::primary));
    EXPECT_FALSE(t.gabarit());
  }
  EXPECT_TRUE(TessamuroApp::themePour(false, Apparence::clair, false, true, 1023).gabarit());
  EXPECT_FALSE(TessamuroApp::themePour(false, Apparence::clair, false, true, 1024).gabarit());
  EXPECT_FALSE(TessamuroApp::themePour(false, Apparence::clair, false, false, 400).gabarit());
  EXPECT_EQ(TessamuroApp::echelleTexte(1.0, true), 1.3);
  EXPECT_EQ(TessamuroApp::echelleTexte(1.5, true), 1.5);
  EXPECT_EQ(TessamuroApp::echelleTexte(NAN, true), 1.3);
  EXPECT_EQ(TessamuroApp::echelleTexte(1.0, false), 1.0);
}

// A process runner whose programs never end while the test looks; once
// released, the waiting ones end at the next turn and later ones at once, so
// that the registration finishes before the test's window goes (a wait left
// pending keeps its coroutine frame for ever, which the leak checker reports
// once the event loop that held the timer is gone).
class LanceurLent : public LanceurProcessus {
 public:
  int demarres = 0, finis = 0;
  QCoro::Task<FinProcessus> executer(QString, QStringList) override {
    ++demarres;
    if (!libere_) {
      QTimer minuterie;
      minuterie.setSingleShot(true);
      minuterie.start(3'600'000);
      enAttente_.insert(&minuterie);
      co_await minuterie;
      enAttente_.remove(&minuterie);
    }
    ++finis;
    co_return FinProcessus{true, 0, {}};
  }
  void liberer() {
    libere_ = true;
    for (QTimer* t : std::as_const(enAttente_)) t->start(0);
  }

 private:
  bool libere_ = false;
  QSet<QTimer*> enAttente_;
};

TEST(Demarrage, AccueilPendantLInscription) {
  QTemporaryDir d;
  // The registration writes into the data folder of Qt's test mode, which
  // outlives the test: without the entry of an earlier run, it runs its
  // programs every time.
  QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                "/applications/tessamuro.desktop");
  auto lanceur = std::make_unique<LanceurLent>();
  auto* l = lanceur.get();
  main::Environnement e;
  e.variableDossier = d.filePath("projets");
  e.documents = d.filePath("Documents");
  e.support = d.filePath("support");
  e.temporaireSysteme = d.filePath("tmp");
  e.lanceur = std::move(lanceur);
  QDir().mkpath(e.temporaireSysteme);
  auto app = main::demarrer({"inconnu.txt"}, std::move(e));
  app->resize(1280, 720);
  app->show();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(app->objets().dossierProjets, d.filePath("projets"));
  EXPECT_TRUE(app->objets().recus->prendre().isEmpty());
  EXPECT_TRUE(QFile::exists(d.filePath("support/appareil.txt")));
  EXPECT_EQ(app->objets().appareil->identifiant(), lire(d.filePath("support/appareil.txt")));
  // The home is there while the registration waits for its program.
  EXPECT_NE(app->findChild<AccueilPage*>(), nullptr);
  EXPECT_EQ(l->finis, 0);
  QDir().mkpath(TM_SORTIES_TESTS "/app");
  app->grab().save(TM_SORTIES_TESTS "/app/demarrage.png");

  // Choosing a language re-renders at once.
  // Qt's own dialogs (open, save, print) follow it.
  app->objets().langue->choisir(Langue::anglais);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(AppLocalizations::of().francais());
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), "&Open");
  EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), "Print");
  app->objets().langue->choisir(Langue::francais);
  EXPECT_TRUE(AppLocalizations::of().francais());
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), "&Ouvrir");
  EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), "Imprimer");
  // Low vision switches to the high-contrast theme.
  app->objets().malvoyant->choisir(true);
  EXPECT_EQ(TmTheme::de(app.get()).fond(), TmTheme::contraste().fond());
  // Every screen sits above the voice bar, the home screen kept.
  ASSERT_NE(app->modeVocal(), nullptr);
  EXPECT_EQ(app->modeVocal()->enfant(), app->gardien());
  EXPECT_NE(app->findChild<TmBarreVocale*>("barre-vocale"), nullptr);
  // Every text larger (1.3 times) and at least semi-bold.
  EXPECT_EQ((TmTypo{20, 400}.police().pixelSize()), 26);
  EXPECT_GE((TmTypo{14, 400}.police().weight()), 600);
  app->objets().malvoyant->choisir(false);
  EXPECT_EQ((TmTypo{20, 400}.police().pixelSize()), 20);
  EXPECT_EQ(app->modeVocal(), nullptr);
  EXPECT_EQ(app->gardien()->parentWidget(), app.get());
  EXPECT_TRUE(app->gardien()->isVisible());
  app->objets().malvoyant->choisir(true);
  // Below 1024 in the new design, the compact theme.
  app->resize(900, 700);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(TmGabarit::de(app.get()));
  app->hide();
  TmTypo::definirLecture(1.0, false);
  // The registration goes on through its other programs, then ends.
  l->liberer();
  QElapsedTimer montre;
  montre.start();
  while (!(l->demarres >= 3 && l->finis == l->demarres) && montre.elapsed() < 10'000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(l->demarres, 3);
  EXPECT_EQ(l->finis, l->demarres);
  for (const auto& tache : app->objets().enArrierePlan) EXPECT_TRUE(tache.isReady());
}

}  // namespace
}  // namespace tessamuro
