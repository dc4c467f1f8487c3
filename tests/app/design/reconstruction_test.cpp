// A view rebuilt from its state at every keystroke, as the screens are,
// used with real keys and clicks: what the person typed, the focused field,
// the caret, the selection and the scroll offsets stay where they were, and
// nothing is rebuilt under a held mouse button.
#include "design/reconstruction.h"
#include "qt/vues_essais.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tessamuro {
namespace {

using namespace essais;

// The state is two texts. The view shows them in rows of labels around a
// field kept by key, a field made anew at each build (known by its name), a
// button and a list scrolling on its own; each edit is stored and rebuilds.
class Vue : public QWidget {
 public:
  Vue() {
    couche_ = new QVBoxLayout(this);
    couche_->setContentsMargins(0, 0, 0, 0);
    r = new TmReconstruction(this, [this] { construire(); });
    r->reconstruire();
  }

  QString garde, neuf;
  QString lignes[2];
  // The old build deleted at once, as a scroll area does with the content it is given.
  bool aussitot = false;
  bool sansBouton = false;
  bool boutonInactif = false;
  int hauteurLignes = 40;
  int constructions = 0;
  int clics = 0;
  TmReconstruction* r;

 private:
  void construire() {
    ++constructions;
    auto* c = new QWidget;
    auto* l = new QVBoxLayout(c);
    for (int i = 0; i < 8; ++i) l->addWidget(ligne(i));
    l->addWidget(r->garder(QStringLiteral("garde"), [this]() -> QWidget* {
      auto* e = new QLineEdit(garde);
      e->setObjectName(QStringLiteral("garde"));
      connect(e, &QLineEdit::textEdited, this, [this](const QString& t) {
        garde = t;
        r->prevoir();
      });
      return e;
    }));
    auto* e = new QLineEdit(neuf);
    e->setObjectName(QStringLiteral("neuf"));
    connect(e, &QLineEdit::textEdited, this, [this](const QString& t) {
      neuf = t;
      r->prevoir();
    });
    l->addWidget(e);
    if (!sansBouton) {
      auto* b = new QPushButton(QStringLiteral("Valider"));
      b->setObjectName(QStringLiteral("valider"));
      connect(b, &QPushButton::clicked, this, [this] { ++clics; });
      b->setEnabled(!boutonInactif);
      l->addWidget(b);
    }
    // A group known by its key, whose two fields have no key of their own.
    auto* groupe = new QWidget;
    TmReconstruction::nommer(groupe, QStringLiteral("groupe"));
    auto* lg = new QVBoxLayout(groupe);
    for (int i = 0; i < 2; ++i) {
      auto* champ = new QLineEdit(lignes[i]);
      connect(champ, &QLineEdit::textEdited, this, [this, i](const QString& t) {
        lignes[i] = t;
        r->prevoir();
      });
      lg->addWidget(champ);
    }
    l->addWidget(groupe);
    auto* interieur = new QWidget;
    auto* li = new QVBoxLayout(interieur);
    for (int i = 0; i < 20; ++i) li->addWidget(ligne(100 + i));
    auto* liste = new QScrollArea;
    liste->setWidgetResizable(true);
    liste->setWidget(interieur);
    liste->setFixedHeight(120);
    liste->setObjectName(QStringLiteral("liste"));
    TmReconstruction::nommer(liste, QStringLiteral("liste des lignes"));
    l->addWidget(liste);
    for (int i = 8; i < 24; ++i) l->addWidget(ligne(i));
    if (contenu_) {
      couche_->removeWidget(contenu_);
      contenu_->hide();
      if (aussitot) delete contenu_;
      else contenu_->deleteLater();
    }
    contenu_ = c;
    couche_->addWidget(c);
  }

  QLabel* ligne(int i) {
    auto* t = new QLabel(QStringLiteral("Ligne %1 : %2 / %3").arg(i).arg(garde, neuf));
    t->setFixedHeight(hauteurLignes);
    return t;
  }

