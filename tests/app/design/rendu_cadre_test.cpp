// Renders the page frame (side bar, page header, bottom bar), the form
// controls, the application menu, the pop-up menu and the options sheet to
// PNG files under the build folder: desktop and compact widths, light and dark.
#include "design/composants.h"
#include "design/flux.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QGridLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTest>

namespace tessamuro {
namespace {

// Both navigation bars of the frame test and both bars of the accessibility test read this one
// list. Positions count from 0, so setIndex(1) selects "Questionnaire", the title that the desktop
// page header shows. Reordering the list changes which entry the pictures highlight.
const QList<TmDestination> destinations{{"home_rounded", "Accueil"},
                                        {"edit_note_rounded", "Questionnaire"},
                                        {"groups_rounded", "Collecte"},
                                        {"table_chart_rounded", "Données"},
                                        {"insights_rounded", "Analyse"}};

// Turns a bare name into a full path: "cadre-bureau-clair" gives cadre-bureau-clair.png in the
// design folder. TM_SORTIES_TESTS has to expand to a string literal, because it is joined to
// "/design" at compile time. mkpath also succeeds when the folder exists, so repeated calls are
// fine. Its result is ignored: a folder that can't be created shows up later as a failed save. Two
// pictures with the same name overwrite each other.
QString chemin(const QString& nom) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/design");
  QDir().mkpath(dossier);
  return dossier + u'/' + nom + QStringLiteral(".png");
}

// The button comes back without a parent, so the caller has to place it in a widget tree that will
// delete it. Its action is empty because the pictures need no effect from a click.
TmBouton* bouton(const QString& texte, TmGenreBouton genre, const QString& icone = {}) {
  auto* b = new TmBouton(texte, genre);
  b->setIcone(icone);
  b->setAction([] {});
  return b;
}

TmBoutonIcone* boutonIcone(const QString& icone, const QString& nom) {
  auto* b = new TmBoutonIcone(icone, nom);
  b->setAction([] {});
  return b;
}

// The body of a page: form controls in a card, then project cards.
QWidget* corps(bool compact) {
  // Built without a parent: the scroll area of the frame test or the window layout of the
  // accessibility test adopts it. The compact flag changes margins and grid cells only; the
  // controls and their order stay the same in both layouts.
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(compact ? 16 : 32, compact ? 8 : 24, compact ? 16 : 32, 24);
  l->setSpacing(16);

  auto* onglets = new TmOnglets({"Questions", "Aperçu", "Logique", "Traductions", "Paramètres"});
  onglets->setIcones({"list_alt_rounded", "visibility_rounded", "account_tree_rounded", "translate_rounded",
                      "tune_rounded"});
  // Tabs count from 0, so this chooses "Aperçu". Labels and icons pair up by position, five of
  // each, and have to be kept in step.
  onglets->setIndex(1);
  l->addWidget(onglets);

  auto* formulaire = new QWidget;
  auto* g = new QGridLayout(formulaire);
  g->setContentsMargins(0, 0, 0, 0);
  g->setHorizontalSpacing(24);
  g->setVerticalSpacing(12);
  auto* titre = new TmChampLibre("Titre de l'enquête", "Baromètre des usages numériques");
  titre->setLibelleAuDessus(true);
  auto* mode = new TmSelecteur("Mode de collecte");
  mode->setLibelleAuDessus(true);
  mode->setOptions({TmOption::de(QStringLiteral("face"), "Face à face", "person_rounded"),
                    TmOption::de(QStringLiteral("tel"), "Téléphone", "call_rounded"),
                    TmOption::de(QStringLiteral("web"), "En ligne", "language_rounded")});
  // The value is the identifier of an option, not its visible label: "web" selects "En ligne". The
  // options are set first so that the identifier has something to match.
  mode->setValeur(QStringLiteral("web"));
  auto* anonyme = new TmInterrupteur("Réponses anonymes", true);
  auto* rappel = new TmInterrupteur("Rappeler les enquêteurs chaque matin", false);
  auto* langue = new TmChoixLangue({"FR", "EN"}, {"Français", "English"}, 0);
  g->addWidget(titre, 0, 0);
  // The same five controls fill two columns when wide and one when compact. The mode selector goes
  // to row 0, column 1, or to row 1, column 0; the language choice ends in row 2 or row 4. A
  // control added here needs a free cell in both arrangements, or two would overlap.
  g->addWidget(mode, compact ? 1 : 0, compact ? 0 : 1);
  g->addWidget(anonyme, compact ? 2 : 1, 0);
  g->addWidget(rappel, compact ? 3 : 1, compact ? 0 : 1);
  // The alignment keeps the language choice at its preferred width; without it the widget would be
  // stretched across the cell.
  g->addWidget(langue, compact ? 4 : 2, 0, Qt::AlignLeft);
  l->addWidget(new TmCarte(formulaire));

  auto* chapitre = new TmChapitre("Préparer le questionnaire",
                                  {"Commencez par les objectifs de l'enquête : chaque question doit servir l'un "
                                   "d'eux.",
                                   "Regroupez les questions par thème et gardez les questions sensibles pour la fin."},
                                  true);
  chapitre->setAction([] {});
  l->addWidget(chapitre);
  l->addWidget(new TmChapitre("Tester avant la collecte", {"Faites passer le questionnaire à trois personnes."},
                              false));

  auto* menus = new QWidget;
  auto* lm = new TmFlux(menus, 12, 12);
  // One list feeds three different triggers, so any difference between them in the picture comes
  // from the trigger and not from its entries.
  const QList<TmEntreeMenu> entrees{{"content_copy_rounded", "Dupliquer", [] {}},
                                    {"download_rounded", "Exporter", [] {}},
                                    {"delete_rounded", "Supprimer définitivement", [] {}, {}, true, true}};
  lm->addWidget(new TmMenuTexte("Plus d'actions", "expand_more_rounded", entrees));
  lm->addWidget(new TmMenuTexte("Outils", {}, entrees, true));
  lm->addWidget(new TmMenu("Options du projet", entrees));
  l->addWidget(menus);
  // The stretch takes the spare height when the view is taller than the content, which keeps the
  // controls packed at the top.
  l->addStretch();
  return w;
}

// One rendering case. The name ends up both in the PNG file names and in the test name, so it has
// to be unique among the cases. It is a bare pointer, which suits string literals because they
// outlive the tests.
struct Cadre {
  const char* nom;
  bool sombre;
  bool compact;
};

class RenduCadre : public ::testing::TestWithParam<Cadre> {};

TEST_P(RenduCadre, PageEnPng) {
  const Cadre c = GetParam();
  const TmTheme base = c.sombre ? TmTheme::sombre() : TmTheme::clair();
  // The window lives on the stack and deletes its children at the end of the test, so each widget
  // created with new below has to end up somewhere under it.
  QWidget fenetre;
  auto* l = new QHBoxLayout(&fenetre);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  auto* page = new QWidget;
  auto* lp = new QVBoxLayout(page);
  lp->setContentsMargins(0, 0, 0, 0);
  lp->setSpacing(0);
  auto* entete = new TmBarreHaute(c.compact ? "Baromètre 2026" : "Questionnaire");
  entete->setSousTitre("Enregistré il y a 2 minutes");
  entete->setCompact(c.compact);
  if (c.compact) entete->setDebut(boutonIcone("arrow_back_rounded", "Retour"));
  // Both branches spell out QList<QWidget*> because the two sides of a conditional expression need
  // a common type, and bare brace lists have none.
  entete->setActions(c.compact ? QList<QWidget*>{boutonIcone("search_rounded", "Rechercher"),
                                                 new TmMenu("Options", {{"share_rounded", "Partager", [] {}}})}
                               : QList<QWidget*>{bouton("Aperçu", TmGenreBouton::secondaire, "visibility_rounded"),
                                                 bouton("Publier", TmGenreBouton::principal, "send_rounded")});
  lp->addWidget(entete);
  auto* defilement = new QScrollArea;
  defilementTransparent(defilement);
  defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The body arrives with its layout already filled, as QScrollArea expects of a widget passed to
  // setWidget. The scroll area then owns it.
  defilement->setWidget(corps(c.compact));
  // The stretch of 1 gives the scrolling body all the height that the page header and, when
  // compact, the bottom bar leave over.
  lp->addWidget(defilement, 1);
  if (c.compact) {
    auto* bas = new TmBarreBasse(destinations);
    bas->setIndex(1);
    lp->addWidget(bas);
    l->addWidget(page);
  } else {
    auto* barre = new TmBarreLaterale(new TmMarque("Tessamuro", "by Varnolie"));
    // The lambda is called on the spot and its result handed over, so the helper layouts keep
    // short names that don't leak into the rest of the test.
    barre->setEntete([] {
      auto* w = new QWidget;
      auto* le = new QVBoxLayout(w);
      le->setContentsMargins(0, 0, 0, 0);
      le->setSpacing(16);
      le->addWidget(new TmCarteProjetActif("Projet", "Baromètre des usages numériques 2026",
                                           "Revenir à vos projets", [] {}));
      auto* parcours = new TmTexte("PARCOURS", TmTypo{12, 600}, TmCouleur::onSurfaceVariant);
      // The label gets a wrapper of its own so that the left margin of 12 indents only the text.
      // Set on the outer layout, the margin would shift the project card too.
      auto* cadre = new QWidget;
      auto* lc = new QVBoxLayout(cadre);
      lc->setContentsMargins(12, 0, 0, 0);
      lc->addWidget(parcours);
      le->addWidget(cadre);
      return w;
    }());
    barre->setDestinations(destinations);
    barre->setNumeros(true);
    barre->setIndex(1);
    auto* pied = new QWidget;
    auto* lpied = new QVBoxLayout(pied);
    lpied->setContentsMargins(0, 0, 0, 0);
    lpied->setSpacing(12);
    lpied->addWidget(new TmEtatSync("cloud_done_rounded", "Enregistré sur cet appareil"));
    // The last argument is 1 here and 0 in the form of the page body, so a desktop picture holds
    // the control in two settings.
    lpied->addWidget(new TmChoixLangue({"FR", "EN"}, {"Français", "English"}, 1));
    barre->setPied(pied);
    l->addWidget(barre);
    l->addWidget(page, 1);
  }
  // Runs once the whole tree hangs under the window. The compact cases derive their theme from the
  // same base, so light stays light and dark stays dark. Resizing, showing and processing the
  // events then let the layouts settle before the grab.
  TmTheme::appliquer(&fenetre, c.compact ? TmTheme::mobile(base) : base);
  fenetre.resize(c.compact ? QSize(420, 900) : QSize(1280, 820));
  fenetre.show();
  QApplication::processEvents();
  // A failed save ends the test here, before the menu opens. For the first case the file is
  // cadre-bureau-clair.png.
  ASSERT_TRUE(fenetre.grab().save(chemin(QStringLiteral("cadre-%1").arg(QString::fromLatin1(c.nom)))));

  // The same page with its menu open: the application menu on the desktop,
  // the options sheet in the compact layout.
  if (c.compact) {
    TmFeuilleOptions::ouvrir(&fenetre,
                             {TmGroupeOptions{"Questionnaire",
                                              {{"visibility_rounded", "Aperçu", [] {}, "Voir le questionnaire comme "
                                                                                       "un répondant"},
                                               {"print_rounded", "Imprimer", [] {}, "PDF avec codes de page"}}},
                              TmGroupeOptions{"Toute l'enquête",
                                              {{"share_rounded", "Partager et équipe", [] {}},
                                               {"delete_rounded", "Supprimer définitivement", [] {},
                                                "Le fichier projet sera effacé", true}}}},
                             "Options", "Baromètre 2026");
  } else {
    // The callback builds the rows in display order and returns them without parents, leaving the
    // menu to place them. As grab() draws a widget and its children, the menu has to open inside
    // this window to appear in the second picture.
    TmMenuApplication::ouvrir(&fenetre, [](TmMenuApplication&) {
      QList<QWidget*> lignes;
      lignes << new TmInvitationCompte("Créer un compte", "Se connecter", [] {}, [] {});
      lignes << new TmGroupeMenu("Aide");
      lignes << new TmLigneMenu("menu_book_rounded", "Guide et fiches méthode", [] {});
      lignes << new TmLigneMenu("info_rounded", "À propos de Tessamuro", [] {});
      lignes << new TmGroupeMenu("Réglages");
      lignes << new TmLigneMenu("dark_mode_rounded", "Apparence", [] {});
      return lignes;
    });
  }
  QApplication::processEvents();  // the menu's layout settles
  ASSERT_TRUE(fenetre.grab().save(chemin(QStringLiteral("cadre-%1-menu").arg(QString::fromLatin1(c.nom)))));
}

INSTANTIATE_TEST_SUITE_P(Cadres, RenduCadre,
                         ::testing::Values(Cadre{"bureau-clair", false, false}, Cadre{"bureau-sombre", true, false},
                                           Cadre{"compact-clair", false, true}, Cadre{"compact-sombre", true, true}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in parameter
                           // names, so "bureau-clair" becomes bureau_clair in the test name while
                           // the PNG keeps its hyphen.
                           std::string n = info.param.nom;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

// Every control that the keyboard reaches is named for screen readers and
// draws a visible focus ring when the keyboard brings the focus to it.
TEST(Accessibilite, ChaqueControleEstNommeEtMontreSonFocus) {
  QWidget fenetre;
  auto* l = new QVBoxLayout(&fenetre);
  l->addWidget(corps(false));
  auto* barre = new TmBarreLaterale(new TmMarque("Tessamuro", "by Varnolie"));
  barre->setDestinations(destinations);
  l->addWidget(barre);
  l->addWidget(new TmBarreBasse(destinations));
  auto* icone = new TmBoutonIcone("close_rounded", "Fermer");
  icone->setAction([] {});
  l->addWidget(icone);
  TmTheme::appliquer(&fenetre, TmTheme::clair());
  fenetre.resize(1000, 1400);
  fenetre.show();
  // Qt gives keyboard focus to a widget only in the active window. Without activation the setFocus
  // calls in the loop could leave the controls unfocused, and the two pictures would be equal.
  fenetre.activateWindow();
  QApplication::processEvents();
  int controles = 0;
  for (QWidget* w : fenetre.findChildren<QWidget*>()) {
    // Keeps the widgets that Tab can reach. The test is on a bit: StrongFocus contains TabFocus
    // and passes, ClickFocus doesn't. A widget with a focus proxy is skipped because the proxy
    // takes the focus in its place.
    if (!w->isVisible() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
    // Scroll areas accept Tab focus by default but serve here as containers, so they aren't
    // counted as controls.
    if (qobject_cast<QAbstractScrollArea*>(w)) continue;
    ++controles;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    // Fatal, unlike the checks after it, because the pointer is dereferenced on the next line. The
    // class name in the message tells which control failed.
    ASSERT_TRUE(a) << w->metaObject()->className();
    EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->metaObject()->className();
    EXPECT_NE(a->role(), QAccessible::NoRole) << w->metaObject()->className();
    // The ring: the control looks different with keyboard focus. Text
    // editors show their caret instead.
    if (w->inherits("QLineEdit") || w->inherits("QPlainTextEdit") || w->inherits("QComboBox")) continue;
    // Focus is dropped first, so the reference picture shows no ring even if the control already
    // held the focus. Events run before each grab so that the repaint following the focus change
    // is included. QImage compares pixel contents, so a slight change of colour is enough to pass.
    w->clearFocus();
    QApplication::processEvents();
    const QImage sans = w->grab().toImage();
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_NE(w->grab().toImage(), sans) << w->metaObject()->className() << " " << w->objectName().toStdString();
  }
  // Guards against an empty success: if the filters rejected every widget, the loop would check
  // nothing and still pass. At least 21 controls have to get through.
  EXPECT_GT(controles, 20);
}

// The pop-up menu renders as its own window: drawn here onto a themed page.
TEST(RenduMenuDeroulant, MenuEnPng) {
  for (const bool sombre : {false, true}) {
    QWidget fenetre;
    TmTheme::appliquer(&fenetre, sombre ? TmTheme::sombre() : TmTheme::clair());
    auto* ancre = new QWidget(&fenetre);
    ancre->setGeometry(20, 20, 48, 48);
    fenetre.resize(340, 280);
    fenetre.show();
    // Declared after the window and therefore destroyed before it, while the anchor still exists.
    TmMenuDeroulant menu(ancre,
                         {{"content_copy_rounded", "Dupliquer", [] {}},
                          {"drive_file_rename_outline_rounded", "Renommer", [] {}},
                          {"share_rounded", "Partager et équipe", [] {}, {}, false, true},
                          {"delete_rounded", "Supprimer définitivement", [] {}, {}, true, true}},
                         2);
    menu.ouvrir();
    QTest::keyClick(&menu, Qt::Key_Down);
    QApplication::processEvents();
    // Grabbing the page would miss the menu, which is a separate window. The image takes the size
    // of the page and its background colour, then the menu is painted 12 pixels in from the top
    // left corner. The painter is ended before saving so that the image is complete.
    QImage image(fenetre.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(TmTheme::de(&fenetre).fond());
    QPainter p(&image);
    menu.render(&p, QPoint(12, 12));
    p.end();
    ASSERT_TRUE(image.save(chemin(sombre ? "menu-deroulant-sombre" : "menu-deroulant-clair")));
    menu.close();
  }
}


// The analysis tabs as a strip holds them beside the variables panel of a
// 1024, 1280 and 1920 wide window, the first tab chosen, in the four desktop
// looks and both languages: the chosen tab whole, an arrow only where a tab
// is cut.
TEST(RenduOnglets, OngletsDAnalyseEnPng) {
  // The two lists hold the same eight tabs in the same order, so the French and English pictures
  // can be compared side by side.
  const QStringList francais{"Tri à plat", "Tableau croisé", "Moyennes", "Corrélations", "Fiabilité d'une échelle",
                             "Aller plus loin", "Indicateurs", "Codage qualitatif"};
  const QStringList anglais{"Frequencies", "Crosstab", "Means", "Correlations", "Scale reliability",
                            "Go further", "Indicators", "Qualitative coding"};
  const struct {
    const char* nom;
    TmTheme (*theme)();
  } looks[] = {{"clair", &TmTheme::clair},
               {"sombre", &TmTheme::sombre},
               {"contraste", &TmTheme::contraste},
               {"contraste-sombre", &TmTheme::contrasteSombre}};
  // Four looks, three window widths and two languages make 24 pictures, each from a fresh page.
  for (const auto& look : looks) {
    for (const int fenetre : {1024, 1280, 1920}) {
      for (const QStringList* libelles : {&francais, &anglais}) {
        QWidget page;
        TmTheme::appliquer(&page, look.theme());
        auto* l = new QVBoxLayout(&page);
        l->setContentsMargins(24, 8, 24, 8);
        auto* onglets = new TmOnglets(*libelles);
        onglets->setIndex(0);
        l->addWidget(onglets);
        // Pages are 744, 1000 and 1640 wide. The side margins of 24 leave 696, 952 and 1592 for
        // the tabs.
        page.resize(fenetre - 280, 64);  // the variables panel takes 280
        page.show();
        QApplication::processEvents();
        QImage image(page.size(), QImage::Format_ARGB32);
        // Only the children are rendered below, not the page's own background, so this fill
        // supplies it. A new QImage starts with undefined pixels.
        image.fill(TmTheme::de(&page).fond());
        QPainter p(&image);
        page.render(&p, {}, {}, QWidget::DrawChildren);
        p.end();
        // The number in the name is the window width, not the page width:
        // onglets-analyse-clair-1024-fr shows a page 744 wide. The language is told by comparing
        // addresses, which works because the loop walks over pointers to the two lists.
        const QString nom = QStringLiteral("onglets-analyse-%1-%2-%3")
                                .arg(QString::fromLatin1(look.nom))
                                .arg(fenetre)
                                .arg(libelles == &francais ? "fr" : "en");
        EXPECT_TRUE(image.save(chemin(nom))) << nom.toStdString();
        // With the first tab chosen nothing lies before it, so the backward arrow has to stay
        // hidden at each width. The page is still shown at this point; isVisible would be false
        // for any child of a hidden page. Non-fatal checks let the remaining combinations run.
        EXPECT_FALSE(onglets->flechePrecedente()->isVisible()) << nom.toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace tessamuro
