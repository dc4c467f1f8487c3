// A field of the kernel's status of this process (/proc/self/status), in
// kilobytes: "VmRSS:" (resident now), "VmHWM:" (its peak). 0 when absent.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace statut_noyau {

inline long ko(const char* champ) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char l[256];
  long v = 0;
  const std::size_t n = std::strlen(champ);
  while (std::fgets(l, sizeof l, f))
    if (std::strncmp(l, champ, n) == 0) v = std::atol(l + n);
  std::fclose(f);
  return v;
}

}  // namespace statut_noyau
