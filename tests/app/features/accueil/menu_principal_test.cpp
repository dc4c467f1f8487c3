// The home screen's application menu: its rows in both languages, the
// language chooser that rebuilds the whole application in place, the about
// row, and a PNG of the open menu.
#include "features/accueil/menu_principal.h"

#include "app.h"
#include "design/barres.h"
#include "design/formulaire.h"
#include "design/menu_application.h"
#include "design/texte.h"
#include "features/accueil/accueil_page.h"
#include "features/apropos/apropos_page.h"
#include "l10n/app_localizations.h"

#include "qt/attendre.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

// The listing and received files run on workers: waited for.
using essais::tourner;

class MenuPrincipal : public ::testing::Test {
 protected:
  void SetUp() override {
    ObjetsDuLancement o;
    o.dossierProjets = racine_.filePath("projets");
    o.depot = std::make_unique<DepotProjets>(o.dossierProjets);
    o.langue = ReglageLangue::lire(racine_.filePath("support"));
    o.langue->choisir(Langue::francais);
    app_ = std::make_unique<TessamuroApp>(std::move(o));
    app_->resize(1280, 860);
    app_->show();
    tourner();
  }

  TmMenuApplication* ouvrirMenu() {
    auto* bouton = app_->findChild<TmBoutonMenu*>("bouton-menu");
    if (!bouton) return nullptr;
    QTest::mouseClick(bouton->bouton(), Qt::LeftButton);
    tourner();
    for (auto* m : app_->findChildren<TmMenuApplication*>())
      if (m->estOuvert()) return m;
    return nullptr;
  }

  // The menu's rows and group headings, in order, groups written "# ".
  static QStringList lignes(TmMenuApplication* menu) {
    QStringList r;
    for (auto* w : menu->panneau()->findChildren<QWidget*>()) {
      if (auto* g = qobject_cast<TmGroupeMenu*>(w)) r << "# " + g->nomSemantique();
      else if (auto* l = qobject_cast<TmLigneMenu*>(w)) r << l->text();
    }
    return r;
  }

  static QStringList textes(const QWidget& w) {
    QStringList r;
    for (auto* t : w.findChildren<TmTexte*>())
      if (t->isVisibleTo(&w)) r << t->texte();
    return r;
  }

  QTemporaryDir racine_;
  std::unique_ptr<TessamuroApp> app_;
};

