// The collection figures of a large project walk every respondent: from
// ProjetPage::repondantsDifferes respondents they are read on a worker while
// the page goes on, the overview and the collection step saying that the
// collection is being read, then the figures take their place; a smaller
// project is read at once, as before. The worker is held by the tests' hold
// on the thread pool, then by another program's lock on the file, as a slow
// reading holds it.
#include "design/alerte.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "features/projet/etapes_projet.h"
#include "features/projet/projet_simple.h"
#include "echantillon/plan.h"
#include "page_projet_essais.h"
#include "systeme/travailleurs.h"
#include "qt/grand_projet.h"
#include "qt/pool_retenu.h"
#include "qt/verrou_externe.h"

#include <QDir>
#include <QTest>
#include <QTimer>

namespace tessamuro {
namespace {

using essais::attendre;
using essais::trouver;
using essais_projet::PageProjet;

const QString lecture = QStringLiteral("Lecture de la collecte…");

class CollecteAilleurs : public PageProjet {
 protected:
  // A published project of `n` respondents, imported with one number each.
  QString projetDe(qint64 n) {
    const QString chemin = dossier_.filePath(QStringLiteral("grand-%1.tessamuro").arg(n));
    FichierProjet f = essais_projet::enqueteMarches(chemin);
    f.publierQuestionnaire();
    QList<QList<Json>> lignes;
    lignes.reserve(n);
    for (qint64 i = 0; i < n; ++i) lignes.append(QList<Json>{Json(int(20 + i % 50))});
    f.importerDonnees({ColonneImportee{std::nullopt, QStringLiteral("age_menage"), QStringLiteral("nombre"),
                                       QStringLiteral("Âge"), {}}},
                      QByteArray("source"), lignes, QStringLiteral("enquete.csv"));
    EXPECT_EQ(f.resume().nombreRepondants, n);
    f.fermer();
    // Checked once, as the home's listing checks it: the page reads it at once.
    FichierProjet::ouvrir(chemin).fermer();
    return chemin;
  }

  // A survey of `repondants` by `variables` (one cell in ten answered), with
  // quotas on its first variable when asked; checked once, as the home's
  // listing checks it.
  QString tableauDe(int repondants, int variables, bool quotas) {
    const QString chemin =
        dossier_.filePath(QStringLiteral("large-%1-%2-%3.tessamuro").arg(repondants).arg(variables).arg(quotas));
    essais::fabriquerGrandProjet(chemin, variables, repondants, 10);
    if (quotas)
      FichierProjet::avec(chemin, [](FichierProjet& f) {
        PlanEchantillon plan;
        plan.technique = Technique::quotas;
        plan.quotas = Quotas{f.variables().first().id, {{"1", 50}, {"2", 50}, {"3", 50}, {"4", 50}, {"5", 50}}};
        plan::enregistrerPlan(f, plan);
      });
    FichierProjet::ouvrir(chemin).fermer();
    return chemin;
  }

