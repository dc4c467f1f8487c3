// Memory that runs out on demand, for the tests of what a reader does then.
// A test program that uses this file gets its own global operator new: it
// counts the allocations of each thread and, while an EchecAllocation lives,
// makes the n-th one on that thread throw std::bad_alloc. Qt's containers
// allocate with malloc and are not affected; the standard ones are.
#pragma once

namespace tessamuro::essais {

class EchecAllocation {
 public:
  // n ≥ 1: the n-th allocation from now on this thread fails.
  explicit EchecAllocation(long n);
  ~EchecAllocation();
  EchecAllocation(const EchecAllocation&) = delete;
  EchecAllocation& operator=(const EchecAllocation&) = delete;
  // Whether that allocation was reached.
  bool survenu() const;
};

// Allocations through operator new on this thread so far.
long allocationsComptees();

}  // namespace tessamuro::essais
