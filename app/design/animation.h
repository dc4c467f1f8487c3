// The transitions of the design kit (ripples, sheets, menus, the assistant
// button) all start here. Under test they are instantaneous: a transition
// runs to its end as soon as it starts, with its last value and its finished
// signal, so that what a test clicks or grabs is the settled screen and no
// test waits for a clock.
#pragma once

#include <QAbstractAnimation>

namespace tessamuro::animation {

// Starts `transition`; when transitions are instantaneous it is at its end,
// stopped, once this returns. Not for endless loops (a busy indicator).
void demarrer(QAbstractAnimation& transition,
              QAbstractAnimation::DeletionPolicy politique = QAbstractAnimation::KeepWhenStopped);

// Makes every transition started afterwards instantaneous (tests), or gives
// them their durations back.
void rendreInstantanees(bool instantanees);

}  // namespace tessamuro::animation
