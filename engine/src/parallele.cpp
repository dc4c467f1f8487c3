#include "parallele.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <cstdio>

#if defined(__linux__)
#include <sched.h>
#include <unistd.h>
#endif

namespace zezo::parallele {

namespace {

// 0: the default. A thread started by executer gets 1, so that work nested in
// a run stays on its thread.
thread_local std::size_t limite_du_fil = 0;

// The processors this process may run on: a process bound to fewer than
// the machine has (taskset, a container's share) must not start a thread
// per processor of the machine.
std::size_t processeurs() {
  static const std::size_t n = [] {
#if defined(__linux__)
    cpu_set_t permis;
    if (sched_getaffinity(0, sizeof permis, &permis) == 0) return std::max<std::size_t>(1, CPU_COUNT(&permis));
#endif
    return std::size_t{std::max(1u, std::thread::hardware_concurrency())};
  }();
  return n;
}

// One executer's runs handed to an Equipe's threads.
struct Travail {
  const std::function<void(std::size_t)>* run = nullptr;
  std::size_t runs = 0;
  std::atomic<std::size_t> suivante{0};
  std::atomic<std::size_t> faites{0};
  // Threads of the Equipe that took this work and may still read it.
  std::atomic<std::size_t> presents{0};

  // Takes runs until none is left.
  void prendre() {
    for (std::size_t r = suivante++; r < runs; r = suivante++) {
      (*run)(r);
      if (++faites == runs) faites.notify_all();
    }
  }
};

thread_local Equipe* equipe_du_fil = nullptr;

}  // namespace

struct Equipe::Etat {
  std::mutex verrou;
  std::condition_variable reveil;
  Travail* travail = nullptr;  // guarded by verrou
  std::uint64_t numero = 0;    // of the last work handed out; guarded by verrou
  bool fin = false;            // guarded by verrou
  std::vector<std::jthread> fils;
  bool occupee = false;  // by the thread of the Equipe's owner, so that work nested in a run starts its own

  void attendre_travail() {
    limite_du_fil = 1;
    std::uint64_t vu = 0;
    for (;;) {
      Travail* t = nullptr;
      {
        std::unique_lock verrouille(verrou);
        reveil.wait(verrouille, [&] { return fin || (travail != nullptr && numero != vu); });
        if (fin) return;
        vu = numero;
        t = travail;
        ++t->presents;
      }
      t->prendre();
      if (--t->presents == 0) t->presents.notify_all();
    }
  }

