/*
 * Builds strings in place in arena blocks and hands out references to them. Each create() overload
 * passes its arguments, with the allocator's memory manager added, to emplace(), which takes a
 * slot, constructs the string there and commits it. The arena keeps ownership, so the references
 * stay good until it is reset or destroyed, and callers must not delete the strings.
 */
#include "kestro/foundation/KestroDOMStringAllocator.hpp"

#include <new>
#include <utility>

namespace kestro {

KestroDOMStringAllocator::KestroDOMStringAllocator(MemoryManager &manager,
                                                   ArenaAllocatorType::size_type blockCount)
    : m_allocator(manager, blockCount) {}

KestroDOMStringAllocator::~KestroDOMStringAllocator() = default;

template <class... Args> KestroDOMString &KestroDOMStringAllocator::emplace(Args &&...args) {
  KestroDOMString *place = m_allocator.allocateBlock();
  // Not committed when the constructor throws, so the slot stays free.
  KestroDOMString *string = ::new (place) KestroDOMString(std::forward<Args>(args)...);
  m_allocator.commitAllocation(string);
  return *string;
}

KestroDOMString &KestroDOMStringAllocator::create() { return emplace(getMemoryManager()); }

KestroDOMString &KestroDOMStringAllocator::create(const KestroDOMChar *units, size_type length) {
  return emplace(units, getMemoryManager(), length);
}

KestroDOMString &KestroDOMStringAllocator::create(const char *bytes, size_type length) {
  return emplace(bytes, getMemoryManager(), length);
}

KestroDOMString &KestroDOMStringAllocator::create(const KestroDOMString &source, size_type start,
                                                  size_type count) {
  return emplace(source, getMemoryManager(), start, count);
}

// The constructor chosen here takes the manager last, not second as for text and substrings.
KestroDOMString &KestroDOMStringAllocator::create(size_type count, KestroDOMChar unit) {
  return emplace(count, unit, getMemoryManager());
}

} // namespace kestro
