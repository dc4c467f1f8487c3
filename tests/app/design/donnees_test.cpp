// The data table, the filter chip and the variable row: column widths, rows
// asked for lazily, the sorted header, cell colours in the chosen row, taps,
// and what screen readers meet.
#include "design/composants_donnees.h"
#include "qt/peinture_enregistree.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <QApplication>

#include <set>

namespace tessamuro {
namespace {

std::vector<TmColonne> colonnes(std::initializer_list<qreal> largeurs) {
  std::vector<TmColonne> c;
  int n = 0;
  for (qreal l : largeurs) c.push_back(TmColonne{QStringLiteral("C%1").arg(++n), false, l, {}});
  return c;
}

TEST(Tableau, FacteurDesColonnes) {
  struct Cas {
    qreal offerte;
    bool integre;
    qreal attendu;
  } cas[] = {
      {500, false, 2.5}, {100, false, 1}, {100, true, 0.5}, {0, false, 1}, {qInf(), false, 1}, {200, true, 1},
  };
  for (const Cas& c : cas) EXPECT_DOUBLE_EQ(TmTableau::facteur(colonnes({120, 80}), c.offerte, c.integre), c.attendu);
  EXPECT_DOUBLE_EQ(TmTableau::facteur(colonnes({0, 0}), 300, true), 1);
}

TEST(Tableau, LargeursDessineesEtDefilementHorizontal) {
  TmParametresTableau p{colonnes({120, 80}), 3, [](int) { return std::vector<TmCase>{}; }};
  TmTableau large(p);
  large.resize(502, 300);
  large.show();
  EXPECT_EQ(large.largeursColonnes(), (std::vector<int>{300, 200}));
  EXPECT_EQ(large.vue()->horizontalScrollBar()->maximum(), 0);

  TmTableau etroit(p);
  etroit.resize(102, 300);
  etroit.show();
  EXPECT_EQ(etroit.largeursColonnes(), (std::vector<int>{120, 80}));
  EXPECT_GT(etroit.vue()->horizontalScrollBar()->maximum(), 0);

  p.integre = true;
  TmTableau integre(p);
  integre.resize(102, 300);
  integre.show();
  EXPECT_EQ(integre.largeursColonnes(), (std::vector<int>{60, 40}));
}

TEST(Tableau, LignesDemandeesSeulementQuandVisibles) {
  std::set<int> demandees;
  TmParametresTableau p{colonnes({100, 100}), 100000, [&](int i) {
                          demandees.insert(i);
                          return std::vector<TmCase>{{QString::number(i)}, {QStringLiteral("x")}};
                        }};
  TmTableau t(p);
  t.resize(400, 48 + 40 * 10 + 2);
  t.show();
  t.grab();
  EXPECT_FALSE(demandees.empty());
  EXPECT_LT(demandees.size(), 40u);
  EXPECT_EQ(t.hauteurLigne(5), 40);
  // A rebuild with new values keeps the scroll position.
  t.vue()->verticalScrollBar()->setValue(4000);
  p.ligneChoisie = 3;
  t.definir(p);
  EXPECT_EQ(t.vue()->verticalScrollBar()->value(), 4000);
  p.surLigne = [](int) {};
  t.definir(p);
  EXPECT_EQ(t.hauteurLigne(0), 48);
}

// A grid of 6,000 columns given cell by cell: only the cells drawn are asked
// for, and the wheel across the columns brings theirs.
TEST(Tableau, CasesDemandeesSeulementQuandDessinees) {
  std::vector<TmColonne> larges;
  for (int k = 0; k < 6000; ++k) larges.push_back({QStringLiteral("V%1").arg(k), false, 120, {}});
  std::set<std::pair<int, int>> demandees;
  int rangeesEntieres = 0;
  TmParametresTableau p{larges, 10000, [&](int) {
                          ++rangeesEntieres;
                          return std::vector<TmCase>{};
                        }};
  p.cellule = [&](int i, int k) {
    demandees.insert({i, k});
    return TmCase{QStringLiteral("%1:%2").arg(i).arg(k)};
  };
  TmTableau t(p);
  t.resize(1000, 48 + 40 * 15 + 2);
  t.show();
  t.grab();
  EXPECT_EQ(rangeesEntieres, 0);
  ASSERT_FALSE(demandees.empty());
  EXPECT_LE(demandees.size(), 16u * 10u);
  EXPECT_EQ(t.vue()->model()->index(3, 2).data().toString(), QStringLiteral("3:2"));
  // A sideways wheel (a touchpad's) scrolls the columns.
  QWidget* vue = t.vue()->viewport();
  for (int cran = 0; cran < 30; ++cran) {
    const QPoint centre = vue->rect().center();
    QWheelEvent molette(centre, vue->mapToGlobal(centre), QPoint(), QPoint(-120, 0), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(vue, &molette);
  }
  ASSERT_GT(t.vue()->horizontalScrollBar()->value(), 0);
  demandees.clear();
  t.grab();
  const int premiere = t.vue()->columnAt(0);
  EXPECT_GT(premiere, 0);
  EXPECT_TRUE(demandees.contains({0, premiere}));
  EXPECT_LE(demandees.size(), 16u * 10u);
}

// Given new values (a search, a choice, a new variable), the table keeps the
// current cell reached by the keyboard, both scroll offsets and the focus,
// and reads every cell anew: rows come and go at the end, a column added or
// removed comes or goes where it is (the current cell following its column),
// a renamed column's header is told; the model is never reset.
TEST(Tableau, RedefiniAuxMemesColonnesGardeLaLigneCourante) {
  const auto parametres = [](int lignes, const QString& marque, std::vector<TmColonne> c) {
    TmParametresTableau p{std::move(c), lignes, [marque](int i) {
                            return std::vector<TmCase>{{marque + QString::number(i)}, {}, {}};
                          }};
    p.surLigne = [](int) {};
    return p;
  };
  const std::vector<TmColonne> base = colonnes({200, 200, 200});  // C1 C2 C3
  const TmColonne autre{QStringLiteral("Autre"), false, 200, {}};
  const TmColonne nouvelle{QStringLiteral("Nouvelle"), true, 120, {}};
  struct Cas {
    const char* nom;
    int lignes;
    std::vector<TmColonne> colonnes;
    int colonneCourante;  // the current cell's column after; its row stays 3
    int renommee;         // the one header told changed, -1 for none
  } cas[] = {
      {"same rows, new cells", 50, base, 1, -1},
      {"fewer rows", 20, base, 1, -1},
      {"more rows", 80, base, 1, -1},
      {"a column renamed", 50, {base[0], autre, base[2]}, 1, 1},
      {"a column more at the end", 50, {base[0], base[1], base[2], nouvelle}, 1, -1},
      {"a column more and fewer rows", 20, {base[0], base[1], base[2], nouvelle}, 1, -1},
      {"a column fewer", 50, {base[0], base[1]}, 1, -1},
      {"a column inserted in the middle", 50, {base[0], nouvelle, base[1], base[2]}, 2, -1},
      {"the current cell's column removed", 50, {base[0], base[2]}, 0, -1},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    TmTableau t(parametres(50, QStringLiteral("a"), base));
    t.resize(302, 48 + 48 * 8 + 2);
    t.show();
    t.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    QTableView* vue = t.vue();
    vue->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(vue->currentIndex().row(), 0);
    for (int i = 0; i < 3; ++i) QTest::keyClick(vue, Qt::Key_Down);
    QTest::keyClick(vue, Qt::Key_Right);
    ASSERT_EQ(vue->currentIndex().row(), 3);
    ASSERT_EQ(vue->currentIndex().column(), 1);
    vue->horizontalScrollBar()->setValue(50);
    vue->verticalScrollBar()->setValue(100);
    QSignalSpy remises(vue->model(), &QAbstractItemModel::modelReset);
    QSignalSpy entetes(vue->model(), &QAbstractItemModel::headerDataChanged);
    t.grab();
    t.definir(parametres(c.lignes, QStringLiteral("b"), c.colonnes));
    QCoreApplication::processEvents();
    t.grab();
    EXPECT_EQ(remises.count(), 0);
    EXPECT_EQ(entetes.count(), c.renommee >= 0 ? 1 : 0);
    if (c.renommee >= 0 && entetes.count() == 1) {
      EXPECT_EQ(entetes.at(0).at(1).toInt(), c.renommee);
      EXPECT_EQ(entetes.at(0).at(2).toInt(), c.renommee);
    }
    const int n = int(c.colonnes.size());
    EXPECT_EQ(vue->model()->columnCount(), n);
    EXPECT_EQ(vue->horizontalHeader()->count(), n);
    for (int k = 0; k < n; ++k) EXPECT_EQ(vue->model()->headerData(k, Qt::Horizontal).toString(), c.colonnes[k].titre);
    EXPECT_EQ(vue->model()->rowCount(), c.lignes);
    EXPECT_EQ(vue->model()->index(3, 0).data().toString(), "b3");
    EXPECT_EQ(vue->model()->index(c.lignes - 1, 0).data().toString(), QStringLiteral("b%1").arg(c.lignes - 1));
    EXPECT_EQ(vue->currentIndex().row(), 3);
    EXPECT_EQ(vue->currentIndex().column(), c.colonneCourante);
    EXPECT_EQ(vue->horizontalScrollBar()->value(), 50);
    EXPECT_EQ(vue->verticalScrollBar()->value(), 100);
    EXPECT_TRUE(vue->hasFocus());
    EXPECT_EQ(vue->rowHeight(c.lignes - 1), 48);
    EXPECT_EQ(vue->verticalHeader()->length(), 48 * c.lignes);
    // The next arrow goes on from the current cell.
    QTest::keyClick(vue, Qt::Key_Down);
    EXPECT_EQ(vue->currentIndex().row(), 4);
    EXPECT_EQ(vue->currentIndex().column(), c.colonneCourante);
    // Widths as in a table made with these columns.
    TmTableau neuf(parametres(c.lignes, QStringLiteral("b"), c.colonnes));
    neuf.resize(t.size());
    neuf.show();
    EXPECT_EQ(t.largeursColonnes(), neuf.largeursColonnes());
  }
}

// A table made or given new columns inside a page that does not draw while
// it is built draws its header again once the page does.
TEST(Tableau, EnteteDessineeApresUnePageEnConstruction) {
  QWidget page;
  page.resize(400, 300);
  page.setUpdatesEnabled(false);
  auto* t = new TmTableau(TmParametresTableau{colonnes({100, 100}), 3, [](int) { return std::vector<TmCase>{}; }},
                          &page);
  t->resize(302, 200);
  t->definir(TmParametresTableau{colonnes({120, 80, 100}), 3, [](int) { return std::vector<TmCase>{}; }});
  page.setUpdatesEnabled(true);
  page.show();
  EXPECT_TRUE(t->vue()->horizontalHeader()->updatesEnabled());
  EXPECT_TRUE(t->vue()->horizontalHeader()->viewport()->updatesEnabled());
}

TEST(Tableau, CellulesEnTropOuManquantesEtZeroLigne) {
  TmParametresTableau p{colonnes({100, 100}), 2, [](int i) {
                          if (i == 0) return std::vector<TmCase>{{"a"}, {"b"}, {"c"}};
                          return std::vector<TmCase>{{"seule"}};
                        }};
  TmTableau t(p);
  auto* m = t.vue()->model();
  EXPECT_EQ(m->columnCount(), 2);
  EXPECT_EQ(m->data(m->index(0, 1)).toString(), QStringLiteral("b"));
  EXPECT_EQ(m->data(m->index(1, 1)).toString(), QString());
  p.nombreLignes = 0;
  t.definir(p);
  EXPECT_EQ(m->rowCount(), 0);
  EXPECT_EQ(t.sizeHint().height(), 48 + 2);
}

TEST(Tableau, EnteteTrieeEtIconeDeTri) {
  TmParametresTableau p{colonnes({100, 100, 100}), 1, [](int) { return std::vector<TmCase>{}; }};
  p.colonneTriee = 2;
  TmTableau t(p);
  EXPECT_EQ(t.iconeEntete(2), QString());  // no surTri: coloured, no arrow
  EXPECT_FALSE(t.vue()->horizontalHeader()->sectionsClickable());
  int trie = -1;
  p.surTri = [&](int k) { trie = k; };
  const std::pair<TmTri, const char*> cas[] = {{TmTri::aucun, "unfold_more_rounded"},
                                               {TmTri::croissant, "arrow_upward_rounded"},
                                               {TmTri::decroissant, "arrow_downward_rounded"}};
  for (const auto& [tri, icone] : cas) {
    p.tri = tri;
    t.definir(p);
    EXPECT_EQ(t.iconeEntete(2), QLatin1String(icone));
    EXPECT_EQ(t.iconeEntete(0), QString());
  }
  t.resize(302, 200);
  t.show();
  auto* entetes = t.vue()->horizontalHeader();
  QTest::mouseClick(entetes->viewport(), Qt::LeftButton, {}, QPoint(entetes->sectionViewportPosition(1) + 10, 10));
  EXPECT_EQ(trie, 1);
}

// A header too long for its column keeps its start and its end, where two
// columns differ.
TEST(Tableau, EnteteTropLongueCoupeeAuMilieu) {
  TmTheme::initialiser();
  TmParametresTableau p{{{QStringLiteral("Quel est votre niveau d'instruction ? (q3)"), false, 160, {}},
                         {QStringLiteral("Quel est votre niveau d'instruction ? (v_q3_r)"), false, 160, {}}},
                        1,
                        [](int) { return std::vector<TmCase>{{QStringLiteral("Primaire")}, {QStringLiteral("Primaire")}}; }};
  TmTableau t(p);
  t.resize(322, 120);
  t.show();
  essais::EnregistrementPeinture e(322, 120);
  t.vue()->horizontalHeader()->viewport()->render(&e);
  QStringList entetes;
  for (const QString& x : e.peinture.textes)
    if (x.startsWith(QStringLiteral("Quel"))) entetes << x;
  ASSERT_EQ(entetes.size(), 2) << e.peinture.textes.join(u'|').toStdString();
  EXPECT_TRUE(entetes[0].endsWith(QStringLiteral("(q3)"))) << entetes[0].toStdString();
  EXPECT_TRUE(entetes[1].endsWith(QStringLiteral("(v_q3_r)"))) << entetes[1].toStdString();
  EXPECT_TRUE(entetes[1].contains(QChar(0x2026))) << entetes[1].toStdString();
}

TEST(Tableau, NomParleDeLEntete) {
  auto c = colonnes({100});
  c[0].nom = QStringLiteral("Colonne âge. Touchez-la de nouveau pour trier.");
  TmTableau t(TmParametresTableau{c, 0, {}});
  EXPECT_EQ(t.vue()->model()->headerData(0, Qt::Horizontal, Qt::AccessibleTextRole).toString(), c[0].nom);
  EXPECT_EQ(t.vue()->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("C1"));
}

TEST(Tableau, CouleursDesCases) {
  TmParametresTableau p{colonnes({100, 100, 100}), 2, [](int) {
                          return std::vector<TmCase>{{"d", false, true}, {"a", true}, {"n"}};
                        }};
  p.ligneChoisie = 1;
  TmTableau t(p);
  using C = TmCouleur;
  struct Cas {
    int ligne, colonne;
    std::optional<C> fond;
    C texte;
  } cas[] = {
      {0, 0, std::nullopt, C::onSurfaceVariant},
      {1, 0, std::nullopt, C::onPrimaryContainer},  // a muted cell of the chosen row is not muted
      {1, 1, C::secondaryContainer, C::onSecondaryContainer},
      {0, 2, std::nullopt, C::onSurface},
      {1, 2, std::nullopt, C::onPrimaryContainer},
  };
  for (const Cas& c : cas) {
    const auto [fond, texte] = t.couleursCase(c.ligne, c.colonne);
    EXPECT_EQ(fond, c.fond) << c.ligne << "," << c.colonne;
    EXPECT_EQ(texte, c.texte) << c.ligne << "," << c.colonne;
  }
}

TEST(Tableau, ToucherUneLigne) {
  int touchee = -1;
  TmParametresTableau p{colonnes({100, 100}), 50, [](int i) { return std::vector<TmCase>{{QString::number(i)}}; }};
  p.surLigne = [&](int i) { touchee = i; };
  TmTableau t(p);
  t.resize(202, 48 + 48 * 5 + 2);
  t.show();
  QTest::mouseClick(t.vue()->viewport(), Qt::LeftButton, {}, QPoint(20, 48 * 2 + 10));
  EXPECT_EQ(touchee, 2);
  // Enter on the row reached by the keyboard taps it too.
  t.vue()->setFocus(Qt::TabFocusReason);
  t.vue()->setCurrentIndex(t.vue()->model()->index(4, 0));
  QTest::keyClick(t.vue(), Qt::Key_Return);
  EXPECT_EQ(touchee, 4);
  EXPECT_EQ(t.vue()->focusPolicy(), Qt::StrongFocus);
}

TEST(Tableau, ModeIntegreSansDefilement) {
  TmParametresTableau p{colonnes({100, 100}), 3, [](int i) {
                          return std::vector<TmCase>{
                              {i == 1 ? QStringLiteral("un texte bien trop long qui passe sur plusieurs lignes "
                                                       "dans une colonne étroite, et même plus de trois")
                                      : QStringLiteral("court")}};
                        }};
  p.integre = true;
  TmTableau t(p);
  t.resize(202, 100);
  t.show();
  EXPECT_EQ(t.hauteurEntete(), 40);
  EXPECT_EQ(t.hauteurLigne(0), 40);
  EXPECT_GT(t.hauteurLigne(1), 40);
  EXPECT_LE(t.hauteurLigne(1), 3 * 20 + 16);
  EXPECT_EQ(t.height(), 40 + 2 + t.hauteurLigne(0) + t.hauteurLigne(1) + t.hauteurLigne(2));
}

TEST(Filtre, PuceEtAccessibilite) {
  TmTheme::initialiser();
  int retire = 0;
  TmFiltre f(QStringLiteral("Sexe = Femme"), QStringLiteral("Retirer le filtre Sexe = Femme"), [&] { ++retire; });
  f.resize(f.sizeHint());
  EXPECT_EQ(f.height(), 48);
  EXPECT_EQ(f.puce().height(), 32);
  f.show();
  QTest::mouseClick(&f, Qt::LeftButton, {}, QPoint(5, 3));  // the whole 48-pixel target reacts
  EXPECT_EQ(retire, 1);
  auto* a = QAccessible::queryAccessibleInterface(&f);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::Button);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Retirer le filtre Sexe = Femme"));
  EXPECT_EQ(f.toolTip(), QStringLiteral("Retirer le filtre Sexe = Femme"));
}

TEST(LigneVariable, ChoisieActiveOuGrisee) {
  TmTheme::initialiser();
  int touches = 0;
  TmLigneVariable choisie("bar_chart_rounded", "Âge", "Nombre · 120 réponses", true, [&] { ++touches; });
  EXPECT_EQ(choisie.couleurNom(), TmCouleur::onPrimaryContainer);
  EXPECT_EQ(choisie.couleurDetail(), TmCouleur::onPrimaryContainer);
  EXPECT_EQ(choisie.couleurIcone(), TmCouleur::onPrimaryContainer);

  TmLigneVariable grisee("bar_chart_rounded", "Âge", "Nombre", false);
  EXPECT_EQ(grisee.couleurNom(), TmCouleur::onSurfaceVariant);
  EXPECT_EQ(grisee.couleurIcone(), TmCouleur::outline);
  grisee.resize(240, 48);
  grisee.show();
  QTest::mouseClick(&grisee, Qt::LeftButton);
  auto* a = QAccessible::queryAccessibleInterface(&grisee);
  EXPECT_NE(a->role(), QAccessible::Button);
  EXPECT_TRUE(a->state().disabled);
  EXPECT_EQ(grisee.focusPolicy(), Qt::NoFocus);

  choisie.resize(240, 48);
  choisie.show();
  QTest::mouseClick(&choisie, Qt::LeftButton);
  EXPECT_EQ(touches, 1);
  auto* b = QAccessible::queryAccessibleInterface(&choisie);
  EXPECT_EQ(b->role(), QAccessible::Button);
  EXPECT_TRUE(b->state().selected);
}

// A name too long for its row keeps its start and its end, where two rows
// of one list differ: the recoded variable's name in brackets, a grid
// question's row.
TEST(LigneVariable, NomTropLongCoupeAuMilieu) {
  TmTheme::initialiser();
  const struct { const char* nom; const char* fin; } cas[] = {
      {"Quel est votre niveau d'instruction ? (q3)", "(q3)"},
      {"Quel est votre niveau d'instruction ? (v_q3_r)", "(v_q3_r)"},
      {"Êtes-vous d'accord avec les affirmations suivantes ? : On peut s'en protéger", "protéger"},
  };
  QStringList peints;
  for (const auto& c : cas) {
    TmLigneVariable ligne("label_rounded", QString::fromUtf8(c.nom), "Nominale", false, [] {});
    ligne.resize(200, 56);
    essais::EnregistrementPeinture e(200, 56);
    ligne.render(&e);
    // After the level's icon, the name, then the detail.
    ASSERT_EQ(e.peinture.textes.size(), 3) << c.nom;
    const QString peint = e.peinture.textes.at(1);
    EXPECT_TRUE(peint.startsWith(QStringLiteral("Quel")) || peint.startsWith(QStringLiteral("Êtes"))) << peint.toStdString();
    EXPECT_TRUE(peint.endsWith(QString::fromUtf8(c.fin))) << peint.toStdString();
    EXPECT_TRUE(peint.contains(QChar(0x2026))) << peint.toStdString();
    peints << peint;
  }
  EXPECT_NE(peints[0], peints[1]);
}

}  // namespace
}  // namespace tessamuro
