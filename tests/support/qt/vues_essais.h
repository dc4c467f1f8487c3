// Helpers of the screens' tests: the interface language for one test, the
// events of a rebuild let through, a widget found by name among those shown,
// the texts shown under a widget, a drop-down choice made as the user would,
// a field typed into, and keys, clicks and the wheel given as a person gives them.
#pragma once

#include "qt/attendre.h"
#include "design/champ.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <QWheelEvent>
#include <QWindow>

#include <cstdlib>
#include <functional>

namespace tessamuro::essais {

// The interface in that language until the end of the scope, then French again.
struct Langue {
  explicit Langue(QLocale::Language l) {
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(l)));
  }
  ~Langue() { AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French))); }
};

// Lets queued rebuilds run and the widgets they replaced be deleted.
// Work handed to the thread pool (a listing of the folder, a received file)
// and what its end queues here are waited for too.
inline void attendre() { tourner(); }

// Lets events run until the condition holds, for at most two seconds (a
// bound against a hang, not a timing).
template <class F>
void attendreQue(F&& condition) {
  QElapsedTimer montre;
  montre.start();
  while (!condition() && montre.elapsed() < 2000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The widget of that name that is shown (any, while the root is hidden).
template <class W>
W* trouver(const QWidget& racine, const QString& nom) {
  for (auto* w : racine.findChildren<W*>(nom))
    if (w->isVisibleTo(&racine) || !racine.isVisible()) return w;
  return nullptr;
}

// The texts of the TmTexte shown under `w`, in creation order.
inline QStringList textesVisibles(const QWidget& w) {
  QStringList r;
  for (auto* t : w.findChildren<TmTexte*>())
    if (t->isVisibleTo(&w)) r << t->texte();
  return r;
}

// Picks the option shown with that text, as the user would.
inline void choisir(TmSelecteur* s, const QString& texte) {
  ASSERT_NE(s, nullptr);
  QComboBox* c = s->liste();
  const int i = c->findText(texte);
  ASSERT_GE(i, 0) << texte.toStdString();
  c->setCurrentIndex(i);
  emit c->activated(i);
}

// The texts of the options, in order.
inline QStringList valeurs(TmSelecteur* s) {
  QStringList r;
  for (int i = 0; i < s->liste()->count(); ++i) r << s->liste()->itemText(i);
  return r;
}

// Picks the option shown with that text as the mouse does: a click on the
// field opens its list, a click on the option's row chooses it. The text
// must be shown once: two rows alike leave the user no way to tell them apart.
inline void choisirAuClic(TmSelecteur* s, const QString& texte) {
  ASSERT_NE(s, nullptr);
  QComboBox* c = s->liste();
  ASSERT_EQ(valeurs(s).count(texte), 1) << texte.toStdString() << " in " << valeurs(s).join(" | ").toStdString();
  QTest::mouseClick(c, Qt::LeftButton);
  QAbstractItemView* vue = c->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(vue->window()));
  const QModelIndex index = vue->model()->index(c->findText(texte, Qt::MatchExactly), c->modelColumn(), c->rootModelIndex());
  vue->scrollTo(index);
  // A release that follows the opening press too soon is taken for the end
  // of that press: a person's second click comes later.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  const QPoint ou = vue->visualRect(index).center();
  QTest::mouseMove(vue->viewport(), ou);
  QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, ou);
  attendre();
}

// Replaces the field's text as typing over a selection would; an empty
// text is a Backspace over it.
inline void taper(TmChamp* champ, const QString& texte) {
  ASSERT_NE(champ, nullptr);
  QWidget* e = champ->editeur();
  e->setFocus();
  if (auto* l = qobject_cast<QLineEdit*>(e)) {
    l->selectAll();
    if (texte.isEmpty()) QTest::keyClick(l, Qt::Key_Backspace);
    else l->insert(texte);
  } else if (auto* z = qobject_cast<QPlainTextEdit*>(e)) {
    z->selectAll();
    if (texte.isEmpty()) QTest::keyClick(z, Qt::Key_Backspace);
    else z->insertPlainText(texte);
  }
}

// The text the field's editor holds.
inline QString texteDe(TmChamp* champ) {
  QWidget* e = champ->editeur();
  if (auto* l = qobject_cast<QLineEdit*>(e)) return l->text();
  if (auto* z = qobject_cast<QPlainTextEdit*>(e)) return z->toPlainText();
  return {};
}

// The window shown and active, so that clicks and keys give it the focus.
inline void montrerActive(QWidget& fenetre) {
  fenetre.show();
  fenetre.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
}

