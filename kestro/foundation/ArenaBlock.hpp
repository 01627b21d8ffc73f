// A block of objects of one type, filled front to back.
#pragma once

#include "kestro/foundation/KestroMemoryManager.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kestro {

/// Storage for `blockSize` objects of type T from one allocation. Slots are
/// handed out in order and never reused; the block destroys its objects, in
/// the order they were made, when it is destroyed.
template <class T> class ArenaBlock {
public:
  using size_type = std::uint32_t;
  using value_type = T;

  ArenaBlock(MemoryManager &manager, size_type blockSize)
      : m_manager(manager), m_blockSize(blockSize),
        m_objects(static_cast<T *>(manager.allocate(sizeof(T) * std::size_t{blockSize}))) {}

  ArenaBlock(const ArenaBlock &) = delete;
  ArenaBlock &operator=(const ArenaBlock &) = delete;

  ~ArenaBlock() {
    for (size_type i = 0; i < m_objectCount; ++i) {
      m_objects[i].~T();
    }
    m_manager.deallocate(m_objects);
  }

  /// Uninitialised storage for the next object, or null when the block is full.
  T *allocateBlock() noexcept {
    return m_objectCount < m_blockSize ? m_objects + m_objectCount : nullptr;
  }

  /// Counts the object just built in the slot allocateBlock handed out.
  void commitAllocation(T *) noexcept { ++m_objectCount; }

  /// Whether `object` is one of the objects built in this block.
  bool ownsObject(const T *object) const noexcept {
    return std::less_equal<const T *>()(m_objects, object) &&
           std::less<const T *>()(object, m_objects + m_objectCount);
  }

  bool blockAvailable() const noexcept { return m_objectCount < m_blockSize; }
  bool isFull() const noexcept { return m_objectCount == m_blockSize; }
  bool isEmpty() const noexcept { return m_objectCount == 0; }
  size_type getCountAllocated() const noexcept { return m_objectCount; }
  size_type getBlockSize() const noexcept { return m_blockSize; }
  MemoryManager &getMemoryManager() const noexcept { return m_manager; }

protected:
  /// Lets a derived block free its storage without running the objects' destructors.
  void forgetObjects() noexcept { m_objectCount = 0; }

private:
  MemoryManager &m_manager;
  size_type m_objectCount = 0;
  size_type m_blockSize;
  T *m_objects;
};

/// A block for objects whose destructors have nothing to do (they own no storage and hold
/// no resources, even when the destructor is virtual). Running millions of such
/// destructors walks every object once more for nothing, so this block only frees its
/// storage. Use it only for types whose every member and base is trivially destroyed in
/// effect: anything a destructor would release leaks.
template <class T> class UndestroyedArenaBlock : public ArenaBlock<T> {
public:
  using typename ArenaBlock<T>::size_type;

  UndestroyedArenaBlock(MemoryManager &manager, size_type blockSize)
      : ArenaBlock<T>(manager, blockSize) {}

  ~UndestroyedArenaBlock() { this->forgetObjects(); }
};

} // namespace kestro
