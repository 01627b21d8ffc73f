// Carves many small objects of one type out of large blocks.
#pragma once

#include "kestro/foundation/ArenaBlock.hpp"
#include "kestro/foundation/KestroList.hpp"

#include <cstddef>
#include <new>

namespace kestro {

/// Hands out storage for objects of type T from blocks of `blockSize` slots,
/// turning one allocation per object into one per block. The caller builds
/// the object in the storage allocateBlock returns and then calls
/// commitAllocation. Every object lives until reset() or the allocator's
/// destruction, which destroy all objects and free all blocks at once.
template <class T, class Block = ArenaBlock<T>> class ArenaAllocator {
public:
  using size_type = typename Block::size_type;
  using BlockType = Block;
  using ListType = KestroList<Block *>;

  ArenaAllocator(MemoryManager &manager, size_type blockSize)
      : m_blockSize(blockSize), m_blocks(manager) {}

  ArenaAllocator(const ArenaAllocator &) = delete;
  ArenaAllocator &operator=(const ArenaAllocator &) = delete;

  virtual ~ArenaAllocator() { destroyBlocks(); }

  /// Uninitialised storage for one object.
  virtual T *allocateBlock() {
    if (m_blocks.empty() || !m_blocks.back()->blockAvailable()) {
      m_blocks.push_back(nullptr);
      try {
        m_blocks.back() = createBlock();
      } catch (...) {
        m_blocks.pop_back();
        throw;
      }
    }
    return m_blocks.back()->allocateBlock();
  }

  /// Counts the object just built in the storage allocateBlock returned.
  virtual void commitAllocation(T *object) { m_blocks.back()->commitAllocation(object); }

  /// Whether `object` lives in one of this allocator's blocks.
  virtual bool ownsObject(const T *object) const {
    for (const Block *block : m_blocks) {
      if (block->ownsObject(object)) {
        return true;
      }
    }
    return false;
  }

  /// Destroys every object and frees every block.
  virtual void reset() { destroyBlocks(); }

  size_type getBlockSize() const noexcept { return m_blockSize; }
  void setBlockSize(size_type blockSize) noexcept { m_blockSize = blockSize; }
  std::size_t getBlockCount() const noexcept { return m_blocks.size(); }
  MemoryManager &getMemoryManager() const noexcept { return m_blocks.getMemoryManager(); }

protected:
  Block *createBlock() {
    MemoryManager &manager = getMemoryManager();
    void *storage = manager.allocate(sizeof(Block));
    try {
      return ::new (storage) Block(manager, m_blockSize);
    } catch (...) {
      manager.deallocate(storage);
      throw;
    }
  }

  void destroyBlock(Block *block) noexcept {
    MemoryManager &manager = getMemoryManager();
    block->~Block();
    manager.deallocate(block);
  }

  void destroyBlocks() noexcept {
    for (Block *block : m_blocks) {
      destroyBlock(block);
    }
    m_blocks.clear();
  }

  size_type m_blockSize;
  ListType m_blocks;
};

} // namespace kestro
