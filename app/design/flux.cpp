#include "design/flux.h"

#include <QWidget>

#include <algorithm>

namespace tessamuro {

TmFlux::TmFlux(QWidget* parent, int ecart, int ecartLignes)
    : QLayout(parent), ecart_(ecart), ecartLignes_(ecartLignes) {
  setContentsMargins(0, 0, 0, 0);
}

TmFlux::~TmFlux() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void TmFlux::setAuBout(bool auBout) {
  auBout_ = auBout;
  invalidate();
}

void TmFlux::remplacer(const QList<QWidget*>& widgets) {
  while (QLayoutItem* item = takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (QWidget* w : widgets) {
    w->setParent(parentWidget());
    addWidget(w);
    w->show();
  }
}

void TmFlux::addItem(QLayoutItem* item) { elements_.append(item); }
int TmFlux::count() const { return static_cast<int>(elements_.size()); }
QLayoutItem* TmFlux::itemAt(int index) const { return elements_.value(index); }

QLayoutItem* TmFlux::takeAt(int index) {
  if (index < 0 || index >= elements_.size()) return nullptr;
  return elements_.takeAt(index);
}

Qt::Orientations TmFlux::expandingDirections() const { return {}; }

int TmFlux::heightForWidth(int largeur) const { return disposer(QRect(0, 0, largeur, 0), false); }

QSize TmFlux::minimumSize() const {
  QSize taille;
  for (const QLayoutItem* item : elements_) taille = taille.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return taille + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TmFlux::sizeHint() const {
  // One row of everything: the width the group would like.
  int largeur = 0, hauteur = 0, visibles = 0;
  for (const QLayoutItem* item : elements_) {
    if (item->isEmpty()) continue;
    largeur += item->sizeHint().width();
    hauteur = std::max(hauteur, item->sizeHint().height());
    ++visibles;
  }
  if (visibles > 1) largeur += ecart_ * (visibles - 1);
  const QMargins m = contentsMargins();
  return {largeur + m.left() + m.right(), hauteur + m.top() + m.bottom()};
}

void TmFlux::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  disposer(rect, true);
}

namespace {

// The size an item takes in a row `largeur` wide: its wish, narrowed to the
// row, and as tall as its text then needs.
QSize tailleDans(const QLayoutItem* item, int largeur) {
  QSize t = item->sizeHint().boundedTo(QSize(std::max(largeur, 1), QWIDGETSIZE_MAX));
  if (item->hasHeightForWidth()) t.setHeight(std::max(t.height(), item->heightForWidth(t.width())));
  return t;
}

}  // namespace

int TmFlux::disposer(const QRect& rect, bool poser) const {
  const QRect zone = rect.marginsRemoved(contentsMargins());
  struct Ligne {
    QList<QLayoutItem*> items;
    int largeur = 0;
    int hauteur = 0;
  };
  QList<Ligne> lignes(1);
  for (QLayoutItem* item : elements_) {
    if (item->isEmpty()) continue;
    const QSize t = tailleDans(item, zone.width());
    Ligne& l = lignes.last();
    const int besoin = l.items.isEmpty() ? t.width() : l.largeur + ecart_ + t.width();
    if (!l.items.isEmpty() && besoin > zone.width()) {
      lignes.append(Ligne{{item}, t.width(), t.height()});
      continue;
    }
    l.items.append(item);
    l.largeur = besoin;
    l.hauteur = std::max(l.hauteur, t.height());
  }
  int y = zone.y();
  for (int i = 0; i < lignes.size(); ++i) {
    const Ligne& l = lignes[i];
    if (l.items.isEmpty()) continue;
    if (poser) {
      int x = auBout_ ? zone.right() + 1 - l.largeur : zone.x();
      for (QLayoutItem* item : l.items) {
        const QSize t = tailleDans(item, zone.width());
        item->setGeometry(QRect(QPoint(x, y + (l.hauteur - t.height()) / 2), t));
        x += t.width() + ecart_;
      }
    }
    y += l.hauteur + (i + 1 < lignes.size() ? ecartLignes_ : 0);
  }
  const QMargins m = contentsMargins();
  return y - zone.y() + m.top() + m.bottom();
}

// ---------------------------------------------------------------------------
// TmRangeeRepliable

TmRangeeRepliable::TmRangeeRepliable(QWidget* parent, int largeurMinDebut, int ecart, int ecartLignes)
    : QLayout(parent), largeurMinDebut_(largeurMinDebut), ecart_(ecart), ecartLignes_(ecartLignes) {
  setContentsMargins(0, 0, 0, 0);
}

TmRangeeRepliable::~TmRangeeRepliable() { vider(); }

void TmRangeeRepliable::ajouterDebut(QWidget* w, int etirement) {
  addChildWidget(w);
  elements_.append({new QWidgetItem(w), false, etirement});
  invalidate();
}

void TmRangeeRepliable::ajouterFin(QWidget* w) {
  addChildWidget(w);
  elements_.append({new QWidgetItem(w), true, 0});
  invalidate();
}

void TmRangeeRepliable::vider() {
  for (const Element& e : elements_) delete e.item;
  elements_.clear();
  invalidate();
}

void TmRangeeRepliable::setLargeurMinDebut(int largeur) {
  largeurMinDebut_ = largeur;
  invalidate();
}

void TmRangeeRepliable::setEcarts(int ecart, int ecartLignes) {
  ecart_ = ecart;
  ecartLignes_ = ecartLignes;
  invalidate();
}

void TmRangeeRepliable::addItem(QLayoutItem* item) { elements_.append({item, false, 0}); }
int TmRangeeRepliable::count() const { return int(elements_.size()); }
QLayoutItem* TmRangeeRepliable::itemAt(int index) const {
  return index >= 0 && index < elements_.size() ? elements_[index].item : nullptr;
}
QLayoutItem* TmRangeeRepliable::takeAt(int index) {
  if (index < 0 || index >= elements_.size()) return nullptr;
  return elements_.takeAt(index).item;
}

Qt::Orientations TmRangeeRepliable::expandingDirections() const { return Qt::Horizontal; }

QList<const TmRangeeRepliable::Element*> TmRangeeRepliable::partie(bool fin) const {
  QList<const Element*> r;
  for (const Element& e : elements_)
    if (e.fin == fin && !e.item->isEmpty()) r.append(&e);
  return r;
}

int TmRangeeRepliable::largeurFin() const {
  int largeur = 0;
  for (const Element* e : partie(true)) largeur += (largeur > 0 ? ecart_ : 0) + e->item->sizeHint().width();
  return largeur;
}

bool TmRangeeRepliable::replie(int largeur) const {
  const auto debut = partie(false);
  const auto fin = partie(true);
  if (debut.isEmpty() || fin.isEmpty()) return false;
  int minDebut = 0;
  for (const Element* e : debut) minDebut += (minDebut > 0 ? ecart_ : 0) + e->item->minimumSize().width();
  return largeur < std::max(largeurMinDebut_, minDebut) + ecart_ + largeurFin();
}

int TmRangeeRepliable::heightForWidth(int largeur) const { return disposer(QRect(0, 0, largeur, 0), false); }

QSize TmRangeeRepliable::minimumSize() const {
  // Folded, each part needs only its own minimum.
  QSize taille;
  for (const bool fin : {false, true}) {
    int largeur = 0, hauteur = 0;
    for (const Element* e : partie(fin)) {
      const QSize m = e->item->minimumSize();
      // The end part wraps: its widest item is its minimum.
      largeur = fin ? std::max(largeur, m.width()) : largeur + (largeur > 0 ? ecart_ : 0) + m.width();
      hauteur = std::max(hauteur, m.height());
    }
    taille = taille.expandedTo(QSize(largeur, hauteur));
  }
  const QMargins m = contentsMargins();
  return taille + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TmRangeeRepliable::sizeHint() const {
  int largeur = 0, hauteur = 0;
  for (const Element& e : elements_) {
    if (e.item->isEmpty()) continue;
    largeur += (largeur > 0 ? ecart_ : 0) + e.item->sizeHint().width();
    hauteur = std::max(hauteur, e.item->sizeHint().height());
  }
  const QMargins m = contentsMargins();
  return {largeur + m.left() + m.right(), hauteur + m.top() + m.bottom()};
}

void TmRangeeRepliable::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  disposer(rect, true);
}

namespace {

int hauteurA(const QLayoutItem* item, int largeur) {
  const int h = item->hasHeightForWidth() ? item->heightForWidth(largeur) : item->sizeHint().height();
  return std::max(h, item->minimumSize().height());
}

}  // namespace

int TmRangeeRepliable::poserDebut(const QList<const Element*>& debut, int x, int y, int largeur, int hauteur,
                                  bool poser) const {
  // Items without stretch at their width; those with one share what is left.
  int fixe = 0, etirements = 0;
  for (const Element* e : debut) {
    fixe += e->etirement > 0 ? 0 : e->item->sizeHint().width();
    etirements += e->etirement;
  }
  fixe += ecart_ * int(debut.size() - 1);
  const int libre = std::max(0, largeur - fixe);
  int h = hauteur;
  QList<int> largeurs;
  for (const Element* e : debut) {
    const int l = e->etirement > 0 ? libre * e->etirement / std::max(1, etirements)
                                   : std::min(e->item->sizeHint().width(), largeur);
    largeurs.append(l);
    if (!poser) h = std::max(h, hauteurA(e->item, l));
  }
  if (poser)
    for (int i = 0; i < debut.size(); ++i) {
      const int hi = std::min(hauteurA(debut[i]->item, largeurs[i]), hauteur);
      debut[i]->item->setGeometry(QRect(x, y + (hauteur - hi) / 2, largeurs[i], hi));
      x += largeurs[i] + ecart_;
    }
  return h;
}

int TmRangeeRepliable::disposer(const QRect& rect, bool poser) const {
  const QRect zone = rect.marginsRemoved(contentsMargins());
  const QMargins m = contentsMargins();
  const auto debut = partie(false);
  const auto fin = partie(true);
  const bool plie = replie(zone.width());
  int h = 0;
  if (!plie) {
    // One row: the end part at its width, kept to the end; the start part takes the rest.
    const int wFin = std::min(largeurFin(), zone.width());
    const int wDebut = std::max(0, zone.width() - (fin.isEmpty() ? 0 : wFin + (debut.isEmpty() ? 0 : ecart_)));
    h = poserDebut(debut, zone.x(), zone.y(), wDebut, 0, false);
    for (const Element* e : fin) h = std::max(h, hauteurA(e->item, e->item->sizeHint().width()));
    if (poser) {
      poserDebut(debut, zone.x(), zone.y(), wDebut, h, true);
      int x = zone.right() + 1 - wFin;
      for (const Element* e : fin) {
        const int l = std::min(e->item->sizeHint().width(), wFin);
        const int hi = hauteurA(e->item, l);
        e->item->setGeometry(QRect(x, zone.y() + (h - hi) / 2, l, hi));
        x += l + ecart_;
      }
    }
  } else {
    // Folded: the start part on the whole width, the end part under it,
    // kept to the end and wrapping into as many rows as it needs.
    const int hDebut = poserDebut(debut, zone.x(), zone.y(), zone.width(), 0, false);
    if (poser) poserDebut(debut, zone.x(), zone.y(), zone.width(), hDebut, true);
    struct Ligne {
      QList<const Element*> items;
      int largeur = 0;
      int hauteur = 0;
    };
    QList<Ligne> lignes(1);
    for (const Element* e : fin) {
      const int l = std::min(e->item->sizeHint().width(), zone.width());
      const int hi = hauteurA(e->item, l);
      Ligne& ligne = lignes.last();
      if (!ligne.items.isEmpty() && ligne.largeur + ecart_ + l > zone.width()) {
        lignes.append(Ligne{{e}, l, hi});
        continue;
      }
      ligne.largeur += (ligne.items.isEmpty() ? 0 : ecart_) + l;
      ligne.hauteur = std::max(ligne.hauteur, hi);
      ligne.items.append(e);
    }
    int y = zone.y() + hDebut;
    for (const Ligne& ligne : lignes) {
      y += ecartLignes_;
      if (poser) {
        int x = zone.right() + 1 - ligne.largeur;
        for (const Element* e : ligne.items) {
          const int l = std::min(e->item->sizeHint().width(), zone.width());
          const int hi = hauteurA(e->item, l);
          e->item->setGeometry(QRect(x, y + (ligne.hauteur - hi) / 2, l, hi));
          x += l + ecart_;
        }
      }
      y += ligne.hauteur;
    }
    h = y - zone.y();
  }
  return h + m.top() + m.bottom();
}

}  // namespace tessamuro
