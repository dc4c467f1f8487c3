// The windowed list over 6,000 rows in a scroll area, driven as a person
// drives it: only the rows near what is shown exist, scrolling brings the
// others, Tab goes from row to row in their order (also for rows made after
// scrolling back up), the focused row outlives its distance, and a new
// definition replaces the rows in place.
#include "design/liste_fenetree.h"

#include "qt/attendre.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

namespace tessamuro {
namespace {

constexpr int lignes = 6000;
constexpr int hauteur = 48;

struct Ecran {
  std::unique_ptr<QWidget> fenetre = std::make_unique<QWidget>();
  QLineEdit* champ = nullptr;
  QScrollArea* zone = nullptr;
  TmListeFenetree* liste = nullptr;
  QPushButton* apres = nullptr;
  int faites = 0;  // rows the callback made

  Ecran() {
    auto* v = new QVBoxLayout(fenetre.get());
    champ = new QLineEdit;
    champ->setObjectName(QStringLiteral("champ"));
    v->addWidget(champ);
    zone = new QScrollArea;
    zone->setWidgetResizable(true);
    auto* contenu = new QWidget;
    auto* cv = new QVBoxLayout(contenu);
    liste = new TmListeFenetree(hauteur, 0);
    cv->addWidget(liste);
    cv->addStretch(1);
    zone->setWidget(contenu);
    v->addWidget(zone, 1);
    apres = new QPushButton(QStringLiteral("Après"));
    v->addWidget(apres);
    definir(QStringLiteral("ligne"));
    fenetre->resize(400, 600);
    fenetre->show();
    fenetre->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(fenetre.get()));
    essais::tourner();
  }

  void definir(const QString& prefixe) {
    liste->definir(lignes, [this, prefixe](int i) {
      ++faites;
      auto* b = new QPushButton(prefixe + QString::number(i));
      b->setFocusPolicy(Qt::StrongFocus);
      return b;
    });
  }

  QScrollBar* barre() const { return zone->verticalScrollBar(); }
  QString focus() const {
    auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget());
    return b ? b->text() : QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
  }
  int montrees() const {
    int n = 0;
    for (const auto& [i, w] : liste->faites())
      if (w && w->isVisible()) ++n;
    return n;
  }
};

TEST(ListeFenetree, SeulesLesLignesProchesExistent) {
  Ecran e;
  // As tall as every row: the scroll bar tells the list's length.
  EXPECT_EQ(e.liste->height(), lignes * hauteur);
  const int ecran = e.zone->viewport()->height() / hauteur + 1;
  EXPECT_GE(e.montrees(), ecran);
  EXPECT_LE(e.montrees(), 4 * ecran);
  ASSERT_NE(e.liste->ligne(0), nullptr);
  EXPECT_EQ(e.liste->ligne(lignes - 1), nullptr);

  // The wheel down, notch by notch: the rows shown are there at each step.
  QWidget* vue = e.zone->viewport();
  for (int k = 0; k < 40; ++k) {
    const QPoint centre = vue->rect().center();
    QWheelEvent molette(centre, vue->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(vue, &molette);
    essais::tourner();
    const int premiere = e.barre()->value() / hauteur;
    ASSERT_NE(e.liste->ligne(premiere), nullptr) << k;
    ASSERT_NE(e.liste->ligne(premiere + vue->height() / hauteur), nullptr) << k;
  }
  EXPECT_GT(e.barre()->value(), 10 * hauteur);
  // The bar dragged to its end.
  e.barre()->setValue(e.barre()->maximum());
  essais::tourner();
  ASSERT_NE(e.liste->ligne(lignes - 1), nullptr);
  EXPECT_EQ(e.liste->ligne(0), nullptr);
  EXPECT_LE(e.montrees(), 4 * ecran);
  // The last row is drawn where the list puts it.
  EXPECT_EQ(e.liste->ligne(lignes - 1)->geometry(), QRect(0, (lignes - 1) * hauteur, e.liste->width(), hauteur));
  EXPECT_LE(e.faites, 16 * ecran);
}

TEST(ListeFenetree, TabDansLOrdreDesLignes) {
  Ecran e;
  // Down to the middle, then back up: the rows above are made after those below.
  e.barre()->setValue(3000 * hauteur);
  essais::tourner();
  e.barre()->setValue(2990 * hauteur);
  essais::tourner();
  QWidget* depart = e.liste->ligne(2985);
  ASSERT_NE(depart, nullptr);
  QTest::mouseClick(depart, Qt::LeftButton);
  ASSERT_EQ(e.focus(), QStringLiteral("ligne2985"));
  for (int i = 2986; i <= 3005; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    essais::tourner();
    ASSERT_EQ(e.focus(), QStringLiteral("ligne%1").arg(i));
  }
  // Back with Shift+Tab past the rows made on the way up.
  for (int i = 3004; i >= 2975; --i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    essais::tourner();
    ASSERT_EQ(e.focus(), QStringLiteral("ligne%1").arg(i));
  }
  // From the field above the list, Tab reaches its first row (after the
  // scroll area, which takes the focus on its way).
  e.barre()->setValue(0);
  essais::tourner();
  e.champ->setFocus(Qt::MouseFocusReason);
  for (int k = 0; k < 2 && !e.focus().startsWith(QLatin1String("ligne")); ++k)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(e.focus(), QStringLiteral("ligne0"));
  // Past the last row made, Tab leaves the list for what follows it.
  e.liste->definir(2, [](int i) {
    auto* b = new QPushButton(QStringLiteral("seule%1").arg(i));
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
  });
  essais::tourner();
  e.liste->ligne(1)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), e.apres);
}

TEST(ListeFenetree, LaLigneFocaliseeResteEtLesAutresSontRemplacees) {
  Ecran e;
  QTest::mouseClick(e.liste->ligne(3), Qt::LeftButton);
  ASSERT_EQ(e.focus(), QStringLiteral("ligne3"));
  e.barre()->setValue(e.barre()->maximum());
  essais::tourner();
  ASSERT_NE(e.liste->ligne(3), nullptr);
  EXPECT_EQ(e.focus(), QStringLiteral("ligne3"));
  EXPECT_EQ(e.liste->ligne(4), nullptr);

  // A new definition: the rows of the part shown, made at once.
  e.definir(QStringLiteral("autre"));
  essais::tourner();
  auto* derniere = qobject_cast<QPushButton*>(e.liste->ligne(lignes - 1));
  ASSERT_NE(derniere, nullptr);
  EXPECT_EQ(derniere->text(), QStringLiteral("autre%1").arg(lignes - 1));
  for (const auto& [i, w] : e.liste->faites())
    EXPECT_TRUE(qobject_cast<QPushButton*>(w.data())->text().startsWith(QStringLiteral("autre")));
  // Fewer rows: the list shrinks to them.
  e.liste->definir(3, [](int i) { return new QPushButton(QString::number(i)); });
  essais::tourner();
  EXPECT_EQ(e.liste->height(), 3 * hauteur);
  EXPECT_EQ(e.liste->faites().size(), 3u);
}

}  // namespace
}  // namespace tessamuro
