// Creates strings in arena blocks.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/ReusableArenaAllocator.hpp"

namespace kestro {

/// Makes strings in blocks of `blockSize` strings, all bound to the
/// allocator's manager. A string lives until destroy(), reset() or the
/// allocator's destruction; destroyed strings' slots are reused.
class KestroDOMStringReusableAllocator {
public:
  using size_type = KestroDOMString::size_type;
  using ArenaAllocatorType = ReusableArenaAllocator<KestroDOMString>;

  KestroDOMStringReusableAllocator(MemoryManager &manager, ArenaAllocatorType::size_type blockSize);
  ~KestroDOMStringReusableAllocator();

  KestroDOMStringReusableAllocator(const KestroDOMStringReusableAllocator &) = delete;
  KestroDOMStringReusableAllocator &operator=(const KestroDOMStringReusableAllocator &) = delete;

  KestroDOMString &create();
  KestroDOMString &create(const KestroDOMChar *units, size_type length = KestroDOMString::npos);
  KestroDOMString &create(const char *bytes, size_type length = KestroDOMString::npos);
  KestroDOMString &create(const KestroDOMString &source, size_type start = 0,
                          size_type count = KestroDOMString::npos);
  KestroDOMString &create(size_type count, KestroDOMChar unit);

  /// Destroys a string made here and frees its slot; false (and nothing
  /// changes) when the string is not one of this allocator's.
  bool destroy(KestroDOMString &string) { return m_allocator.destroyObject(&string); }

  bool ownsObject(const KestroDOMString *string) const { return m_allocator.ownsObject(string); }
  /// Destroys every string made here.
  void reset() { m_allocator.reset(); }
  ArenaAllocatorType::size_type getBlockSize() const noexcept { return m_allocator.getBlockSize(); }
  MemoryManager &getMemoryManager() const noexcept { return m_allocator.getMemoryManager(); }

private:
  template <class... Args> KestroDOMString &emplace(Args &&...args);

  ArenaAllocatorType m_allocator;
};

} // namespace kestro
