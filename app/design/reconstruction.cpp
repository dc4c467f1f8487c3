#include "design/reconstruction.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextEdit>

#include <algorithm>

namespace tessamuro {

namespace {

const char* const proprieteCle = "tmCle";

// Follows, for the whole application, the widget on which a mouse button is
// held and the reason of the last focus change; wakes the builds that wait
// for the release.
class Suivi : public QObject {
 public:
  static Suivi& instance() {
    static QPointer<Suivi> suivi;
    if (!suivi) {
      suivi = new Suivi(qApp);
      qApp->installEventFilter(suivi);
    }
    return *suivi;
  }

  QWidget* appuye() const { return appuye_; }
  Qt::FocusReason raisonFocus() const { return raison_; }
  void attendre(TmReconstruction* r) {
    if (!attentes_.contains(r)) attentes_ << r;
  }

 protected:
  bool eventFilter(QObject* objet, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        // The deepest widget gets the press first; its parents see it only when it is ignored.
        if (!appuye_ && objet->isWidgetType()) appuye_ = static_cast<QWidget*>(objet);
        break;
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(e)->buttons() == Qt::NoButton && appuye_) {
          appuye_ = nullptr;
          // After the release has reached its widget: a click acts on the widget it was aimed at.
          for (const QPointer<TmReconstruction>& r : std::exchange(attentes_, {}))
            if (r) QMetaObject::invokeMethod(r, &TmReconstruction::reconstruire, Qt::QueuedConnection);
        }
        break;
      case QEvent::FocusIn:
        raison_ = static_cast<QFocusEvent*>(e)->reason();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  using QObject::QObject;
  QPointer<QWidget> appuye_;
  Qt::FocusReason raison_ = Qt::OtherFocusReason;
  QList<QPointer<TmReconstruction>> attentes_;
};

// The widget that keeps the focus through a build sees neither the focus
// leave nor come back: a line edit would drop its selection, a field would
// report the end of its editing.
class FocusTenu : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    const QEvent::Type t = e->type();
    return t == QEvent::FocusIn || t == QEvent::FocusOut || t == QEvent::FocusAboutToChange;
  }
};

// The anchor and the caret of a text widget; none for other widgets.
bool lireCurseur(const QWidget* w, int& ancre, int& curseur) {
  if (auto* l = qobject_cast<const QLineEdit*>(w)) {
    curseur = l->cursorPosition();
    ancre = curseur;
    if (l->hasSelectedText()) {
      const int debut = l->selectionStart();
      ancre = curseur == debut ? debut + l->selectedText().size() : debut;
    }
    return true;
  }
  QTextCursor c;
  if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) c = p->textCursor();
  else if (auto* t = qobject_cast<const QTextEdit*>(w)) c = t->textCursor();
  else return false;
  ancre = c.anchor();
  curseur = c.position();
  return true;
}

void ecrireCurseur(QWidget* w, int ancre, int curseur) {
  if (auto* l = qobject_cast<QLineEdit*>(w)) {
    const int n = int(l->text().size());
    ancre = std::clamp(ancre, 0, n);
    curseur = std::clamp(curseur, 0, n);
    if (ancre == curseur) l->setCursorPosition(curseur);
    else l->setSelection(ancre, curseur - ancre);
    return;
  }
  QTextDocument* document = nullptr;
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) document = p->document();
  else if (auto* t = qobject_cast<QTextEdit*>(w)) document = t->document();
  if (!document) return;
  const int fin = std::max(0, document->characterCount() - 1);
  QTextCursor c(document);
  c.setPosition(std::clamp(ancre, 0, fin));
  c.setPosition(std::clamp(curseur, 0, fin), QTextCursor::KeepAnchor);
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setTextCursor(c);
  else static_cast<QTextEdit*>(w)->setTextCursor(c);
}

// The widgets shown under `racine` with that key, in creation order.
QList<QWidget*> sousCle(const QWidget* racine, const QString& cle) {
  QList<QWidget*> r;
  for (QWidget* w : racine->findChildren<QWidget*>())
    if (w->isVisibleTo(racine) && TmReconstruction::cleDe(w) == cle) r << w;
  return r;
}

// The widgets shown under `racine` of that class and name.
QList<QWidget*> semblables(const QWidget* racine, const QMetaObject* classe, const QString& nom) {
  QList<QWidget*> r;
  for (QWidget* w : racine->findChildren<QWidget*>(nom))
    if (w->isVisibleTo(racine) && w->metaObject() == classe) r << w;
  return r;
}

