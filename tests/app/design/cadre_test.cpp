// Behaviours of the form controls, the application menu, the page frame and
// the menus with their options sheet.
#include "design/composants.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include <algorithm>

namespace tessamuro {
namespace {

class Cadre : public ::testing::Test {
 protected:
  void SetUp() override {
    TmTheme::appliquer(&fenetre, TmTheme::clair());
    fenetre.resize(1000, 700);
    fenetre.show();
  }
  void compacte() { TmTheme::appliquer(&fenetre, TmTheme::mobile(TmTheme::clair())); }
  template <class W>
  W* poser(W* w, QSize taille = {400, 0}) {
    w->setParent(&fenetre);
    if (taille.height() == 0) taille.setHeight(qMax(w->sizeHint().height(), 48));
    w->setGeometry(QRect(QPoint(10, 10), taille));
    w->show();
    TmTheme::appliquer(&fenetre, TmTheme::de(&fenetre));
    QApplication::processEvents();
    return w;
  }
  static QAccessible::State etat(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->state(); }
  QWidget fenetre;
};

// ---------------------------------------------------------------------------
// Form controls

TEST_F(Cadre, InterrupteurDemandeLeContraireSansChangerSeul) {
  auto* inter = poser(new TmInterrupteur("Réponses anonymes", true));
  QList<bool> demandes;
  inter->setSurChangement([&](bool v) { demandes << v; });
  // A tap on the label, far from the switch.
  QTest::mouseClick(inter, Qt::LeftButton, {}, QPoint(inter->width() - 10, inter->height() / 2));
  EXPECT_EQ(demandes, QList<bool>{false});
  EXPECT_TRUE(inter->valeur());  // still on until the caller rebuilds it
  QTest::mouseClick(inter, Qt::LeftButton, {}, inter->zoneInterrupteur().center());
  EXPECT_EQ(demandes, QList<bool>({false, false}));
  inter->setValeur(false);
  inter->setFocus(Qt::TabFocusReason);
  QTest::keyClick(inter, Qt::Key_Space);
  EXPECT_EQ(demandes.last(), true);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(inter);
  EXPECT_EQ(a->text(QAccessible::Name), "Réponses anonymes");
  EXPECT_TRUE(a->state().checkable);
  EXPECT_FALSE(a->state().checked);
  EXPECT_GE(inter->height(), 48);
}

TEST_F(Cadre, SelecteurValeurAbsentePuisPresente) {
  auto* s = new TmSelecteur("Rôle");
  s->setOptions({TmOption::de(1, "Lecteur"), TmOption::de(2, "Éditeur"), TmOption::de(3, "Propriétaire")});
  s->setAide("Choisir un rôle");
  s->setValeur(7);
  poser(s);
  EXPECT_EQ(s->indexAffiche(), -1);
  EXPECT_EQ(s->liste()->placeholderText(), "Choisir un rôle");
  s->setValeur(2);
  EXPECT_EQ(s->indexAffiche(), 1);
  // Another list of options while keeping the value: rebuilt, value still shown.
  s->setOptions({TmOption::de(2, "Éditeur"), TmOption::de(3, "Propriétaire")});
  EXPECT_EQ(s->indexAffiche(), 0);
  s->setOptions({TmOption::de(3, "Propriétaire")});
  EXPECT_EQ(s->indexAffiche(), -1);
  EXPECT_EQ(s->liste()->accessibleName(), "Rôle");
}

// An option whose value is the empty text ("no technique") is shown chosen
// once the caller gives that value after the options.
TEST_F(Cadre, SelecteurValeurVide) {
  auto* s = new TmSelecteur("Technique");
  s->setOptions({TmOption::de(QString(), "Aucune technique"), TmOption::de(QStringLiteral("quotas"), "Par quotas")});
  EXPECT_EQ(s->indexAffiche(), -1);
  s->setValeur(QString());
  poser(s);
  EXPECT_EQ(s->indexAffiche(), 0);
}

TEST_F(Cadre, SelecteurRapporteLaValeurChoisieEtGardeSonChoix) {
  auto* s = new TmSelecteur("Ordre");
  s->setOptions({TmOption::de(QStringLiteral("a"), "Croissant"), TmOption::de(QStringLiteral("d"), "Décroissant")});
  s->setValeur(QStringLiteral("a"));
  QVariantList choix;
  s->setSurChangement([&](const QVariant& v) { choix << v; });
  poser(s);
  s->liste()->setFocus();
  QTest::keyClick(s->liste(), Qt::Key_Down);
  EXPECT_EQ(choix, QVariantList{QStringLiteral("d")});
  // The caller rebuilds with the same value: the field keeps the user's choice.
  s->setValeur(QStringLiteral("a"));
  EXPECT_EQ(s->indexAffiche(), 1);
}

// The wheel over a closed field scrolls the page it stands in and never
// turns the choice: not when the keyboard is elsewhere, not when it is in the
// field (reached by Tab, or left there by a pick with the mouse). Keys still
// change it.
TEST_F(Cadre, SelecteurFermeLaisseLaMoletteALaPage) {
  auto* zone = new QScrollArea;
  auto* contenu = new QWidget;
  auto* colonne = new QVBoxLayout(contenu);
  auto* s = new TmSelecteur("En colonne");
  s->setOptions({TmOption::de(1, "Sexe"), TmOption::de(2, "Âge"), TmOption::de(3, "Région")});
  s->setValeur(1);
  QVariantList choix;
  s->setSurChangement([&](const QVariant& v) { choix << v; });
  colonne->addWidget(s);
  colonne->addSpacing(1500);
  zone->setWidget(contenu);
  zone->setWidgetResizable(true);
  poser(zone, {400, 300});
  auto* autre = new QPushButton("ailleurs", &fenetre);
  autre->show();
  fenetre.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
  autre->setFocus();
  QApplication::processEvents();
  const auto defilementApres = [&](const char* quand) {
    zone->verticalScrollBar()->setValue(0);
    essais::tournerMolette(s->liste(), -1);
    EXPECT_GT(zone->verticalScrollBar()->value(), 0) << quand;  // the page scrolled instead
    EXPECT_TRUE(choix.isEmpty()) << quand;
    EXPECT_EQ(s->indexAffiche(), 0) << quand;
  };
  defilementApres("focus elsewhere");
  EXPECT_TRUE(autre->hasFocus());  // and the wheel took no focus
  // The keyboard goes into the field, by Tab.
  for (int i = 0; i < 4 && !s->liste()->hasFocus(); ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(s->liste()->hasFocus());
  defilementApres("focus in the field");
  EXPECT_TRUE(s->liste()->hasFocus());
  // A pick with the mouse leaves the keyboard in the field.
  essais::choisirAuClic(s, "Région");
  ASSERT_EQ(choix, QVariantList{3});
  choix.clear();
  ASSERT_TRUE(s->liste()->hasFocus());
  zone->verticalScrollBar()->setValue(0);
  essais::tournerMolette(s->liste(), 2);  // up, then
  essais::tournerMolette(s->liste(), -1);
  EXPECT_TRUE(choix.isEmpty());
  EXPECT_EQ(s->indexAffiche(), 2);
  EXPECT_GT(zone->verticalScrollBar()->value(), 0);
  // Keys still choose.
  QTest::keyClick(s->liste(), Qt::Key_Up);
  EXPECT_EQ(choix, QVariantList{2});
}

// The list opens as a list of up to ten rows under the field, whatever the
// current choice, not as a menu cut to a few rows by the window's top.
TEST_F(Cadre, SelecteurListeOuverteDeDixLignes) {
  auto* s = new TmSelecteur("Nombre de groupes");
  QList<TmOption> options;
  for (int i = 2; i <= 13; ++i) options << TmOption::de(i, QString::number(i));
  s->setOptions(options);
  s->setValeur(13);  // the last option: a menu over the field would put the others above it
  poser(s, {200, 0});
  QTest::mouseClick(s->liste(), Qt::LeftButton);
  QAbstractItemView* vue = s->liste()->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(vue->window()));
  const int ligne = vue->sizeHintForRow(0);
  EXPECT_GE(ligne, 40);
  EXPECT_GE(vue->viewport()->height(), 10 * ligne);
  EXPECT_GE(vue->window()->geometry().top(), s->liste()->mapToGlobal(QPoint(0, 0)).y());  // under the field's top
  s->liste()->hidePopup();
}

// A field of 6,000 options (every variable of a large survey): all listed,
// each one line high, the one tapped in the opened list chosen, its value
// reported; the field keeps the width its column gives it.
TEST_F(Cadre, SelecteurDeSixMilleOptions) {
  auto* s = new TmSelecteur("Variable");
  s->setLargeurVoulue(260);
  QList<TmOption> options;
  for (int i = 0; i < 6000; ++i)
    options << TmOption::de(QStringLiteral("id%1").arg(i), QStringLiteral("Région de résidence %1").arg(i),
                            QStringLiteral("label_rounded"));
  s->setOptions(options);
  s->setValeur(QStringLiteral("id5998"));
  QVariant choisie;
  s->setSurChangement([&](const QVariant& v) { choisie = v; });
  poser(s, {260, 0});
  EXPECT_EQ(s->liste()->count(), 6000);
  EXPECT_EQ(s->texteAffiche(), QStringLiteral("Région de résidence 5998"));
  EXPECT_LE(s->width(), 260);
  essais::choisirAuClic(s, QStringLiteral("Région de résidence 5999"));
  EXPECT_EQ(choisie, QVariant(QStringLiteral("id5999")));
  EXPECT_EQ(s->indexAffiche(), 5999);
  QAbstractItemView* vue = s->liste()->view();
  EXPECT_EQ(vue->sizeHintForRow(0), vue->sizeHintForRow(5999));
}

// The rows of a long list are made once for its options: the same options
// given again, a value, the theme applied as the field is shown, keep them
// and the user's choice; other names or another icon colour make them again.
TEST_F(Cadre, SelecteurGardeSesLignesTantQueSesOptionsRestent) {
  auto* s = new TmSelecteur("Variable");
  const auto options = [](const QString& prefixe) {
    QList<TmOption> o;
    for (int i = 0; i < 500; ++i)
      o << TmOption::de(QStringLiteral("id%1").arg(i), prefixe + QString::number(i), QStringLiteral("label_rounded"));
    return o;
  };
  s->setOptions(options(QStringLiteral("Région ")));
  s->setValeur(QStringLiteral("id3"));
  poser(s, {260, 0});
  auto* modele = qobject_cast<QStandardItemModel*>(s->liste()->model());
  ASSERT_NE(modele, nullptr);
  QStandardItem* premiere = modele->item(0);
  const auto couleurIcone = [&] {
    const QImage image = s->liste()->itemIcon(0).pixmap(20, 20).toImage();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) == 255) return QColor(image.pixel(x, y));
    return QColor();
  };
  const QColor claire = couleurIcone();
  essais::choisirAuClic(s, QStringLiteral("Région 7"));
  ASSERT_EQ(s->indexAffiche(), 7);

