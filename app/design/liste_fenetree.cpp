#include "design/liste_fenetree.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace tessamuro {

namespace {

// Rows are made two screens beyond what is shown and let go past four:
// going back and forth over a screen neither makes nor lets go of the same
// rows.
constexpr int ecransFaits = 2;
constexpr int ecransGardes = 4;

}  // namespace

TmListeFenetree::TmListeFenetree(int hauteurLigne, int ecart, QWidget* parent)
    : QWidget(parent), hauteur_(std::max(1, hauteurLigne)), ecart_(std::max(0, ecart)) {
  setObjectName(QStringLiteral("listeFenetree"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TmListeFenetree::definir(int nombre, Faire faire) {
  auto anciennes = std::exchange(faites_, {});
  nombre_ = std::max(0, nombre);
  faire_ = std::move(faire);
  {
    // The old rows go after the event: a rebuild may still hold the focused
    // one. Hiding it moves the focus, which may scroll: the new rows are
    // made once the old ones are hidden.
    const QScopedValueRollback garde(enSuivi_, true);
    for (auto& [i, w] : anciennes)
      if (w) {
        w->hide();
        w->deleteLater();
      }
  }
  updateGeometry();
  attacher();
  suivre();
}

QWidget* TmListeFenetree::ligne(int i) const {
  const auto trouve = faites_.find(i);
  return trouve == faites_.end() ? nullptr : trouve->second.data();
}

QRect TmListeFenetree::place(int i) const { return {0, i * (hauteur_ + ecart_), width(), hauteur_}; }

QSize TmListeFenetree::sizeHint() const {
  const int h = nombre_ > 0 ? nombre_ * (hauteur_ + ecart_) - ecart_ : 0;
  return {240, h};
}

QSize TmListeFenetree::minimumSizeHint() const { return {0, sizeHint().height()}; }

QRect TmListeFenetree::partieMontree() const {
  if (zone_ && zone_->viewport()->isAncestorOf(this)) {
    const QWidget* vue = zone_->viewport();
    return QRect(mapFrom(vue, QPoint(0, 0)), vue->size()).intersected(rect());
  }
  // Not in a scroll area (not yet placed in one): what a window shows of it
  // from its top, not its whole height of thousands of rows.
  return QRect(0, 0, width(), std::min(height(), std::max(window()->height(), 600)));
}

void TmListeFenetree::montrer(int i) {
  if (i < 0 || i >= nombre_) return;
  QWidget* w = faire(i);
  if (zone_ && w) zone_->ensureWidgetVisible(w, 0, 0);
  suivre();
}

void TmListeFenetree::resizeEvent(QResizeEvent*) {
  for (auto& [i, w] : faites_)
    if (w) w->setGeometry(place(i));
  suivre();
}

void TmListeFenetree::showEvent(QShowEvent*) {
  attacher();
  suivre();
}

bool TmListeFenetree::event(QEvent* e) {
  if (e->type() == QEvent::ParentChange) attacher();
  return QWidget::event(e);
}

bool TmListeFenetree::eventFilter(QObject* objet, QEvent* e) {
  if (zone_ && objet == zone_->viewport() && e->type() == QEvent::Resize) suivre();
  return QWidget::eventFilter(objet, e);
}

// Follows the nearest scroll area around the list: its scrolling and its size
// decide which rows exist.
void TmListeFenetree::attacher() {
  QScrollArea* zone = nullptr;
  for (QWidget* p = parentWidget(); p && !zone; p = p->parentWidget()) zone = qobject_cast<QScrollArea*>(p);
  if (zone == zone_) return;
  if (zone_) {
    zone_->verticalScrollBar()->disconnect(this);
    zone_->viewport()->removeEventFilter(this);
  }
  zone_ = zone;
  if (!zone_) return;
  // At once, not at the next turn: the rows scrolled into view are drawn in
  // the same paint as the scroll.
  connect(zone_->verticalScrollBar(), &QScrollBar::valueChanged, this, &TmListeFenetree::suivre);
  connect(zone_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &TmListeFenetree::suivre);
  zone_->viewport()->installEventFilter(this);
}

QWidget* TmListeFenetree::faire(int i) {
  if (QWidget* w = ligne(i)) return w;
  if (!faire_) return nullptr;
  QWidget* w = faire_(i);
  if (!w) return nullptr;
  w->setParent(this);
  w->setGeometry(place(i));
  faites_[i] = w;
  if (isVisible()) w->show();
  return w;
}

void TmListeFenetree::suivre() {
  // A row made may move the focus, which scrolls and asks again.
  if (nombre_ == 0 || !faire_ || enSuivi_) return;
  const QScopedValueRollback garde(enSuivi_, true);
  const QRect montree = partieMontree();
  // Before the first layout the list may have no height: a window's height of rows.
  const int ecran = montree.height() > 0 ? montree.height() : std::max(window()->height(), 600);
  const int haut = montree.height() > 0 ? montree.top() : 0;
  const int pas = hauteur_ + ecart_;
  const int premier = std::max(0, (haut - ecransFaits * ecran) / pas);
  const int dernier = std::min(nombre_ - 1, (haut + (1 + ecransFaits) * ecran) / pas);
  const int premierGarde = (haut - ecransGardes * ecran) / pas;
  const int dernierGarde = (haut + (1 + ecransGardes) * ecran) / pas;

  const QWidget* focus = QApplication::focusWidget();
  for (auto it = faites_.begin(); it != faites_.end();) {
    QWidget* w = it->second;
    const bool loin = it->first < premierGarde || it->first > dernierGarde;
    if (!w || (loin && !(focus && (w == focus || w->isAncestorOf(focus))))) {
      if (w) w->deleteLater();
      it = faites_.erase(it);
    } else {
      ++it;
    }
  }
  bool nouvelles = false;
  for (int i = premier; i <= dernier; ++i) {
    if (ligne(i)) continue;
    faire(i);
    nouvelles = true;
  }
  if (!nouvelles) return;
  // Tab follows the rows' order, not the order they were made in (a row made
  // later goes to the end of its window's chain): from the field before the
  // list through the rows, then on to what came after the list.
  QWidget* avant = nullptr;
  for (QWidget* w = previousInFocusChain(); w && w != this && w != window(); w = w->previousInFocusChain())
    if (!isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) {
      avant = w;
      break;
    }
  for (auto& [i, w] : faites_) {
    if (!w) continue;
    if (avant) QWidget::setTabOrder(avant, w);
    avant = w;
  }
}

}  // namespace tessamuro
