// The data state that reads its table on a worker (a national survey's takes
// seconds): the data screen says that it reads and offers nothing of the
// table meanwhile, the window keeps answering, then the rows come; a failed
// read shows the screen's error and its button reads again; a state gone
// before its read ends is left alone; a read taken meanwhile on the window's
// thread wins over the worker's. The worker is held by another program's
// lock on the file, as a long read holds it, or by a busy thread pool.
#include "features/donnees/donnees_vue.h"

#include "design/champ.h"
#include "design/composants_donnees.h"
#include "design/texte.h"
#include "features/donnees/donnees_etat.h"
#include "projet_donnees.h"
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

class LectureAilleurs : public essais::ProjetDonnees {
 protected:
  void SetUp() override {
    ProjetDonnees::SetUp();
    if (essais::VerrouExterne::commande().isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
  }

  // Shown and active; only the events queued now are run, so that a held
  // worker is not waited for.
  static std::unique_ptr<DonneesVue> vueDe(DonneesEtat& etat) {
    DonneesVue::Actions a;
    a.importer = [] {};
    a.collecte = [] {};
    auto v = std::make_unique<DonneesVue>(etat, false, std::move(a));
    v->resize(1280, 720);
    essais::montrerActive(*v);
    QApplication::processEvents();
    return v;
  }

  static QString compte(const DonneesVue& v) {
    auto* t = trouver<TmTexte>(v, QStringLiteral("compte"));
    return t ? t->texte() : QStringLiteral("<aucun>");
  }
};

// While the read is held, the screen shows the wheel and its sentence, and
// neither the grid, the search nor the error; the window's timers run on
// time. Once the read ends, the rows of the file, the count, and a search
// typed key by key in the box.
TEST_F(LectureAilleurs, LEcranDitQuIlLitPuisMontreLesLignes) {
  const essais::AttenteVerrou longue(std::chrono::seconds(60));
  const struct {
    QLocale::Language langue;
    const char* lecture;
    const char* tout;
    const char* cherche;
  } cas[] = {
      {QLocale::French, "Lecture des données…", "10 lignes sur 10", "2 lignes sur 10"},
      {QLocale::English, "Reading the data…", "10 of 10 rows", "2 of 10 rows"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.lecture);
    essais::Langue langue(c.langue);
    std::optional<essais::VerrouExterne> verrou(std::in_place, chemin_, QStringLiteral("BEGIN EXCLUSIVE;"));
    ASSERT_TRUE(verrou->tenu());
    DonneesEtat etat(chemin_, DonneesEtat::SurUnTravailleur{});
    int notifications = 0;
    QObject::connect(&etat, &DonneesEtat::changed, [&] { ++notifications; });
    auto v = vueDe(etat);

    EXPECT_GE(essais::ticsPendant(400), 20);
    EXPECT_TRUE(etat.chargement());
    EXPECT_FALSE(etat.tableau());
    EXPECT_TRUE(etat.lignes().isEmpty());
    EXPECT_EQ(notifications, 0);
    EXPECT_NE(trouver<QWidget>(*v, QStringLiteral("lecture")), nullptr);
    EXPECT_TRUE(textesVisibles(*v).contains(QString::fromUtf8(c.lecture)));
    EXPECT_EQ(v->grille(), nullptr);
    EXPECT_EQ(v->dictionnaire(), nullptr);
    EXPECT_FALSE(v->champRecherche()->isVisibleTo(v.get()));
    EXPECT_EQ(trouver<QWidget>(*v, QStringLiteral("erreur")), nullptr);

    verrou->lacher();
    attendreQue([&] { return !etat.chargement(); });
    attendre();
    EXPECT_EQ(notifications, 1);
    ASSERT_TRUE(etat.tableau());
    // What the worker read is what a read on the window's thread gives.
    EXPECT_EQ(*etat.tableau(), *etat_->tableau());
    EXPECT_EQ(etat.lignes().size(), 10);
    EXPECT_EQ(trouver<QWidget>(*v, QStringLiteral("lecture")), nullptr);
    ASSERT_NE(v->grille(), nullptr);
    EXPECT_EQ(v->grille()->parametres().nombreLignes, 10);
    EXPECT_EQ(compte(*v), QString::fromUtf8(c.tout));

    essais::cliquerSouris(v->champRecherche());
    essais::frapper(QStringLiteral("bien"));
    EXPECT_EQ(etat.recherche(), QStringLiteral("bien"));
    EXPECT_EQ(v->grille()->parametres().nombreLignes, 2);
    EXPECT_EQ(compte(*v), QString::fromUtf8(c.cherche));
  }
}

// The file stays locked past the wait: the screen shows the data error, not
// the wheel; "Réessayer" clicked reads again on a worker (the wheel, then
// the error again while the lock holds), then, the lock released, the rows.
TEST_F(LectureAilleurs, UneLectureEchoueeMontreLErreurEtReessayerRelit) {
  const essais::AttenteVerrou courte(std::chrono::milliseconds(150));
  std::optional<essais::VerrouExterne> verrou(std::in_place, chemin_, QStringLiteral("BEGIN EXCLUSIVE;"));
  ASSERT_TRUE(verrou->tenu());
  DonneesEtat etat(chemin_, DonneesEtat::SurUnTravailleur{});
  auto v = vueDe(etat);
  attendreQue([&] { return !etat.chargement(); });
  attendre();
  EXPECT_FALSE(etat.tableau());
  EXPECT_EQ(trouver<QWidget>(*v, QStringLiteral("lecture")), nullptr);
  ASSERT_NE(trouver<QWidget>(*v, QStringLiteral("erreur")), nullptr);
  EXPECT_TRUE(textesVisibles(*v).contains(QStringLiteral("Les données n'ont pas pu être lues. Réessayez.")));

  // A real click while the file is still locked: read again, refused again.
  auto* reessayer = trouver<QWidget>(*v, QStringLiteral("reessayer"));
  ASSERT_NE(reessayer, nullptr);
  QTest::mouseClick(reessayer->window()->windowHandle(), Qt::LeftButton, {},
                    essais::dansLaFenetre(reessayer, {}));
  QApplication::processEvents();
  EXPECT_TRUE(etat.chargement());
  EXPECT_NE(trouver<QWidget>(*v, QStringLiteral("lecture")), nullptr);
  EXPECT_EQ(trouver<QWidget>(*v, QStringLiteral("erreur")), nullptr);
  attendreQue([&] { return !etat.chargement(); });
  attendre();
  EXPECT_FALSE(etat.tableau());
  ASSERT_NE(trouver<QWidget>(*v, QStringLiteral("erreur")), nullptr);

  verrou->lacher();
  essais::cliquerSouris(trouver<QWidget>(*v, QStringLiteral("reessayer")));
  attendreQue([&] { return !etat.chargement(); });
  attendre();
  ASSERT_TRUE(etat.tableau());
  EXPECT_EQ(trouver<QWidget>(*v, QStringLiteral("erreur")), nullptr);
  ASSERT_NE(v->grille(), nullptr);
  EXPECT_EQ(v->grille()->parametres().nombreLignes, 10);
}

// The screen and its state go while the worker reads: the read that ends
// afterwards touches neither (the sanitizer build watches), and the file is
// whole for the next reader.
TEST_F(LectureAilleurs, UnEtatDetruitPendantLaLectureNeRecoitRien) {
  const essais::AttenteVerrou longue(std::chrono::seconds(60));
  std::optional<essais::VerrouExterne> verrou(std::in_place, chemin_, QStringLiteral("BEGIN EXCLUSIVE;"));
  ASSERT_TRUE(verrou->tenu());
  {
    auto parent = std::make_unique<QObject>();
    auto* etat = new DonneesEtat(chemin_, DonneesEtat::SurUnTravailleur{}, parent.get());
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
  DonneesEtat apres(chemin_);
  ASSERT_TRUE(apres.tableau());
  EXPECT_EQ(apres.lignes().size(), 10);
}

// A read asked of a worker while the state shows a table: the table stays
// until the worker's arrives. A read taken meanwhile on the window's thread
// (an operation's, a reread) is newer: the worker's is dropped, unless a read
// was asked again after it, which the worker then makes anew.
TEST_F(LectureAilleurs, UneLectureFaiteEntretempsLEmporte) {
  const auto table = [&] { return static_cast<const void*>(&etat_->tableau()->lignes()); };
  int notifications = 0;
  QObject::connect(etat_.get(), &DonneesEtat::changed, [&] { ++notifications; });
  const struct {
    const char* nom;
    bool relireEntretemps;
    bool redemander;
    bool nouvelleTable;  // whether the worker's read is taken
  } cas[] = {
      {"alone", false, false, true},
      {"superseded", true, false, false},
      {"asked again after", true, true, true},
      {"asked twice", false, true, true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    ASSERT_TRUE(etat_->tableau());
    std::optional<essais::PoolRetenu> occupe(std::in_place);
    etat_->relireAilleurs();
    const void* avant = table();
    EXPECT_FALSE(etat_->chargement());
    if (c.relireEntretemps) etat_->relire();
    if (c.redemander) etat_->relireAilleurs();
    const void* entretemps = table();
    EXPECT_EQ(entretemps != avant, c.relireEntretemps);
    notifications = 0;
    QApplication::processEvents();
    EXPECT_EQ(table(), entretemps);
    occupe.reset();
    attendre();
    EXPECT_EQ(table() != entretemps, c.nouvelleTable);
    EXPECT_EQ(notifications, c.nouvelleTable ? 1 : 0);
    ASSERT_TRUE(etat_->tableau());
    EXPECT_EQ(etat_->lignes().size(), 10);
    EXPECT_FALSE(etat_->chargement());
  }
}

// The rows a worker computes with its read are for the search, sort and
// filters of the moment it was asked; a search typed meanwhile is what the
// rows shown follow once the read is taken.
TEST_F(LectureAilleurs, UneRechercheTapeePendantLaLectureVautPourLesLignes) {
  const void* avant = &etat_->tableau()->lignes();
  {
    essais::PoolRetenu retenu;
    etat_->relireAilleurs();
    etat_->chercher(QStringLiteral("bien"));
    EXPECT_EQ(etat_->lignes().size(), 2);
    retenu.relacher();
  }
  attendre();
  ASSERT_TRUE(etat_->tableau());
  EXPECT_NE(&etat_->tableau()->lignes(), avant);
  ASSERT_EQ(etat_->lignes().size(), 2);
  for (const Ligne* l : etat_->lignes()) {
    EXPECT_GE(l, etat_->tableau()->lignes().data());
    EXPECT_LT(l, etat_->tableau()->lignes().data() + etat_->tableau()->lignes().size());
  }
}

}  // namespace
}  // namespace tessamuro