  s->setOptions(options(QStringLiteral("Région ")));
  s->setValeur(QStringLiteral("id3"));
  EXPECT_EQ(modele->item(0), premiere);
  EXPECT_EQ(s->indexAffiche(), 7);  // the caller's build keeps the user's choice
  s->setValeur(QStringLiteral("id12"));
  EXPECT_EQ(modele->item(0), premiere);
  EXPECT_EQ(s->texteAffiche(), QStringLiteral("Région 12"));

  s->setOptions(options(QStringLiteral("District ")));
  EXPECT_EQ(modele->rowCount(), 500);
  EXPECT_EQ(s->liste()->itemText(499), QStringLiteral("District 499"));
  EXPECT_EQ(s->texteAffiche(), QStringLiteral("District 12"));

  TmTheme::appliquer(&fenetre, TmTheme::sombre());
  QApplication::processEvents();
  EXPECT_NE(couleurIcone(), claire);
  EXPECT_EQ(couleurIcone(), TmTheme::sombre().couleur(TmCouleur::onSurfaceVariant).rgb());
  EXPECT_EQ(s->texteAffiche(), QStringLiteral("District 12"));
}

// A choice whose handler gives the field new options (a sheet rebuilt after
// the level it stored): the field reports the choice and shows the new list.
TEST_F(Cadre, SelecteurRefaitSesOptionsPendantLeChoix) {
  auto* s = new TmSelecteur("Type");
  const auto options = [](int n) {
    QList<TmOption> o;
    for (int i = 0; i < n; ++i) o << TmOption::de(i, QStringLiteral("Niveau %1").arg(i));
    return o;
  };
  s->setOptions(options(300));
  s->setValeur(0);
  QList<QVariant> choisies;
  s->setSurChangement([&](const QVariant& v) {
    choisies << v;
    s->setOptions(options(301));
    s->setValeur(v);
  });
  poser(s, {260, 0});
  essais::choisirAuClic(s, QStringLiteral("Niveau 2"));
  essais::attendre();
  EXPECT_EQ(choisies, QList<QVariant>{2});
  EXPECT_EQ(s->liste()->count(), 301);
  EXPECT_EQ(s->texteAffiche(), QStringLiteral("Niveau 2"));
}