  QVBoxLayout* couche_;
  QWidget* contenu_ = nullptr;
};

class Reconstruction : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* l = new QVBoxLayout(&fenetre);
    l->setContentsMargins(0, 0, 0, 0);
    defilement = new QScrollArea;
    defilement->setWidgetResizable(true);
    vue = new Vue;
    defilement->setWidget(vue);
    l->addWidget(defilement);
    fenetre.resize(400, 300);
    montrerActive(fenetre);
    attendre();
  }

  template <class W = QWidget>
  W* w(const QString& nom) {
    return trouver<W>(*vue, nom);
  }
  QScrollArea* liste() { return w<QScrollArea>(QStringLiteral("liste")); }
  // The fields of the group shown, in order.
  QList<QLineEdit*> champsDuGroupe() {
    for (QWidget* g : vue->findChildren<QWidget*>())
      if (g->isVisibleTo(vue) && TmReconstruction::cleDe(g) == QStringLiteral("groupe"))
        return g->findChildren<QLineEdit*>();
    return {};
  }
  // The field scrolled into the middle of the window.
  void amener(QWidget* champ) {
    defilement->ensureWidgetVisible(champ, 0, 120);
    attendre();
  }
  // Whether `champ` lies inside the visible part of the window's scroll area.
  bool enVue(QWidget* champ) {
    const QRect r(champ->mapTo(defilement->viewport(), QPoint(0, 0)), champ->size());
    return defilement->viewport()->rect().contains(r);
  }

  QWidget fenetre;
  QScrollArea* defilement;
  Vue* vue;
};

TEST_F(Reconstruction, LeChampGardeResteSousLesDoigts) {
  auto* champ = w<QLineEdit>(QStringLiteral("garde"));
  ASSERT_NE(champ, nullptr);
  amener(champ);
  const int haut = decalage(defilement);
  ASSERT_GT(haut, 0);
  const int avant = vue->constructions;
  cliquerSouris(champ);
  frapper(QStringLiteral("45 ménages"));

  EXPECT_EQ(vue->garde, QStringLiteral("45 ménages"));
  EXPECT_GE(vue->constructions, avant + 10);
  EXPECT_EQ(w<QLineEdit>(QStringLiteral("garde")), champ);
  EXPECT_EQ(QApplication::focusWidget(), champ);
  EXPECT_EQ(caret(), 10);
  EXPECT_EQ(decalage(defilement), haut);
  EXPECT_TRUE(enVue(champ));
  // The rows were built again from the state.
  QStringList lignes;
  for (auto* l : vue->findChildren<QLabel*>())
    if (l->isVisibleTo(vue)) lignes << l->text();
  EXPECT_TRUE(lignes.contains(QStringLiteral("Ligne 0 : 45 ménages / "))) << lignes.join('|').toStdString();

  // A selection made with the keys outlives a rebuild, and typing replaces it.
  for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ShiftModifier);
  vue->r->prevoir();
  attendre();
  EXPECT_EQ(champ->selectedText(), QStringLiteral("ges"));
  frapper(QStringLiteral("x"));
  EXPECT_EQ(vue->garde, QStringLiteral("45 ménax"));
  EXPECT_EQ(caret(), 8);
}

TEST_F(Reconstruction, LeSuccesseurDuMemeNomPrendLeFocusLeCurseurEtLaSelection) {
  auto* premier = w<QLineEdit>(QStringLiteral("neuf"));
  amener(premier);
  const int haut = decalage(defilement);
  cliquerSouris(premier);
  frapper(QStringLiteral("abc"));
  EXPECT_EQ(vue->neuf, QStringLiteral("abc"));
  auto* focus = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->objectName(), QStringLiteral("neuf"));
  EXPECT_EQ(caret(), 3);
  EXPECT_EQ(decalage(defilement), haut);

  QTest::keyClick(focus, Qt::Key_Left);
  QTest::keyClick(focus, Qt::Key_Left, Qt::ShiftModifier);
  vue->r->prevoir();
  attendre();
  focus = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->objectName(), QStringLiteral("neuf"));
  EXPECT_EQ(focus->selectedText(), QStringLiteral("b"));
  EXPECT_EQ(caret(), 1);
  frapper(QStringLiteral("Z"));
  EXPECT_EQ(vue->neuf, QStringLiteral("aZc"));
  EXPECT_EQ(caret(), 2);
}

