// A memory manager that refuses to allocate.
#pragma once

#include "kestro/foundation/KestroMemoryManager.hpp"

namespace kestro {

/// Given to static strings once their storage has been released at library
/// termination, so that any late attempt to allocate through them fails loudly
/// instead of using a manager that no longer exists. Freeing is a no-op: it is
/// reached from destructors, which must not throw.
class KestroDummyMemoryManager : public KestroMemoryManager {
public:
  KestroDummyMemoryManager() = default;
  ~KestroDummyMemoryManager() override;

  MemoryManager *getExceptionMemoryManager() override;
  /// Always throws tovra::OutOfMemoryException.
  void *allocate(tovra::XMLSize_t size) override;
  /// Does nothing: nothing was ever allocated through this manager.
  void deallocate(void *pointer) override;
};

} // namespace kestro
