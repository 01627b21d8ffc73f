/*
 * Builds strings in slots of a reusable arena. Each create() overload only orders its arguments
 * for one KestroDOMString constructor and passes them to emplace(), which takes a slot, constructs
 * in place and then commits it. The manager passed along is the arena's own, so strings and slots
 * share one manager.
 */
#include "kestro/foundation/KestroDOMStringReusableAllocator.hpp"

#include <new>
#include <utility>

namespace kestro {

KestroDOMStringReusableAllocator::KestroDOMStringReusableAllocator(
    MemoryManager &manager, ArenaAllocatorType::size_type blockSize)
    : m_allocator(manager, blockSize) {}

KestroDOMStringReusableAllocator::~KestroDOMStringReusableAllocator() = default;

// Defined here rather than in the header because it is private and its callers, the create()
// overloads, are all in this file.
template <class... Args>
KestroDOMString &KestroDOMStringReusableAllocator::emplace(Args &&...args) {
  KestroDOMString *place = m_allocator.allocateBlock();
  // Not committed when the constructor throws, so the slot stays free.
  KestroDOMString *string = ::new (place) KestroDOMString(std::forward<Args>(args)...);
  m_allocator.commitAllocation(string);
  return *string;
}

KestroDOMString &KestroDOMStringReusableAllocator::create() { return emplace(getMemoryManager()); }

KestroDOMString &KestroDOMStringReusableAllocator::create(const KestroDOMChar *units,
                                                          size_type length) {
  return emplace(units, getMemoryManager(), length);
}

KestroDOMString &KestroDOMStringReusableAllocator::create(const char *bytes, size_type length) {
  return emplace(bytes, getMemoryManager(), length);
}

KestroDOMString &KestroDOMStringReusableAllocator::create(const KestroDOMString &source,
                                                          size_type start, size_type count) {
  // The copy is bound to this allocator's manager, whichever one the source uses.
  return emplace(source, getMemoryManager(), start, count);
}

KestroDOMString &KestroDOMStringReusableAllocator::create(size_type count, KestroDOMChar unit) {
  return emplace(count, unit, getMemoryManager());
}

} // namespace kestro