bool dansLaDisposition(const QLayout* disposition, const QWidget* w) {
  if (!disposition) return false;
  for (int i = 0; i < disposition->count(); ++i) {
    QLayoutItem* item = disposition->itemAt(i);
    if (item->widget() == w || dansLaDisposition(item->layout(), w)) return true;
  }
  return false;
}

// A widget added to the layout of a shown parent is shown at the next turn
// of the event loop; the new build is shown now, so that it takes the focus
// and is laid out before anything is drawn or clicked. Widgets hidden on
// purpose stay hidden.
void montrerLeNouveau(QWidget* racine) {
  for (QObject* o : racine->children()) {
    if (!o->isWidgetType()) continue;
    auto* w = static_cast<QWidget*>(o);
    if (w->isWindow()) continue;
    if (!w->isHidden()) montrerLeNouveau(w);
    else if (!w->testAttribute(Qt::WA_WState_ExplicitShowHide) && dansLaDisposition(racine->layout(), w)) w->show();
  }
}

// Lays out what the build changed, so that the scroll ranges are final.
void disposerMaintenant() {
  // Each pass may ask the parents again; a few passes reach the window.
  for (int i = 0; i < 6; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QWidget* premierChamp(QWidget* w) {
  if (w->focusPolicy() & Qt::TabFocus || w->focusProxy()) return w;
  for (QWidget* e : w->findChildren<QWidget*>())
    if (e->isVisibleTo(w) && e->isEnabled() && (e->focusPolicy() & Qt::TabFocus)) return e;
  return nullptr;
}

void montrerDansSonDefilement(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (auto* zone = qobject_cast<QScrollArea*>(p)) {
      zone->ensureWidgetVisible(w);
      return;
    }
  }
}

// The least vertical scroll of the nearest scroll area that shows `w` whole;
// its top at the area's top when it is taller than the area.
void amenerEnVue(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    auto* zone = qobject_cast<QScrollArea*>(p);
    if (!zone || !zone->widget()) continue;
    const int haut = w->mapTo(zone->widget(), QPoint(0, 0)).y();
    QScrollBar* barre = zone->verticalScrollBar();
    const int vue = zone->viewport()->height();
    if (w->height() > vue || haut < barre->value()) barre->setValue(haut);
    else if (haut + w->height() > barre->value() + vue) barre->setValue(haut + w->height() - vue);
    return;
  }
}

// Whether some of `w` shows in the nearest scroll area around it (true
// outside any).
bool enVue(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    auto* zone = qobject_cast<QScrollArea*>(p);
    if (!zone || !zone->widget()) continue;
    const QRect r(w->mapTo(zone->viewport(), QPoint(0, 0)), w->size());
    return zone->viewport()->rect().intersects(r);
  }
  return true;
}

// The widget kept under `cle`, else the first shown under `racine` with it.
QWidget* parCle(const QHash<QString, QPointer<QWidget>>& gardes, const QWidget* racine, const QString& cle) {
  if (QWidget* w = gardes.value(cle)) return w;
  const QList<QWidget*> nommes = sousCle(racine, cle);
  return nommes.isEmpty() ? nullptr : nommes.first();
}

}  // namespace

struct TmReconstruction::Place {
  // The focus was in the view before the build.
  bool dedans = false;
  QPointer<QWidget> focus;
  // The key of the nearest widget with a key around the focus and its rank
  // among those of that key; the focus's rank among its like (same class and
  // name) inside it, which are told apart once the focus itself is gone.
  QString cle;
  qsizetype rangCle = 0;
  qsizetype rang = -1;
  const QMetaObject* classe = nullptr;
  QString nom;
  // Some of it showed: the build must not take it out of sight.
  bool vu = false;
  bool texte = false;
  int ancre = 0;
  int curseur = 0;
  Qt::FocusReason raison = Qt::OtherFocusReason;
  struct Defilement {
    QPointer<QAbstractScrollArea> zone;
    QString cle;
    int x = 0;
    int y = 0;
    bool autour = false;  // around the view, not of it
  };
  QList<Defilement> defilements;
};

TmReconstruction::TmReconstruction(QWidget* vue, std::function<void()> construire)
    : QObject(vue), vue_(vue), construire_(std::move(construire)) {
  Suivi::instance();
}

TmReconstruction::TmReconstruction(QWidget* vue, QLayout* couche, std::function<QWidget*()> construire, int etirement)
    : TmReconstruction(vue, {}) {
  couche_ = couche;
  etirement_ = etirement;
  construire_ = [this, construire = std::move(construire)] { poser(construire()); };
}

