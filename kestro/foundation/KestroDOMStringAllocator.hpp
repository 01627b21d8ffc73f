// Creates strings in arena blocks.
#pragma once

#include "kestro/foundation/ArenaAllocator.hpp"
#include "kestro/foundation/KestroDOMString.hpp"

namespace kestro {

/// Makes strings in blocks of `blockCount` strings, all bound to the
/// allocator's manager. The strings live until reset() or destruction.
class KestroDOMStringAllocator {
public:
  using size_type = KestroDOMString::size_type;
  using ArenaAllocatorType = ArenaAllocator<KestroDOMString>;

  KestroDOMStringAllocator(MemoryManager &manager, ArenaAllocatorType::size_type blockCount);
  ~KestroDOMStringAllocator();

  KestroDOMStringAllocator(const KestroDOMStringAllocator &) = delete;
  KestroDOMStringAllocator &operator=(const KestroDOMStringAllocator &) = delete;

  KestroDOMString &create();
  KestroDOMString &create(const KestroDOMChar *units, size_type length = KestroDOMString::npos);
  KestroDOMString &create(const char *bytes, size_type length = KestroDOMString::npos);
  KestroDOMString &create(const KestroDOMString &source, size_type start = 0,
                          size_type count = KestroDOMString::npos);
  KestroDOMString &create(size_type count, KestroDOMChar unit);

  bool ownsObject(const KestroDOMString *string) const { return m_allocator.ownsObject(string); }
  /// Destroys every string made here.
  void reset() { m_allocator.reset(); }
  ArenaAllocatorType::size_type getBlockCount() const noexcept {
    return m_allocator.getBlockSize();
  }
  MemoryManager &getMemoryManager() const noexcept { return m_allocator.getMemoryManager(); }

private:
  template <class... Args> KestroDOMString &emplace(Args &&...args);

  ArenaAllocatorType m_allocator;
};

} // namespace kestro
