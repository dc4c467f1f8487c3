// Work of one call shared among threads. Every sum keeps the order it has on
// one thread: work is cut only between independent results (columns, pairs
// of columns, lists), never inside a sum, so that a reply does not depend on
// the number of threads, nor on which thread does which piece. Threads live
// for one call; nothing is kept between calls.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace zezo::parallele {

// At most this many threads for one call (and no more than the processors).
inline constexpr std::size_t fils_max = 8;

// Below this much work (in multiply-adds, or bytes read) a thread costs more
// than it saves: it takes tens of microseconds to start.
inline constexpr std::size_t travail_par_fil = std::size_t{1} << 18;

// How many threads a piece of work of this size gets: 1 to fils_max, never
// more than the processors or than taches independent pieces.
std::size_t fils_pour(std::size_t travail, std::size_t taches);

// Runs faire(r) for r = 0 … runs − 1: with an Equipe in place, on this
// thread and up to runs − 1 of its threads, each taking the next run as it
// finishes one; else run 0 on this thread and each of the others on a
// thread of its own. When a thread cannot start, the others do its runs.
// Returns when all are done. An exception thrown by a
// run on another thread is taken to this one (the first, by run order).
void executer(std::size_t runs, const std::function<void(std::size_t)>& faire);

// Runs faire(debut, fin) over [0, taches) cut into contiguous slices of
// about equal work, one a thread, for a total work of `travail`.
void repartir(std::size_t taches, std::size_t travail, const std::function<void(std::size_t, std::size_t)>& faire);

// Runs faire(r, nombre, attendre) for r = 0 … nombre − 1 all at once, each
// on a thread of its own (run 0 on this one), nombre being how many of the
// `fils` threads asked for could start (1 when none); attendre() returns
// when every run has called it as often: for work in steps, each step
// reading what all runs wrote in the one before. The runs must not throw.
// Each step waits for the slowest run, and a run whose thread shares a busy
// processor holds every step: ask for no more than processeurs_libres().
void ensemble(std::size_t fils,
              const std::function<void(std::size_t, std::size_t, const std::function<void()>&)>& faire);

// The processors running no other thread at this instant (this thread's
// own counted as idle), at least 1; all of them where the system does not
// say; the figure of a Limite in place, whatever the machine does.
std::size_t processeurs_libres();

// Runs faire(i) for every i of [0, taches), each thread taking the next
// task as it finishes one, for a total work of `travail`: for tasks of
// unequal size.
void pour_chaque(std::size_t taches, std::size_t travail, const std::function<void(std::size_t)>& faire);

// While it lives, the runs this thread shares go to threads started at its
// first need and kept until it ends, instead of threads started and joined
// for each piece of work: one request has dozens of pieces, and a piece
// waits for the last of its threads to start, which on a busy machine can
// cost more than the piece. A thread still waking when a piece is done takes
// nothing from it, so the piece need not wait for it. One per call.
class Equipe {
 public:
  Equipe();
  ~Equipe();
  Equipe(const Equipe&) = delete;
  Equipe& operator=(const Equipe&) = delete;

  struct Etat;

 private:
  friend void executer(std::size_t runs, const std::function<void(std::size_t)>& faire);
  std::unique_ptr<Etat> etat_;
  Equipe* avant_;
};

// While it lives, calls on this thread use at most `fils` threads (the
// tests compare 1, 2, 3 and 8); 0 restores the default.
class Limite {
 public:
  explicit Limite(std::size_t fils);
  ~Limite();
  Limite(const Limite&) = delete;
  Limite& operator=(const Limite&) = delete;

 private:
  std::size_t avant_;
};

}  // namespace zezo::parallele
