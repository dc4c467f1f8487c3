// The first opening of a project file in the run (SQLite's integrity check,
// minutes for a file of several gigabytes) runs on a worker while the page
// says that it opens the project: the window keeps answering, a damaged or
// refused file shows the error view once the worker is done, a page left
// meanwhile applies nothing, and later openings are immediate. The worker is
// held by another program's lock on the file, as a slow check holds it.
#include "design/alerte.h"
#include "design/composants_donnees.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "features/donnees/donnees_etat.h"
#include "features/projet/etapes_projet.h"
#include "features/rapport/rapport_etat.h"
#include "page_projet_essais.h"
#include "resultats/rapport.h"
#include "projet/memoire_projets.h"
#include "qt/pool_retenu.h"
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
using essais::PoolRetenu;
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

  // Made and shown, the event loop not yet run. A worker that refuses a file
  // at once may still have been heard from, its end seen as the page started
  // waiting for it: a test that looks at the waiting page holds the pool.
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
    // The table itself is read on a worker.
    attendreQue([&] { return !page->donnees()->chargement(); });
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
    // The check may refuse the file at once: held back until the page is
    // looked at, or it may end before the page is even built.
    PoolRetenu pool;
    auto page = construire();
    EXPECT_TRUE(page->enOuverture());
    pool.relacher();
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
  const quint64 avant = fichier_projet::controlesEffectues();
  // A small file's check may end before the page is looked at.
  PoolRetenu pool;
  auto page = ouvrirSansAttendre();
  EXPECT_TRUE(page->enOuverture());
  pool.relacher();
  attendreQue([&] { return !page->enOuverture(); });
  attendre();
  ASSERT_TRUE(page->resume());
  EXPECT_TRUE(page->resume()->chiffre);
  EXPECT_EQ(fichier_projet::controlesEffectues(), avant + 1);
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

