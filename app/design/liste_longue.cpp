#include "design/liste_longue.h"

#include "design/reconstruction.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace tessamuro {

namespace {

const char* const proprieteIndex = "tmIndexListe";

// Widths whose row tops are kept: a layout asks a few in turn.
constexpr size_t largeursGardees = 3;

// The band a list not shown yet makes rows for: a tall screen.
int hauteurEcran(const QWidget* w) {
  const QScreen* ecran = w->screen();
  return std::max(1080, ecran ? ecran->size().height() : 0);
}

}  // namespace

TmListeLongue::TmListeLongue(Lignes lignes, int espacement, QWidget* parent)
    : QWidget(parent), lignes_(std::move(lignes)), espacement_(espacement) {
  QSizePolicy politique(QSizePolicy::Preferred, QSizePolicy::Fixed);
  politique.setHeightForWidth(true);
  setSizePolicy(politique);
  // Never shown and never reached, but first in the list's place in the
  // focus order: the rows are chained after it.
  ancre_ = new QWidget(this);
  ancre_->setObjectName(QStringLiteral("ancre"));
  ancre_->setFocusPolicy(Qt::TabFocus);
  ancre_->hide();
  suivre();
}

const std::vector<int>& TmListeLongue::debuts(int largeur) const {
  for (const auto& [l, d] : debuts_)
    if (l == largeur) return d;
  if (debuts_.size() >= largeursGardees) debuts_.erase(debuts_.begin());
  std::vector<int> d(size_t(lignes_.nombre) + 1, 0);
  int y = 0;
  for (qsizetype i = 0; i < lignes_.nombre; ++i) {
    d[size_t(i)] = y;
    y += lignes_.hauteur(i, largeur) + espacement_;
  }
  d.back() = y;
  debuts_.emplace_back(largeur, std::move(d));
  return debuts_.back().second;
}

int TmListeLongue::debut(qsizetype i, int largeur) const {
  if (lignes_.hauteurCommune) return int(i) * (lignes_.hauteurCommune(largeur) + espacement_);
  return debuts(largeur)[size_t(i)];
}

qsizetype TmListeLongue::ligneA(int y, int largeur) const {
  const qsizetype n = nombre();
  if (lignes_.hauteurCommune) {
    const int pas = std::max(1, lignes_.hauteurCommune(largeur) + espacement_);
    return std::clamp<qsizetype>(y / pas, 0, n);
  }
  const std::vector<int>& d = debuts(largeur);
  return std::max<qsizetype>(0, std::upper_bound(d.cbegin(), d.cbegin() + n, y) - d.cbegin() - 1);
}

int TmListeLongue::heightForWidth(int largeur) const {
  if (lignes_.nombre == 0) return 0;
  return debut(nombre(), largeur) - espacement_;
}

QSize TmListeLongue::sizeHint() const {
  const int largeur = width() > 0 ? width() : 240;
  return {240, heightForWidth(largeur)};
}

QSize TmListeLongue::minimumSizeHint() const { return {0, sizeHint().height()}; }

int TmListeLongue::debutDe(qsizetype i) const { return debut(std::clamp<qsizetype>(i, 0, nombre()), width()); }

QWidget* TmListeLongue::ligneFaite(qsizetype i) const {
  const auto it = faites_.find(i);
  return it == faites_.end() ? nullptr : it->second.data();
}

std::vector<qsizetype> TmListeLongue::lignesFaites() const {
  std::vector<qsizetype> r;
  for (const auto& [i, w] : faites_)
    if (w) r.push_back(i);
  return r;
}

QWidget* TmListeLongue::ligne(qsizetype i) {
  if (i < 0 || i >= nombre()) return nullptr;
  if (QWidget* w = ligneFaite(i)) return w;
  QWidget* w = faire(i);
  enchainer();
  return w;
}

QWidget* TmListeLongue::faire(qsizetype i) {
  QWidget* w = lignes_.creer(i);
  w->setProperty(proprieteIndex, i);
  w->setParent(this);
  w->installEventFilter(this);
  placer(i, w);
  w->show();
  faites_[i] = w;
  return w;
}

void TmListeLongue::placer(qsizetype i, QWidget* w) const {
  const int haut = debut(i, width());
  w->setGeometry(0, haut, width(), debut(i + 1, width()) - haut - espacement_);
}

// The rows in index order after the anchor, so that the order of the
// keyboard is the order of the list whatever the order they were made in.
void TmListeLongue::enchainer() {
  QWidget* avant = ancre_;
  for (const auto& [i, w] : faites_) {
    if (!w || w->focusPolicy() == Qt::NoFocus) continue;
    QWidget::setTabOrder(avant, w);
    avant = w;
  }
}

QWidget* TmListeLongue::montrer(qsizetype i) {
  QWidget* w = ligne(i);
  if (!w) return nullptr;
  suivreLaZone();
  if (auto* zone = qobject_cast<QScrollArea*>(zone_.data())) {
    zone->ensureWidgetVisible(w);
  } else if (zone_) {
    // Any other scroll area: the least scroll that shows the row.
    const int haut = w->mapTo(zone_->viewport(), QPoint(0, 0)).y();
    QScrollBar* barre = zone_->verticalScrollBar();
    const int vue = zone_->viewport()->height();
    if (haut < 0) barre->setValue(barre->value() + haut);
    else if (haut + w->height() > vue) barre->setValue(barre->value() + haut + w->height() - vue);
  }
  return w;
}

