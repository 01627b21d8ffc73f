// The library's doubly linked list.
#pragma once

#include "kestro/foundation/KestroAllocator.hpp"

#include <list>

namespace kestro {

/// A doubly linked list whose nodes come from the MemoryManager given at
/// construction. It is the standard list with the library's allocator, so
/// splice, stable iterators and O(1) insertion and erasure hold as usual.
template <class T> class KestroList : public std::list<T, KestroAllocator<T>> {
public:
  using BaseType = std::list<T, KestroAllocator<T>>;

  explicit KestroList(MemoryManager &manager = KestroMemMgrs::getDefault())
      : BaseType(KestroAllocator<T>(manager)) {}

  /// A copy bound to `manager`.
  KestroList(const KestroList &other, MemoryManager &manager = KestroMemMgrs::getDefault())
      : BaseType(other.begin(), other.end(), KestroAllocator<T>(manager)) {}

  KestroList(KestroList &&other) = default;

  KestroList &operator=(const KestroList &other) {
    BaseType::operator=(other);
    return *this;
  }
  KestroList &operator=(KestroList &&other) = default;

  MemoryManager &getMemoryManager() const noexcept {
    return this->get_allocator().getMemoryManager();
  }
};

} // namespace kestro
