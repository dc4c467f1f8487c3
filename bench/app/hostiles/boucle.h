// A row's reading run in the child's event loop, as the program runs it:
// with a 1 ms timer whose longest gap is the longest time the window's
// thread was held.
#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <string>

namespace tessamuro::hostiles {

// Runs `tache` and gives what it said, then the longest gap between ticks.
std::string dansLaBoucle(const std::function<QCoro::Task<std::string>()>& tache);

}  // namespace tessamuro::hostiles
