// Memory of the large arrays of a call.
#pragma once

#include <memory>
#include <utility>

namespace zezo {

// An allocator that leaves a new value as it is instead of zeroing it: a
// large array sized this way is first touched where it is filled, on the
// threads that fill it, rather than zeroed at once on one thread (a fresh
// page costs microseconds the first time it is touched).
template <typename T>
struct SansMiseAZero : std::allocator<T> {
  SansMiseAZero() = default;
  template <typename U>
  SansMiseAZero(const SansMiseAZero<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};

}  // namespace zezo