TmReconstruction::~TmReconstruction() {
  for (const QPointer<QWidget>& w : std::as_const(partants_)) delete w.data();
  delete contenu_.data();
}

void TmReconstruction::laisserPartir(QWidget* widget) {
  partants_.removeIf([](const QPointer<QWidget>& w) { return w.isNull(); });
  partants_ << widget;
  widget->deleteLater();
}

void TmReconstruction::poser(QWidget* nouveau) {
  QWidget* ancien = contenu_;
  if (nouveau == ancien || !couche_) return;
  contenu_ = nouveau;
  if (nouveau) {
    // In the old one's place, with its stretch and alignment; in a stack, on
    // top when the old one was, under a page opened over it otherwise.
    if (ancien && couche_->indexOf(ancien) >= 0) {
      if (auto* pile = qobject_cast<QStackedLayout*>(couche_.data())) {
        const bool dessus = pile->currentWidget() == ancien;
        pile->insertWidget(pile->indexOf(ancien), nouveau);
        if (dessus) pile->setCurrentWidget(nouveau);
      } else {
        delete couche_->replaceWidget(ancien, nouveau);
      }
    } else if (auto* boite = qobject_cast<QBoxLayout*>(couche_.data())) {
      boite->addWidget(nouveau, etirement_);
    } else {
      couche_->addWidget(nouveau);
    }
  }
  if (!ancien) return;
  couche_->removeWidget(ancien);
  // Hidden first, so that it never shows as a window of its own; out of the
  // view at once, so that nothing finds it there before it is deleted.
  ancien->hide();
  ancien->setParent(nullptr);
  laisserPartir(ancien);
}

void TmReconstruction::montrer(const QString& cle) {
  disposerMaintenant();
  QWidget* w = parCle(gardes_, vue_, cle);
  if (w && w->isVisible()) amenerEnVue(w);
}

void TmReconstruction::nommer(QWidget* widget, const QString& cle) { widget->setProperty(proprieteCle, cle); }

QString TmReconstruction::cleDe(const QWidget* widget) {
  const QVariant cle = widget->property(proprieteCle);
  return cle.isValid() ? cle.toString() : widget->objectName();
}

bool TmReconstruction::gesteSur(const QWidget* vue) {
  // A release that never reached a widget (taken by a drag) holds nothing.
  if (QGuiApplication::mouseButtons() == Qt::NoButton) return false;
  const QWidget* appuye = Suivi::instance().appuye();
  return appuye && (appuye == vue || vue->isAncestorOf(appuye));
}

void TmReconstruction::prevoir() {
  if (prevue_) return;
  prevue_ = true;
  QMetaObject::invokeMethod(this, [this] {
    if (prevue_) reconstruire();
  }, Qt::QueuedConnection);
}

void TmReconstruction::reconstruire() {
  prevue_ = false;
  if (enCours_) {
    // A change made by the build itself: built again once this build is over.
    prevoir();
    return;
  }
  if (gesteSur(vue_)) {
    attendreLeGeste();
    return;
  }
  construireMaintenant();
}

void TmReconstruction::attendreLeGeste() {
  Suivi::instance().attendre(this);
}

QWidget* TmReconstruction::reprendre(const QString& cle) {
  QWidget* w = gardes_.value(cle);
  if (w) vus_.insert(cle, w);
  return w;
}

QWidget* TmReconstruction::garder(const QString& cle, QWidget* widget) {
  nommer(widget, cle);
  vus_.insert(cle, widget);
  return widget;
}

QWidget* TmReconstruction::garder(const QString& cle, const std::function<QWidget*()>& creer) {
  if (QWidget* w = reprendre(cle)) return w;
  return garder(cle, creer());
}

