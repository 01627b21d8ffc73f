// The library's vector: contiguous elements allocated through a MemoryManager.
#pragma once

#include "kestro/foundation/ConstructionTraits.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace kestro {

/// A vector bound to the MemoryManager given at construction: its array and,
/// through `Traits`, the elements themselves allocate from that manager.
///
/// Elements [0, size()) are constructed; nothing is allocated while capacity()
/// is 0. Growth by one element multiplies the allocation by 1.6; reserve() is
/// exact. A reallocation that throws leaves the previous contents in place.
template <class T, class Traits = AutomaticConstructionTraits> class KestroVector {
public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T &;
  using const_reference = const T &;
  using pointer = T *;
  using const_pointer = const T *;
  using iterator = T *;
  using const_iterator = const T *;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  explicit KestroVector(MemoryManager &manager = KestroMemMgrs::getDefault(),
                        size_type initialAllocation = 0)
      : m_manager(&manager) {
    if (initialAllocation > 0) {
      reserve(initialAllocation);
    }
  }

  KestroVector(size_type count, const T &value, MemoryManager &manager) : m_manager(&manager) {
    insert(end(), count, value);
  }

  template <class InputIt, class = std::enable_if_t<!std::is_integral<InputIt>::value>>
  KestroVector(InputIt first, InputIt last, MemoryManager &manager = KestroMemMgrs::getDefault())
      : m_manager(&manager) {
    insert(end(), first, last);
  }

  KestroVector(std::initializer_list<T> values,
               MemoryManager &manager = KestroMemMgrs::getDefault())
      : m_manager(&manager) {
    insert(end(), values.begin(), values.end());
  }

  /// A copy bound to `manager` (the default manager unless one is given).
  KestroVector(const KestroVector &other, MemoryManager &manager = KestroMemMgrs::getDefault())
      : m_manager(&manager) {
    insert(end(), other.begin(), other.end());
  }

  /// Takes over the other vector's array and manager; the other is left empty.
  KestroVector(KestroVector &&other) noexcept
      : m_manager(other.m_manager), m_size(other.m_size), m_allocation(other.m_allocation),
        m_data(other.m_data) {
    other.m_size = 0;
    other.m_allocation = 0;
    other.m_data = nullptr;
  }

  ~KestroVector() { release(); }

  /// Copies the elements; this vector keeps its own manager.
  KestroVector &operator=(const KestroVector &other) {
    if (this != &other) {
      assign(other.begin(), other.end());
    }
    return *this;
  }

  /// Moves when both vectors share a manager, copies otherwise, so that this
  /// vector never ends up holding an array from a foreign manager.
  KestroVector &operator=(KestroVector &&other) {
    if (this == &other) {
      return *this;
    }
    if (m_manager != other.m_manager) {
      return *this = static_cast<const KestroVector &>(other);
    }
    release();
    m_size = other.m_size;
    m_allocation = other.m_allocation;
    m_data = other.m_data;
    other.m_size = 0;
    other.m_allocation = 0;
    other.m_data = nullptr;
    return *this;
  }

  template <class InputIt, class = std::enable_if_t<!std::is_integral<InputIt>::value>>
  void assign(InputIt first, InputIt last) {
    clear();
    insert(end(), first, last);
  }

  void assign(size_type count, const T &value) {
    if (count > 0 && isInside(std::addressof(value))) {
      T copy(value);
      assign(count, copy);
      return;
    }
    clear();
    insert(end(), count, value);
  }

  MemoryManager &getMemoryManager() const noexcept { return *m_manager; }

  // --- size and capacity -------------------------------------------------------------
  size_type size() const noexcept { return m_size; }
  size_type capacity() const noexcept { return m_allocation; }
  bool empty() const noexcept { return m_size == 0; }
  size_type max_size() const noexcept { return std::numeric_limits<size_type>::max() / sizeof(T); }

  /// Allocates exactly `count` elements when the allocation is smaller.
  void reserve(size_type count) {
    if (count > m_allocation) {
      reallocate(count);
    }
  }

  void resize(size_type count) {
    if (count < m_size) {
      destroyFrom(m_data + count);
      return;
    }
    ensureRoomFor(count - m_size);
    if constexpr (isPlainData<>()) {
      std::memset(static_cast<void *>(m_data + m_size), 0, (count - m_size) * sizeof(T));
      m_size = count;
      return;
    }
    while (m_size < count) {
      Construct<>::construct(m_data + m_size, *m_manager);
      ++m_size;
    }
  }

  void resize(size_type count, const T &value) {
    if (count < m_size) {
      destroyFrom(m_data + count);
      return;
    }
    insert(end(), count - m_size, value);
  }

  // --- element access -------------------------------------------------------------------
  reference operator[](size_type index) noexcept { return m_data[index]; }
  const_reference operator[](size_type index) const noexcept { return m_data[index]; }

  reference at(size_type index) {
    checkIndex(index);
    return m_data[index];
  }
  const_reference at(size_type index) const {
    checkIndex(index);
    return m_data[index];
  }

  reference front() noexcept { return m_data[0]; }
  const_reference front() const noexcept { return m_data[0]; }
  reference back() noexcept { return m_data[m_size - 1]; }
  const_reference back() const noexcept { return m_data[m_size - 1]; }
  T *data() noexcept { return m_data; }
  const T *data() const noexcept { return m_data; }

  iterator begin() noexcept { return m_data; }
  const_iterator begin() const noexcept { return m_data; }
  const_iterator cbegin() const noexcept { return m_data; }
  iterator end() noexcept { return m_data + m_size; }
  const_iterator end() const noexcept { return m_data + m_size; }
  const_iterator cend() const noexcept { return m_data + m_size; }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

  // --- modifiers --------------------------------------------------------------------------
  void push_back(const T &value) { emplaceOne(end(), value); }
  void push_back(T &&value) { emplaceOne(end(), std::move(value)); }

  /// Builds the element from `args` as given; the container's manager is not added.
  template <class... Args> reference emplace_back(Args &&...args) {
    if (m_size == m_allocation) {
      T element(std::forward<Args>(args)...);
      emplaceOne(end(), std::move(element));
    } else {
      ::new (static_cast<void *>(m_data + m_size)) T(std::forward<Args>(args)...);
      ++m_size;
    }
    return back();
  }

  void pop_back() noexcept {
    --m_size;
    m_data[m_size].~T();
  }

  iterator insert(const_iterator position, const T &value) { return emplaceOne(position, value); }
  iterator insert(const_iterator position, T &&value) {
    return emplaceOne(position, std::move(value));
  }

  iterator insert(const_iterator position, size_type count, const T &value) {
    const size_type offset = position - m_data;
    if (count == 0) {
      return m_data + offset;
    }
    if (m_size + count > m_allocation) {
      reallocate(grownAllocation(m_size + count), offset, count,
                 [&](T *place) { constructCopies(place, count, value); });
    } else {
      // Build at the end, then rotate into place: `value` may be an element of
      // this vector and must not be moved before it has been copied.
      T *oldEnd = end();
      constructCopies(oldEnd, count, value);
      m_size += count;
      std::rotate(m_data + offset, oldEnd, end());
    }
    return m_data + offset;
  }

  template <class InputIt, class = std::enable_if_t<!std::is_integral<InputIt>::value>>
  iterator insert(const_iterator position, InputIt first, InputIt last) {
    const size_type offset = position - m_data;
    const size_type count = static_cast<size_type>(std::distance(first, last));
    if (count == 0) {
      return m_data + offset;
    }
    if constexpr (isPlainData<InputIt>() && std::is_pointer<InputIt>::value) {
      if (m_size + count <= m_allocation && !isInside(&*first)) {
        // Plain data that fits: one move of the tail and one copy.
        if (offset < m_size) {
          // m_size > 0 means there is an array; GCC's inliner loses that and warns of a
          // null source when this is reached from an empty vector.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnonnull"
#endif
          std::memmove(m_data + offset + count, m_data + offset, (m_size - offset) * sizeof(T));
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        }
        std::memcpy(m_data + offset, &*first, count * sizeof(T));
        m_size += count;
        return m_data + offset;
      }
    }
    if (m_size + count > m_allocation) {
      reallocate(grownAllocation(m_size + count), offset, count,
                 [&](T *place) { constructRange(place, first, last); });
    } else {
      T *oldEnd = end();
      constructRange(oldEnd, first, last);
      m_size += count;
      std::rotate(m_data + offset, oldEnd, end());
    }
    return m_data + offset;
  }

  iterator insert(const_iterator position, std::initializer_list<T> values) {
    return insert(position, values.begin(), values.end());
  }

  iterator erase(const_iterator position) { return erase(position, position + 1); }

  iterator erase(const_iterator first, const_iterator last) {
    T *from = m_data + (first - m_data);
    T *to = m_data + (last - m_data);
    if (from != to) {
      T *newEnd = std::move(to, end(), from);
      destroyFrom(newEnd);
    }
    return from;
  }

  /// Destroys every element and keeps the allocation.
  void clear() noexcept { destroyFrom(m_data); }

  /// Exchanges arrays, sizes and managers.
  void swap(KestroVector &other) noexcept {
    std::swap(m_manager, other.m_manager);
    std::swap(m_size, other.m_size);
    std::swap(m_allocation, other.m_allocation);
    std::swap(m_data, other.m_data);
  }

  /// The allocation the one-at-a-time growth rule gives for a full array of
  /// `allocation` elements: × 1.6 rounded to the nearest count, at least one more.
  static size_type growOne(size_type allocation) noexcept {
    if (allocation == 0) {
      return 1;
    }
    // Rounded by adding one half and truncating, as the growth rule is defined.
    const size_type grown = static_cast<size_type>(static_cast<double>(allocation) * 1.6 +
                                                   0.5); // NOLINT(bugprone-incorrect-roundings)
    return std::max(grown, allocation + 1);
  }

private:
  // Elements that are plain bytes with no manager of their own may be moved
  // and zero-filled in bulk.
  // The traits are resolved only inside member function bodies, so that a
  // vector of a type not yet complete can be declared (a node holding a vector
  // of its own kind). `Dependent` only delays the lookup to the call site.
  template <class Dependent = void>
  using Construct = ResolvedConstructionTraits<T, Traits, Dependent>;

  template <class Dependent = void> static constexpr bool isPlainData() noexcept {
    return std::is_trivially_copyable<T>::value &&
           std::is_trivially_default_constructible<T>::value &&
           std::is_same<Construct<Dependent>, MemoryManagedConstructionTraits<T>>::value;
  }

  bool isInside(const T *p) const noexcept {
    return m_data != nullptr && std::less_equal<const T *>()(m_data, p) &&
           std::less<const T *>()(p, m_data + m_size);
  }

  void checkIndex(size_type index) const {
    if (index >= m_size) {
      throw std::out_of_range("KestroVector::at");
    }
  }

  // A run that does not fit grows the array at least geometrically, so that
  // repeated small insertions stay amortised constant time per element.
  size_type grownAllocation(size_type needed) const {
    if (needed > max_size()) {
      throw std::length_error("KestroVector: too many elements");
    }
    if (m_allocation == 0) {
      return needed;
    }
    return std::max(needed, growOne(m_allocation));
  }

  void ensureRoomFor(size_type extra) {
    if (m_size + extra > m_allocation) {
      reallocate(grownAllocation(m_size + extra));
    }
  }

  template <class Arg> iterator emplaceOne(const_iterator position, Arg &&value) {
    const size_type offset = position - m_data;
    if (m_size == m_allocation) {
      reallocate(growOne(m_allocation), offset, 1, [&](T *place) {
        Construct<Arg>::construct(place, std::forward<Arg>(value), *m_manager);
      });
      return m_data + offset;
    }
    if (offset == m_size) {
      Construct<Arg>::construct(end(), std::forward<Arg>(value), *m_manager);
      ++m_size;
      return m_data + offset;
    }
    T *oldEnd = end();
    Construct<Arg>::construct(oldEnd, std::forward<Arg>(value), *m_manager);
    ++m_size;
    std::rotate(m_data + offset, oldEnd, end());
    return m_data + offset;
  }

  void constructCopies(T *place, size_type count, const T &value) {
    size_type built = 0;
    try {
      for (; built < count; ++built) {
        Construct<>::construct(place + built, value, *m_manager);
      }
    } catch (...) {
      destroyRange(place, place + built);
      throw;
    }
  }

  template <class InputIt> void constructRange(T *place, InputIt first, InputIt last) {
    T *current = place;
    try {
      for (; first != last; ++first, ++current) {
        Construct<InputIt>::construct(current, *first, *m_manager);
      }
    } catch (...) {
      destroyRange(place, current);
      throw;
    }
  }

  static void destroyRange(T *first, T *last) noexcept {
    for (; first != last; ++first) {
      first->~T();
    }
  }

  void destroyFrom(T *newEnd) noexcept {
    destroyRange(newEnd, end());
    m_size = static_cast<size_type>(newEnd - m_data);
  }

  void release() noexcept {
    if (m_data != nullptr) {
      destroyRange(m_data, end());
      m_manager->deallocate(m_data);
      m_data = nullptr;
    }
    m_size = 0;
    m_allocation = 0;
  }

  T *allocateArray(size_type count) {
    if (count > max_size()) {
      throw std::length_error("KestroVector: too many elements");
    }
    return static_cast<T *>(m_manager->allocate(count * sizeof(T)));
  }

  // Moves the elements into `dest`, leaving the count given by `count`
  // elements unconstructed at `gap`. Copies instead of moving when a move could
  // throw, so a failure leaves the old array untouched.
  void relocateInto(T *dest, size_type gap, size_type gapCount) {
    if constexpr (isPlainData<>()) {
      if (m_size > 0) {
        std::memcpy(dest, m_data, gap * sizeof(T));
        std::memcpy(dest + gap + gapCount, m_data + gap, (m_size - gap) * sizeof(T));
      }
      return;
    }
    size_type done = 0;
    try {
      for (; done < gap; ++done) {
        ::new (static_cast<void *>(dest + done)) T(std::move_if_noexcept(m_data[done]));
      }
      for (; done < m_size; ++done) {
        ::new (static_cast<void *>(dest + done + gapCount)) T(std::move_if_noexcept(m_data[done]));
      }
    } catch (...) {
      destroyRange(dest, dest + std::min(done, gap));
      if (done > gap) {
        destroyRange(dest + gap + gapCount, dest + done + gapCount);
      }
      throw;
    }
  }

  void reallocate(size_type newAllocation) {
    reallocate(newAllocation, m_size, 0, [](T *) {});
  }

  // Builds the new elements first, while the old array (which they may be
  // copied from) is still intact, then moves the old elements around them.
  template <class Builder>
  void reallocate(size_type newAllocation, size_type offset, size_type count, Builder build) {
    T *fresh = allocateArray(newAllocation);
    try {
      build(fresh + offset);
    } catch (...) {
      m_manager->deallocate(fresh);
      throw;
    }
    try {
      relocateInto(fresh, offset, count);
    } catch (...) {
      destroyRange(fresh + offset, fresh + offset + count);
      m_manager->deallocate(fresh);
      throw;
    }
    const size_type newSize = m_size + count;
    if (m_data != nullptr) {
      destroyRange(m_data, end());
      m_manager->deallocate(m_data);
    }
    m_data = fresh;
    m_size = newSize;
    m_allocation = newAllocation;
  }

  MemoryManager *m_manager;
  size_type m_size = 0;
  size_type m_allocation = 0;
  T *m_data = nullptr;
};

template <class T, class Traits>
bool operator==(const KestroVector<T, Traits> &lhs, const KestroVector<T, Traits> &rhs) {
  return lhs.size() == rhs.size() && std::equal(lhs.begin(), lhs.end(), rhs.begin());
}

template <class T, class Traits>
bool operator!=(const KestroVector<T, Traits> &lhs, const KestroVector<T, Traits> &rhs) {
  return !(lhs == rhs);
}

template <class T, class Traits>
bool operator<(const KestroVector<T, Traits> &lhs, const KestroVector<T, Traits> &rhs) {
  return std::lexicographical_compare(lhs.begin(), lhs.end(), rhs.begin(), rhs.end());
}

template <class T, class Traits>
void swap(KestroVector<T, Traits> &lhs, KestroVector<T, Traits> &rhs) noexcept {
  lhs.swap(rhs);
}

} // namespace kestro
