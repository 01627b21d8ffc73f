/*
 * Keeps one stored string per distinct text, so equal texts get the same object back. get() hashes
 * the text once, looks it up in the table and, on a miss, has store() build the string in the
 * arena before the table records its address. Empty text bypasses both and yields one string
 * shared by all pools. Stored strings stay valid until clear() or the pool's destruction.
 */
#include "kestro/foundation/KestroDOMStringPool.hpp"

#include <algorithm>
#include <limits>
#include <new>

namespace kestro {

namespace {

// The cap of the doubling block size (strings per block, about 40 KiB).
constexpr ArenaAllocator<KestroDOMString>::size_type s_largestBlockSize = 1024;

// The result is at least 1, because doubling 0 would stay 0 and store() would then decrement
// m_blockRoom from 0. Large values are clamped, since a plain cast could drop their high bits.
ArenaAllocator<KestroDOMString>::size_type blockSizeFor(std::size_t blockSize) {
  using BlockSize = ArenaAllocator<KestroDOMString>::size_type;
  if (blockSize == 0) {
    return 1;
  }
  return blockSize > std::numeric_limits<BlockSize>::max() ? std::numeric_limits<BlockSize>::max()
                                                           : static_cast<BlockSize>(blockSize);
}

} // namespace

KestroDOMStringPool::KestroDOMStringPool(MemoryManager &manager, std::size_t blockSize,
                                         std::size_t bucketCount, std::size_t bucketSize)
    : m_stringAllocator(manager, blockSizeFor(blockSize)),
      m_firstBlockSize(blockSizeFor(blockSize)), m_hashTable(manager, bucketCount, bucketSize) {}

KestroDOMStringPool *KestroDOMStringPool::create(MemoryManager &manager, std::size_t blockSize,
                                                 std::size_t bucketCount, std::size_t bucketSize) {
  return new (&manager) KestroDOMStringPool(manager, blockSize, bucketCount, bucketSize);
}

KestroDOMStringPool::~KestroDOMStringPool() = default;

void KestroDOMStringPool::clear() {
  // The table goes first, as its entries point into the arena. The zero count set below makes the
  // next store() use the first block size without doubling it.
  m_hashTable.clear();
  m_stringAllocator.reset();
  m_stringAllocator.setBlockSize(m_firstBlockSize);
  m_blockRoom = 0;
  m_stringCount = 0;
}

KestroDOMStringPool::size_type KestroDOMStringPool::size() const { return m_stringCount; }

const KestroDOMString &KestroDOMStringPool::get(const KestroDOMChar *units,
                                                KestroDOMString::size_type length) {
  if (units == nullptr || length == 0) {
    return getEmptyString();
  }
  if (length == KestroDOMString::npos) {
    length = KestroDOMString::length(units);
    if (length == 0) {
      return getEmptyString();
    }
  }
  const KestroDOMString::size_type hash = KestroDOMString::hash(units, length);
  const KestroDOMString *found = m_hashTable.findHashed(units, length, hash);
  if (found != nullptr) {
    return *found;
  }
  KestroDOMString &stored = store(units, length);
  m_hashTable.insertHashed(stored, hash);
  ++m_stringCount;
  return stored;
}

KestroDOMString &KestroDOMStringPool::store(const KestroDOMChar *units,
                                            KestroDOMString::size_type length) {
  // m_blockRoom counts the slots left in the current block. A first size of 300 gives blocks of
  // 300, 600 and then 1024 strings, while a first size of 2000 stays at 2000.
  if (m_blockRoom == 0) {
    // The arena makes its next block when this allocation finds the current one full.
    if (m_stringCount != 0) {
      const StringArena::size_type size = m_stringAllocator.getBlockSize();
      m_stringAllocator.setBlockSize(
          size >= s_largestBlockSize / 2 ? std::max(size, s_largestBlockSize) : size * 2);
    }
    m_blockRoom = m_stringAllocator.getBlockSize();
  }
  KestroDOMString *const place = m_stringAllocator.StringArena::allocateBlock();
  // Not committed when the constructor throws, so the slot stays free.
  KestroDOMString *const string =
      ::new (place) KestroDOMString(units, m_stringAllocator.getMemoryManager(), length);
  m_stringAllocator.StringArena::commitAllocation(string);
  --m_blockRoom;
  return *string;
}

const KestroDOMString &KestroDOMStringPool::get(const KestroDOMString &string) {
  return get(string.c_str(), string.length());
}

// The single instance is built on first use; it is not counted by size() and outlives clear().
const KestroDOMString &KestroDOMStringPool::getEmptyString() {
  // Bound to the manager that refuses to allocate: it must never grow.
  static const KestroDOMString theEmptyString(KestroMemMgrs::getDummyMemMgr());
  return theEmptyString;
}

} // namespace kestro
