// The first opening of a project file in the run (SQLite's integrity check,
// minutes for a file of several gigabytes) runs on a worker while the page
// says that it opens the project: the window keeps answering, a damaged or
// refused file shows the error view once the worker is done, a page left
// meanwhile applies nothing, and later openings are immediate. The worker is
// held by another program's lock on the file, as a slow check holds it.
#include "design/alerte.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "features/donnees/donnees_etat.h"
#include "features/projet/etapes_projet.h"
#include "page_projet_essais.h"
#include "projet/memoire_projets.h"
#include "qt/verrou_externe.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

namespace tessamuro {
namespace {

using essais::attendre;
using essais::attendreQue;
using essais::Langue;
using essais::trouver;
using essais_projet::PageProjet;

class OuverturePage : public PageProjet {
 protected:
  // Made as the home screen makes it, and shown without waiting for workers.
  std::unique_ptr<ProjetPage> ouvrirSansAttendre(bool simple = false, int largeur = 1280) {
    auto page = construire(simple, largeur);
    QApplication::processEvents();
    return page;
  }

  // Made and shown, the event loop not yet run: a worker that refuses a file
  // at once has not been heard from.
  std::unique_ptr<ProjetPage> construire(bool simple = false, int largeur = 1280) {
    EntreesProjetPage e{chemin_, false, simple, {}};
    e.appareil = &poste_;
    auto page = std::make_unique<ProjetPage>(std::move(e), [this] { ++retours_; });
    page->resize(largeur, 720);
    page->show();
    return page;
  }

  // The file changed behind the run's back: the next opening checks it.
  void changerDerriere() {
    QFile f(chemin_);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(f.fileTime(QFileDevice::FileModificationTime).addSecs(-60),
                              QFileDevice::FileModificationTime));
  }

  int retours_ = 0;
};

QStringList textes(const QWidget& w) {
  QStringList r;
  for (auto* t : w.findChildren<TmTexte*>())
    if (t->isVisibleTo(&w)) r << t->texte();
  return r;
}

// While the check is held, the page shows that it opens the project and the
// event loop runs (timers on time, a real click answered); once it ends the
// project is shown, read once, and the next page opens at once.
TEST_F(OuverturePage, LaFenetreRepondPendantLeControleEtLeProjetVientEnsuite) {
  if (essais::VerrouExterne::commande().isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
  const essais::AttenteVerrou longue(std::chrono::seconds(60));
  for (const bool simple : {false, true}) {
    SCOPED_TRACE(simple ? "simple" : "classic");
    changerDerriere();
    ASSERT_TRUE(fichier_projet::controleAFaire(chemin_));
    const quint64 avant = fichier_projet::controlesEffectues();
    essais::VerrouExterne verrou(chemin_, QStringLiteral("BEGIN EXCLUSIVE;"));
    ASSERT_TRUE(verrou.tenu());
    auto page = ouvrirSansAttendre(simple);
    EXPECT_TRUE(page->enOuverture());
    EXPECT_FALSE(page->resume());
    auto* attente = trouver<QWidget>(*page, QStringLiteral("projet-ouverture"));
    ASSERT_NE(attente, nullptr);
    EXPECT_NE(trouver<TmRoue>(*page, QStringLiteral("ouverture-roue")), nullptr);
    EXPECT_TRUE(textes(*attente).contains(QStringLiteral("Ouverture du projet")));
    EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("barre-projet")), nullptr);

    // Nothing of the half-opened project can be acted on.
    page->montrerEtape(etapes_projet::donnees);
    EXPECT_EQ(page->donnees(), nullptr);

    int tics = 0;
    QTimer tic;
    QObject::connect(&tic, &QTimer::timeout, [&] { ++tics; });
    tic.start(10);
    QTest::qWait(400);
    tic.stop();
    EXPECT_GE(tics, 20);
    EXPECT_TRUE(page->enOuverture());
    EXPECT_EQ(fichier_projet::controlesEffectues(), avant);

    verrou.lacher();
    attendreQue([&] { return !page->enOuverture(); });
    attendre();
    ASSERT_TRUE(page->resume());
    EXPECT_EQ(page->resume()->nom, QStringLiteral("Enquête marchés"));
    EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("projet-ouverture")), nullptr);
    EXPECT_EQ(trouver<TmEtatVide>(*page, QStringLiteral("projet-erreur")), nullptr);
    EXPECT_EQ(fichier_projet::controlesEffectues(), avant + 1);
    EXPECT_FALSE(fichier_projet::controleAFaire(chemin_));
    page->montrerEtape(etapes_projet::donnees);
    ASSERT_NE(page->donnees(), nullptr);
    ASSERT_TRUE(page->donnees()->tableau());
    EXPECT_EQ(page->donnees()->tableau()->lignes().size(), 3u);

    // Checked once for the run: the next page reads the project at once.
    auto suivante = ouvrirSansAttendre(simple);
    EXPECT_FALSE(suivante->enOuverture());
    EXPECT_TRUE(suivante->resume());
    EXPECT_EQ(fichier_projet::controlesEffectues(), avant + 1);
  }
}

