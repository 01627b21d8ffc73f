// Standard-library allocator over a MemoryManager, for the containers a document keeps.
#pragma once

#include "tovra/util/MemoryManager.hpp"

#include <cstddef>

namespace tovra::impl {

template <class T> class DOMManagerAllocator {
public:
  using value_type = T;

  explicit DOMManagerAllocator(MemoryManager *manager) noexcept : fManager(manager) {}
  template <class U>
  DOMManagerAllocator(const DOMManagerAllocator<U> &other) noexcept
      : fManager(other.getMemoryManager()) {}

  T *allocate(std::size_t n) {
    // T may itself be a pointer type (the containers of a document hold some).
    return static_cast<T *>(
        fManager->allocate(n * sizeof(T))); // NOLINT(bugprone-sizeof-expression)
  }
  void deallocate(T *p, std::size_t) noexcept { fManager->deallocate(p); }
  MemoryManager *getMemoryManager() const noexcept { return fManager; }

  template <class U> bool operator==(const DOMManagerAllocator<U> &o) const noexcept {
    return fManager == o.getMemoryManager();
  }
  template <class U> bool operator!=(const DOMManagerAllocator<U> &o) const noexcept {
    return !(*this == o);
  }

private:
  MemoryManager *fManager;
};

} // namespace tovra::impl