// Types `texte` one key at a time into whatever holds the keyboard focus at
// that moment, as the keyboard does: what each key queued (a rebuild, a
// deleted widget) runs before the next key, and so does `entre` (a clock
// moved on). A key with nothing focused fails the test.
inline void frapper(const QString& texte, const std::function<void()>& entre = {}) {
  for (const QChar c : texte) {
    QWidget* cible = QApplication::focusWidget();
    ASSERT_NE(cible, nullptr) << "nothing holds the focus before " << QString(c).toStdString();
    if (c.unicode() < 0x80) {
      QTest::keyClicks(cible, QString(c));
    } else {
      // A letter outside ASCII, as a keyboard layout gives it: its key and its text.
      const auto touche = Qt::Key(c.toUpper().unicode());
      QTest::sendKeyEvent(QTest::Press, cible, touche, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, cible, touche, QString(c), Qt::NoModifier);
    }
    attendre();
    if (entre) entre();
  }
}

// Where `ou` in `w` (its centre by default) lies in its window.
inline QPoint dansLaFenetre(QWidget* w, QPoint ou) {
  return w->mapTo(w->window(), ou.isNull() ? w->rect().center() : ou);
}

// A click of the left button at `ou` in `w`, as the mouse gives it: to the
// window, which hands it to the widget shown under that point (the focus
// follows the press); the press, the events it queued, then the release.
inline void cliquerSouris(QWidget* w, QPoint ou = {}) {
  ASSERT_NE(w, nullptr);
  QWindow* fenetre = w->window()->windowHandle();
  ASSERT_NE(fenetre, nullptr);
  const QPoint p = dansLaFenetre(w, ou);
  QTest::mousePress(fenetre, Qt::LeftButton, {}, p);
  attendre();
  QTest::mouseRelease(fenetre, Qt::LeftButton, {}, p);
  attendre();
}

// The same click arriving while the event loop has work queued (a timer
// just fired): it reaches the window after the work queued now and before
// the work that this work queues, as a real click can.
inline void cliquerPendantLeTour(QWidget* w, QPoint ou = {}) {
  ASSERT_NE(w, nullptr);
  QWindow* fenetre = w->window()->windowHandle();
  ASSERT_NE(fenetre, nullptr);
  const QPointF p = dansLaFenetre(w, ou);
  const QPointF g = fenetre->mapToGlobal(p);
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    auto* e = new QMouseEvent(type, p, p, g, Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
    // From the window system, as the press that moves the focus is.
    QSpontaneKeyEvent::setSpontaneous(e);
    QCoreApplication::postEvent(fenetre, e);
  }
  attendre();
}

// Turns of the mouse wheel over `w` at `ou` (its centre by default), as the
// mouse gives them: to the window, which hands each to the widget under the
// pointer; a widget that ignores it passes it on to its parents (the page's
// scroll area). A negative number of notches turns it towards the user,
// which scrolls a page down.
inline void tournerMolette(QWidget* w, int crans, QPoint ou = {}) {
  ASSERT_NE(w, nullptr);
  QWindow* fenetre = w->window()->windowHandle();
  ASSERT_NE(fenetre, nullptr);
  const QPointF p = dansLaFenetre(w, ou);
  for (int i = 0; i < std::abs(crans); ++i) {
    QWheelEvent e(p, fenetre->mapToGlobal(p), QPoint(), QPoint(0, crans < 0 ? -120 : 120), Qt::NoButton,
                  QGuiApplication::keyboardModifiers(), Qt::NoScrollPhase, false);
    // From the window system: only such a wheel goes on to the parents.
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::instance()->notify(fenetre, &e);
    attendre();
  }
}

// The caret of the text field holding the focus; -1 for none.
inline int caret() {
  QWidget* f = QApplication::focusWidget();
  if (auto* l = qobject_cast<QLineEdit*>(f)) return l->cursorPosition();
  if (auto* z = qobject_cast<QPlainTextEdit*>(f)) return z->textCursor().position();
  return -1;
}

// The text selected in the field holding the focus.
inline QString selection() {
  QWidget* f = QApplication::focusWidget();
  if (auto* l = qobject_cast<QLineEdit*>(f)) return l->selectedText();
  if (auto* z = qobject_cast<QPlainTextEdit*>(f)) return z->textCursor().selectedText();
  return {};
}

// The vertical scroll offset of an area.
inline int decalage(const QAbstractScrollArea* zone) { return zone ? zone->verticalScrollBar()->value() : -1; }

}  // namespace tessamuro::essais