TEST_F(Cadre, OngletsDefilentEtSuiventLIndex) {
  QStringList libelles;
  for (int i = 1; i <= 12; ++i) libelles << QStringLiteral("Onglet numéro %1").arg(i);
  auto* o = new TmOnglets(libelles);
  QList<int> choix;
  o->setSurChoix([&](int i) { choix << i; });
  poser(o, {300, 48});
  EXPECT_GT(o->defilement()->horizontalScrollBar()->maximum(), 0);
  QTest::mouseClick(o->onglets()[0], Qt::LeftButton);
  QTest::mouseClick(o->onglets()[0], Qt::LeftButton);  // also when already selected
  EXPECT_EQ(choix, QList<int>({0, 0}));
  EXPECT_TRUE(etat(o->onglets()[0]).selected);  // index unchanged by the taps
  o->setIndex(8);
  EXPECT_FALSE(etat(o->onglets()[0]).selected);
  EXPECT_TRUE(etat(o->onglets()[8]).selected);
  EXPECT_GT(o->defilement()->horizontalScrollBar()->value(), 0);
}

// A strip wider than its place shows an arrow on the side where tabs are cut;
// the arrow brings the cut tab wholly into sight. Wide enough, no arrow.
TEST_F(Cadre, OngletsCoupesMontrentUneFleche) {
  const QStringList libelles{"Tri à plat", "Tableau croisé", "Comparer des moyennes", "Corrélations",
                             "Fiabilité d'une échelle", "Aller plus loin", "Indicateurs", "Codage qualitatif"};
  auto* o = poser(new TmOnglets(libelles), {700, 48});
  QApplication::processEvents();
  const auto visible = [o](int i) {
    const QRect r(o->onglets()[i]->mapTo(o->defilement()->viewport(), QPoint(0, 0)), o->onglets()[i]->size());
    return o->defilement()->viewport()->rect().contains(r);
  };
  EXPECT_FALSE(o->flechePrecedente()->isVisible());
  ASSERT_TRUE(o->flecheSuivante()->isVisible());
  int coupe = 0;
  while (visible(coupe)) ++coupe;
  ASSERT_LT(coupe, libelles.size());
  QTest::mouseClick(o->flecheSuivante(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(visible(coupe));
  EXPECT_TRUE(o->flechePrecedente()->isVisible());
  while (o->flecheSuivante()->isVisible()) {
    QTest::mouseClick(o->flecheSuivante(), Qt::LeftButton);
    QApplication::processEvents();
  }
  EXPECT_TRUE(visible(int(libelles.size()) - 1));
  QTest::mouseClick(o->flechePrecedente(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(o->flecheSuivante()->isVisible());
  o->setGeometry(10, 10, 980, 48);
  o->defilement()->horizontalScrollBar()->setValue(0);
  QApplication::processEvents();
  auto* large = poser(new TmOnglets(libelles.mid(0, 3)), {700, 48});
  EXPECT_FALSE(large->flechePrecedente()->isVisible());
  EXPECT_FALSE(large->flecheSuivante()->isVisible());
}

// A strip made with its tab chosen before it has its place, as a screen
// builds it, then laid out at its width (and later at another): the chosen
// tab shows whole, and an arrow shows exactly on a side where a tab is cut.
TEST_F(Cadre, OngletsMontrentLOngletChoisiEntier) {
  const QStringList francais{"Tri à plat", "Tableau croisé", "Moyennes", "Corrélations", "Fiabilité d'une échelle",
                             "Aller plus loin", "Indicateurs", "Codage qualitatif"};
  const QStringList anglais{"Frequencies", "Crosstab", "Means", "Correlations", "Scale reliability",
                            "Go further", "Indicators", "Qualitative coding"};
  const struct {
    const char* nom;
    TmTheme theme;
  } themes[] = {{"clair", TmTheme::clair()}, {"contraste sombre", TmTheme::contrasteSombre()}};
  const auto verifier = [](TmOnglets* o, int choisi) {
    QWidget* vue = o->defilement()->viewport();
    const auto rect = [&](int i) {
      return QRect(o->onglets()[i]->mapTo(vue, QPoint(0, 0)), o->onglets()[i]->size());
    };
    EXPECT_TRUE(vue->rect().contains(rect(choisi))) << "choisi " << choisi << " dans " << vue->width();
    bool coupeAGauche = false, coupeADroite = false;
    for (int i = 0; i < o->onglets().size(); ++i) {
      coupeAGauche |= rect(i).left() < 0;
      coupeADroite |= rect(i).right() > vue->rect().right();
    }
    EXPECT_EQ(o->flechePrecedente()->isVisible(), coupeAGauche) << o->defilement()->horizontalScrollBar()->value();
    EXPECT_EQ(o->flecheSuivante()->isVisible(), coupeADroite) << o->defilement()->horizontalScrollBar()->value();
    if (!coupeAGauche && !coupeADroite) EXPECT_EQ(o->defilement()->horizontalScrollBar()->value(), 0);
    // Scrolled no further than the chosen tab needs, whatever width the
    // strip had before: the tabs stay where the strip's start puts them.
    const QRect place = o->onglets()[choisi]->geometry();
    EXPECT_EQ(o->defilement()->horizontalScrollBar()->value(), std::max(0, place.right() + 1 - vue->width()));
  };
  for (const auto& t : themes) {
    TmTheme::appliquer(&fenetre, t.theme);
    for (const QStringList* libelles : {&francais, &anglais}) {
      for (const int choisi : {0, 3, 7}) {
        for (const int largeur : {300, 520, 700, 760, 980}) {
          SCOPED_TRACE(testing::Message() << t.nom << ' ' << libelles->first().toStdString() << " onglet " << choisi
                                          << " largeur " << largeur);
          auto* o = new TmOnglets(*libelles);
          o->setIndex(choisi);
          poser(o, {largeur, 48});
          QApplication::processEvents();
          verifier(o, choisi);
          // The window made narrower, then wider again.
          for (const int autre : {largeur / 2 + 100, largeur}) {
            o->setGeometry(10, 10, autre, 48);
            QApplication::processEvents();
            verifier(o, choisi);
          }
          delete o;
        }
      }
    }
  }
}

TEST_F(Cadre, ChoixLangueAnglaisSelectionne) {
  auto* c = new TmChoixLangue({"FR", "EN"}, {"Français", "English"}, 1);
  c->setLibelleSemantique("Langue de l'application");
  QList<int> choix;
  c->setSurChoix([&](int i) { choix << i; });
  poser(c, {200, 48});
  const auto langues = c->langues();
  ASSERT_EQ(langues.size(), 2);
  EXPECT_TRUE(etat(langues[1]).selected);
  EXPECT_FALSE(etat(langues[0]).selected);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(langues[0])->text(QAccessible::Name), "Français");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(c)->text(QAccessible::Name), "Langue de l'application");
  EXPECT_EQ(langues[1]->toolTip(), "English");
  // "EN" on a primary chip, "FR" on a transparent one.
  const QImage image = c->grab().toImage();
  const QPoint centreEn = langues[1]->geometry().center() + QPoint(0, -8);
  const QPoint centreFr = langues[0]->geometry().center() + QPoint(0, -8);
  EXPECT_EQ(image.pixelColor(centreEn.x() - 14, centreEn.y()), TmTheme::clair().schema().primary);
  EXPECT_NE(image.pixelColor(centreFr.x() - 14, centreFr.y()), TmTheme::clair().schema().primary);
  QTest::mouseClick(langues[0], Qt::LeftButton);
  EXPECT_EQ(choix, QList<int>{0});
}

TEST_F(Cadre, VoletBordureCoteContenu) {
  auto* gauche = poser(new TmVolet(new QWidget, 280, true), {280, 200});
  auto* droite = poser(new TmVolet(new QWidget, 320, false), {320, 200});
  EXPECT_EQ(gauche->width(), 280);
  const QImage g = gauche->grab().toImage(), d = droite->grab().toImage();
  const QColor trait = TmTheme::clair().schema().outlineVariant, surface = TmTheme::clair().schema().surface;
  EXPECT_EQ(g.pixelColor(279, 100), trait);
  EXPECT_EQ(g.pixelColor(0, 100), surface);
  EXPECT_EQ(d.pixelColor(0, 100), trait);
  EXPECT_EQ(d.pixelColor(319, 100), surface);
}

TEST_F(Cadre, ChampLibreGardeLeTexteDeLUtilisateur) {
  auto* champ = poser(new TmChampLibre("Titre", "Début"));
  QStringList changes;
  champ->setSurChangement([&](const QString& t) { changes << t; });
  auto* ligne = champ->editeur();
  ligne->setFocus();
  QTest::keyClick(ligne, Qt::Key_End);
  QTest::keyClicks(ligne, " tape");
  champ->setTexteInitial("Autre texte");
  EXPECT_EQ(champ->texte(), "Début tape");
  EXPECT_EQ(changes.last(), "Début tape");
  // A new field (a new identity) shows the new text.
  TmChampLibre autre("Titre", "Autre texte");
  EXPECT_EQ(autre.texte(), "Autre texte");
}

// ---------------------------------------------------------------------------
// Application menu and chapter card

TEST_F(Cadre, MenuTropLongDefileDansLePanneau) {
  auto* menu = TmMenuApplication::ouvrir(&fenetre, [](TmMenuApplication&) {
    QList<QWidget*> lignes;
    for (int i = 0; i < 30; ++i) lignes << new TmLigneMenu("info_rounded", QStringLiteral("Ligne %1").arg(i), [] {});
    return lignes;
  });
  QApplication::processEvents();
  EXPECT_LE(menu->panneau()->height(), int(fenetre.height() * 0.8));
  EXPECT_EQ(menu->panneau()->width(), 280);
  EXPECT_EQ(menu->panneau()->geometry().right(), fenetre.width() - 8 - 1);
  EXPECT_EQ(menu->panneau()->y(), 48);
  EXPECT_GT(menu->defilement()->verticalScrollBar()->maximum(), 0);
  menu->fermer();
}

TEST_F(Cadre, TapDehorsFermeLeMenuEtTermineLaTache) {
  int tapsDerriere = 0;
  auto* derriere = poser(new TmBouton("Derrière", TmGenreBouton::principal), {200, 48});
  derriere->move(20, 600);
  derriere->setAction([&] { ++tapsDerriere; });
  bool termine = false;
  int actions = 0;
  auto tache = tmOuvrirMenu(&fenetre, [&](TmMenuApplication& m) {
    auto* ligne = new TmLigneMenu("info_rounded", "À propos", [&, menu = &m] {
      menu->fermer();
      ++actions;
    });
    return QList<QWidget*>{ligne, new TmGroupeMenu("Aide")};
  });
  auto suite = tache.then([&] { termine = true; });
  auto* menu = fenetre.findChild<TmMenuApplication*>();
  ASSERT_TRUE(menu);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(menu)->text(QAccessible::Name), "Menu");
  QTest::mouseClick(menu, Qt::LeftButton, {}, derriere->geometry().center());
  EXPECT_EQ(tapsDerriere, 0);
  EXPECT_FALSE(menu->estOuvert());
  QPointer<TmMenuApplication> garde(menu);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !garde; }, 2000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return termine; }, 2000));
  EXPECT_EQ(actions, 0);
}