// The back button of the waiting page, clicked while the check runs, closes
// the page; the check's end then applies nothing to it, and what it learnt
// of the file holds.
TEST_F(OuverturePage, QuitterPendantLeControleNAppliqueRien) {
  if (essais::VerrouExterne::commande().isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
  const essais::AttenteVerrou longue(std::chrono::seconds(60));
  changerDerriere();
  essais::VerrouExterne verrou(chemin_, QStringLiteral("BEGIN EXCLUSIVE;"));
  ASSERT_TRUE(verrou.tenu());
  auto page = ouvrirSansAttendre();
  ASSERT_TRUE(page->enOuverture());
  auto* retour = trouver<QAbstractButton>(*page, QStringLiteral("ouverture-retour"));
  ASSERT_NE(retour, nullptr);
  QTest::mouseClick(retour, Qt::LeftButton, Qt::NoModifier, retour->rect().center());
  EXPECT_EQ(retours_, 1);
  page.reset();
  verrou.lacher();
  attendre();
  EXPECT_FALSE(fichier_projet::controleAFaire(chemin_));
  auto suivante = ouvrirSansAttendre();
  EXPECT_FALSE(suivante->enOuverture());
  EXPECT_TRUE(suivante->resume());
}

// A file that the worker refuses shows the error view with today's texts,
// without a second opening on the window's thread.
TEST_F(OuverturePage, UnFichierRefuseMontreLaVueDErreur) {
  const QString mdp = QStringLiteral("mot de passe");
  struct Cas {
    const char* nom;
    std::function<void(const QString&)> preparer;
    const char* texte;
  } cas[] = {
      {"damaged",
       [](const QString& c) {
         QFile f(c);
         ASSERT_TRUE(f.open(QIODevice::ReadWrite));
         // The schema's records sit at the end of page 1.
         f.seek(4096 - 512);
         f.write(QByteArray(512, '\xff'));
       },
       "Ce fichier projet n'a pas pu être ouvert. Il est peut-être abîmé."},
      {"protected, password forgotten",
       [&](const QString& c) {
         avec([&](FichierProjet& f) { f.proteger(mdp); });
         ClesProjets::oublier(c);
       },
       "Ce fichier projet n'a pas pu être ouvert. Il est peut-être abîmé."},
      {"protected, wrong password remembered",
       [&](const QString& c) {
         avec([&](FichierProjet& f) { f.proteger(mdp); });
         ClesProjets::retenir(c, QStringLiteral("faux"));
       },
       "Ce fichier projet n'a pas pu être ouvert. Il est peut-être abîmé."},
  };
  int n = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    chemin_ = dossier_.filePath(QStringLiteral("refuse-%1.tessamuro").arg(n++));
    essais_projet::enqueteMarches(chemin_).fermer();
    c.preparer(chemin_);
    changerDerriere();
    ASSERT_TRUE(fichier_projet::controleAFaire(chemin_));
    const quint64 avant = fichier_projet::controlesEffectues();
    auto page = construire();
    EXPECT_TRUE(page->enOuverture());
    attendreQue([&] { return !page->enOuverture(); });
    attendre();
    EXPECT_FALSE(page->resume());
    auto* erreur = trouver<TmEtatVide>(*page, QStringLiteral("projet-erreur"));
    ASSERT_NE(erreur, nullptr);
    EXPECT_TRUE(textes(*erreur).contains(QStringLiteral("Ce projet n'a pas pu être ouvert")));
    EXPECT_TRUE(textes(*erreur).contains(QString::fromUtf8(c.texte)));
    // At most the worker's check: the error view opened nothing again.
    EXPECT_LE(fichier_projet::controlesEffectues(), avant + 1);
    // A wrong password is forgotten, as by an opening on the window's thread.
    EXPECT_FALSE(ClesProjets::de(chemin_));
    auto* retour = trouver<QAbstractButton>(*page, QStringLiteral("erreur-retour"));
    ASSERT_NE(retour, nullptr);
    const int avantRetour = retours_;
    QTest::mouseClick(retour, Qt::LeftButton, Qt::NoModifier, retour->rect().center());
    EXPECT_EQ(retours_, avantRetour + 1);
  }
}

