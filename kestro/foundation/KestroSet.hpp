// The library's ordered set.
#pragma once

#include "kestro/foundation/KestroAllocator.hpp"

#include <functional>
#include <set>

namespace kestro {

/// An ordered set whose nodes come from the MemoryManager given at construction.
template <class T, class Compare = std::less<T>>
class KestroSet : public std::set<T, Compare, KestroAllocator<T>> {
public:
  using BaseType = std::set<T, Compare, KestroAllocator<T>>;

  // The manager reaches std::set only through the allocator.
  explicit KestroSet(MemoryManager &manager = KestroMemMgrs::getDefault(),
                     const Compare &compare = Compare())
      : BaseType(compare, KestroAllocator<T>(manager)) {}

  // Nodes of the copy come from `manager`, not from the source's manager; the ordering is carried
  // over by key_comp(). The source range is already sorted by it, so building the copy takes
  // linear time.
  KestroSet(const KestroSet &other, MemoryManager &manager = KestroMemMgrs::getDefault())
      : BaseType(other.begin(), other.end(), other.key_comp(), KestroAllocator<T>(manager)) {}

  // Unlike the copy constructor, this keeps the source's allocator, since std::set moves it along
  // with the nodes.
  KestroSet(KestroSet &&other) = default;

  KestroSet &operator=(const KestroSet &other) {
    BaseType::operator=(other);
    return *this;
  }
  KestroSet &operator=(KestroSet &&other) = default;

  MemoryManager &getMemoryManager() const noexcept {
    return this->get_allocator().getMemoryManager();
  }
};

} // namespace kestro