TEST_F(Cadre, GroupeDeMenuSansTexteMaisEnTete) {
  auto* groupe = poser(new TmGroupeMenu("Compte"), {280, 16});
  EXPECT_EQ(groupe->height(), 16);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(groupe);
  EXPECT_EQ(a->role(), QAccessible::Heading);
  EXPECT_EQ(a->text(QAccessible::Name), "Compte");
  // Only the divider is drawn: every pixel outside the middle line is background.
  const QImage image = groupe->grab().toImage();
  EXPECT_NE(image.pixelColor(140, 8), image.pixelColor(140, 3));
  EXPECT_EQ(image.pixelColor(140, 3), image.pixelColor(140, 13));
}

TEST_F(Cadre, InvitationCompteAvecSesCles) {
  int creer = 0, connexion = 0;
  auto* invitation = poser(new TmInvitationCompte("Créer un compte", "Se connecter", [&] { ++creer; },
                                                  [&] { ++connexion; }),
                           {280, 96});
  auto* c = invitation->findChild<TmLigneMenu*>("menu-creer-compte");
  auto* s = invitation->findChild<TmLigneMenu*>("menu-se-connecter");
  ASSERT_TRUE(c && s);
  EXPECT_TRUE(c->enAvant());
  EXPECT_FALSE(s->enAvant());
  QTest::mouseClick(s, Qt::LeftButton);
  EXPECT_EQ(connexion, 1);
  EXPECT_EQ(creer, 0);
}

