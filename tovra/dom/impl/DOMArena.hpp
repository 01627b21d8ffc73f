// Block allocator behind every node and string of one DOM document.
#pragma once

#include "tovra/util/MemoryManager.hpp"

#include <cstddef>

namespace tovra::impl {

/// Hands out storage from large blocks taken from a MemoryManager. Nothing is
/// freed individually: a document's nodes and strings all die with the arena,
/// which keeps node creation cheap and release() a walk over a few blocks.
class DOMArena {
public:
  explicit DOMArena(MemoryManager *manager) : fManager(manager) {}
  ~DOMArena();
  DOMArena(const DOMArena &) = delete;
  DOMArena &operator=(const DOMArena &) = delete;

  /// Storage aligned for any node type; throws OutOfMemoryException (from the
  /// manager) when a block cannot be had.
  void *allocate(std::size_t size);
  MemoryManager *getMemoryManager() const { return fManager; }

private:
  struct Block {
    Block *next;
  };
  static constexpr std::size_t kAlign = alignof(std::max_align_t);
  static constexpr std::size_t kBlockSize = std::size_t{16} * 1024;

  MemoryManager *fManager;
  Block *fBlocks = nullptr;
  char *fCur = nullptr;
  char *fEnd = nullptr;
};

} // namespace tovra::impl
