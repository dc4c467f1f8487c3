/*
 * Hands out indexes from one shared atomic counter to the caller and its helper threads, so a
 * thread that draws short pieces takes more of them.
 */
#include "systeme/parallele.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace tessamuro::parallele {

void enParallele(std::size_t nombre, const std::function<void(std::size_t)>& travail) {
  enParallele(nombre, travail, 4);
}

std::size_t filsMateriels() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 4 : std::size_t(n);
}

void enParallele(std::size_t nombre, const std::function<void(std::size_t)>& travail, std::size_t fils) {
  fils = std::max<std::size_t>(fils, 1);
  std::atomic<std::size_t> suivant = 0;
  std::vector<std::exception_ptr> erreurs(fils);
  const auto boucle = [&](std::size_t f) {
    try {
      for (std::size_t i = suivant++; i < nombre; i = suivant++) travail(i);
    } catch (...) {
      erreurs[f] = std::current_exception();
      // Later draws are then at or past `nombre`, so the other threads stop after the piece in
      // hand.
      suivant = nombre;
    }
  };
  std::vector<std::thread> autres;
  // The caller is thread 0: 3 indexes over 4 threads start 2 more.
  for (std::size_t f = 1; f < std::min(fils, nombre); ++f) autres.emplace_back(boucle, f);
  boucle(0);
  for (std::thread& f : autres) f.join();
  // Among several failures the lowest thread number wins, not the earliest.
  for (const std::exception_ptr& e : erreurs)
    if (e) std::rethrow_exception(e);
}

}  // namespace tessamuro::parallele
