// Hands out runs of consecutive entries from large blocks.
#pragma once

#include "kestro/foundation/KestroList.hpp"
#include "kestro/foundation/KestroVector.hpp"

#include <cstddef>
#include <utility>

namespace kestro {

/// Allocates arrays of T from blocks of `blockSize` entries. A request smaller
/// than a block is served from the first block with enough room left; larger
/// requests get a block of their own. Entries are default-constructed with
/// their block and live until reset() or destruction.
template <class T> class KestroArrayAllocator {
public:
  using size_type = std::size_t;
  using VectorType = KestroVector<T>;
  using BlockType = std::pair<VectorType, size_type>; // entries, count still free

  KestroArrayAllocator(MemoryManager &manager, size_type blockSize)
      : m_blockSize(blockSize), m_blocks(manager) {}

  KestroArrayAllocator(const KestroArrayAllocator &) = delete;
  KestroArrayAllocator &operator=(const KestroArrayAllocator &) = delete;

  /// A pointer to `count` consecutive entries; null for a count of 0.
  T *allocate(size_type count) {
    if (count == 0) {
      return nullptr;
    }
    if (count >= m_blockSize) {
      BlockType &block = addBlock(count);
      block.second = 0;
      return block.first.data();
    }
    for (BlockType &block : m_blocks) {
      if (block.second >= count) {
        return take(block, count);
      }
    }
    return take(addBlock(m_blockSize), count);
  }

  void reset() { m_blocks.clear(); }

  size_type getBlockSize() const noexcept { return m_blockSize; }
  size_type getBlockCount() const noexcept { return m_blocks.size(); }
  MemoryManager &getMemoryManager() const noexcept { return m_blocks.getMemoryManager(); }

private:
  static T *take(BlockType &block, size_type count) {
    T *entries = block.first.data() + (block.first.size() - block.second);
    block.second -= count;
    return entries;
  }

  BlockType &addBlock(size_type entries) {
    MemoryManager &manager = getMemoryManager();
    VectorType vector(manager);
    vector.resize(entries);
    m_blocks.emplace_back(std::move(vector), entries);
    return m_blocks.back();
  }

  size_type m_blockSize;
  KestroList<BlockType> m_blocks;
};

} // namespace kestro