  // Made as the home screen makes it, not shown yet.
  std::unique_ptr<ProjetPage> construire(const QString& chemin, bool simple) {
    EntreesProjetPage e{chemin, false, simple, {}};
    e.appareil = &poste_;
    auto page = std::make_unique<ProjetPage>(std::move(e), [] {});
    page->resize(1280, 720);
    return page;
  }
};

// The texts shown.
QStringList textes(const QWidget& w) {
  QStringList r;
  for (auto* t : w.findChildren<TmTexte*>())
    if (t->isVisibleTo(&w)) r << t->texte();
  return r;
}

// On both layouts: while the worker is held, the page is shown and answers
// (timers on time, the keyboard moving), says that the collection is being
// read and shows no figure for it; once the lock is gone the figures come.
TEST_F(CollecteAilleurs, UnGrandProjetLitSaCollecteHorsDeLaFenetre) {
  if (essais::VerrouExterne::commande().isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
  const essais::AttenteVerrou longue(std::chrono::seconds(60));
  const QString chemin = projetDe(ProjetPage::repondantsDifferes);
  for (const bool simple : {true, false}) {
    SCOPED_TRACE(simple ? "simple" : "classic");
    std::unique_ptr<ProjetPage> page;
    std::unique_ptr<essais::VerrouExterne> verrou;
    {
      essais::PoolRetenu pool;
      page = construire(chemin, simple);
      ASSERT_TRUE(page->resume());
      // The classic layout reads the collection when its step is shown.
      if (!simple) page->montrerEtape(etapes_projet::collecte);
      EXPECT_TRUE(page->collecteEnLecture());
      EXPECT_FALSE(page->collecte());
      verrou = std::make_unique<essais::VerrouExterne>(chemin, QStringLiteral("BEGIN EXCLUSIVE;"));
      ASSERT_TRUE(verrou->tenu());
    }
    page->show();
    essais::montrerActive(*page);
    int tics = 0;
    QTimer tic;
    QObject::connect(&tic, &QTimer::timeout, [&] { ++tics; });
    tic.start(10);
    QTest::qWait(150);
    QWidget* avant = QApplication::focusWidget();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page.get(), Qt::Key_Tab);
    QTest::qWait(250);
    tic.stop();
    EXPECT_GE(tics, 20);
    EXPECT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_NE(QApplication::focusWidget(), avant);
    EXPECT_TRUE(page->collecteEnLecture());
    EXPECT_FALSE(page->collecte());
    const QStringList pendant = textes(*page);
    if (simple) {
      // Responses, today, to check: no figure yet, rather than a zero.
      EXPECT_EQ(pendant.count(QStringLiteral("…")), 3) << pendant.join(" | ").toStdString();
      EXPECT_FALSE(pendant.contains(QStringLiteral("0")));
    } else {
      EXPECT_TRUE(pendant.contains(lecture)) << pendant.join(" | ").toStdString();
      EXPECT_NE(trouver<TmRoue>(*page, QStringLiteral("collecte-roue")), nullptr);
      EXPECT_EQ(trouver<TmEtatVide>(*page, QStringLiteral("collecte-vide")), nullptr);
    }

    verrou->lacher();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->collecteEnLecture(); }, 20000));
    attendre();
    ASSERT_TRUE(page->collecte());
    EXPECT_EQ(page->collecte()->suivi.recues, ProjetPage::repondantsDifferes);
    const QStringList apres = textes(*page);
    EXPECT_FALSE(apres.contains(lecture));
    EXPECT_FALSE(apres.contains(QStringLiteral("…")));
    EXPECT_EQ(trouver<TmRoue>(*page, QStringLiteral("collecte-roue")), nullptr);
    EXPECT_TRUE(apres.join(' ').contains(QString::number(ProjetPage::repondantsDifferes)))
        << apres.join(" | ").toStdString();
  }
}

// The bound: below it the figures are there when the page is; from it they
// are not, until the worker is heard from.
TEST_F(CollecteAilleurs, LaCollecteEstLueAilleursAPartirDuSeuil) {
  const struct Cas {
    qint64 repondants;
    bool ailleurs;
  } cas[] = {{ProjetPage::repondantsDifferes - 1, false}, {ProjetPage::repondantsDifferes, true}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.repondants);
    const QString chemin = projetDe(c.repondants);
    std::unique_ptr<ProjetPage> page;
    {
      essais::PoolRetenu pool;
      page = construire(chemin, true);
      EXPECT_EQ(page->collecteEnLecture(), c.ailleurs);
      EXPECT_EQ(page->collecte().has_value(), !c.ailleurs);
    }
    page->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->collecteEnLecture(); }, 20000));
    ASSERT_TRUE(page->collecte());
    EXPECT_EQ(page->collecte()->suivi.recues, c.repondants);
  }
}