TEST_F(Cadre, ChapitreOuvertSansParagraphe) {
  auto* chapitre = poser(new TmChapitre("Méthode", {}, true), {500, 0});
  EXPECT_EQ(chapitre->iconeAffichee(), "expand_less_rounded");
  EXPECT_TRUE(chapitre->paragraphesAffiches().isEmpty());
  int taps = 0;
  auto* ferme = poser(new TmChapitre("Données", {"Un.", "Deux."}, false), {500, 0});
  ferme->setAction([&] { ++taps; });
  EXPECT_TRUE(ferme->paragraphesAffiches().isEmpty());
  EXPECT_EQ(ferme->iconeAffichee(), "expand_more_rounded");
  QTest::mouseClick(ferme->ligneTitre(), Qt::LeftButton);
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(etat(ferme->ligneTitre()).collapsed);
  ferme->setOuvert(true);
  EXPECT_EQ(ferme->paragraphesAffiches().size(), 2);
  EXPECT_TRUE(etat(ferme->ligneTitre()).expanded);
}

// ---------------------------------------------------------------------------
// Page frame

const QList<TmDestination> cinq{{"home_rounded", "Accueil"},
                                {"edit_note_rounded", "Questionnaire"},
                                {"groups_rounded", "Collecte"},
                                {"table_chart_rounded", "Données"},
                                {"insights_rounded", "Analyse"}};

