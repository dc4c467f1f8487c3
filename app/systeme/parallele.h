// A short piece of work spread over a few threads inside a synchronous call:
// reading and deriving the columns of a large table, writing a request of a
// million numbers. The caller waits for all of it.
#pragma once

#include <cstddef>
#include <functional>

namespace tessamuro::parallele {

// Runs `travail` for each index below `nombre`, spread over a few threads;
// returns when all are done, throwing the first failure (the indexes not yet
// started are then left out).
void enParallele(std::size_t nombre, const std::function<void(std::size_t)>& travail);
// The same over at most `fils` threads, the caller's included.
void enParallele(std::size_t nombre, const std::function<void(std::size_t)>& travail, std::size_t fils);
// The hardware's threads (4 when it does not say): for work the window waits
// on, such as the views and counts of a table of a million rows.
std::size_t filsMateriels();

}  // namespace tessamuro::parallele
