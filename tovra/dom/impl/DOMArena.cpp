#include "tovra/dom/impl/DOMArena.hpp"

#include "tovra/util/OutOfMemoryException.hpp"

#include <cstdint>

namespace tovra::impl {

namespace {
constexpr std::size_t roundUp(std::size_t n, std::size_t a) { return (n + a - 1) / a * a; }
constexpr std::size_t kHeader = roundUp(sizeof(void *), alignof(std::max_align_t));
} // namespace

DOMArena::~DOMArena() {
  Block *b = fBlocks;
  while (b != nullptr) {
    Block *next = b->next;
    fManager->deallocate(b);
    b = next;
  }
}

void *DOMArena::allocate(std::size_t size) {
  if (size > SIZE_MAX / 2) {
    throw OutOfMemoryException();
  }
  size = roundUp(size == 0 ? 1 : size, kAlign);
  if (static_cast<std::size_t>(fEnd - fCur) >= size) {
    void *p = fCur;
    fCur += size;
    return p;
  }
  // Requests bigger than a quarter block get a block of their own, so that one
  // long text does not waste the rest of the current block.
  if (size > kBlockSize / 4) {
    auto *b = static_cast<Block *>(fManager->allocate(kHeader + size));
    if (fBlocks == nullptr) {
      b->next = nullptr;
      fBlocks = b;
    } else {
      b->next = fBlocks->next;
      fBlocks->next = b;
    }
    return reinterpret_cast<char *>(b) + kHeader;
  }
  auto *b = static_cast<Block *>(fManager->allocate(kHeader + kBlockSize));
  b->next = fBlocks;
  fBlocks = b;
  fCur = reinterpret_cast<char *>(b) + kHeader;
  fEnd = fCur + kBlockSize;
  void *p = fCur;
  fCur += size;
  return p;
}

} // namespace tovra::impl