TEST_F(Cadre, BarreLateraleNumeroteeEtSelection) {
  auto* barre = new TmBarreLaterale(new TmMarque("Tessamuro", "by Varnolie"));
  barre->setDestinations(cinq);
  barre->setNumeros(true);
  barre->setIndex(2);
  QList<int> choix;
  barre->setSurChoix([&](int i) { choix << i; });
  poser(barre, {240, 600});
  EXPECT_EQ(barre->width(), 240);
  ASSERT_EQ(barre->elements().size(), 5);
  for (int i = 0; i < 5; ++i) {
    QWidget* e = barre->elements()[i];
    EXPECT_EQ(e->objectName(), QStringLiteral("nav-%1").arg(i));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(e);
    // The number is drawn, not read: the row is named by its label alone.
    EXPECT_EQ(a->text(QAccessible::Name), cinq[i].nom);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->state().selected, i == 2);
  }
  QTest::mouseClick(barre->elements()[4], Qt::LeftButton);
  EXPECT_EQ(choix, QList<int>{4});
  EXPECT_TRUE(etat(barre->elements()[2]).selected);  // the caller keeps the selection
  barre->setIndex(9);
  for (QWidget* e : barre->elements()) EXPECT_FALSE(etat(e).selected);
}

TEST_F(Cadre, BarreBasseLibelleRetreciJamaisCoupe) {
  QList<TmDestination> d = cinq;
  d[3].nom = "Données et variables dérivées";
  auto* barre = poser(new TmBarreBasse(d), {360, 61});
  barre->setIndex(-1);
  ASSERT_EQ(barre->elements().size(), 5);
  const int largeur = barre->elements()[0]->width();
  for (QWidget* e : barre->elements()) {
    EXPECT_EQ(e->height(), TmBarreBasse::hauteurElement);
    EXPECT_LE(std::abs(e->width() - largeur), 1);
    EXPECT_FALSE(etat(e).selected);
  }
  auto* longue = barre->elements()[3];
  const qreal naturelle = QFontMetricsF(TmTypo{11, 600}.police()).horizontalAdvance(d[3].nom);
  EXPECT_LT(longue->echelleLibelle(), 1);
  EXPECT_NEAR(naturelle * longue->echelleLibelle(), longue->width() - 8, 0.5);
  EXPECT_EQ(barre->elements()[0]->echelleLibelle(), 1);  // never enlarged
}

TEST_F(Cadre, BarreHauteCompacteSeFondDansLaPage) {
  auto* entete = new TmBarreHaute("Projets");
  entete->setCompact(true);
  poser(entete, {400, 56});
  EXPECT_GE(entete->minimumHeight(), 56);
  // Compact header without leading element: the title starts after an 8 px gap.
  EXPECT_EQ(entete->colonneTitre()->x(), 4 + 8 + 4);
  compacte();
  EXPECT_TRUE(entete->fusionneAvecLaPage());
  const QImage image = entete->grab().toImage();
  EXPECT_EQ(image.pixelColor(200, entete->height() - 1), TmTheme::mobile(TmTheme::clair()).fond());
  EXPECT_EQ(entete->titre()->typo().graisse, 700);
}

