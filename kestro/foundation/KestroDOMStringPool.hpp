// Interns strings: one stored copy per distinct text.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroDOMStringAllocator.hpp"
#include "kestro/foundation/KestroDOMStringHashTable.hpp"
#include "tovra/util/XMemory.hpp"

#include <cstddef>

namespace kestro {

/// Keeps one copy of each distinct text, so that names, namespace URIs and
/// repeated values are stored once and strings from the same pool can be
/// compared by address. References answered by get() stay valid until clear()
/// or the pool's destruction.
class KestroDOMStringPool : public tovra::XMemory {
public:
  using size_type = std::size_t;

  static constexpr std::size_t s_defaultBlockSize = 32;
  static constexpr std::size_t s_defaultBucketCount = 101;
  static constexpr std::size_t s_defaultBucketSize = 15;

  explicit KestroDOMStringPool(MemoryManager &manager = KestroMemMgrs::getDefault(),
                               std::size_t blockSize = s_defaultBlockSize,
                               std::size_t bucketCount = s_defaultBucketCount,
                               std::size_t bucketSize = s_defaultBucketSize);

  /// A pool in storage from `manager`; destroy it with `delete`, which frees
  /// through the same manager.
  static KestroDOMStringPool *create(MemoryManager &manager,
                                     std::size_t blockSize = s_defaultBlockSize,
                                     std::size_t bucketCount = s_defaultBucketCount,
                                     std::size_t bucketSize = s_defaultBucketSize);

  KestroDOMStringPool(const KestroDOMStringPool &) = delete;
  KestroDOMStringPool &operator=(const KestroDOMStringPool &) = delete;

  virtual ~KestroDOMStringPool();

  /// Forgets every string; references handed out before become invalid.
  virtual void clear();
  /// The number of distinct texts stored (the empty text is never stored).
  virtual size_type size() const;
  /// The pool's copy of `length` units (npos: up to the terminator). A null
  /// or empty text answers the shared empty string.
  virtual const KestroDOMString &get(const KestroDOMChar *units,
                                     KestroDOMString::size_type length = KestroDOMString::npos);
  virtual const KestroDOMString &get(const KestroDOMString &string);

  /// The empty string every pool answers for the empty text.
  static const KestroDOMString &getEmptyString();

  MemoryManager &getMemoryManager() const noexcept { return m_stringAllocator.getMemoryManager(); }

private:
  using StringArena = ArenaAllocator<KestroDOMString>;

  KestroDOMString &store(const KestroDOMChar *units, KestroDOMString::size_type length);

  /// The strings, in blocks that start at the block size given and double up to a cap,
  /// so that a pool of many distinct values needs few block allocations.
  StringArena m_stringAllocator;
  const StringArena::size_type m_firstBlockSize;
  /// Slots left in the newest block.
  StringArena::size_type m_blockRoom = 0;
  KestroDOMStringHashTable m_hashTable;
  size_type m_stringCount = 0;
};

} // namespace kestro
