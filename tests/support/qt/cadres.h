// Whether a screen shows everything it lays out, as a user would judge it
// from its picture: every visible widget lies inside its parent's rectangle
// (inside a scrolling view only the width counts, the content may be
// taller), no horizontal scroll bar is shown, and no button, label or text is
// drawn smaller than its text needs (cut with an ellipsis, or clipped).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tessamuro::essais {

// Lets every pending layout request run: a widget whose height follows its
// width asks its parent again, one level per turn of the event loop.
void laisserSePoser();

// One line per fault, naming the widget by its path of object names (class
// names where a widget has none). `coupureVoulue` tells the texts that the
// screen cuts by design (an outline row, a card title of two lines): they
// are not reported as cut.
QStringList debordements(const QWidget& racine, const std::function<bool(const QWidget&)>& coupureVoulue = {});

// The texts of a screen that its design cuts to one line or a few: a text
// with a line limit and the one-line texts of the components (the title of
// a settings group, a destination of a bar).
bool coupureParDessein(const QWidget& w);

}  // namespace tessamuro::essais