TEST_F(MenuPrincipal, RangsDansLesDeuxLanguesEtChangementDeLangueEnPlace) {
  const struct {
    const char* code;
    QStringList lignes;
    const char* titre;
  } cas[] = {
      {"FR",
       {"# Projets et questionnaires", "Nouveau projet", "Créer un questionnaire", "Modèles", "Ouvrir un fichier",
        "# Réglages et aide", "Paramètres", "Guide et documentation", "À propos"},
       "Vos projets"},
      {"EN",
       {"# Projects and questionnaires", "New project", "Create a questionnaire", "Templates", "Open a file",
        "# Settings and help", "Settings", "Guide and documentation", "About"},
       "Your projects"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.code);
    EXPECT_TRUE(textes(*app_).contains(c.titre));
    auto* menu = ouvrirMenu();
    ASSERT_TRUE(menu);
    // Taken now: the menu may be deleted while events run below.
    QPointer<TmMenuApplication> garde(menu);
    // Without a backend neither the account block nor the assistant row.
    EXPECT_EQ(lignes(menu), c.lignes);
    EXPECT_FALSE(menu->findChild<TmInvitationCompte*>());
    auto* choix = menu->findChild<TmChoixLangue*>("choix-langue");
    ASSERT_TRUE(choix);
    EXPECT_EQ(choix->index(), QString(c.code) == "EN" ? 1 : 0);
    EXPECT_EQ(choix->nomSemantique(),
              QString(c.code) == "EN" ? "Application language" : "Langue de l'application");
    const int autre = QString(c.code) == "EN" ? 0 : 1;
    QTest::mouseClick(choix->langues()[autre], Qt::LeftButton);
    // The menu closes first, then the whole application turns to the other language.
    EXPECT_FALSE(menu->estOuvert());
    tourner();
    EXPECT_EQ(AppLocalizations::of().localeName(), autre == 1 ? "en" : "fr");
    EXPECT_TRUE(textes(*app_).contains(autre == 1 ? "Your projects" : "Vos projets"));
    QFile f(racine_.filePath("support/langue.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().trimmed(), autre == 1 ? "en" : "fr");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !garde; }, 2000));
  }
}

TEST_F(MenuPrincipal, AProposEtModelesDepuisLeMenu) {
  auto* menu = ouvrirMenu();
  ASSERT_TRUE(menu);
  // Taken at each opening: the menu may be deleted while events run.
  QPointer<TmMenuApplication> garde(menu);
  auto* modeles = [&]() -> TmLigneMenu* {
    for (auto* l : menu->findChildren<TmLigneMenu*>())
      if (l->text() == "Modèles") return l;
    return nullptr;
  }();
  ASSERT_TRUE(modeles);
  QTest::mouseClick(modeles, Qt::LeftButton);
  EXPECT_FALSE(menu->estOuvert());
  tourner();
  auto* accueil = app_->findChild<AccueilPage*>();
  ASSERT_TRUE(accueil);
  EXPECT_EQ(accueil->etat().destination(), 1);

  ASSERT_TRUE(QTest::qWaitFor([&] { return !garde; }, 2000));
  menu = ouvrirMenu();
  ASSERT_TRUE(menu);
  garde = menu;
  // The guide is the fourth destination of a wide window.
  for (auto* l : menu->findChildren<TmLigneMenu*>())
    if (l->text() == "Guide et documentation") QTest::mouseClick(l, Qt::LeftButton);
  tourner();
  EXPECT_EQ(accueil->etat().destination(), 3);

  ASSERT_TRUE(QTest::qWaitFor([&] { return !garde; }, 2000));
  menu = ouvrirMenu();
  ASSERT_TRUE(menu);
  auto* apropos = menu->findChild<TmLigneMenu*>("menu-apropos");
  ASSERT_TRUE(apropos);
  QTest::mouseClick(apropos, Qt::LeftButton);
  tourner();
  auto* page = accueil->findChild<AProposPage*>();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->isVisible());
  page->retour();
  tourner();
  EXPECT_FALSE(accueil->findChild<AProposPage*>());
}

// Each row drawn with its own icon: compared with a row built with the
// expected icon, the same label and the same place in the menu.
TEST_F(MenuPrincipal, IconesDesRangs) {
  const struct {
    const char* libelle;
    const char* icone;
  } cas[] = {
      {"Nouveau projet", "add"},         {"Créer un questionnaire", "note"}, {"Modèles", "dashboard"},
      {"Ouvrir un fichier", "upload_file"}, {"Paramètres", "settings"},       {"Guide et documentation", "book"},
      {"À propos", "info"},
  };
  auto* menu = ouvrirMenu();
  ASSERT_TRUE(menu);
  for (const auto& c : cas) {
    SCOPED_TRACE(c.libelle);
    TmLigneMenu* rang = nullptr;
    for (auto* l : menu->findChildren<TmLigneMenu*>())
      if (l->text() == QString::fromUtf8(c.libelle)) rang = l;
    ASSERT_TRUE(rang);
    TmLigneMenu temoin(QString::fromLatin1(c.icone), QString::fromUtf8(c.libelle), {}, rang->parentWidget());
    temoin.setGeometry(rang->geometry());
    EXPECT_TRUE(rang->grab().toImage() == temoin.grab().toImage());
  }
}

// "Settings" leads to the account screen: it is in the menu exactly when
// that screen is given, with its icon, and it opens it.
TEST_F(MenuPrincipal, ParametresSeulementAvecLEcranDuCompte) {
  for (bool ecran : {false, true}) {
    SCOPED_TRACE(ecran);
    int ouvertures = 0;
    ActionsMenuPrincipal a;
    if (ecran) a.ouvrirCompte = [&ouvertures] { ++ouvertures; };
    auto* menu = TmMenuApplication::ouvrir(app_.get(), [&a](TmMenuApplication& m) { return lignesMenuPrincipal(m, a); });
    tourner();
    TmLigneMenu* parametres = nullptr;
    for (auto* l : menu->findChildren<TmLigneMenu*>())
      if (l->text() == "Paramètres") parametres = l;
    ASSERT_EQ(parametres != nullptr, ecran);
    if (!ecran) {
      menu->fermer();
      tourner();
      continue;
    }
    {
      TmLigneMenu temoin(QStringLiteral("settings"), "Paramètres", {}, parametres->parentWidget());
      temoin.setGeometry(parametres->geometry());
      EXPECT_TRUE(parametres->grab().toImage() == temoin.grab().toImage());
    }
    QTest::mouseClick(parametres, Qt::LeftButton);
    tourner();
    EXPECT_EQ(ouvertures, 1);
  }
}

TEST_F(MenuPrincipal, RenduDuMenuOuvert) {
  const QString sortie = QStringLiteral(TM_SORTIES_TESTS "/accueil");
  QDir().mkpath(sortie);
  auto* menu = ouvrirMenu();
  ASSERT_TRUE(menu);
  ASSERT_TRUE(app_->grab().toImage().save(sortie + "/menu-principal.png"));
}

}  // namespace
}  // namespace tessamuro
