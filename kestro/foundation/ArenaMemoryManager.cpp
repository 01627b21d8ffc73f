#include "kestro/foundation/ArenaMemoryManager.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace kestro {

namespace {

// The first block is small, so that a small owner stays small; each next one is twice
// the size, up to the cap.
constexpr std::size_t s_firstBlockSize = 4 * 1024;

constexpr std::size_t roundUp(std::size_t size, std::size_t alignment) {
  return (size + alignment - 1) & ~(alignment - 1);
}

} // namespace

ArenaMemoryManager::ArenaMemoryManager(MemoryManager &parent, std::size_t alignment)
    : m_parent(parent), m_blocks(parent),
      m_alignment(alignment == 0 || (alignment & (alignment - 1)) != 0 ||
                          alignment > alignof(std::max_align_t)
                      ? alignof(std::max_align_t)
                      : alignment),
      m_nextBlockSize(s_firstBlockSize) {}

ArenaMemoryManager::~ArenaMemoryManager() {
  for (const Block &block : m_blocks) {
    m_parent.deallocate(block.begin);
  }
}

MemoryManager *ArenaMemoryManager::getExceptionMemoryManager() {
  return m_parent.getExceptionMemoryManager();
}

void *ArenaMemoryManager::allocate(tovra::XMLSize_t size) {
  return m_open ? carve(size, m_alignment) : m_parent.allocate(size);
}

void ArenaMemoryManager::deallocate(void *pointer) {
  if (pointer != nullptr && !isCarved(pointer)) {
    m_parent.deallocate(pointer);
  }
}

bool ArenaMemoryManager::isCarved(const void *pointer) const noexcept {
  const auto *const p = static_cast<const char *>(pointer);
  const auto after = std::upper_bound(
      m_blocks.begin(), m_blocks.end(), p,
      [](const char *q, const Block &block) { return std::less<const char *>()(q, block.begin); });
  if (after == m_blocks.begin()) {
    return false;
  }
  const Block &block = *(after - 1);
  return std::less<const char *>()(p, block.end);
}

void *ArenaMemoryManager::carve(std::size_t size, std::size_t alignment) {
  // A very large request gets a block of its own and leaves the current one in use.
  if (size > s_largestBlockSize / 4) {
    return takeBlock(size);
  }
  const std::size_t needed = size == 0 ? 1 : size;
  // Padding to the alignment asked for; a new block is aligned for anything already.
  const std::size_t padding =
      (alignment - static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(m_next))) &
      (alignment - 1);
  if (m_next == nullptr || padding + needed > static_cast<std::size_t>(m_end - m_next)) {
    const std::size_t blockSize = std::max(m_nextBlockSize, roundUp(needed, m_alignment));
    m_next = takeBlock(blockSize);
    m_end = m_next + blockSize;
    m_nextBlockSize = std::min(m_nextBlockSize * 2, s_largestBlockSize);
  } else {
    m_next += padding;
  }
  void *const result = m_next;
  m_next += needed;
  return result;
}

char *ArenaMemoryManager::takeBlock(std::size_t size) {
  // Room in the list first, so that a failure cannot lose a block.
  m_blocks.reserve(m_blocks.size() + 1);
  char *begin = m_source != nullptr ? m_source->takeBlock(size) : nullptr;
  if (begin == nullptr) {
    begin = static_cast<char *>(m_parent.allocate(size));
  }
  const Block block{begin, begin + size};
  const auto at = std::upper_bound(m_blocks.begin(), m_blocks.end(), block,
                                   [](const Block &a, const Block &b) {
                                     return std::less<const char *>()(a.begin, b.begin);
                                   });
  m_blocks.insert(at, block);
  m_blockBytes += size;
  return begin;
}

} // namespace kestro
