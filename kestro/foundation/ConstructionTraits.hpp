// How the library's containers build their elements.
#pragma once

#include "kestro/foundation/KestroMemoryManager.hpp"

#include <new>
#include <type_traits>
#include <utility>

namespace kestro {

/// Elements that do not allocate through a manager of their own: built by
/// default construction or by copy, and the container's manager is not passed on.
template <class T> struct MemoryManagedConstructionTraits {
  static void construct(T *place, MemoryManager &) { ::new (static_cast<void *>(place)) T(); }
  static void construct(T *place, const T &value, MemoryManager &) {
    ::new (static_cast<void *>(place)) T(value);
  }
  static void construct(T *place, T &&value, MemoryManager &) {
    ::new (static_cast<void *>(place)) T(std::move(value));
  }
};

/// Elements that take the container's manager in their constructors (strings,
/// nested containers), so that everything a container holds allocates through
/// the manager the container was given.
template <class T> struct ConstructWithMemoryManagerTraits {
  static void construct(T *place, MemoryManager &manager) {
    ::new (static_cast<void *>(place)) T(manager);
  }
  static void construct(T *place, const T &value, MemoryManager &manager) {
    ::new (static_cast<void *>(place)) T(value, manager);
  }
  static void construct(T *place, T &&value, MemoryManager &manager) {
    // Stealing the buffer is only right when it came from the same manager.
    if (&value.getMemoryManager() == &manager) {
      ::new (static_cast<void *>(place)) T(std::move(value));
    } else {
      ::new (static_cast<void *>(place)) T(static_cast<const T &>(value), manager);
    }
  }
};

/// Picks ConstructWithMemoryManagerTraits for types that can be copied onto a
/// given manager, MemoryManagedConstructionTraits for everything else.
template <class T>
using DefaultConstructionTraits =
    std::conditional_t<std::is_constructible<T, const T &, MemoryManager &>::value &&
                           std::is_constructible<T, MemoryManager &>::value,
                       ConstructWithMemoryManagerTraits<T>, MemoryManagedConstructionTraits<T>>;

/// The default traits argument of the containers: DefaultConstructionTraits,
/// decided when an element is first built rather than when the container type
/// is named, so that the element type may still be incomplete there.
struct AutomaticConstructionTraits {};

namespace detail {
template <class T, class Traits, class Dependent> struct ResolveConstructionTraits {
  using type = Traits;
};
template <class T, class Dependent>
struct ResolveConstructionTraits<T, AutomaticConstructionTraits, Dependent> {
  using type = DefaultConstructionTraits<std::conditional_t<true, T, Dependent>>;
};
} // namespace detail

template <class T, class Traits, class Dependent = void>
using ResolvedConstructionTraits =
    typename detail::ResolveConstructionTraits<T, Traits, Dependent>::type;

} // namespace kestro