// Under the respondent bound, a plan with quotas on a wide table: the quota
// groups read the whole table, so the reading is made on a worker too. While
// another program holds the file, the collection step says that it reads and
// the window answers; then the figures and the quota groups come.
TEST_F(CollecteAilleurs, DesQuotasSurUnLargeTableauSontLusHorsDeLaFenetre) {
  if (essais::VerrouExterne::commande().isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
  const essais::AttenteVerrou longue(std::chrono::seconds(60));
  const int repondants = int(ProjetPage::repondantsDifferes) - 1;
  const QString chemin = tableauDe(repondants, int(ProjetPage::cellulesDifferees / repondants) + 1, true);
  std::unique_ptr<ProjetPage> page;
  std::unique_ptr<essais::VerrouExterne> verrou;
  {
    essais::PoolRetenu pool;
    page = construire(chemin, false);
    ASSERT_TRUE(page->resume());
    page->montrerEtape(etapes_projet::collecte);
    EXPECT_TRUE(page->collecteEnLecture());
    EXPECT_FALSE(page->collecte());
    verrou = std::make_unique<essais::VerrouExterne>(chemin, QStringLiteral("BEGIN EXCLUSIVE;"));
    ASSERT_TRUE(verrou->tenu());
  }
  page->show();
  essais::montrerActive(*page);
  int tics = 0;
  QTimer tic;
  QObject::connect(&tic, &QTimer::timeout, [&] { ++tics; });
  tic.start(10);
  QTest::qWait(150);
  QWidget* avant = QApplication::focusWidget();
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page.get(), Qt::Key_Tab);
  QTest::qWait(250);
  tic.stop();
  EXPECT_GE(tics, 20);
  EXPECT_NE(QApplication::focusWidget(), avant);
  EXPECT_TRUE(page->collecteEnLecture());
  EXPECT_TRUE(textes(*page).contains(lecture)) << textes(*page).join(" | ").toStdString();
  EXPECT_NE(trouver<TmRoue>(*page, QStringLiteral("collecte-roue")), nullptr);
  EXPECT_EQ(trouver<TmEtatVide>(*page, QStringLiteral("collecte-vide")), nullptr);

  verrou->lacher();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !page->collecteEnLecture(); }, 20000));
  attendre();
  ASSERT_TRUE(page->collecte());
  EXPECT_EQ(page->collecte()->suivi.recues, repondants);
  EXPECT_EQ(page->collecte()->lignesQuota.size(), 5);
  EXPECT_FALSE(textes(*page).contains(lecture));
  EXPECT_EQ(trouver<TmRoue>(*page, QStringLiteral("collecte-roue")), nullptr);
}

// The bound in cells: a plan with quotas just under it is read at once, from
// it on a worker; the same table without quotas reads no table and is read
// at once.
TEST_F(CollecteAilleurs, DesQuotasSontLusAilleursAPartirDuSeuilDeCellules) {
  const qint64 repondants = 200;
  const struct Cas {
    int variables;
    bool quotas;
    bool ailleurs;
  } cas[] = {
      {int(ProjetPage::cellulesDifferees / repondants) - 1, true, false},
      {int(ProjetPage::cellulesDifferees / repondants), true, true},
      {int(ProjetPage::cellulesDifferees / repondants), false, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::Message() << c.variables << (c.quotas ? " with quotas" : " without quotas"));
    const QString chemin = tableauDe(int(repondants), c.variables, c.quotas);
    std::unique_ptr<ProjetPage> page;
    {
      essais::PoolRetenu pool;
      page = construire(chemin, true);
      EXPECT_EQ(page->collecteEnLecture(), c.ailleurs);
      EXPECT_EQ(page->collecte().has_value(), !c.ailleurs);
    }
    page->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->collecteEnLecture(); }, 20000));
    ASSERT_TRUE(page->collecte());
    EXPECT_EQ(page->collecte()->suivi.recues, repondants);
    EXPECT_EQ(page->collecte()->lignesQuota.size(), c.quotas ? 5 : 0);
  }
}