TEST_F(Cadre, BarreHauteBureauSansActionsTitreJusquAuBord) {
  auto* entete = poser(new TmBarreHaute("Questionnaire"), {800, 64});
  EXPECT_GE(entete->minimumHeight(), 64);
  EXPECT_EQ(entete->colonneTitre()->geometry().right(), 800 - 32 - 1);
  const QImage image = entete->grab().toImage();
  EXPECT_EQ(image.pixelColor(400, entete->height() - 1), TmTheme::clair().schema().outlineVariant);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(entete->titre())->role(), QAccessible::Heading);
}

// ---------------------------------------------------------------------------
// Menus and the options sheet

QList<TmEntreeMenu> entrees(QStringList& journal) {
  return {{"content_copy_rounded", "Dupliquer", [&] { journal << "dupliquer"; }, "Une copie du projet"},
          {"share_rounded", "Partager", [&] { journal << "partager"; }, {}, false, true},
          {"delete_rounded", "Supprimer définitivement", [&] { journal << "supprimer"; }, "Sans retour", true, true}};
}

TEST_F(Cadre, MenuDeroulantClavierEtSeparateurs) {
  QStringList journal;
  auto* menu = poser(new TmMenu("Options", entrees(journal)), {48, 48});
  QTest::mouseClick(menu->bouton(), Qt::LeftButton);
  TmMenuDeroulant* ouvert = menu->menuOuvert();
  ASSERT_TRUE(ouvert);
  EXPECT_EQ(ouvert->elevation(), 0);
  EXPECT_EQ(ouvert->findChildren<QWidget*>("separateur").size(), 2);
  EXPECT_TRUE(ouvert->findChildren<TmTexte*>().isEmpty());  // no detail texts
  for (QAbstractButton* e : ouvert->elements()) {
    EXPECT_GE(e->width(), 240);
    EXPECT_GE(e->height(), 48);
  }
  QTest::keyClick(ouvert, Qt::Key_Down);
  QTest::keyClick(ouvert, Qt::Key_Down);
  QTest::keyClick(ouvert, Qt::Key_Down);
  EXPECT_EQ(ouvert->actif(), 2);
  QTest::keyClick(ouvert, Qt::Key_Down);  // wraps round
  EXPECT_EQ(ouvert->actif(), 0);
  QTest::keyClick(ouvert, Qt::Key_Up);
  EXPECT_EQ(ouvert->actif(), 2);
  QTest::keyClick(ouvert, Qt::Key_Return);
  // The menu has gone before the action runs.
  EXPECT_TRUE(journal.isEmpty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !journal.isEmpty(); }, 1000));
  EXPECT_EQ(journal, QStringList{"supprimer"});
  EXPECT_FALSE(menu->menuOuvert());
  EXPECT_FALSE(QApplication::activePopupWidget());
}

// A pop-up menu opens under its button, above it when it fits only there,
// and otherwise as low as the window allows: never past the window's edges
// (its shadow margin of 8 may reach past them).
TEST(PositionMenu, ResteDansLaFenetre) {
  const QRect fenetre(0, 0, 1280, 720);
  const QSize menu(280, 416);
  const struct {
    const char* cas;
    QRect ancre;
    QPoint attendu;
  } cas[] = {
      {"sous le bouton", QRect(300, 100, 48, 48), QPoint(292, 140)},
      {"au-dessus, faute de place dessous", QRect(300, 600, 48, 48), QPoint(292, 192)},
      {"ni dessous ni dessus : aussi bas que possible", QRect(300, 330, 48, 48), QPoint(292, 312)},
      {"au bord droit : décalé vers la gauche", QRect(1250, 100, 48, 48), QPoint(1008, 140)},
      {"au bord gauche", QRect(0, 100, 48, 48), QPoint(-8, 140)},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    const QPoint p = positionMenu(c.ancre, menu, fenetre, 8);
    EXPECT_EQ(p, c.attendu);
    EXPECT_TRUE(fenetre.adjusted(-8, -8, 8, 8).contains(QRect(p, menu)));
  }
  // A menu taller than the window starts at its top.
  EXPECT_EQ(positionMenu(QRect(300, 100, 48, 48), QSize(280, 900), fenetre, 8).y(), -8);
}

