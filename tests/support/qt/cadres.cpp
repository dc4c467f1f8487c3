/*
 * Checks a laid-out screen by walking the widgets under a root and returning one text line per
 * fault. For each visible widget, debordements first tests its rectangle against its parent, then
 * asks coupure why its text or icon is cut, if it is; chemin names the widget in either line, so
 * one widget can give two. Sizes are read as they stand, so a caller with layouts pending runs
 * laisserSePoser first.
 */
#include "qt/cadres.h"

#include "design/bouton.h"
#include "design/formulaire.h"
#include "design/indicateurs.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/zones.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWidget>

namespace tessamuro::essais {

namespace {

// The named ancestors of `w` up to `racine`, then `w` with its class and text.
QString chemin(const QWidget& racine, const QWidget& w) {
  QStringList noms;
  // Unnamed ancestors are left out, as are the names starting with "qt_" that Qt gives its own
  // inner widgets; prepending puts the outermost name first.
  for (const QWidget* a = w.parentWidget(); a && a != &racine; a = a->parentWidget())
    if (!a->objectName().isEmpty() && !a->objectName().startsWith(QLatin1String("qt_")))
      noms.prepend(a->objectName());
  QString nom = QString::fromLatin1(w.metaObject()->className());
  if (!w.objectName().isEmpty()) nom += QLatin1Char('#') + w.objectName();
  if (auto* t = qobject_cast<const TmTexte*>(&w)) nom += QStringLiteral(" « %1 »").arg(t->texte().left(40));
  if (auto* b = qobject_cast<const TmBouton*>(&w)) nom += QStringLiteral(" « %1 »").arg(b->libelle());
  if (auto* e = qobject_cast<const TmEtiquette*>(&w)) nom += QStringLiteral(" « %1 »").arg(e->texte());
  if (auto* l = qobject_cast<const TmLigneTexte*>(&w)) nom += QStringLiteral(" « %1 »").arg(l->texte());
  noms.append(nom);
  return noms.join(QLatin1Char('/'));
}

QString taille(const QSize& s) { return QStringLiteral("%1×%2").arg(s.width()).arg(s.height()); }

// Why the text or button `w` is drawn cut, or an empty text.
QString coupure(const QWidget& w, bool voulue) {
  // The first matching type settles the answer, and a type not listed here gives no fault.
  const QSize s = w.size();
  if (auto* b = qobject_cast<const TmBouton*>(&w)) {
    // Narrow, a button may take two lines; an ellipsis means its text is cut.
    if (b->texteAffiche().endsWith(u'…') && !b->libelle().endsWith(u'…'))
      return QStringLiteral("bouton coupé : %1 pour %2").arg(taille(s), taille(b->sizeHint()));
    return {};
  }
  if (auto* e = qobject_cast<const TmEtiquette*>(&w)) {
    if (e->texteAffiche().endsWith(u'…') && !e->texte().endsWith(u'…'))
      return QStringLiteral("étiquette coupée : %1 pour %2").arg(taille(s), taille(e->sizeHint()));
    return {};
  }
  if (qobject_cast<const TmBoutonIcone*>(&w) || qobject_cast<const TmIcone*>(&w)) {
    if (s.width() < w.sizeHint().width() || s.height() < w.sizeHint().height())
      return QStringLiteral("coupé : %1 pour %2").arg(taille(s), taille(w.sizeHint()));
    return {};
  }
  if (auto* c = qobject_cast<const TmSelecteur*>(&w)) {
    if (c->texteAffiche().endsWith(u'…') && !c->liste()->currentText().endsWith(u'…'))
      return QStringLiteral("choix coupé : %1").arg(taille(s));
    return {};
  }
  if (auto* l = qobject_cast<const TmLigneTexte*>(&w)) {
    // Too little height is a fault even for a text cut by design; voulue excuses the width alone,
    // which has one pixel of slack: for a hint of 100, 99 passes and 98 is reported.
    if (s.height() < l->sizeHint().height())
      return QStringLiteral("texte rogné : %1 de haut pour %2").arg(s.height()).arg(l->sizeHint().height());
    if (!voulue && s.width() < l->sizeHint().width() - 1)
      return QStringLiteral("texte coupé : %1 de large pour %2").arg(s.width()).arg(l->sizeHint().width());
    return {};
  }
  if (auto* t = qobject_cast<const TmTexte*>(&w)) {
    if (t->texte().isEmpty()) return {};
    // A wrapping text needs a height that depends on the width it got, so its plain size hint
    // would mislead.
    const int besoin = t->hasHeightForWidth() ? t->heightForWidth(s.width()) : t->sizeHint().height();
    if (s.height() < besoin) return QStringLiteral("texte rogné : %1 de haut pour %2").arg(s.height()).arg(besoin);
    const QStringList lignes = t->lignesAffichees();
    // Trimming keeps a source such as "Suite… ", with a space after its own ellipsis, from
    // counting as cut.
    const bool elide = !lignes.isEmpty() && lignes.last().endsWith(u'…') && !t->texte().trimmed().endsWith(u'…');
    if (elide && !voulue) return QStringLiteral("texte coupé à %1 de large").arg(s.width());
    return {};
  }
  return {};
}

}  // namespace

void laisserSePoser() {
  // Bounded: a layout that never settles shows as a fault, not as a hang.
  for (int i = 0; i < 40; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
  }
}

// Matches the object name alone, so renaming that widget would bring its cut back as a fault.
bool coupureParDessein(const QWidget& w) {
  // The voice bar shows at most three lines of the sentence it says aloud.
  return w.objectName() == QLatin1String("voix-message");
}

QStringList debordements(const QWidget& racine, const std::function<bool(const QWidget&)>& coupureVoulue) {
  QStringList fautes;
  for (const QWidget* w : racine.findChildren<QWidget*>()) {
    // isVisibleTo asks whether the widget would show once the root does, so a root that was never
    // shown can be checked too. Separate windows and their contents are skipped.
    if (w->isWindow() || w->window() != racine.window() || !w->isVisibleTo(&racine)) continue;
    const QWidget* parent = w->parentWidget();
    if (!parent) continue;
    if (auto* barre = qobject_cast<const QScrollBar*>(w); barre && barre->orientation() == Qt::Horizontal) {
      fautes << chemin(racine, *w) + QStringLiteral(" : barre de défilement horizontale");
      continue;
    }
    // A scroll area holds its content in a viewport, so the area is the parent's parent.
    const auto* vue = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    const QRect g = w->geometry();
    // A strip of tabs scrolls sideways by design: its tabs are reached by the keyboard and the wheel.
    const bool bandeau = vue && qobject_cast<const TmOnglets*>(vue->parentWidget());
    // QRect::right() is left + width - 1: in a view 300 wide, content at 0 passes with 300 (299
    // against 299) and fails with 301.
    if (vue && vue->viewport() == parent && !bandeau) {
      // The content of a scrolling view may be taller than the view, never wider.
      if (g.left() < 0 || g.right() > parent->rect().right())
        fautes << chemin(racine, *w) + QStringLiteral(" : %1 de large dans une vue de %2")
                                           .arg(g.width())
                                           .arg(parent->width());
    } else if (!bandeau && !g.isEmpty() && !parent->rect().contains(g)) {
      fautes << chemin(racine, *w) + QStringLiteral(" : (%1,%2 %3) hors de son parent (%4)")
                                         .arg(g.x())
                                         .arg(g.y())
                                         .arg(taille(g.size()), taille(parent->size()));
    }
    // An empty function is tested first, since calling it would throw.
    const bool voulue = coupureParDessein(*w) || (coupureVoulue && coupureVoulue(*w));
    if (const QString raison = coupure(*w, voulue); !raison.isEmpty())
      fautes << chemin(racine, *w) + QStringLiteral(" : ") + raison;
  }
  return fautes;
}

}  // namespace tessamuro::essais