// Read again (the overview chosen after an interview was begun elsewhere):
// the last figures stay while the worker reads, then the new ones replace
// them.
TEST_F(CollecteAilleurs, UneRelectureGardeLesDerniersChiffresEnAttendant) {
  const QString chemin = projetDe(ProjetPage::repondantsDifferes);
  auto page = construire(chemin, true);
  page->show();
  essais::montrerActive(*page);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !page->collecteEnLecture(); }, 20000));
  attendre();
  ASSERT_TRUE(page->collecte());
  EXPECT_TRUE(page->collecte()->suivi.brouillons.isEmpty());
  FichierProjet::avec(chemin, [](FichierProjet& f) { f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie")); });
  {
    essais::PoolRetenu pool;
    page->simple()->choisirOnglet(0);
    EXPECT_TRUE(page->collecteEnLecture());
    ASSERT_TRUE(page->collecte());
    EXPECT_TRUE(page->collecte()->suivi.brouillons.isEmpty());
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return !page->collecteEnLecture(); }, 20000));
  attendre();
  ASSERT_TRUE(page->collecte());
  EXPECT_EQ(page->collecte()->suivi.brouillons.size(), 1);
  EXPECT_EQ(page->collecte()->suivi.recues, ProjetPage::repondantsDifferes);
  EXPECT_TRUE(textes(*page).contains(QStringLiteral("1 entretien interrompu à reprendre")));
}

// A page closed while its figures are read: the worker's end finds no page
// and changes nothing.
TEST_F(CollecteAilleurs, UnePageFermeePendantLaLectureNeRecoitRien) {
  const QString chemin = projetDe(ProjetPage::repondantsDifferes);
  {
    essais::PoolRetenu pool;
    auto page = construire(chemin, true);
    EXPECT_TRUE(page->collecteEnLecture());
  }
  travailleurs::pool()->waitForDone(20000);
  attendre();
  // The next page reads the file as usual.
  auto page = construire(chemin, true);
  page->show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !page->collecteEnLecture(); }, 20000));
  ASSERT_TRUE(page->collecte());
}

// The two layouts while the figures are read, written as PNG files to be
// looked at: light and dark, French and English, 1024 and 1920 wide.
TEST_F(CollecteAilleurs, RendusEnPng) {
  if (essais::VerrouExterne::commande().isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
  const essais::AttenteVerrou longue(std::chrono::seconds(60));
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/projet");
  QDir().mkpath(dossier);
  const QString chemin = projetDe(ProjetPage::repondantsDifferes);
  struct Variante {
    const char* nom;
    QLocale::Language langue;
    bool sombre;
    int largeur;
    bool simple;
  } variantes[] = {
      {"fr-clair-1024-simple", QLocale::French, false, 1024, true},
      {"en-sombre-1920-simple", QLocale::English, true, 1920, true},
      {"fr-sombre-1920-classique", QLocale::French, true, 1920, false},
      {"en-clair-1024-classique", QLocale::English, false, 1024, false},
  };
  for (const auto& v : variantes) {
    SCOPED_TRACE(v.nom);
    const essais::Langue langue(v.langue);
    std::unique_ptr<ProjetPage> page;
    std::unique_ptr<essais::VerrouExterne> verrou;
    {
      essais::PoolRetenu pool;
      page = construire(chemin, v.simple);
      TmTheme::appliquer(page.get(), v.sombre ? TmTheme::sombre() : TmTheme::clair());
      page->resize(v.largeur, 800);
      if (!v.simple) page->montrerEtape(etapes_projet::collecte);
      verrou = std::make_unique<essais::VerrouExterne>(chemin, QStringLiteral("BEGIN EXCLUSIVE;"));
      ASSERT_TRUE(verrou->tenu());
    }
    page->show();
    QTest::qWait(50);
    ASSERT_TRUE(page->collecteEnLecture());
    ASSERT_TRUE(page->grab().toImage().save(QStringLiteral("%1/collecte-lecture-%2.png").arg(dossier, v.nom)));
    verrou->lacher();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->collecteEnLecture(); }, 20000));
    attendre();
    ASSERT_TRUE(page->grab().toImage().save(QStringLiteral("%1/collecte-lue-%2.png").arg(dossier, v.nom)));
  }
}

}  // namespace
}  // namespace tessamuro