TEST_F(Cadre, MenuDeroulantEchapFermeSansAction) {
  QStringList journal;
  auto* menu = poser(new TmMenuTexte("Plus", "expand_more_rounded", entrees(journal)), {160, 48});
  QTest::mouseClick(menu->bouton(), Qt::LeftButton);
  ASSERT_TRUE(menu->menuOuvert());
  EXPECT_EQ(menu->menuOuvert()->elevation(), 2);
  QTest::keyClick(menu->menuOuvert(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(menu->menuOuvert());
  EXPECT_TRUE(journal.isEmpty());
  // The button toggles: a second tap closes the menu it opened.
  QTest::mouseClick(menu->bouton(), Qt::LeftButton);
  ASSERT_TRUE(menu->menuOuvert());
  QTest::mouseClick(menu->bouton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(menu->menuOuvert());
  EXPECT_TRUE(journal.isEmpty());
  EXPECT_FALSE(QApplication::activePopupWidget());
}

TEST_F(Cadre, MenuTexteSansEntreeNeMontreRien) {
  auto* menu = poser(new TmMenuTexte("Outils", "build_rounded", {}), {0, 0});
  EXPECT_EQ(menu->size(), QSize(0, 0));
  EXPECT_FALSE(menu->bouton());
}

TEST_F(Cadre, MenuCompactOuvreLaFeuilleEtAgitApresFermeture) {
  QStringList journal;
  QList<TmEntreeMenu> liste = entrees(journal);
  // The destructive entry notes whether the sheet was still shown when it ran.
  liste[2].action = [&] {
    auto* feuille = fenetre.findChild<TmFeuilleOptions*>();
    journal << ((feuille && feuille->isVisible()) ? "feuille visible" : "feuille partie");
  };
  auto* menu = poser(new TmMenu("Projet", liste), {48, 48});
  compacte();
  QTest::mouseClick(menu->bouton(), Qt::LeftButton);
  EXPECT_FALSE(menu->menuOuvert());
  auto* feuille = fenetre.findChild<TmFeuilleOptions*>();
  ASSERT_TRUE(feuille);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(feuille)->text(QAccessible::Name), "Projet");
  const auto lignes = feuille->lignes();
  ASSERT_EQ(lignes.size(), 3);
  // Details shown in the sheet; the destructive entry's badge and label in error colours.
  EXPECT_TRUE(lignes[0]->findChild<TmTexte*>("detail"));
  EXPECT_EQ(lignes[2]->pastille()->ton(), TmTonPastille::danger);
  EXPECT_EQ(TmPastilleIcone::couleursDe(TmTonPastille::danger),
            std::make_pair(TmCouleur::surfaceContainer, TmCouleur::error));
  QTest::mouseClick(lignes[2], Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !journal.isEmpty(); }, 1000));
  EXPECT_EQ(journal, QStringList{"feuille partie"});
}

TEST_F(Cadre, FeuilleFermeeParUnTapDehorsNeFaitRien) {
  QStringList journal;
  bool termine = false;
  auto tache = tmOuvrirOptions(&fenetre, {TmGroupeOptions{{}, entrees(journal)}}, "Options");
  auto suite = tache.then([&] { termine = true; });
  auto* feuille = fenetre.findChild<TmFeuilleOptions*>();
  ASSERT_TRUE(feuille);
  QTest::mouseClick(feuille, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(QTest::qWaitFor([&] { return termine; }, 1000));
  EXPECT_TRUE(journal.isEmpty());
}

TEST_F(Cadre, FeuilleGroupesVidesEtHauteurMaximale) {
  QList<TmEntreeMenu> beaucoup;
  for (int i = 0; i < 30; ++i) beaucoup.append({"star_rounded", QStringLiteral("Entrée %1").arg(i), [] {}});
  auto* feuille = TmFeuilleOptions::ouvrir(&fenetre,
                                           {TmGroupeOptions{"Vide", {}}, TmGroupeOptions{{}, beaucoup}},
                                           "Nouvelle enquête", "Comment voulez-vous commencer ?");
  // Once it has slid up, the sheet stands on the bottom edge.
  EXPECT_TRUE(QTest::qWaitFor([&] { return feuille->feuille()->geometry().bottom() == fenetre.height() - 1; }, 1000));
  EXPECT_LE(feuille->feuille()->height(), int(fenetre.height() * 0.85));
  bool enTeteVide = false;
  for (const TmTexte* t : feuille->findChildren<TmTexte*>()) enTeteVide |= t->texte() == "Vide";
  EXPECT_FALSE(enTeteVide);
  auto* barre = feuille->defilement()->verticalScrollBar();
  EXPECT_GT(barre->maximum(), 0);
  barre->setValue(barre->maximum());
  QApplication::processEvents();
  // Scrolled to the end, the last row stands 24 above the sheet's bottom edge.
  QWidget* derniere = feuille->lignes().last();
  const int bas = derniere->mapTo(feuille->feuille(), QPoint(0, derniere->height())).y();
  EXPECT_EQ(feuille->feuille()->height() - bas, 24);
  QTest::keyClick(feuille, Qt::Key_Escape);
}

TEST_F(Cadre, LeMenuGardeLeFocusClavier) {
  auto* derriere = poser(new TmBouton("Derrière", TmGenreBouton::principal), {200, 48});
  derriere->setAction([] {});
  auto* menu = TmMenuApplication::ouvrir(&fenetre, [](TmMenuApplication&) {
    return QList<QWidget*>{new TmLigneMenu("info_rounded", "Un", [] {}), new TmLigneMenu("info_rounded", "Deux", [] {})};
  });
  fenetre.activateWindow();
  menu->setFocus();
  const auto lignes = menu->findChildren<TmLigneMenu*>();
  ASSERT_EQ(lignes.size(), 2);
  QTest::keyClick(menu, Qt::Key_Down);
  EXPECT_TRUE(lignes[0]->hasFocus());
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : menu, Qt::Key_Tab);
    EXPECT_FALSE(derriere->hasFocus());
  }
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : menu, Qt::Key_Escape);
  EXPECT_FALSE(menu->estOuvert());
}

}  // namespace
}  // namespace tessamuro