// The same when the build deletes the old widgets at once: the focused field
// is gone before the focus is given back, and its successor takes it.
TEST_F(Reconstruction, LeSuccesseurPrendLeFocusDuChampDetruitAussitot) {
  vue->aussitot = true;
  auto* premier = w<QLineEdit>(QStringLiteral("neuf"));
  amener(premier);
  cliquerSouris(premier);
  frapper(QStringLiteral("abc"));
  EXPECT_EQ(vue->neuf, QStringLiteral("abc"));
  auto* focus = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->objectName(), QStringLiteral("neuf"));
  EXPECT_EQ(caret(), 3);
}

// A field without a key inside a group that has one: the field of the same
// rank in the group's successor takes the focus and the caret, also when the
// old build is gone before the focus is given back.
TEST_F(Reconstruction, LeChampSansCleDUnGroupePasseAuChampPareilDuSuccesseur) {
  for (const bool aussitot : {false, true}) {
    SCOPED_TRACE(aussitot ? "deleted at once" : "deleted later");
    vue->aussitot = aussitot;
    const QString avant = vue->lignes[1];
    QLineEdit* second = champsDuGroupe().value(1);
    ASSERT_NE(second, nullptr);
    amener(second);
    const int haut = decalage(defilement);
    cliquerSouris(second);
    QTest::keyClick(second, Qt::Key_End);
    frapper(QStringLiteral("ab"));

    EXPECT_EQ(vue->lignes[1], avant + QStringLiteral("ab"));
    EXPECT_EQ(vue->lignes[0], QString());
    ASSERT_EQ(champsDuGroupe().size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), champsDuGroupe().value(1));
    EXPECT_EQ(caret(), avant.size() + 2);
    EXPECT_EQ(decalage(defilement), haut);
  }
}

// A build laid out otherwise (rows grown above the field, as when the window
// crosses into another layout) would leave the field being typed in out of
// sight at the offset kept: it comes back into view, focus and caret kept.
// A field already in sight keeps the offset as it is.
TEST_F(Reconstruction, LeChampTapeResteEnVueQuandLaDispositionChange) {
  auto* neuf = w<QLineEdit>(QStringLiteral("neuf"));
  amener(neuf);
  cliquerSouris(neuf);
  frapper(QStringLiteral("abc"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  const int avant = decalage(defilement);
  vue->r->prevoir();
  attendre();
  EXPECT_EQ(decalage(defilement), avant);

  vue->hauteurLignes = 120;
  vue->r->prevoir();
  attendre();
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->objectName(), QStringLiteral("neuf"));
  EXPECT_EQ(caret(), 2);
  EXPECT_TRUE(enVue(focus)) << decalage(defilement);
}

TEST_F(Reconstruction, LesDefilementsGardentLeurDecalage) {
  defilement->verticalScrollBar()->setValue(260);
  liste()->verticalScrollBar()->setValue(200);
  QScrollArea* ancienne = liste();
  attendre();
  vue->r->prevoir();
  attendre();
  ASSERT_NE(liste(), ancienne);
  EXPECT_EQ(decalage(liste()), 200);
  EXPECT_EQ(decalage(defilement), 260);
}

TEST_F(Reconstruction, RienNEstReconstruitSousLeBoutonTenu) {
  auto* bouton = w<QPushButton>(QStringLiteral("valider"));
  amener(bouton);
  const int avant = vue->constructions;
  QWindow* f = fenetre.windowHandle();
  const QPoint ou = dansLaFenetre(bouton, {});
  QTest::mousePress(f, Qt::LeftButton, {}, ou);
  vue->r->prevoir();
  attendre();
  EXPECT_EQ(vue->constructions, avant);
  EXPECT_EQ(w<QPushButton>(QStringLiteral("valider")), bouton);
  QTest::mouseRelease(f, Qt::LeftButton, {}, ou);
  attendre();
  EXPECT_EQ(vue->clics, 1);
  EXPECT_EQ(vue->constructions, avant + 1);
}

// The focused widget gone without successor, the view's fallback places the
// focus; a focus given back, or outside the view, calls no fallback.
TEST_F(Reconstruction, SansSuccesseurLeFocusVaAuRepli) {
  int replis = 0;
  vue->r->setRepliFocus([&] {
    ++replis;
    w<QLineEdit>(QStringLiteral("neuf"))->setFocus(Qt::OtherFocusReason);
  });
  auto* bouton = w<QPushButton>(QStringLiteral("valider"));
  amener(bouton);
  QTest::mouseClick(bouton, Qt::LeftButton);
  attendre();
  ASSERT_EQ(QApplication::focusWidget(), bouton);
  vue->r->prevoir();
  attendre();
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("valider"));
  EXPECT_EQ(replis, 0);
  vue->sansBouton = true;
  vue->r->prevoir();
  attendre();
  EXPECT_EQ(replis, 1);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("neuf"));
  defilement->setFocus();
  vue->r->prevoir();
  attendre();
  EXPECT_EQ(replis, 1);
  EXPECT_EQ(QApplication::focusWidget(), defilement);
}

