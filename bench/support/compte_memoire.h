// The memory a benchmark's calls take: operator new and delete are replaced
// in the programs that link this, to keep the bytes allocated since a mark
// and the peak of the bytes held at once. Single-threaded use only.
#pragma once

#include <cstddef>

namespace compte_memoire {

// Starts a new count: the bytes held now are the base of the peak.
void marquer();
// Bytes allocated since the mark, and the most held at once above the base.
std::size_t alloues();
std::size_t pointe();

}  // namespace compte_memoire
