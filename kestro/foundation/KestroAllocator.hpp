// A standard-library allocator that allocates through a MemoryManager.
#pragma once

#include "kestro/foundation/KestroMemMgrs.hpp"

#include <cstddef>
#include <limits>
#include <new>
#include <type_traits>

namespace kestro {

/// Lets standard containers serve as the storage of the library's own
/// containers while every allocation still goes through the manager the
/// container was built with. Two allocators are equal when they share a manager.
template <class T> class KestroAllocator {
public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using propagate_on_container_copy_assignment = std::false_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using is_always_equal = std::false_type;

  template <class U> struct rebind { using other = KestroAllocator<U>; };

  KestroAllocator() noexcept : m_manager(&KestroMemMgrs::getDefault()) {}
  explicit KestroAllocator(MemoryManager &manager) noexcept : m_manager(&manager) {}
  template <class U>
  KestroAllocator(const KestroAllocator<U> &other) noexcept
      : m_manager(&other.getMemoryManager()) {}

  T *allocate(size_type count) {
    if (count > std::numeric_limits<size_type>::max() / sizeof(T)) {
      throw std::bad_array_new_length();
    }
    return static_cast<T *>(m_manager->allocate(count * sizeof(T)));
  }

  void deallocate(T *pointer, size_type) noexcept { m_manager->deallocate(pointer); }

  MemoryManager &getMemoryManager() const noexcept { return *m_manager; }

private:
  MemoryManager *m_manager;
};

template <class T, class U>
bool operator==(const KestroAllocator<T> &lhs, const KestroAllocator<U> &rhs) noexcept {
  return &lhs.getMemoryManager() == &rhs.getMemoryManager();
}

template <class T, class U>
bool operator!=(const KestroAllocator<T> &lhs, const KestroAllocator<U> &rhs) noexcept {
  return !(lhs == rhs);
}

} // namespace kestro
