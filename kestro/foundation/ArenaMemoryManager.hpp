// A memory manager that carves short-lived-owner allocations out of large blocks.
#pragma once

#include "kestro/foundation/KestroMemoryManager.hpp"
#include "kestro/foundation/KestroVector.hpp"

#include <cstddef>
#include <cstdint>

namespace kestro {

/// Carves the allocations made while it is open (see Scope) from large blocks taken from
/// its parent, and passes every other allocation to the parent. Carved memory goes back
/// only when the manager is destroyed: deallocating it does nothing, so objects whose
/// storage was carved may be dropped without running their destructors. Meant for the
/// many small strings that never change and live exactly as long as one owner (the text
/// of a document), where one parent allocation per string costs more than the string.
///
/// Whoever later allocates through a string's manager (to copy it, say) gets ordinary
/// parent memory, freed through the parent as usual: only the owner's own strings are
/// carved.
class ArenaMemoryManager : public KestroMemoryManager {
public:
  /// Carved allocations are aligned to `alignment` (a power of two): by default what the
  /// parent guarantees; an owner that carves only strings of one unit type may ask for
  /// that type's alignment and waste less.
  explicit ArenaMemoryManager(MemoryManager &parent,
                              std::size_t alignment = alignof(std::max_align_t));
  ~ArenaMemoryManager() override;

  ArenaMemoryManager(const ArenaMemoryManager &) = delete;
  ArenaMemoryManager &operator=(const ArenaMemoryManager &) = delete;

  MemoryManager *getExceptionMemoryManager() override;
  void *allocate(tovra::XMLSize_t size) override;
  void deallocate(void *pointer) override;

  /// Opens the manager for as long as it lives: allocations are carved from the blocks.
  class Scope {
  public:
    explicit Scope(ArenaMemoryManager &manager) noexcept : m_manager(manager) {
      m_manager.m_open = true;
    }
    ~Scope() { m_manager.m_open = false; }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

  private:
    ArenaMemoryManager &m_manager;
  };

  /// Storage of `size` bytes aligned to `alignment` (a power of two, at most what the
  /// parent guarantees), carved whether or not the manager is open: for objects of the
  /// owner's own, which then lie beside the strings carved around them.
  void *carveObject(std::size_t size, std::size_t alignment) {
    const bool usable = alignment != 0 && (alignment & (alignment - 1)) == 0 &&
                        alignment <= alignof(std::max_align_t);
    if (!usable) {
      alignment = alignof(std::max_align_t);
    }
    // Inline while the current block has room: owners carve an object at a time, often.
    const std::uintptr_t next = reinterpret_cast<std::uintptr_t>(m_next);
    const std::uintptr_t start = (next + (alignment - 1)) & ~std::uintptr_t(alignment - 1);
    if (m_next != nullptr && size != 0 && start <= reinterpret_cast<std::uintptr_t>(m_end) &&
        size <= reinterpret_cast<std::uintptr_t>(m_end) - start) {
      m_next = m_next + (start - next) + size;
      return m_next - size;
    }
    return carve(size, alignment);
  }

  /// Whether `pointer` lies in carved memory.
  bool isCarved(const void *pointer) const noexcept;
  /// Bytes taken from the parent for blocks.
  std::size_t getBlockBytes() const noexcept { return m_blockBytes; }
  MemoryManager &getParent() const noexcept { return m_parent; }

  /// The size blocks grow to; a larger request gets a block of its own size.
  static constexpr std::size_t s_largestBlockSize = 1024 * 1024;

  /// Somewhere blocks may come from instead of a fresh allocation, such as blocks made
  /// ready ahead of need. A block it gives must come from the manager's parent, which
  /// frees it with the others.
  class BlockSource {
  public:
    /// A block of `size` bytes from the parent, or null to have one allocated as usual.
    virtual char *takeBlock(std::size_t size) noexcept = 0;

  protected:
    ~BlockSource() = default;
  };
  /// Asks `source` (borrowed; null for none) for every block from now on. Set only
  /// while no other thread carves.
  void setBlockSource(BlockSource *source) noexcept { m_source = source; }

private:
  struct Block {
    char *begin;
    char *end;
  };

  void *carve(std::size_t size, std::size_t alignment);
  char *takeBlock(std::size_t size);

  MemoryManager &m_parent;
  /// Ordered by address, for isCarved.
  KestroVector<Block> m_blocks;
  char *m_next = nullptr;
  char *m_end = nullptr;
  const std::size_t m_alignment;
  std::size_t m_nextBlockSize;
  std::size_t m_blockBytes = 0;
  BlockSource *m_source = nullptr;
  bool m_open = false;
};

} // namespace kestro
