#include "kestro/dom/KestroSourceTreeDocumentTable.hpp"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace kestro {

namespace {

// Slots come in chunks that are made on demand and never moved or freed, so that a
// lock-free reader never sees storage go away under it.
constexpr std::uint32_t s_chunkBits = 12;
constexpr std::uint32_t s_chunkSize = 1u << s_chunkBits;
constexpr std::uint32_t s_chunkCount = 1u << 12;

using Slot = std::atomic<KestroSourceTreeDocument *>;

struct Table {
  std::atomic<Slot *> chunks[s_chunkCount] = {};
  std::mutex lock;
  std::vector<std::uint32_t> freeSlots;
  std::uint32_t used = 1; // slot 0 means "none"
};

Table &table() {
  // Never destroyed: documents that outlive static destruction may still free their slot.
  static Table *const s_table = new Table();
  return *s_table;
}

} // namespace

KestroSourceTreeDocumentTable::SlotType
KestroSourceTreeDocumentTable::add(KestroSourceTreeDocument &document) {
  Table &t = table();
  const std::lock_guard<std::mutex> guard(t.lock);
  std::uint32_t slot = 0;
  if (!t.freeSlots.empty()) {
    slot = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    if (t.used == s_chunkSize * s_chunkCount) {
      throw std::length_error("too many live source-tree documents");
    }
    slot = t.used;
    Slot *chunk = t.chunks[slot >> s_chunkBits].load(std::memory_order_relaxed);
    if (chunk == nullptr) {
      chunk = new Slot[s_chunkSize]();
      t.chunks[slot >> s_chunkBits].store(chunk, std::memory_order_release);
    }
    ++t.used;
  }
  t.chunks[slot >> s_chunkBits].load(std::memory_order_relaxed)[slot & (s_chunkSize - 1)].store(
      &document, std::memory_order_release);
  return slot;
}

void KestroSourceTreeDocumentTable::remove(SlotType slot) noexcept {
  if (slot == 0) {
    return;
  }
  Table &t = table();
  const std::lock_guard<std::mutex> guard(t.lock);
  t.chunks[slot >> s_chunkBits].load(std::memory_order_relaxed)[slot & (s_chunkSize - 1)].store(
      nullptr, std::memory_order_release);
  try {
    t.freeSlots.push_back(slot);
  } catch (...) {
    // Without room to record it the slot is simply not used again.
  }
}

KestroSourceTreeDocument *KestroSourceTreeDocumentTable::get(SlotType slot) noexcept {
  if (slot == 0) {
    return nullptr;
  }
  const Slot *chunk = table().chunks[slot >> s_chunkBits].load(std::memory_order_acquire);
  return chunk == nullptr ? nullptr
                          : chunk[slot & (s_chunkSize - 1)].load(std::memory_order_acquire);
}

} // namespace kestro