  // At least `voulus` threads, as far as they can start.
  void completer(std::size_t voulus) {
    try {
      while (fils.size() < voulus) {
        fils.reserve(voulus);
        fils.emplace_back([this] { attendre_travail(); });
      }
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
  }

  void executer(Travail& t) {
    occupee = true;
    completer(t.runs - 1);
    {
      const std::lock_guard verrouille(verrou);
      travail = &t;
      ++numero;
    }
    reveil.notify_all();
    t.prendre();
    for (std::size_t f = t.faites.load(); f < t.runs; f = t.faites.load()) t.faites.wait(f);
    // Threads waking from now on find nothing; those that took the work
    // leave it at once, every run being done.
    {
      const std::lock_guard verrouille(verrou);
      travail = nullptr;
    }
    for (std::size_t p = t.presents.load(); p != 0; p = t.presents.load()) t.presents.wait(p);
    occupee = false;
  }
};

Equipe::Equipe() : etat_(std::make_unique<Etat>()), avant_(equipe_du_fil) { equipe_du_fil = this; }

Equipe::~Equipe() {
  equipe_du_fil = avant_;
  {
    const std::lock_guard verrouille(etat_->verrou);
    etat_->fin = true;
  }
  etat_->reveil.notify_all();
  etat_->fils.clear();  // joined
}

std::size_t processeurs_libres() {
  if (limite_du_fil != 0) return limite_du_fil;
#if defined(__linux__)
  // The fourth field of /proc/loadavg: the threads running or ready to run
  // at this instant, over all those there are; this thread is one of them.
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    double m1 = 0, m5 = 0, m15 = 0;
    unsigned long prets = 0;
    const int lus = std::fscanf(f, "%lf %lf %lf %lu/", &m1, &m5, &m15, &prets);
    std::fclose(f);
    const long en_ligne = sysconf(_SC_NPROCESSORS_ONLN);
    if (lus == 4 && prets >= 1 && en_ligne > 0) {
      const auto machine = static_cast<std::size_t>(en_ligne);
      return prets - 1 >= machine ? 1 : std::min(processeurs(), machine - (prets - 1));
    }
  }
#endif
  return processeurs();
}

std::size_t fils_pour(std::size_t travail, std::size_t taches) {
  const std::size_t plafond = limite_du_fil != 0 ? limite_du_fil : std::min(fils_max, processeurs());
  return std::max<std::size_t>(1, std::min({plafond, taches, travail / travail_par_fil + 1}));
}

void executer(std::size_t runs, const std::function<void(std::size_t)>& faire) {
  if (runs == 0) return;
  std::vector<std::exception_ptr> erreurs(runs);
  auto run = [&](std::size_t r) {
    try {
      faire(r);
    } catch (...) {
      erreurs[r] = std::current_exception();
    }
  };
  if (runs > 1 && equipe_du_fil != nullptr && !equipe_du_fil->etat_->occupee) {
    const std::function<void(std::size_t)> faire_un = run;
    Travail travail;
    travail.run = &faire_un;
    travail.runs = runs;
    {
      const Limite seul(1);
      equipe_du_fil->etat_->executer(travail);
    }
    for (const auto& e : erreurs)
      if (e) std::rethrow_exception(e);
    return;
  }
  std::size_t lances = 1;
  {
    std::vector<std::jthread> autres;
    try {
      autres.reserve(runs - 1);
      for (std::size_t r = 1; r < runs; ++r) {
        autres.emplace_back([&run, r] {
          limite_du_fil = 1;
          run(r);
        });
        lances = r + 1;
      }
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    const Limite seul(1);
    run(0);
    for (std::size_t r = lances; r < runs; ++r) run(r);
  }  // the threads are joined here
  for (const auto& e : erreurs)
    if (e) std::rethrow_exception(e);
}

void ensemble(std::size_t fils,
              const std::function<void(std::size_t, std::size_t, const std::function<void()>&)>& faire) {
  // The started threads wait until their count, and so the barrier, is known.
  std::atomic<std::size_t> nombre{0};
  std::optional<std::barrier<>> barriere;
  const std::function<void()> attendre = [&] {
    if (barriere) barriere->arrive_and_wait();
  };
  std::vector<std::jthread> autres;
  try {
    autres.reserve(fils > 0 ? fils - 1 : 0);
    for (std::size_t r = 1; r < fils; ++r)
      autres.emplace_back([&, r] {
        limite_du_fil = 1;
        nombre.wait(0);
        faire(r, nombre.load(), attendre);
      });
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  if (!autres.empty()) barriere.emplace(static_cast<std::ptrdiff_t>(autres.size() + 1));
  nombre = autres.size() + 1;
  nombre.notify_all();
  const Limite seul(1);
  faire(0, nombre.load(), attendre);
  autres.clear();  // joined before the barrier goes
}

void repartir(std::size_t taches, std::size_t travail, const std::function<void(std::size_t, std::size_t)>& faire) {
  const std::size_t fils = fils_pour(travail, taches);
  if (fils <= 1) {
    if (taches > 0) faire(0, taches);
    return;
  }
  executer(fils, [&](std::size_t r) {
    const std::size_t debut = taches * r / fils, fin = taches * (r + 1) / fils;
    if (debut < fin) faire(debut, fin);
  });
}

void pour_chaque(std::size_t taches, std::size_t travail, const std::function<void(std::size_t)>& faire) {
  const std::size_t fils = fils_pour(travail, taches);
  if (fils <= 1) {
    for (std::size_t i = 0; i < taches; ++i) faire(i);
    return;
  }
  std::atomic<std::size_t> suivante{0};
  executer(fils, [&](std::size_t) {
    for (std::size_t i = suivante++; i < taches; i = suivante++) faire(i);
  });
}

Limite::Limite(std::size_t fils) : avant_(limite_du_fil) { limite_du_fil = fils; }
Limite::~Limite() { limite_du_fil = avant_; }

}  // namespace zezo::parallele
