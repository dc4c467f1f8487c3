#include "design/animation.h"

#include <atomic>

namespace tessamuro::animation {

namespace {

std::atomic<bool> instantanees{false};

}  // namespace

void demarrer(QAbstractAnimation& transition, QAbstractAnimation::DeletionPolicy politique) {
  transition.start(politique);
  // Moved to its end while running: the last value is set and the transition
  // stops, which emits finished. A zero duration would not do: Qt then stops
  // it without ever giving the last value.
  if (instantanees.load(std::memory_order_relaxed) && transition.state() == QAbstractAnimation::Running)
    transition.setCurrentTime(transition.totalDuration());
}

void rendreInstantanees(bool oui) { instantanees.store(oui, std::memory_order_relaxed); }

}  // namespace tessamuro::animation
