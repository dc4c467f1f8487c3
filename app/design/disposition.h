// The building blocks of screens laid out in code: a column of widgets, a
// widget kept to the start of its line, the scroll view around a page's
// content, a panel centred in a scrolling page, and a view with a button
// floating over it.
#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace tessamuro::disposition {

// A column with this spacing and these margins (its layout a QVBoxLayout).
QWidget* colonne(int espacement, QMargins marges = {});
// `enfant` at the start edge of a row of its own, instead of taking the whole width.
QWidget* aGauche(QWidget* enfant);
// A transparent scroll area that stretches `contenu` to its width.
QScrollArea* defilement(QWidget* contenu);
// The layout of a column made by `colonne`.
QVBoxLayout* couche(QWidget* colonne);
// `w` out of its page at once and destroyed once the event that asked for it
// is over: the tap that replaces a screen's body may be running on one of its controls.
void retirer(QWidget* w);
// A vertical scroll area over a screen that paints its own background: no
// style sheet, so the theme's palette reaches the content.
QScrollArea* defilementVertical(QWidget* contenu);
// `contenu` centred both ways in a scroll area, `marge` from every edge.
QScrollArea* centre(QWidget* contenu, int marge);
// A screen's column centred across a scroll area, widening up to its own
// maximum width, inside `marges`; the area is named "defilement".
QScrollArea* colonneCentree(QWidget* colonne, QMargins marges);

}  // namespace tessamuro::disposition

namespace tessamuro {

// A view with a button floating above it, 16 from the right and bottom
// edges; the button keeps its place as its width changes (a folding label).
class Superposition : public QWidget {
 public:
  // Takes both; `flottant` may be none.
  Superposition(QWidget* fond, QWidget* flottant, QWidget* parent = nullptr);
  // Takes the new button (or none); the former one goes once the event is over.
  void setFlottant(QWidget* flottant);
  QWidget* flottant() const { return flottant_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void placer();

  QPointer<QWidget> flottant_;
};

}  // namespace tessamuro
