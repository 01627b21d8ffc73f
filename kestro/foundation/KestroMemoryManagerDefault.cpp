/*
 * Wraps the global allocation operators so that callers see a single failure type and never a null
 * result.
 */
#include "kestro/foundation/KestroMemoryManagerDefault.hpp"

#include "tovra/util/OutOfMemoryException.hpp"

#include <new>

namespace kestro {

KestroMemoryManagerDefault::~KestroMemoryManagerDefault() = default;

MemoryManager *KestroMemoryManagerDefault::getExceptionMemoryManager() { return this; }

void *KestroMemoryManagerDefault::allocate(tovra::XMLSize_t size) {
  void *result = nullptr;
  try {
    result = ::operator new(size);
  } catch (...) {
    // Catches everything, because an installed new-handler or a replaced operator new may throw
    // other types than std::bad_alloc.
    throw tovra::OutOfMemoryException();
  }
  if (result == nullptr) {
    throw tovra::OutOfMemoryException();
  }
  return result;
}

void KestroMemoryManagerDefault::deallocate(void *pointer) { ::operator delete(pointer); }

} // namespace kestro