// A successor made disabled (an arrow at the last page) cannot hold the
// keyboard: the fallback places it.
TEST_F(Reconstruction, UnSuccesseurInactifLaisseLeFocusAuRepli) {
  int replis = 0;
  vue->r->setRepliFocus([&] {
    ++replis;
    w<QLineEdit>(QStringLiteral("neuf"))->setFocus(Qt::OtherFocusReason);
  });
  auto* bouton = w<QPushButton>(QStringLiteral("valider"));
  amener(bouton);
  cliquerSouris(bouton);
  ASSERT_EQ(QApplication::focusWidget(), bouton);
  vue->boutonInactif = true;
  vue->r->prevoir();
  attendre();
  EXPECT_EQ(replis, 1);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("neuf"));
}

TEST_F(Reconstruction, LeChampDemandeEstFocaliseEtMontre) {
  defilement->verticalScrollBar()->setValue(0);
  vue->r->focaliserApres(QStringLiteral("neuf"));
  vue->r->prevoir();
  attendre();
  auto* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->objectName(), QStringLiteral("neuf"));
  EXPECT_TRUE(enVue(focus));
}

// A widget asked to be shown after the build comes into sight by the least
// scroll, whichever side of the view it lay on, over the offset kept; the
// focus stays where it was. The list, taller than the window here, shows
// its head.
TEST_F(Reconstruction, LeWidgetDemandeEstMontreSansLeFocus) {
  auto* bouton = w<QPushButton>(QStringLiteral("valider"));
  amener(bouton);
  cliquerSouris(bouton);
  ASSERT_EQ(QApplication::focusWidget(), bouton);
  const struct {
    const char* cle;
    bool enBas;
  } cas[] = {{"neuf", true}, {"neuf", false}, {"liste des lignes", false}};
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.cle) + (c.enBas ? " from below" : " from above"));
    QScrollBar* barre = defilement->verticalScrollBar();
    barre->setValue(c.enBas ? barre->maximum() : 0);
    attendre();
    vue->r->montrerApres(QString::fromUtf8(c.cle));
    vue->r->prevoir();
    attendre();
    QWidget* montre = trouver<QWidget>(*vue, QString::fromUtf8(c.cle) == "neuf" ? "neuf" : "liste");
    ASSERT_NE(montre, nullptr);
    EXPECT_TRUE(enVue(montre)) << decalage(defilement);
    EXPECT_EQ(QApplication::focusWidget(), w<QPushButton>(QStringLiteral("valider")));
    // Asked once: the next build keeps the offset.
    const int decale = decalage(defilement);
    vue->r->prevoir();
    attendre();
    EXPECT_EQ(decalage(defilement), decale);
  }
  fenetre.resize(400, 100);
  attendre();
  defilement->verticalScrollBar()->setValue(0);
  vue->r->montrerApres(QStringLiteral("liste des lignes"));
  vue->r->prevoir();
  attendre();
  EXPECT_EQ(w<QScrollArea>(QStringLiteral("liste"))->mapTo(defilement->viewport(), QPoint(0, 0)).y(), 0);
}

