// The analysis screen over a survey of 6,000 variables, driven with the
// keyboard and the mouse: the variable search typed key by key, the list
// scrolled to its last variable and tapped, and the tick dialog of a list
// role scrolled and ticked from the keyboard. A search changes the list
// alone; the list and the dialog make only the rows near what they show.
#include "features/analyse/analyse_choix.h"
#include "features/analyse/analyse_vue.h"

#include "design/champ.h"
#include "design/composants_collecte.h"
#include "design/composants_donnees.h"
#include "design/bouton.h"
#include "design/formulaire.h"
#include "features/donnees/donnees_etat.h"
#include "qt/grand_projet.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace tessamuro {
namespace {

constexpr int variables = 6000;
// More rows than this made at once means the whole list was made.
constexpr int lignesFaitesMax = 300;

class SixMilleVariables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dossier_ = new QTemporaryDir;
    chemin_ = new QString(dossier_->filePath(QStringLiteral("dhs.tessamuro")));
    essais::fabriquerGrandProjet(*chemin_, variables, 12);
  }
  static void TearDownTestSuite() {
    delete chemin_;
    delete dossier_;
  }

  void SetUp() override {
    donnees_ = std::make_unique<DonneesEtat>(*chemin_);
    ASSERT_TRUE(donnees_->tableau());
    ASSERT_EQ(donnees_->tableau()->variables().size(), variables);
    analyse_ = std::make_unique<AnalyseEtat>(*donnees_);
  }

  void TearDown() override {
    vue_.reset();
    essais::attendre();
  }

  void montrer(Analyse a) {
    analyse_->montrer(a);
    finir();
    vue_ = std::make_unique<AnalyseVue>(*analyse_, false, false, AnalyseVue::Actions{});
    vue_->resize(1280, 800);
    essais::montrerActive(*vue_);
    finir();
    essais::attendre();
  }

  void finir() {
    while (analyse_->occupe()) {
      QSignalSpy fin(analyse_.get(), &AnalyseEtat::changed);
      ASSERT_TRUE(fin.wait(60000));
    }
  }

  TmVolet* volet() const { return essais::trouver<TmVolet>(*vue_, "variables"); }
  QScrollArea* zoneDuVolet() const { return volet()->findChild<QScrollArea*>(); }
  QList<TmLigneVariable*> lignes() const {
    QList<TmLigneVariable*> r;
    for (auto* l : volet()->findChildren<TmLigneVariable*>())
      if (l->isVisible()) r << l;
    return r;
  }
  TmLigneVariable* ligne(const QString& nom) const {
    for (auto* l : lignes())
      if (l->nom() == nom) return l;
    return nullptr;
  }

  static QTemporaryDir* dossier_;
  static QString* chemin_;
  std::unique_ptr<DonneesEtat> donnees_;
  std::unique_ptr<AnalyseEtat> analyse_;
  std::unique_ptr<AnalyseVue> vue_;
};

QTemporaryDir* SixMilleVariables::dossier_ = nullptr;
QString* SixMilleVariables::chemin_ = nullptr;

TEST_F(SixMilleVariables, RechercheTapeeTouchePourTouche) {
  essais::Langue fr(QLocale::French);
  montrer(Analyse::tri);
  auto* champ = essais::trouver<TmChamp>(*volet(), "recherche");
  ASSERT_NE(champ, nullptr);
  EXPECT_LE(lignes().size(), lignesFaitesMax);
  const QPointer<QWidget> choix = essais::trouver<QWidget>(*vue_, "choix");
  ASSERT_TRUE(choix);
  essais::cliquerSouris(champ->editeur());
  essais::frapper(QStringLiteral("v0123"));
  EXPECT_EQ(analyse_->recherche(), QStringLiteral("v0123"));
  EXPECT_EQ(essais::texteDe(champ), QStringLiteral("v0123"));
  EXPECT_EQ(QApplication::focusWidget(), champ->editeur());
  EXPECT_EQ(essais::caret(), 5);
  ASSERT_EQ(lignes().size(), 1);
  EXPECT_EQ(lignes().front()->nom(), essais::grand_projet::libelle(122));
  // Typing searched; it chose nothing: the pickers and the result stayed.
  EXPECT_TRUE(choix);
  // Rubbed out: every variable again, of which only those near the view are made.
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    essais::attendre();
  }
  EXPECT_EQ(analyse_->recherche(), QString());
  EXPECT_GE(lignes().size(), 10);
  EXPECT_LE(lignes().size(), lignesFaitesMax);
  EXPECT_GE(zoneDuVolet()->verticalScrollBar()->maximum(), (variables - 50) * lignes().front()->height());
  EXPECT_TRUE(choix);
}

