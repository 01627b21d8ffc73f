/*
 * Holds no state: allocation throws whatever the size, zero included, and freeing ignores its
 * pointer, so one instance can serve many strings.
 */
#include "kestro/foundation/KestroDummyMemoryManager.hpp"

#include "tovra/util/OutOfMemoryException.hpp"

namespace kestro {

KestroDummyMemoryManager::~KestroDummyMemoryManager() = default;

MemoryManager *KestroDummyMemoryManager::getExceptionMemoryManager() { return this; }

void *KestroDummyMemoryManager::allocate(tovra::XMLSize_t) { throw tovra::OutOfMemoryException(); }

void KestroDummyMemoryManager::deallocate(void *) {}

} // namespace kestro
