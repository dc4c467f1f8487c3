// Pieces that every layout of the home screen may share: the grid of
// project cards, a view with a button floating over its corner, and the
// brand symbol of a compact header.
// Rules kept: the grid gives every card floor((w - (n - 1) x 16) / n) of the
// width w it gets, in n = 3 columns from 900, 2 from 560, else 1; the cards
// of one row share that row's height.
#pragma once

#include "design/disposition.h"

#include <QHash>
#include <QLayout>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace tessamuro {

class TmChamp;
class TmControleurTexte;

// The cards run left to right and wrap into rows, 16 apart both ways.
class GrilleProjets : public QLayout {
 public:
  explicit GrilleProjets(QWidget* parent);
  ~GrilleProjets() override;

  void addItem(QLayoutItem* item) override { items_ << item; }
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int i) const override { return items_.value(i); }
  QLayoutItem* takeAt(int i) override;
  // At the width last given, once there is one: the layouts above ask the
  // height at the width of the hint, and measuring every card again at a
  // width the grid does not have costs as much as placing them. (The
  // layout's own geometry is forgotten at every card added.)
  QSize sizeHint() const override {
    const int largeur = largeur_ > 0 ? largeur_ : 560;
    return {largeur, heightForWidth(largeur)};
  }
  QSize minimumSize() const override { return {0, 0}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override { return placer(QRect(0, 0, largeur, 0), false); }
  void setGeometry(const QRect& rect) override;

 private:
  // Places the cards in `rect` when `appliquer`; answers the height they take.
  int placer(const QRect& rect, bool appliquer) const;

  QList<QLayoutItem*> items_;
  int largeur_ = 0;
  // A card's height for a width, measured once: the cards of a grid never
  // change (the screen makes a new grid), and a long list is laid out again
  // each time cards are added to it.
  mutable QHash<const QLayoutItem*, QHash<int, int>> hauteurs_;
};

// The brand symbol, 32 by 32: an image only, not announced by screen readers.
QWidget* symboleMarque();

// The search field of the list, on `controleur`: 260 wide in a header, else
// the full width. The layouts are rebuilt at each letter typed, so the new
// field takes the keyboard when `reprendreLeClavier`.
TmChamp* champRecherche(const QString& libelle, TmControleurTexte* controleur, bool pleineLargeur,
                        bool reprendreLeClavier);

}  // namespace tessamuro
