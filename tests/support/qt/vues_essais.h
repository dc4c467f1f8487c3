// Helpers of the screens' tests: the interface language for one test, the
// events of a rebuild let through, a widget found by name among those shown,
// the texts shown under a widget, a drop-down choice made as the user would,
// and a field typed into.
#pragma once

#include "qt/attendre.h"
#include "design/champ.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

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

}  // namespace tessamuro::essais
