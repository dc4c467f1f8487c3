// The two building blocks of screens laid out in code: a column of widgets
// and the scroll view around a page's content.
#pragma once

#include <QMargins>

class QScrollArea;
class QWidget;

namespace tessamuro::disposition {

// A column with this spacing and these margins (its layout a QVBoxLayout).
QWidget* colonne(int espacement, QMargins marges = {});
// A transparent scroll area that stretches `contenu` to its width.
QScrollArea* defilement(QWidget* contenu);

}  // namespace tessamuro::disposition