// Each build of one widget takes the place of the last one: between the same
// neighbours with the same stretch in a row or a column; in a stack, on top
// when the last one was, under the page opened over it otherwise. The last
// one is hidden and out of the view at once, deleted at the next turn.
TEST(ReconstructionDUnWidget, LeNouveauPrendLaPlaceDeLAncien) {
  for (const bool pile : {false, true}) {
    SCOPED_TRACE(pile ? "stack" : "column");
    QWidget vue;
    QLayout* couche = pile ? static_cast<QLayout*>(new QStackedLayout(&vue)) : new QVBoxLayout(&vue);
    int n = 0;
    auto* r = new TmReconstruction(&vue, couche, [&n] { return new QLabel(QString::number(++n)); }, 3);
    auto* boite = qobject_cast<QVBoxLayout*>(couche);
    if (boite) boite->addWidget(new QLabel(QStringLiteral("haut")));
    r->reconstruire();
    if (boite) boite->addWidget(new QLabel(QStringLiteral("bas")));
    vue.resize(200, 200);
    montrerActive(vue);

    QPointer<QWidget> premier = r->contenu();
    ASSERT_NE(premier, nullptr);
    r->reconstruire();
    EXPECT_FALSE(premier->isVisible());
    EXPECT_FALSE(vue.isAncestorOf(premier));
    attendre();
    EXPECT_EQ(premier, nullptr);
    ASSERT_NE(r->contenu(), nullptr);
    EXPECT_EQ(static_cast<QLabel*>(r->contenu())->text(), QStringLiteral("2"));
    EXPECT_TRUE(r->contenu()->isVisible());
    if (boite) {
      EXPECT_EQ(boite->indexOf(r->contenu()), 1);
      EXPECT_EQ(boite->stretch(1), 3);
      EXPECT_EQ(boite->count(), 3);
    } else {
      auto* s = static_cast<QStackedLayout*>(couche);
      auto* ouverte = new QLabel(QStringLiteral("page ouverte"));
      s->setCurrentIndex(s->addWidget(ouverte));
      r->reconstruire();
      attendre();
      EXPECT_EQ(s->currentWidget(), ouverte);
      EXPECT_EQ(s->count(), 2);
      EXPECT_FALSE(r->contenu()->isVisible());
      EXPECT_EQ(s->indexOf(r->contenu()), 0);
    }
  }
}

// A view that builds again when its width changes, as the screens do between
// their narrow and wide layouts.
class VueSelonLaLargeur : public QWidget {
 public:
  VueSelonLaLargeur() {
    r = new TmReconstruction(this, new QVBoxLayout(this), [] { return new QLabel(QStringLiteral("contenu")); });
    r->reconstruire();
  }
  TmReconstruction* r;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    r->reconstruire();
  }
};

// Resized while hidden, the view builds as it is first shown (its pending
// resize), before it counts as visible: the new content is laid out all the
// same, and fills the view.
TEST(ReconstructionDUnWidget, UneConstructionAuPremierAffichageEstDisposee) {
  VueSelonLaLargeur vue;
  vue.resize(500, 300);
  montrerActive(vue);
  attendre();
  ASSERT_NE(vue.r->contenu(), nullptr);
  const QMargins m = vue.layout()->contentsMargins();
  EXPECT_EQ(vue.r->contenu()->geometry(), vue.rect().marginsRemoved(m));
}

// A view whose widgets use its members deletes the mechanism first: what the
// builds let go of and is still waiting for the event loop goes with it, and
// the content too, before the members they use.
TEST(ReconstructionDUnWidget, CeQuiPartEstDetruitAvecLeMecanisme) {
  QWidget vue;
  int n = 0;
  TmReconstruction* r = nullptr;
  r = new TmReconstruction(&vue, new QVBoxLayout(&vue), [&] {
    auto* c = new QWidget;
    auto* l = new QVBoxLayout(c);
    l->addWidget(r->garder(QStringLiteral("garde ") + QString::number(n++ % 2 ? 1 : 0), [] { return new QLabel; }));
    return c;
  });
  r->reconstruire();
  QPointer<QWidget> premier = r->contenu();
  QPointer<QWidget> gardePremier = premier->findChild<QLabel*>();
  r->reconstruire();
  QPointer<QWidget> second = r->contenu();
  ASSERT_TRUE(premier && gardePremier && second);
  ASSERT_NE(second->findChild<QLabel*>(), gardePremier.data());
  delete r;
  EXPECT_FALSE(premier);
  EXPECT_FALSE(gardePremier);
  EXPECT_FALSE(second);
}

}  // namespace
}  // namespace tessamuro
