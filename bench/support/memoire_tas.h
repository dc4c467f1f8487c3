// The heap in use (small blocks and mapped ones), in kilobytes: unlike the
// resident size it does not count freed memory the allocator keeps. Any
// thread's allocations count.
#pragma once

#include <malloc.h>

inline long memoireEnUsageKo() {
  const struct mallinfo2 m = mallinfo2();
  return long((m.uordblks + m.hblkhd) / 1024);
}
