// What every component shares: it follows the theme in force at its place
// (re-read when the theme changes or the widget moves to another subtree),
// draws a visible focus ring when reached by the keyboard, and shows hover and
// press as a translucent layer over its shape.
//
// Rules kept here:
// - no component holds a colour or a size of its own: they are read from
//   `TmTheme::de(this)` each time the component paints or lays out;
// - the focus ring shows only for keyboard focus, as modern desktop programs do.
#pragma once

#include "design/theme.h"

#include <functional>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainterPath>
#include <QWidget>

class QPainter;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace tessamuro {

// `c` with the given alpha (0 to 255).
QColor avecAlpha(QColor c, int alpha);
// `dessus` at `alpha` laid over the opaque `dessous`, flattened to an opaque colour.
QColor superposer(const QColor& dessus, int alpha, const QColor& dessous);

// A rounded rectangle of radius `rayon`; a pill when `rayon` is at least half the height.
QPainterPath formeArrondie(const QRectF& rect, qreal rayon);

// The keyboard focus ring: 2 px of `primary` on the shape's edge with 2 px of
// `surface` inside it, so that it stands out on filled and bare shapes alike.
void peindreAnneauFocus(QPainter& p, const QRectF& rect, qreal rayon, const TmTheme& theme);

// Hover and press as a layer of `couleur` over the shape (8 % hovered, 12 % pressed).
void peindreEtat(QPainter& p, const QPainterPath& forme, const QColor& couleur, bool survol, bool appui);

// The ink ripple of a tap: a disc of the content colour that spreads from
// the press point over the shape, then fades once released.
class TmOnde : public QObject {
 public:
  explicit TmOnde(QWidget* widget);
  void demarrer(const QPointF& point);
  void relacher();
  bool active() const { return opacite_ > 0; }
  void peindre(QPainter& p, const QPainterPath& forme, const QColor& couleur) const;

 private:
  QWidget* widget_;
  QPointF centre_;
  qreal etendue_ = 0;  // 0 to 1 of the distance to the farthest corner
  qreal opacite_ = 0;  // 0 to 1 of the pressed layer's strength
  bool relache_ = true;
  QVariantAnimation* croissance_;
  QVariantAnimation* fondu_;
};

// A scroll view without frame or background of its own: the component's
// surface shows through it.
void defilementTransparent(QScrollArea* defilement);

// The reading column of a page: at most 720 wide, at the start of `page`
// (not centred, which would lose the height its wrapped texts ask for),
// `marge` inside every edge; answers the column's layout, rows `ecart` apart.
QVBoxLayout* colonneDeLecture(QWidget* page, int marge, int ecart);
// The same column at most `largeurMax` wide, inside these margins. The cap is
// a row's, not an alignment's: a column capped by alignment in a vertical
// layout is asked its height for the whole width, and its wrapped texts
// then get less than they need.
QVBoxLayout* colonneDeLecture(QWidget* page, QMargins marges, int ecart, int largeurMax);

// Moves the keyboard focus to the next (or previous) focusable widget inside
// `racine`, wrapping round: a modal layer keeps the focus to itself.
bool deplacerFocusDans(QWidget* racine, bool suivant);

// A widget class that follows the theme in force. `Base` is QWidget or one of
// its subclasses; the component overrides `actualiserTheme` to re-read sizes.
template <class Base>
class TmSuivi : public Base {
 public:
  using Base::Base;

 protected:
  const TmTheme& theme() const { return TmTheme::de(this); }
  bool compact() const { return TmGabarit::de(this); }
  QColor couleur(TmCouleur role) const { return theme().couleur(role); }
  bool focusClavier() const { return this->hasFocus() && focusClavier_; }

  // Hover as a layer; a press as a ripple from where it landed (or as a
  // layer for a key press).
  void peindreInteraction(QPainter& p, const QPainterPath& forme, const QColor& c, bool survol, bool appui) const {
    const bool onde = onde_ && onde_->active();
    peindreEtat(p, forme, c, survol, appui && !onde);
    if (onde) onde_->peindre(p, forme, c);
  }

  virtual void actualiserTheme() {
    this->updateGeometry();
    this->update();
  }

  bool event(QEvent* e) override {
    const auto type = e->type();
    // Polish comes once the widget is about to show in its final place: a
    // subtree built apart and then put under a compact theme is re-read there,
    // although only its root saw the change of parent.
    if (type == TmTheme::evenementChangement() || type == QEvent::ParentChange || type == QEvent::Polish)
      actualiserTheme();
    if (type == QEvent::FocusIn) {
      const auto raison = static_cast<QFocusEvent*>(e)->reason();
      focusClavier_ = raison == Qt::TabFocusReason || raison == Qt::BacktabFocusReason ||
                      raison == Qt::ShortcutFocusReason || raison == Qt::OtherFocusReason;
      this->update();
    } else if (type == QEvent::FocusOut) {
      this->update();
    } else if (type == QEvent::Enter || type == QEvent::Leave) {
      this->update();
    } else if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
      if (!onde_) onde_ = new TmOnde(this);
      onde_->demarrer(static_cast<QMouseEvent*>(e)->position());
    } else if ((type == QEvent::MouseButtonRelease || type == QEvent::Leave) && onde_) {
      onde_->relacher();
    }
    return Base::event(e);
  }

 private:
  bool focusClavier_ = false;
  TmOnde* onde_ = nullptr;
};

// The gesture of the surfaces that are one button as a whole (cards, tiles,
// swatches): a left press then a release inside, or Space or Enter. Each
// returns true when it took the event.
namespace appui {
bool presser(QWidget* surface, QMouseEvent* e, bool actif, bool& enAppui);
bool relacher(QWidget* surface, QMouseEvent* e, bool& enAppui, const std::function<void()>& activer);
bool touche(QKeyEvent* e, bool actif, const std::function<void()>& activer);
}  // namespace appui

}  // namespace tessamuro
