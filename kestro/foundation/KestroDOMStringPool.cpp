#include "kestro/foundation/KestroDOMStringPool.hpp"

#include <limits>
#include <new>

namespace kestro {

namespace {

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
      m_hashTable(manager, bucketCount, bucketSize) {}

KestroDOMStringPool *KestroDOMStringPool::create(MemoryManager &manager, std::size_t blockSize,
                                                 std::size_t bucketCount, std::size_t bucketSize) {
  return new (&manager) KestroDOMStringPool(manager, blockSize, bucketCount, bucketSize);
}

KestroDOMStringPool::~KestroDOMStringPool() = default;

void KestroDOMStringPool::clear() {
  m_hashTable.clear();
  m_stringAllocator.reset();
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
  const KestroDOMString *found = m_hashTable.find(units, length);
  if (found != nullptr) {
    return *found;
  }
  KestroDOMString &stored = m_stringAllocator.create(units, length);
  m_hashTable.insert(stored);
  ++m_stringCount;
  return stored;
}

const KestroDOMString &KestroDOMStringPool::get(const KestroDOMString &string) {
  return get(string.c_str(), string.length());
}

const KestroDOMString &KestroDOMStringPool::getEmptyString() {
  // Bound to the manager that refuses to allocate: it must never grow.
  static const KestroDOMString theEmptyString(KestroMemMgrs::getDummyMemMgr());
  return theEmptyString;
}

} // namespace kestro
