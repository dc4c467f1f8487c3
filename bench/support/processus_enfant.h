// One measured run of a piece of work in a child process of its own, so that
// its peak memory is its own and a run that goes wrong cannot take the
// measuring program down: its address space and its time are capped, and
// what it returns travels back through a pipe.
#pragma once

#include <sys/resource.h>

#include <functional>
#include <string>

namespace processus_enfant {

struct Execution {
  std::string texte;        // what the work returned; empty when it was stopped
  int signal = 0;           // the signal that ended the child, 0 when it ended by itself
  double processeur = 0.0;  // the child's processor time, in seconds
  long pic_ko = 0;          // the child's peak resident memory
};

// Runs `travail` in a child whose address space stops at `octets_max`
// (allocations fail beyond) and which is stopped after `secondes_max`.
Execution executer(const std::function<std::string()>& travail, unsigned secondes_max, rlim_t octets_max);

}  // namespace processus_enfant