// The data step's table is read on a worker (the file held here by another
// program's lock, as a national survey's read holds it for seconds): the
// data, analysis and report steps, reached by real clicks on the side bar,
// say that the data are being read and offer none of their actions; the
// window's timers keep time. Once read, the step shows its screen and its
// actions, and going back to the data step reads again without holding the
// window.
TEST_F(OuverturePage, LesEtapesDesDonneesAttendentLaLectureSansTenirLaFenetre) {
  if (essais::VerrouExterne::commande().isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
  const essais::AttenteVerrou longue(std::chrono::seconds(60));
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/projet");
  QDir().mkpath(dossier);
  const struct {
    const char* nom;
    QLocale::Language langue;
    bool sombre;
    int largeur;
    const char* lecture;
  } cas[] = {
      {"fr-clair-1024", QLocale::French, false, 1024, "Lecture des données…"},
      {"en-sombre-1920", QLocale::English, true, 1920, "Reading the data…"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const Langue langue(c.langue);
    auto page = ouvrir(c.largeur);
    TmTheme::appliquer(page.get(), c.sombre ? TmTheme::sombre() : TmTheme::clair());
    page->resize(c.largeur, 800);
    essais::montrerActive(*page);
    attendre();
    ASSERT_TRUE(page->resume());
    const auto etape = [&](int position) {
      auto* e = trouver<QWidget>(*page, QStringLiteral("nav-%1").arg(position));
      ASSERT_NE(e, nullptr);
      QTest::mouseClick(e->window()->windowHandle(), Qt::LeftButton, {}, essais::dansLaFenetre(e, {}));
      // What the click queued, without waiting for the held worker.
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
    };
    const auto montre = [&](const char* nom) { return trouver<QWidget>(*page, QString::fromLatin1(nom)) != nullptr; };

    std::optional<essais::VerrouExterne> verrou(std::in_place, chemin_, QStringLiteral("BEGIN EXCLUSIVE;"));
    ASSERT_TRUE(verrou->tenu());
    etape(2);
    ASSERT_NE(page->donnees(), nullptr);
    int tics = 0;
    QTimer tic;
    QObject::connect(&tic, &QTimer::timeout, [&] { ++tics; });
    tic.start(10);
    QTest::qWait(400);
    EXPECT_GE(tics, 20);
    EXPECT_TRUE(page->donnees()->chargement());
    EXPECT_TRUE(montre("lecture"));
    EXPECT_TRUE(textes(*page).contains(QString::fromUtf8(c.lecture)));
    EXPECT_FALSE(montre("donnees"));
    EXPECT_FALSE(montre("donnees-nouvelle"));
    EXPECT_FALSE(montre("donnees-importer"));
    ASSERT_TRUE(page->grab().toImage().save(QStringLiteral("%1/lecture-donnees-%2.png").arg(dossier, c.nom)));

    // The analysis waits for the same read.
    for (const int position : {3}) {
      SCOPED_TRACE(position);
      tics = 0;
      etape(position);
      QTest::qWait(200);
      EXPECT_GE(tics, 10);
      EXPECT_TRUE(page->donnees()->chargement());
      EXPECT_TRUE(montre("lecture"));
      EXPECT_FALSE(montre("etatVide"));
      EXPECT_FALSE(montre("rapportVue"));
      EXPECT_FALSE(montre("analyse-graphique"));
      EXPECT_FALSE(montre("rapport-pdf"));
    }
    verrou->lacher();
    attendreQue([&] { return !page->donnees()->chargement(); });
    attendre();
    ASSERT_TRUE(page->donnees()->tableau());
    EXPECT_EQ(page->donnees()->tableau()->lignes().size(), 3u);
    EXPECT_FALSE(montre("lecture"));
    EXPECT_TRUE(montre("analyse-graphique"));

    // Back to the data: read again on a worker, the screen and its actions.
    verrou.emplace(chemin_, QStringLiteral("BEGIN EXCLUSIVE;"));
    ASSERT_TRUE(verrou->tenu());
    const void* avant = &page->donnees()->tableau()->lignes();
    tics = 0;
    etape(2);
    QTest::qWait(200);
    EXPECT_GE(tics, 10);
    EXPECT_FALSE(page->donnees()->chargement());
    EXPECT_TRUE(montre("donnees"));
    EXPECT_TRUE(montre("donnees-nouvelle"));
    EXPECT_EQ(&page->donnees()->tableau()->lignes(), avant);
    verrou->lacher();
    attendreQue([&] { return &page->donnees()->tableau()->lignes() != avant; });
    attendre();
    auto* grille = trouver<TmTableau>(*page, QStringLiteral("grille"));
    ASSERT_NE(grille, nullptr);
    EXPECT_EQ(grille->parametres().nombreLignes, 3);
    ASSERT_TRUE(page->grab().toImage().save(QStringLiteral("%1/lecture-donnees-lues-%2.png").arg(dossier, c.nom)));
  }
}

// The report step reached first while the data's read waits for a worker:
// the report screen and its exports wait for the table. The page is hidden meanwhile: the busy thread pool
// that holds the read also paints.
TEST_F(OuverturePage, LeRapportAttendLesDonnees) {
  auto page = ouvrir();
  ASSERT_TRUE(page->resume());
  page->hide();
  std::optional<essais::PoolRetenu> occupes(std::in_place);
  page->montrerEtape(etapes_projet::rapport);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  ASSERT_NE(page->donnees(), nullptr);
  EXPECT_TRUE(page->donnees()->chargement());
  EXPECT_FALSE(page->findChildren<QWidget*>(QStringLiteral("lecture")).isEmpty());
  EXPECT_TRUE(page->findChildren<QWidget*>(QStringLiteral("rapportVue")).isEmpty());
  EXPECT_TRUE(page->findChildren<QWidget*>(QStringLiteral("rapport-pdf")).isEmpty());
  occupes.reset();
  page->show();
  attendre();
  EXPECT_FALSE(page->donnees()->chargement());
  EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("lecture")), nullptr);
  EXPECT_NE(trouver<QWidget>(*page, QStringLiteral("rapportVue")), nullptr);
}