TEST_F(SixMilleVariables, LaListeDefileJusquALaDerniereVariable) {
  essais::Langue fr(QLocale::French);
  montrer(Analyse::tri);
  QScrollArea* zone = zoneDuVolet();
  QWidget* vue = zone->viewport();
  // The wheel, then the bar dragged to its end.
  for (int k = 0; k < 20; ++k) {
    const QPoint centre = vue->rect().center();
    QWheelEvent molette(centre, vue->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(vue, &molette);
    essais::attendre();
  }
  EXPECT_GT(zone->verticalScrollBar()->value(), 0);
  zone->verticalScrollBar()->setValue(zone->verticalScrollBar()->maximum());
  essais::attendre();
  EXPECT_LE(lignes().size(), lignesFaitesMax);
  const QString derniere = essais::grand_projet::libelle(variables - 1);
  TmLigneVariable* l = ligne(derniere);
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(vue->rect().contains(l->mapTo(vue, l->rect().center())));
  // The last variable, a multiple choice, goes into the frequency table.
  essais::cliquerSouris(l);
  finir();
  essais::attendre();
  ASSERT_NE(analyse_->variable(QStringLiteral("variable")), nullptr);
  EXPECT_EQ(analyse_->variable(QStringLiteral("variable"))->nom, essais::grand_projet::nom(variables - 1));
  ASSERT_NE(ligne(derniere), nullptr);
  EXPECT_TRUE(ligne(derniere)->choisie());
}

TEST_F(SixMilleVariables, DialogueDesItemsAuClavier) {
  essais::Langue fr(QLocale::French);
  montrer(Analyse::fiabilite);
  essais::cliquerSouris(essais::trouver<TmBouton>(*vue_, "choisirVariables"));
  essais::attendre();
  QDialog* dialogue = nullptr;
  for (auto* x : vue_->window()->findChildren<QDialog*>(QStringLiteral("dialogueVariables")))
    if (x->isVisible()) dialogue = x;
  ASSERT_NE(dialogue, nullptr);
  const auto rangees = [&] {
    QList<TmChoix*> r;
    for (auto* x : dialogue->findChildren<TmChoix*>())
      if (x->isVisible()) r << x;
    return r;
  };
  const auto rangee = [&](const QString& nom) -> TmChoix* {
    for (auto* x : rangees())
      if (x->nom() == nom) return x;
    return nullptr;
  };
  // 1,200 numbers are candidates: a screenful or so is made.
  EXPECT_LE(rangees().size(), lignesFaitesMax);
  auto* zone = dialogue->findChild<QScrollArea*>();
  ASSERT_NE(zone, nullptr);
  zone->verticalScrollBar()->setValue(zone->verticalScrollBar()->maximum());
  essais::attendre();
  // The last two numbers: variables 5,998 and 5,997 (k = 5997, 5996).
  const QString avantDerniere = essais::grand_projet::libelle(5996);
  const QString derniere = essais::grand_projet::libelle(5997);
  ASSERT_NE(rangee(avantDerniere), nullptr);
  essais::cliquerSouris(rangee(avantDerniere));
  essais::attendre();
  ASSERT_EQ(QApplication::focusWidget(), rangee(avantDerniere));
  EXPECT_TRUE(rangee(avantDerniere)->parametres().choisi);
  const int decale = zone->verticalScrollBar()->value();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), rangee(derniere));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  essais::attendre();
  EXPECT_EQ(QApplication::focusWidget(), rangee(derniere));
  EXPECT_TRUE(rangee(derniere)->parametres().choisi);
  EXPECT_EQ(zone->verticalScrollBar()->value(), decale);
  EXPECT_EQ(analyse_->items().size(), 2);
  EXPECT_LE(rangees().size(), lignesFaitesMax);
  dialogue->close();
  essais::attendre();
}

}  // namespace
}  // namespace tessamuro
