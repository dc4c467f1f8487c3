// The building blocks of screens laid out in code: a column of widgets, a
// widget kept to the start of its line, the scroll view around a page's
// content, and a panel centred in a scrolling page.
#pragma once

#include <QMargins>

class QScrollArea;
class QVBoxLayout;
class QWidget;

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
