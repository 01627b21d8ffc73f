// Base class for parser-layer objects that are allocated through a MemoryManager.
#pragma once

#include "tovra/util/MemoryManager.hpp"

#include <new>

namespace tovra {

/// Objects derived from XMemory can be placed in storage from a MemoryManager:
///   new (manager) Thing(...)   — freed with plain delete.
/// The manager pointer is stored in front of the object so that delete finds it.
class XMemory {
public:
  static void *operator new(std::size_t size);
  static void *operator new(std::size_t size, MemoryManager *manager);
  static void *operator new(std::size_t, void *place) noexcept { return place; }
  static void operator delete(void *p) noexcept;
  static void operator delete(void *p, MemoryManager *manager) noexcept;
  static void operator delete(void *, void *) noexcept {}

protected:
  XMemory() = default;
  XMemory(const XMemory &) = default;
  XMemory &operator=(const XMemory &) = default;
  ~XMemory() = default;
};

} // namespace tovra
