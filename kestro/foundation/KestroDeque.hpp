// The library's double-ended queue.
#pragma once

#include "kestro/foundation/KestroAllocator.hpp"

#include <deque>

namespace kestro {

/// A deque whose storage comes from the MemoryManager given at construction;
/// references to elements stay valid while elements are added at either end.
template <class T> class KestroDeque : public std::deque<T, KestroAllocator<T>> {
public:
  using BaseType = std::deque<T, KestroAllocator<T>>;

  explicit KestroDeque(MemoryManager &manager = KestroMemMgrs::getDefault())
      : BaseType(KestroAllocator<T>(manager)) {}

  KestroDeque(const KestroDeque &other, MemoryManager &manager = KestroMemMgrs::getDefault())
      : BaseType(other.begin(), other.end(), KestroAllocator<T>(manager)) {}

  KestroDeque(KestroDeque &&other) = default;

  KestroDeque &operator=(const KestroDeque &other) {
    BaseType::operator=(other);
    return *this;
  }
  KestroDeque &operator=(KestroDeque &&other) = default;

  MemoryManager &getMemoryManager() const noexcept {
    return this->get_allocator().getMemoryManager();
  }
};

} // namespace kestro