// A protected project whose password the run knows opens on the worker with
// it.
TEST_F(OuverturePage, UnProjetProtegeSOuvreAvecLeMotDePasseRetenu) {
  avec([](FichierProjet& f) { f.proteger(QStringLiteral("mot de passe")); });
  ASSERT_TRUE(ClesProjets::de(chemin_));
  changerDerriere();
  ASSERT_TRUE(fichier_projet::controleAFaire(chemin_));
  auto page = ouvrirSansAttendre();
  EXPECT_TRUE(page->enOuverture());
  attendreQue([&] { return !page->enOuverture(); });
  attendre();
  ASSERT_TRUE(page->resume());
  EXPECT_TRUE(page->resume()->chiffre);
}

TEST_F(OuverturePage, RendusEnPng) {
  if (essais::VerrouExterne::commande().isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
  const essais::AttenteVerrou longue(std::chrono::seconds(60));
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/projet");
  QDir().mkpath(dossier);
  struct Variante {
    const char* nom;
    QLocale::Language langue;
    bool sombre;
    int largeur;
    const char* titre;
  } variantes[] = {
      {"fr-clair-1024", QLocale::French, false, 1024, "Ouverture du projet"},
      {"fr-sombre-1920", QLocale::French, true, 1920, "Ouverture du projet"},
      {"en-clair-1920", QLocale::English, false, 1920, "Opening the project"},
      {"en-sombre-1024", QLocale::English, true, 1024, "Opening the project"},
  };
  for (const auto& v : variantes) {
    SCOPED_TRACE(v.nom);
    const Langue langue(v.langue);
    changerDerriere();
    essais::VerrouExterne verrou(chemin_, QStringLiteral("BEGIN EXCLUSIVE;"));
    ASSERT_TRUE(verrou.tenu());
    auto page = ouvrirSansAttendre(false, v.largeur);
    TmTheme::appliquer(page.get(), v.sombre ? TmTheme::sombre() : TmTheme::clair());
    page->resize(v.largeur, 800);
    QTest::qWait(50);
    ASSERT_TRUE(page->enOuverture());
    EXPECT_TRUE(textes(*page).contains(QString::fromUtf8(v.titre)));
    ASSERT_TRUE(page->grab().toImage().save(QStringLiteral("%1/ouverture-%2.png").arg(dossier, v.nom)));
    verrou.lacher();
    attendreQue([&] { return !page->enOuverture(); });
    attendre();
  }
}

}  // namespace
}  // namespace tessamuro
