// The allocator interface that every object of the parser layer and of the
// processor allocates through.
#pragma once

#include "tovra/util/TovraDefs.hpp"

namespace tovra {

/// Abstract allocator. Objects keep the manager that made them and free
/// through it. allocate() never returns null: it throws OutOfMemoryException.
class MemoryManager {
public:
  virtual ~MemoryManager() = default;

  /// The manager used to allocate exception objects thrown on behalf of this one.
  virtual MemoryManager *getExceptionMemoryManager() = 0;
  virtual void *allocate(XMLSize_t size) = 0;
  virtual void deallocate(void *p) = 0;

protected:
  MemoryManager() = default;
  MemoryManager(const MemoryManager &) = default;
  MemoryManager &operator=(const MemoryManager &) = default;
};

} // namespace tovra

// `new (&manager) T(...)` must allocate from the manager. Only classes derived from
// tovra::XMemory can do that; for any other class the expression would silently mean
// "construct at the manager's own address". This deleted overload turns that mistake
// into a compile error.
void *operator new(std::size_t size, tovra::MemoryManager *manager) = delete;
void *operator new[](std::size_t size, tovra::MemoryManager *manager) = delete;