void TmReconstruction::construireMaintenant() {
  Place place;
  // --- What the person is doing, before anything goes ---
  for (QWidget* p = vue_->parentWidget(); p; p = p->parentWidget())
    if (auto* zone = qobject_cast<QAbstractScrollArea*>(p))
      place.defilements << Place::Defilement{zone, {}, zone->horizontalScrollBar()->value(),
                                             zone->verticalScrollBar()->value(), true};
  for (QAbstractScrollArea* zone : vue_->findChildren<QAbstractScrollArea*>())
    if (zone->isVisibleTo(vue_))
      place.defilements << Place::Defilement{zone, cleDe(zone), zone->horizontalScrollBar()->value(),
                                             zone->verticalScrollBar()->value()};
  FocusTenu tenu;
  if (QWidget* f = QApplication::focusWidget(); f && vue_->isAncestorOf(f)) {
    place.dedans = true;
    place.focus = f;
    place.raison = Suivi::instance().raisonFocus();
    place.vu = enVue(f);
    place.texte = lireCurseur(f, place.ancre, place.curseur);
    for (QWidget* p = f; p && p != vue_; p = p->parentWidget()) {
      if (const QString cle = cleDe(p); !cle.isEmpty()) {
        place.cle = cle;
        place.rangCle = std::max<qsizetype>(0, sousCle(vue_, cle).indexOf(p));
        if (p != f) {
          place.classe = f->metaObject();
          place.nom = f->objectName();
          place.rang = semblables(p, place.classe, place.nom).indexOf(f);
        }
        break;
      }
    }
    // Taken away before the old widgets are hidden, so that it does not move
    // on to the next field; the widget is not told.
    f->installEventFilter(&tenu);
    f->clearFocus();
  }

  // --- The build ---
  enCours_ = true;
  vus_.clear();
  construire_();
  for (auto it = gardes_.cbegin(); it != gardes_.cend(); ++it)
    if (it.value() && !vus_.contains(it.key())) laisserPartir(it.value());
  gardes_ = std::exchange(vus_, {});
  enCours_ = false;

  // --- The place given back ---
  montrerLeNouveau(vue_);
  // A view not yet visible (built as it is first shown) lays out when it is:
  // its requests, taken now, would be dropped.
  if (vue_->isVisible()) disposerMaintenant();
  for (const Place::Defilement& d : std::as_const(place.defilements)) {
    QAbstractScrollArea* zone = d.zone;
    // An area of the view is the same when the build kept it; taken out
    // with the old content, it gives its offset to its successor.
    const bool garde = zone && (d.autour || (vue_->isAncestorOf(zone) && zone->isVisibleTo(vue_)));
    if (!garde) {
      zone = nullptr;
      if (!d.cle.isEmpty())
        for (QWidget* w : sousCle(vue_, d.cle))
          if ((zone = qobject_cast<QAbstractScrollArea*>(w))) break;
    }
    if (!zone) continue;
    zone->horizontalScrollBar()->setValue(d.x);
    zone->verticalScrollBar()->setValue(d.y);
  }

  if (!aMontrer_.isEmpty()) {
    QWidget* w = parCle(gardes_, vue_, std::exchange(aMontrer_, {}));
    if (w && w->isVisible()) amenerEnVue(w);
  }

  QWidget* demande = nullptr;
  if (!aFocaliser_.isEmpty()) {
    QWidget* w = parCle(gardes_, vue_, std::exchange(aFocaliser_, {}));
    if (w && w->isVisible()) demande = premierChamp(w);
  }
  if (demande) {
    if (place.focus) place.focus->removeEventFilter(&tenu);
    demande->setFocus(Qt::OtherFocusReason);
    montrerDansSonDefilement(demande);
    return;
  }
  // The focused widget may be gone already (deleted at once by the build):
  // its key still names its successor.
  if (!place.dedans) return;
  // The offsets kept, a build laid out otherwise (the window crossed into
  // another layout) may leave the field being used out of sight: it is
  // brought back by the least scroll.
  const auto garderEnVue = [&place](QWidget* w) {
    if (place.vu && !enVue(w)) amenerEnVue(w);
  };
  if (place.focus && place.focus->isVisible() && vue_->isAncestorOf(place.focus)) {
    // The same widget, with its text, caret and selection as they were.
    place.focus->setFocus(place.raison);
    place.focus->removeEventFilter(&tenu);
    garderEnVue(place.focus);
    return;
  }
  if (place.focus) place.focus->removeEventFilter(&tenu);
  // A successor disabled (an arrow at the last page) cannot take the focus.
  if (QWidget* cible = successeur(place); cible && cible->isEnabled()) {
    cible->setFocus(place.raison);
    if (place.texte) ecrireCurseur(cible, place.ancre, place.curseur);
    garderEnVue(cible);
  } else if (repliFocus_) {
    repliFocus_();
  }
}

QWidget* TmReconstruction::successeur(const Place& place) const {
  if (place.cle.isEmpty()) return nullptr;
  const QList<QWidget*> successeurs = sousCle(vue_, place.cle);
  if (successeurs.isEmpty()) return nullptr;
  QWidget* successeur = successeurs.value(std::min(place.rangCle, successeurs.size() - 1));
  if (place.rang < 0) return successeur;
  const QList<QWidget*> pareils = semblables(successeur, place.classe, place.nom);
  return pareils.value(std::min(place.rang, pareils.size() - 1), nullptr);
}

}  // namespace tessamuro
