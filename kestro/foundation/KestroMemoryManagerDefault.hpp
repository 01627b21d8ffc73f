// The memory manager over the global allocation operators.
#pragma once

#include "kestro/foundation/KestroMemoryManager.hpp"

namespace kestro {

/// Allocates with the global operator new and frees with operator delete. Any
/// failure of the global allocator surfaces as tovra::OutOfMemoryException, the
/// one allocation failure the rest of the library expects.
class KestroMemoryManagerDefault : public KestroMemoryManager {
public:
  KestroMemoryManagerDefault() = default;
  ~KestroMemoryManagerDefault() override;

  MemoryManager *getExceptionMemoryManager() override;
  void *allocate(tovra::XMLSize_t size) override;
  void deallocate(void *pointer) override;
};

} // namespace kestro
