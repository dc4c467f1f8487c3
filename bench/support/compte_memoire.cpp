/*
 * Replaces the global new and delete so that each block passing through them is counted.
 * Allocation stores the size ahead of the block and raises the totals; release reads it back to
 * subtract the same amount. A mark resets the peak and the running sum, and the two readers report
 * relative to it.
 */
#include "compte_memoire.h"

#include <cstdlib>
#include <new>

namespace {

// Each block carries its size in a header of 16 bytes (the alignment of new).
constexpr std::size_t entete = 16;
std::size_t tenus = 0;
std::size_t base = 0;
std::size_t plus_haut = 0;
std::size_t depuis_la_marque = 0;

void* allouer(std::size_t taille) {
  auto* bloc = static_cast<unsigned char*>(std::malloc(taille + entete));
  if (bloc == nullptr) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(bloc) = taille;
  tenus += taille;
  depuis_la_marque += taille;
  if (tenus > plus_haut) plus_haut = tenus;
  return bloc + entete;
}

void liberer(void* p) noexcept {
  if (p == nullptr) return;
  auto* bloc = static_cast<unsigned char*>(p) - entete;
  tenus -= *reinterpret_cast<std::size_t*>(bloc);
  std::free(bloc);
}

}  // namespace

void* operator new(std::size_t taille) { return allouer(taille); }
void* operator new[](std::size_t taille) { return allouer(taille); }
void operator delete(void* p) noexcept { liberer(p); }
void operator delete[](void* p) noexcept { liberer(p); }
void operator delete(void* p, std::size_t) noexcept { liberer(p); }
void operator delete[](void* p, std::size_t) noexcept { liberer(p); }

namespace compte_memoire {

void marquer() {
  // The peak restarts from what is held now: 100 bytes held at the mark, then 50 taken and freed,
  // give a pointe() of 50.
  base = plus_haut = tenus;
  depuis_la_marque = 0;
}

std::size_t alloues() { return depuis_la_marque; }
std::size_t pointe() { return plus_haut - base; }

}  // namespace compte_memoire