// The data read, the report step reached by a real click on the side bar
// while another program holds the file: the window keeps answering, the step
// says that it reads and offers neither the report nor its exports; once
// the lock goes, the report of the file and its exports. Shown again with
// the file held (a result saved meanwhile by another step): the report stays
// shown, the window answering, then the new result is offered.
TEST_F(OuverturePage, LeRapportSeLitSansTenirLaFenetre) {
  if (essais::VerrouExterne::commande().isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
  const essais::AttenteVerrou longue(std::chrono::seconds(20));
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/projet");
  QDir().mkpath(dossier);
  // The table of the age, then its chart.
  const auto garder = [&](const char* nom, std::optional<Reglages> reglages) {
    QString id;
    avec([&](FichierProjet& f) {
      id = rapport::garder(f, 0, QString::fromLatin1(nom), Recette{Analyse::tri, {{"variable", ageId_}}, {}, std::nullopt},
                           reglages);
    });
    return id;
  };
  const QString premier = garder("age", std::nullopt);
  avec([&](FichierProjet& f) {
    rapport::enregistrerRapport(
        f, Rapport{"libre",
                   {SectionRapport{"a", QStringLiteral("Contexte"), 0, QStringLiteral("Texte."), {}, false, false},
                    SectionRapport{"b", QStringLiteral("Résultats"), 0, {}, {premier}, false, false}}});
  });
  const struct {
    const char* nom;
    QLocale::Language langue;
    bool sombre;
    int largeur;
    const char* lecture;
  } cas[] = {
      {"fr-clair-1024", QLocale::French, false, 1024, "Lecture des données…"},
      {"en-sombre-1920", QLocale::English, true, 1920, "Reading the data…"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const Langue langue(c.langue);
    auto page = ouvrir(c.largeur);
    TmTheme::appliquer(page.get(), c.sombre ? TmTheme::sombre() : TmTheme::clair());
    page->resize(c.largeur, 800);
    essais::montrerActive(*page);
    attendre();
    ASSERT_TRUE(page->resume());
    const auto etape = [&](int position) {
      auto* e = trouver<QWidget>(*page, QStringLiteral("nav-%1").arg(position));
      ASSERT_NE(e, nullptr);
      QTest::mouseClick(e->window()->windowHandle(), Qt::LeftButton, {}, essais::dansLaFenetre(e, {}));
      // What the click queued, without waiting for the held worker.
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
    };
    const auto montre = [&](const QString& nom) { return trouver<QWidget>(*page, nom) != nullptr; };
    int tics = 0;
    QTimer tic;
    QObject::connect(&tic, &QTimer::timeout, [&] { ++tics; });
    tic.start(10);

    // The data first, read as the data step reads them.
    etape(2);
    attendreQue([&] { return page->donnees() && !page->donnees()->chargement(); });
    attendre();

    std::optional<essais::VerrouExterne> verrou(std::in_place, chemin_, QStringLiteral("BEGIN EXCLUSIVE;"));
    ASSERT_TRUE(verrou->tenu());
    tics = 0;
    etape(4);
    QTest::qWait(400);
    EXPECT_GE(tics, 20);
    ASSERT_NE(page->rapport(), nullptr);
    EXPECT_TRUE(page->rapport()->chargement());
    EXPECT_TRUE(montre(QStringLiteral("lecture")));
    EXPECT_TRUE(textes(*page).contains(QString::fromUtf8(c.lecture)));
    EXPECT_FALSE(montre(QStringLiteral("rapportVue")));
    EXPECT_FALSE(montre(QStringLiteral("rapport-pdf")));
    EXPECT_FALSE(montre(QStringLiteral("rapport-word")));
    ASSERT_TRUE(page->grab().toImage().save(QStringLiteral("%1/lecture-rapport-%2.png").arg(dossier, c.nom)));

    verrou->lacher();
    attendreQue([&] { return !page->rapport()->chargement(); });
    attendre();
    ASSERT_TRUE(page->rapport()->rapport());
    EXPECT_FALSE(page->rapport()->echec());
    EXPECT_FALSE(montre(QStringLiteral("lecture")));
    EXPECT_TRUE(montre(QStringLiteral("rapportVue")));
    EXPECT_TRUE(montre(QStringLiteral("plan-a")));
    EXPECT_TRUE(montre(QStringLiteral("retirer-") + premier));
    EXPECT_TRUE(montre(QStringLiteral("rapport-pdf")));
    EXPECT_TRUE(montre(QStringLiteral("rapport-word")));

    // Shown again, the file held: the report stays while it is read again.
    const QString second = garder("age en graphique", Reglages{});
    ASSERT_NE(second, premier);
    verrou.emplace(chemin_, QStringLiteral("BEGIN EXCLUSIVE;"));
    ASSERT_TRUE(verrou->tenu());
    tics = 0;
    etape(4);
    QTest::qWait(300);
    EXPECT_GE(tics, 15);
    EXPECT_FALSE(page->rapport()->chargement());
    EXPECT_TRUE(montre(QStringLiteral("rapportVue")));
    EXPECT_TRUE(montre(QStringLiteral("rapport-pdf")));
    EXPECT_FALSE(montre(QStringLiteral("inserer-") + second));
    verrou->lacher();
    attendreQue([&] { return montre(QStringLiteral("inserer-") + second); });
    attendre();
    EXPECT_EQ(page->rapport()->gardes().size(), 2);
    EXPECT_TRUE(montre(QStringLiteral("plan-a")));
    ASSERT_TRUE(page->grab().toImage().save(QStringLiteral("%1/lecture-rapport-lu-%2.png").arg(dossier, c.nom)));
    // The next case starts from a file without the second result.
    avec([&](FichierProjet& f) { rapport::retirerGarde(f, second); });
  }
}

}  // namespace
}  // namespace tessamuro
