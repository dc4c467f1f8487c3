#include "qt/echec_allocation.h"

#include <cstdlib>
#include <new>

namespace {

thread_local long comptees = 0;
thread_local long restantes = 0;  // 0: no failure armed
thread_local bool survenue = false;

}  // namespace

void* operator new(std::size_t taille) {
  ++comptees;
  if (restantes > 0 && --restantes == 0) {
    survenue = true;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(taille == 0 ? 1 : taille)) return p;
  throw std::bad_alloc();
}

// The standard library's own forms would not pair with these under a
// sanitizer, which brings its own: std::stable_sort's buffer, taken with the
// nothrow form and given back with the sized one, would cross allocators.
void* operator new(std::size_t taille, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(taille);
  } catch (...) {
    return nullptr;
  }
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace tessamuro::essais {

EchecAllocation::EchecAllocation(long n) {
  restantes = n;
  survenue = false;
}

EchecAllocation::~EchecAllocation() { restantes = 0; }

bool EchecAllocation::survenu() const { return survenue; }

long allocationsComptees() { return comptees; }

}  // namespace tessamuro::essais
