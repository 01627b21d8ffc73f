// An arena allocator whose objects can be destroyed one at a time.
#pragma once

#include "kestro/foundation/ArenaAllocator.hpp"
#include "kestro/foundation/ReusableArenaBlock.hpp"

#include <iterator>

namespace kestro {

/// An arena whose objects may also be destroyed individually; their slots are
/// reused. Blocks with free slots are kept at the front of the list and full
/// blocks behind them, so allocation looks at the front block only.
template <class T> class ReusableArenaAllocator : public ArenaAllocator<T, ReusableArenaBlock<T>> {
public:
  using BaseType = ArenaAllocator<T, ReusableArenaBlock<T>>;
  using size_type = typename BaseType::size_type;
  using BlockType = ReusableArenaBlock<T>;

  /// With `destroyBlocks` set, a block whose last object is destroyed is freed.
  ReusableArenaAllocator(MemoryManager &manager, size_type blockSize, bool destroyBlocks = false)
      : BaseType(manager, blockSize), m_destroyBlocks(destroyBlocks) {}

  T *allocateBlock() override {
    if (this->m_blocks.empty() || this->m_blocks.front()->isFull()) {
      this->m_blocks.push_front(nullptr);
      try {
        this->m_blocks.front() = this->createBlock();
      } catch (...) {
        this->m_blocks.pop_front();
        throw;
      }
    }
    return this->m_blocks.front()->allocateBlock();
  }

  void commitAllocation(T *object) override {
    BlockType *front = this->m_blocks.front();
    front->commitAllocation(object);
    if (front->isFull() && this->m_blocks.size() > 1) {
      this->m_blocks.splice(this->m_blocks.end(), this->m_blocks, this->m_blocks.begin());
    }
  }

  bool ownsObject(const T *object) const override {
    for (const BlockType *block : this->m_blocks) {
      if (block->ownsObject(object)) {
        return true;
      }
    }
    return false;
  }

  /// Destroys `object` when it is one of this allocator's; false otherwise,
  /// with nothing changed.
  bool destroyObject(T *object) {
    auto &blocks = this->m_blocks;
    // Blocks with free slots first, from the front; then the full ones from
    // the back, where the most recently filled blocks are.
    auto position = blocks.begin();
    for (; position != blocks.end() && !(*position)->isFull(); ++position) {
      if ((*position)->ownsObject(object)) {
        return destroyIn(position, object);
      }
    }
    const auto firstFull = position;
    for (auto back = blocks.end(); back != firstFull;) {
      --back;
      if ((*back)->ownsObject(object)) {
        return destroyIn(back, object);
      }
    }
    return false;
  }

private:
  bool destroyIn(typename BaseType::ListType::iterator position, T *object) {
    auto &blocks = this->m_blocks;
    BlockType *block = *position;
    block->destroyObject(object);
    if (m_destroyBlocks && block->isEmpty()) {
      blocks.erase(position);
      this->destroyBlock(block);
      return true;
    }
    if (position != blocks.begin()) {
      blocks.splice(blocks.begin(), blocks, position);
    }
    return true;
  }

  bool m_destroyBlocks;
};

} // namespace kestro
