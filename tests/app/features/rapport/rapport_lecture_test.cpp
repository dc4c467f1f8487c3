// The report state that reads the report on a worker (the project page's):
// the screen says that it reads and offers nothing of the report meanwhile,
// the window keeps answering, then the report comes; a failed read shows the
// screen's failure and its button tries again on a worker; a state gone
// before its read ends is left alone; a write made while a worker reads is
// not undone by the older read. The worker is held by another program's lock
// on the file, or by the tests' hold on the thread pool.
#include "features/rapport/rapport_page.h"

#include "../analyse/projet_analyse.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "features/rapport/rapport_etat.h"
#include "systeme/travailleurs.h"
#include "qt/pool_retenu.h"
#include "qt/tics.h"
#include "qt/verrou_externe.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <optional>

namespace tessamuro {
namespace {

using essais::attendre;
using essais::attendreQue;
using essais::textesVisibles;
using essais::trouver;

class LectureRapport : public essais::ProjetAnalyse {
 protected:
  void SetUp() override {
    ProjetAnalyse::SetUp();
    if (essais::VerrouExterne::commande().isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
    // A report of three parts, the second citing a saved result.
    avec([&](FichierProjet& f) {
      garde_ = rapport::garder(f, 0, QStringLiteral("zone"), Recette{Analyse::tri, {{"variable", zone_}}, {}, std::nullopt},
                               std::nullopt);
      rapport::enregistrerRapport(
          f, Rapport{"libre",
                     {SectionRapport{"a", QStringLiteral("Contexte"), 0, QStringLiteral("Texte."), {}, false, false},
                      SectionRapport{"b", QStringLiteral("Résultats"), 0, {}, {garde_}, false, false},
                      SectionRapport{"c", QStringLiteral("Conclusion"), 0, {}, {}, false, false}}});
    });
    donnees_ = std::make_unique<DonneesEtat>(chemin_);
  }

  // Shown and active; only the events queued now are run, so that a held
  // worker is not waited for.
  static std::unique_ptr<RapportVue> vueDe(RapportEtat& etat) {
    auto v = std::make_unique<RapportVue>(etat, false, nullptr, std::nullopt, QStringLiteral("Analyse"));
    v->resize(1280, 720);
    essais::montrerActive(*v);
    QApplication::processEvents();
    return v;
  }

  static QStringList parties(const Rapport& r) {
    QStringList l;
    for (const SectionRapport& s : r.sections) l << s.titre;
    return l;
  }

  static bool montre(const QWidget& v, const char* nom) {
    auto* w = trouver<QWidget>(v, QString::fromLatin1(nom));
    return w && w->isVisibleTo(&v);
  }

  std::unique_ptr<DonneesEtat> donnees_;
  QString garde_;
};

// While the read is held, the screen shows the wheel and its sentence, and
// neither the report, the templates nor the failure; the window's timers run
// on time. Once the read ends, the report of the file, its part citing a
// result chosen, and a part chosen by a click in the outline.
TEST_F(LectureRapport, LEcranDitQuIlLitPuisMontreLeRapport) {
  const essais::AttenteVerrou longue(std::chrono::seconds(60));
  const struct {
    QLocale::Language langue;
    const char* lecture;
  } cas[] = {{QLocale::French, "Lecture des données…"}, {QLocale::English, "Reading the data…"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.lecture);
    essais::Langue langue(c.langue);
    std::optional<essais::VerrouExterne> verrou(std::in_place, chemin_, QStringLiteral("BEGIN EXCLUSIVE;"));
    ASSERT_TRUE(verrou->tenu());
    RapportEtat etat(*donnees_, RapportEtat::SurUnTravailleur{});
    int notifications = 0;
    QObject::connect(&etat, &RapportEtat::changed, [&] { ++notifications; });
    auto v = vueDe(etat);

    EXPECT_GE(essais::ticsPendant(400), 20);
    EXPECT_TRUE(etat.chargement());
    EXPECT_FALSE(etat.rapport());
    EXPECT_FALSE(etat.echec());
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(montre(*v, "lecture"));
    EXPECT_NE(trouver<TmRoue>(*v, QStringLiteral("lecture-roue")), nullptr);
    EXPECT_TRUE(textesVisibles(*v).contains(QString::fromUtf8(c.lecture)));
    EXPECT_FALSE(montre(*v, "rapport-plan"));
    EXPECT_FALSE(montre(*v, "rapport-debut"));
    EXPECT_FALSE(montre(*v, "rapport-echec-lecture"));
    EXPECT_FALSE(montre(*v, "rapport-ajouter"));

    verrou->lacher();
    attendreQue([&] { return !etat.chargement(); });
    attendre();
    EXPECT_EQ(notifications, 1);
    EXPECT_FALSE(etat.echec());
    ASSERT_TRUE(etat.rapport());
    // What the worker read is what a read on the window's thread gives.
    const RapportEtat lu(*donnees_);
    EXPECT_EQ(*etat.rapport(), *lu.rapport());
    EXPECT_EQ(etat.gardes().size(), 1);
    EXPECT_EQ(etat.journal().size(), lu.journal().size());
    EXPECT_EQ(etat.idChoisi(), std::optional<QString>(QStringLiteral("b")));
    EXPECT_FALSE(montre(*v, "lecture"));
    ASSERT_TRUE(montre(*v, "rapport-plan"));
    // The chosen part cites the saved result: it offers to remove it.
    EXPECT_NE(trouver<QWidget>(*v, QStringLiteral("retirer-") + garde_), nullptr);

    auto* conclusion = trouver<QWidget>(*v, QStringLiteral("plan-c"));
    ASSERT_NE(conclusion, nullptr);
    essais::cliquerSouris(conclusion);
    attendre();
    EXPECT_EQ(etat.idChoisi(), std::optional<QString>(QStringLiteral("c")));
  }
}

// The file stays locked past the wait: the screen shows the report's failure,
// not the wheel; "Réessayer" clicked tries again on a worker (the wheel, the
// window answering, then the failure again while the lock holds), then, the
// lock released, the report.
TEST_F(LectureRapport, UneLectureEchoueeMontreLEchecEtReessayerRelit) {
  const essais::AttenteVerrou courte(std::chrono::milliseconds(300));
  std::optional<essais::VerrouExterne> verrou(std::in_place, chemin_, QStringLiteral("BEGIN EXCLUSIVE;"));
  ASSERT_TRUE(verrou->tenu());
  RapportEtat etat(*donnees_, RapportEtat::SurUnTravailleur{});
  auto v = vueDe(etat);
  attendreQue([&] { return !etat.chargement(); });
  attendre();
  EXPECT_TRUE(etat.echec());
  EXPECT_FALSE(etat.rapport());
  EXPECT_FALSE(montre(*v, "lecture"));
  ASSERT_TRUE(montre(*v, "rapport-echec-lecture"));
  EXPECT_TRUE(textesVisibles(*v).contains(rapport_page::texteEchecLecture()));
  EXPECT_FALSE(montre(*v, "rapport-debut"));

  // A real click while the file is still locked: tried again, refused again.
  auto* reessayer = trouver<QWidget>(*v, QStringLiteral("rapport-reessayer"));
  ASSERT_NE(reessayer, nullptr);
  QTest::mouseClick(reessayer->window()->windowHandle(), Qt::LeftButton, {}, essais::dansLaFenetre(reessayer, {}));
  QApplication::processEvents();
  EXPECT_TRUE(etat.chargement());
  EXPECT_TRUE(montre(*v, "lecture"));
  EXPECT_FALSE(montre(*v, "rapport-echec-lecture"));
  EXPECT_GE(essais::ticsPendant(150), 7);
  attendreQue([&] { return !etat.chargement(); });
  attendre();
  EXPECT_TRUE(etat.echec());
  ASSERT_TRUE(montre(*v, "rapport-echec-lecture"));

  verrou->lacher();
  essais::cliquerSouris(trouver<QWidget>(*v, QStringLiteral("rapport-reessayer")));
  attendreQue([&] { return !etat.chargement(); });
  attendre();
  EXPECT_FALSE(etat.echec());
  ASSERT_TRUE(etat.rapport());
  EXPECT_EQ(parties(*etat.rapport()), QStringList({"Contexte", "Résultats", "Conclusion"}));
  EXPECT_FALSE(montre(*v, "rapport-echec-lecture"));
  EXPECT_TRUE(montre(*v, "rapport-plan"));
}

// The screen and its state go while the worker reads: the read that ends
// afterwards touches neither (the sanitizer build watches).
TEST_F(LectureRapport, UnEtatDetruitPendantLaLectureNeRecoitRien) {
  const essais::AttenteVerrou longue(std::chrono::seconds(60));
  std::optional<essais::VerrouExterne> verrou(std::in_place, chemin_, QStringLiteral("BEGIN EXCLUSIVE;"));
  ASSERT_TRUE(verrou->tenu());
  {
    auto parent = std::make_unique<QObject>();
    auto* etat = new RapportEtat(*donnees_, RapportEtat::SurUnTravailleur{}, parent.get());
    auto v = vueDe(*etat);
    EXPECT_GE(essais::ticsPendant(200), 10);
    EXPECT_TRUE(etat->chargement());
    v.reset();
    parent.reset();
  }
  verrou->lacher();
  attendre();
  travailleurs::pool()->waitForDone(10000);
  attendre();
  const RapportEtat apres(*donnees_);
  ASSERT_TRUE(apres.rapport());
  EXPECT_EQ(apres.rapport()->sections.size(), 3);
}

// A reread on a worker while the report is shown: the report stays until
// the worker's read is taken. A part added meanwhile on the window's thread
// (the worker's read done before it, taken after) is not lost to that older
// read: the worker reads again, and what is shown is what the file holds.
TEST_F(LectureRapport, UneEcritureFaitePendantLaRelectureLEmporte) {
  RapportEtat etat(*donnees_);
  ASSERT_TRUE(etat.rapport());
  const Rapport avant = *etat.rapport();
  // A result saved elsewhere (the analysis step): the reread brings it.
  avec([&](FichierProjet& f) {
    rapport::garder(f, 0, QStringLiteral("sexe"), Recette{Analyse::tri, {{"variable", sexe_}}, {}, std::nullopt},
                    std::nullopt);
  });
  {
    essais::PoolRetenu pool;
    etat.relireAilleurs();
    EXPECT_FALSE(etat.chargement());
    ASSERT_TRUE(etat.rapport());
    EXPECT_EQ(*etat.rapport(), avant);
    EXPECT_EQ(etat.gardes().size(), 1);
  }
  // The worker has read; its end waits in the event queue.
  travailleurs::pool()->waitForDone(10000);
  etat.choisir(QStringLiteral("c"));
  etat.ajouter(QStringLiteral("Annexe"), false);
  ASSERT_TRUE(etat.rapport());
  EXPECT_EQ(parties(*etat.rapport()), QStringList({"Contexte", "Résultats", "Conclusion", "Annexe"}));
  attendre();
  travailleurs::pool()->waitForDone(10000);
  attendre();
  ASSERT_TRUE(etat.rapport());
  EXPECT_EQ(parties(*etat.rapport()), QStringList({"Contexte", "Résultats", "Conclusion", "Annexe"}));
  EXPECT_EQ(etat.gardes().size(), 2);
  const RapportEtat lu(*donnees_);
  EXPECT_EQ(*etat.rapport(), *lu.rapport());
}

}  // namespace
}  // namespace tessamuro
