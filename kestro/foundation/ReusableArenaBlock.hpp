// A block of objects of one type whose freed slots are reused.
#pragma once

#include "kestro/foundation/KestroMemoryManager.hpp"

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>

namespace kestro {

/// Storage for up to `blockSize` objects of type T from one allocation. Free
/// slots form a list threaded through the slots themselves: each free slot
/// holds the index of the next free one and a stamp that marks it free, so
/// recycling a slot never touches the memory manager.
///
/// A slot handed out by allocateBlock becomes live at commitAllocation; a slot
/// handed out but never committed (its constructor threw) is handed out again.
template <class T> class ReusableArenaBlock {
public:
  using size_type = std::uint16_t;
  using value_type = T;

  static constexpr std::uint32_t s_freeStamp = 0xFFDDFFDDu;

  ReusableArenaBlock(MemoryManager &manager, size_type blockSize)
      : m_manager(manager), m_blockSize(blockSize),
        m_slots(static_cast<Slot *>(manager.allocate(sizeof(Slot) * std::size_t{blockSize}))) {
    for (size_type i = 0; i < m_blockSize; ++i) {
      writeLink(i, static_cast<size_type>(i + 1));
    }
  }

  ReusableArenaBlock(const ReusableArenaBlock &) = delete;
  ReusableArenaBlock &operator=(const ReusableArenaBlock &) = delete;

  ~ReusableArenaBlock() {
    if (m_objectCount > 0) {
      // The free list, not the stamps, tells which slots are live: a live
      // object may happen to hold the stamp's bit pattern.
      // A destructor must not allocate (it could throw): the largest block
      // has 65535 slots, whose flags fit in 8 KiB of stack.
      std::bitset<0x10000> isFree;
      for (size_type i = m_firstFreeBlock; i < m_blockSize; i = linkAt(i)->next) {
        isFree.set(i);
      }
      for (size_type i = 0; i < m_blockSize; ++i) {
        if (!isFree[i]) {
          objectAt(i)->~T();
        }
      }
    }
    m_manager.deallocate(m_slots);
  }

  /// Uninitialised storage for one object, or null when the block is full.
  T *allocateBlock() noexcept {
    if (m_firstFreeBlock == m_blockSize) {
      return nullptr;
    }
    if (m_firstFreeBlock == m_nextFreeBlock) {
      Link *link = linkAt(m_firstFreeBlock);
      m_nextFreeBlock = link->next;
      // Bytes the object's constructor leaves alone (padding) must not keep
      // the free mark. The index stays, so the free list is intact while the
      // slot is handed out but not yet committed.
      link->stamp = 0;
    }
    return objectAt(m_firstFreeBlock);
  }

  /// Makes the slot last handed out live.
  void commitAllocation(T *) noexcept {
    m_firstFreeBlock = m_nextFreeBlock;
    ++m_objectCount;
  }

  /// Whether `object` is a live object of this block: it lies on a slot, and
  /// the slot does not hold a free-slot link.
  bool ownsObject(const T *object) const noexcept {
    const unsigned char *address = reinterpret_cast<const unsigned char *>(object);
    const unsigned char *first = reinterpret_cast<const unsigned char *>(m_slots);
    if (!std::less_equal<const unsigned char *>()(first, address) ||
        !std::less<const unsigned char *>()(address, first + sizeof(Slot) * m_blockSize)) {
      return false;
    }
    const std::size_t offset = static_cast<std::size_t>(address - first);
    if (offset % sizeof(Slot) != 0) {
      return false;
    }
    const size_type index = static_cast<size_type>(offset / sizeof(Slot));
    if (index == m_firstFreeBlock && m_firstFreeBlock != m_nextFreeBlock) {
      return false; // handed out, never committed
    }
    const Link *link = linkAt(index);
    return !(link->stamp == s_freeStamp && link->next <= m_blockSize);
  }

  /// Destroys `object` and returns its slot to the front of the free list.
  /// Answers false, changing nothing, when the object is not a live one of
  /// this block.
  bool destroyObject(T *object) {
    if (!ownsObject(object)) {
      return false;
    }
    const size_type index = static_cast<size_type>(reinterpret_cast<Slot *>(object) - m_slots);
    object->~T();
    writeLink(index, m_firstFreeBlock);
    m_firstFreeBlock = index;
    m_nextFreeBlock = index;
    --m_objectCount;
    return true;
  }

  bool blockAvailable() const noexcept { return m_firstFreeBlock != m_blockSize; }
  bool isFull() const noexcept { return m_firstFreeBlock == m_blockSize; }
  bool isEmpty() const noexcept { return m_objectCount == 0; }
  size_type getCountAllocated() const noexcept { return m_objectCount; }
  size_type getBlockSize() const noexcept { return m_blockSize; }
  MemoryManager &getMemoryManager() const noexcept { return m_manager; }

private:
  struct Link {
    size_type next;
    std::uint32_t stamp;
  };

  struct alignas(alignof(T) > alignof(Link) ? alignof(T) : alignof(Link)) Slot {
    unsigned char bytes[sizeof(T) > sizeof(Link) ? sizeof(T) : sizeof(Link)];
  };

  T *objectAt(size_type index) const noexcept { return reinterpret_cast<T *>(m_slots + index); }
  Link *linkAt(size_type index) const noexcept { return reinterpret_cast<Link *>(m_slots + index); }

  void writeLink(size_type index, size_type next) noexcept {
    ::new (static_cast<void *>(m_slots + index)) Link{next, s_freeStamp};
  }

  MemoryManager &m_manager;
  size_type m_blockSize;
  size_type m_objectCount = 0;
  size_type m_firstFreeBlock = 0;
  size_type m_nextFreeBlock = 0;
  Slot *m_slots;
};

} // namespace kestro
