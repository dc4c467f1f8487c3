#include "parallele.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace zezo::parallele {

namespace {

// 0: the default. A thread started by executer gets 1, so that work nested in
// a run stays on its thread.
thread_local std::size_t limite_du_fil = 0;

std::size_t processeurs() {
  static const std::size_t n = std::max(1u, std::thread::hardware_concurrency());
  return n;
}

}  // namespace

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
    run(0);
    for (std::size_t r = lances; r < runs; ++r) run(r);
  }  // the threads are joined here
  for (const auto& e : erreurs)
    if (e) std::rethrow_exception(e);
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

Limite::Limite(std::size_t fils) : avant_(limite_du_fil) { limite_du_fil = fils; }
Limite::~Limite() { limite_du_fil = avant_; }

}  // namespace zezo::parallele
