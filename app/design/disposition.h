// The building blocks of screens laid out in code: a column of widgets, a
// widget kept to the start of its line, and the scroll view around a page's content.
#pragma once

#include <QMargins>

class QScrollArea;
class QWidget;

namespace tessamuro::disposition {

// A column with this spacing and these margins (its layout a QVBoxLayout).
QWidget* colonne(int espacement, QMargins marges = {});
// `enfant` at the start edge of a row of its own, instead of taking the whole width.
QWidget* aGauche(QWidget* enfant);
// A transparent scroll area that stretches `contenu` to its width.
QScrollArea* defilement(QWidget* contenu);

}  // namespace tessamuro::disposition