qsizetype TmListeLongue::indexDuFocus() const {
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (w->parentWidget() == this) {
      const QVariant i = w->property(proprieteIndex);
      return i.isValid() ? i.value<qsizetype>() : -1;
    }
  return -1;
}

QString TmListeLongue::cleDuFocus() const {
  const QWidget* w = ligneFaite(focus_);
  return w ? TmReconstruction::cleDe(w) : QString();
}

void TmListeLongue::succeder(const TmListeLongue* ancienne) {
  if (!ancienne || !lignes_.indexDe) return;
  const QString cle = ancienne->cleDuFocus();
  if (cle.isEmpty()) return;
  if (const std::optional<qsizetype> i = lignes_.indexDe(cle); i && *i >= 0 && *i < nombre()) {
    gardee_ = *i;
    ligne(gardee_);
  }
}

bool TmListeLongue::focusNextPrevChild(bool suivant) {
  const qsizetype i = indexDuFocus();
  const qsizetype j = suivant ? i + 1 : i - 1;
  // From the first row backwards and the last onwards the focus leaves
  // the list as it would any widget.
  if (i < 0 || j < 0 || j >= nombre()) return QWidget::focusNextPrevChild(suivant);
  QWidget* w = ligne(j);
  w->setFocus(suivant ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  montrer(j);
  return true;
}

void TmListeLongue::suivreLaZone() {
  QAbstractScrollArea* zone = nullptr;
  for (QWidget* p = parentWidget(); p && !zone; p = p->parentWidget())
    if (auto* z = qobject_cast<QAbstractScrollArea*>(p); z && z->viewport()->isAncestorOf(this)) zone = z;
  if (zone == zone_) return;
  if (zone_) {
    zone_->verticalScrollBar()->disconnect(this);
    zone_->viewport()->removeEventFilter(this);
  }
  zone_ = zone;
  if (!zone) return;
  connect(zone->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { suivre(); });
  connect(zone->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { suivre(); });
  zone->viewport()->installEventFilter(this);
}

std::pair<int, int> TmListeLongue::bandeVue() const {
  if (!isVisible()) return {0, hauteurEcran(this)};
  if (zone_) {
    const QWidget* vue = zone_->viewport();
    const int haut = mapFrom(vue, QPoint(0, 0)).y();
    return {haut, haut + vue->height()};
  }
  const QRect visible = visibleRegion().boundingRect();
  if (visible.isEmpty()) return {0, hauteurEcran(this)};
  return {visible.top(), visible.bottom() + 1};
}

void TmListeLongue::suivre() {
  if (enSuivi_) return;
  enSuivi_ = true;
  suivreLaZone();
  const qsizetype n = nombre();
  auto [haut, bas] = bandeVue();
  // A screen ahead each way: a turn of the wheel finds its rows made.
  const int marge = std::max(bas - haut, 1);
  haut -= marge;
  bas += marge;
  // Rows [premiere, derniere): those that reach into the band.
  const qsizetype premiere = ligneA(haut, width());
  const qsizetype derniere = std::min(n, ligneA(bas, width()) + 1);
  const qsizetype focus = indexDuFocus();
  const auto voulue = [&](qsizetype i) {
    return (i >= premiere && i < derniere) || i == 0 || i == n - 1 || i == focus || i == focus_ || i == gardee_;
  };
  bool change = false;
  for (auto it = faites_.begin(); it != faites_.end();) {
    if (!it->second || !voulue(it->first)) {
      if (QWidget* w = it->second) {
        // Out of the list at once, deleted once the event that scrolled
        // (a turn of the wheel over the row itself) is over.
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
      }
      it = faites_.erase(it);
      change = true;
    } else {
      ++it;
    }
  }
  const auto faireSiBesoin = [&](qsizetype i) {
    if (i >= 0 && i < n && !faites_.contains(i)) {
      faire(i);
      change = true;
    }
  };
  for (qsizetype i = premiere; i < derniere && i < n; ++i) faireSiBesoin(i);
  faireSiBesoin(0);
  faireSiBesoin(n - 1);
  faireSiBesoin(gardee_);
  if (change) enchainer();
  enSuivi_ = false;
}

bool TmListeLongue::event(QEvent* e) {
  const bool r = QWidget::event(e);
  switch (e->type()) {
    case QEvent::Resize:
      for (const auto& [i, w] : faites_)
        if (w) placer(i, w);
      // The height asked follows the width given: a layout that places the
      // list by its size hint (asked before it had a width) gives it the
      // height of all its rows at this width.
      if (height() != heightForWidth(width())) updateGeometry();
      suivre();
      break;
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::ParentChange:
      suivre();
      break;
    default:
      break;
  }
  return r;
}

bool TmListeLongue::eventFilter(QObject* objet, QEvent* e) {
  if (zone_ && objet == zone_->viewport()) {
    if (e->type() == QEvent::Resize) suivre();
    return false;
  }
  if (objet->parent() == this) {
    const QVariant i = objet->property(proprieteIndex);
    if (!i.isValid()) return false;
    if (e->type() == QEvent::FocusIn) {
      focus_ = i.value<qsizetype>();
      gardee_ = -1;
    } else if (e->type() == QEvent::FocusOut && focus_ == i.value<qsizetype>()) {
      focus_ = -1;
    }
  }
  return false;
}

}  // namespace tessamuro
