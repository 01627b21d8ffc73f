// Hands out runs of consecutive entries from large blocks.
#pragma once

#include "kestro/foundation/KestroList.hpp"
#include "kestro/foundation/KestroVector.hpp"

#include <algorithm>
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
      : m_blockSize(blockSize), m_blocks(manager), m_blockIndex(manager), m_room(manager) {}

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
      setRoom(m_blockIndex.size() - 1, 0);
      return block.first.data();
    }
    const size_type first = firstWithRoom(count);
    if (first == s_none) {
      addBlock(m_blockSize);
      return take(m_blockIndex.size() - 1, count);
    }
    return take(first, count);
  }

  /// Frees every block, and the index over them.
  void reset() {
    m_blocks.clear();
    KestroVector<BlockType *>(getMemoryManager()).swap(m_blockIndex);
    KestroVector<size_type>(getMemoryManager()).swap(m_room);
  }

  size_type getBlockSize() const noexcept { return m_blockSize; }
  size_type getBlockCount() const noexcept { return m_blocks.size(); }
  MemoryManager &getMemoryManager() const noexcept { return m_blocks.getMemoryManager(); }

private:
  static constexpr size_type s_none = ~size_type{0};

  T *take(size_type index, size_type count) {
    BlockType &block = *m_blockIndex[index];
    T *entries = block.first.data() + (block.first.size() - block.second);
    block.second -= count;
    setRoom(index, block.second);
    return entries;
  }

  BlockType &addBlock(size_type entries) {
    MemoryManager &manager = getMemoryManager();
    VectorType vector(manager);
    vector.resize(entries);
    // Room in the index first, so that a failure leaves the list and the index alike.
    m_blockIndex.reserve(m_blockIndex.size() + 1);
    if (m_blockIndex.size() == leafCount()) {
      growRoom();
    }
    m_blocks.emplace_back(std::move(vector), entries);
    BlockType &block = m_blocks.back();
    m_blockIndex.push_back(&block);
    setRoom(m_blockIndex.size() - 1, block.second);
    return block;
  }

  // The free counts of the blocks, in the order they were added, as the leaves of a tree
  // whose inner nodes hold the largest count below them: the first block with room for a
  // request is found in a walk from the root instead of a look at every block (a large
  // document's attribute arrays fill thousands of blocks, each with a few entries left).
  size_type leafCount() const noexcept { return m_room.size() / 2; }

  void setRoom(size_type index, size_type room) {
    size_type node = leafCount() + index;
    m_room[node] = room;
    for (node /= 2; node != 0; node /= 2) {
      const size_type larger = std::max(m_room[2 * node], m_room[2 * node + 1]);
      if (m_room[node] == larger) {
        break;
      }
      m_room[node] = larger;
    }
  }

  void growRoom() {
    const size_type leaves = leafCount() == 0 ? 8 : leafCount() * 2;
    KestroVector<size_type> room(getMemoryManager());
    room.resize(2 * leaves);
    for (size_type i = 0; i < m_blockIndex.size(); ++i) {
      room[leaves + i] = m_blockIndex[i]->second;
    }
    for (size_type node = leaves - 1; node != 0; --node) {
      room[node] = std::max(room[2 * node], room[2 * node + 1]);
    }
    m_room.swap(room);
  }

  size_type firstWithRoom(size_type count) const noexcept {
    if (m_room.empty() || m_room[1] < count) {
      return s_none;
    }
    size_type node = 1;
    while (node < leafCount()) {
      node = m_room[2 * node] >= count ? 2 * node : 2 * node + 1;
    }
    return node - leafCount();
  }

  size_type m_blockSize;
  KestroList<BlockType> m_blocks;
  KestroVector<BlockType *> m_blockIndex;
  KestroVector<size_type> m_room;
};

} // namespace kestro
