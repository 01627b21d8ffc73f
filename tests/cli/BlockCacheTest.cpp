// The program's cache of freed small blocks: sizes, reuse, limits and failures.
#include "cli/support/BlockCache.hpp"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <thread>
#include <vector>

using kestro::cli::BlockCache;

namespace {

// Whether blocks come from the C library's own heap. The sanitised build's allocator
// sizes blocks exactly, keeps its own count of bytes in use and ends the process on a
// request it cannot meet, so the tests that look at those are for the plain build.
bool plainHeap() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#else
  return true;
#endif
}

TEST(BlockCache, EveryBlockHoldsWhatWasAskedFor) {
  std::vector<void *> blocks;
  for (std::size_t size = 0; size <= BlockCache::s_largest + 64; ++size) {
    void *p = BlockCache::allocate(size);
    ASSERT_NE(p, nullptr) << size;
    EXPECT_GE(malloc_usable_size(p), size) << size;
    // Writing the whole block is what the sanitised build checks.
    std::memset(p, 0xA5, size);
    blocks.push_back(p);
  }
  for (void *p : blocks) {
    BlockCache::release(p);
  }
}

TEST(BlockCache, AFreedBlockIsTheNextOfItsSize) {
  void *first = BlockCache::allocate(72);
  BlockCache::release(first);
  void *again = BlockCache::allocate(70); // the same 80-byte block size
  EXPECT_EQ(again, first);
  void *other = BlockCache::allocate(72);
  EXPECT_NE(other, first);
  BlockCache::release(again);
  BlockCache::release(other);
}

TEST(BlockCache, ABlockIsNeverHandedOutForMoreThanItHolds) {
  void *small = BlockCache::allocate(40);
  const std::size_t usable = malloc_usable_size(small);
  BlockCache::release(small);
  void *bigger = BlockCache::allocate(usable + 1);
  EXPECT_NE(bigger, small);
  EXPECT_GE(malloc_usable_size(bigger), usable + 1);
  BlockCache::release(bigger);
  void *same = BlockCache::allocate(usable);
  EXPECT_EQ(same, small);
  BlockCache::release(same);
}

TEST(BlockCache, TakesBlocksFromTheCLibraryToo) {
  if (!plainHeap()) {
    GTEST_SKIP() << "blocks are not sized by the C library here";
  }
  void *plain = std::malloc(100);
  BlockCache::release(plain);
  void *served = BlockCache::allocate(100);
  EXPECT_EQ(served, plain);
  EXPECT_GE(malloc_usable_size(served), 100u);
  BlockCache::release(served);
  // Large blocks are not kept.
  void *large = BlockCache::allocate(BlockCache::s_largest * 4);
  ASSERT_NE(large, nullptr);
  BlockCache::release(large);
  BlockCache::release(nullptr);
}

TEST(BlockCache, HoldsNoMoreThanItsLimit) {
  if (!plainHeap()) {
    GTEST_SKIP() << "the heap's bytes in use are not the C library's here";
  }
  // Kept blocks stay in use as far as the C library can tell; past the limit, freed
  // blocks go back to it. A fresh thread starts with empty lists.
  const std::size_t size = 1000;
  const std::size_t count = 2 * BlockCache::s_heldBytes / size;
  std::size_t base = 0;
  std::size_t kept = 0;
  std::thread worker([&] {
    std::vector<void *> blocks(count);
    base = mallinfo2().uordblks;
    for (void *&p : blocks) {
      p = BlockCache::allocate(size);
    }
    for (void *p : blocks) {
      BlockCache::release(p);
    }
    kept = mallinfo2().uordblks;
  });
  worker.join();
  // Beside the blocks, the thread's first allocations set up a little of the C
  // library's own (a few kilobytes).
  const std::size_t slack = 64 * 1024;
  ASSERT_GE(kept, base);
  EXPECT_LE(kept - base, BlockCache::s_heldBytes + slack);
  EXPECT_GE(kept - base, BlockCache::s_heldBytes - 2 * BlockCache::s_largest);
}

TEST(BlockCache, AThreadsBlocksAreFreedWhenItEnds) {
  // The blocks a thread kept go back to the C library when it ends: the heap's bytes in
  // use return to where they were.
  std::size_t total = 0;
  for (std::size_t size = 1; size < 3000; size += 7) {
    total += size;
  }
  if (!plainHeap()) {
    GTEST_SKIP() << "the heap's bytes in use are not the C library's here";
  }
  const std::size_t before = mallinfo2().uordblks;
  std::thread worker([] {
    std::vector<void *> blocks;
    for (std::size_t size = 1; size < 3000; size += 7) {
      blocks.push_back(BlockCache::allocate(size));
    }
    for (void *p : blocks) {
      BlockCache::release(p);
    }
  });
  worker.join();
  const std::size_t after = mallinfo2().uordblks;
  EXPECT_LT(after, before + total / 4) << "before " << before << ", after " << after;
}

bool s_handlerCalled = false;

void handlerGivingUp() {
  s_handlerCalled = true;
  std::set_new_handler(nullptr);
}

TEST(BlockCache, FailureCallsTheNewHandlerThenThrows) {
  if (!plainHeap()) {
    GTEST_SKIP() << "a request that cannot be met ends the process here";
  }
  std::set_new_handler(&handlerGivingUp);
  s_handlerCalled = false;
  EXPECT_THROW(BlockCache::allocateOrThrow(~std::size_t(0) / 2), std::bad_alloc);
  EXPECT_TRUE(s_handlerCalled);
  std::set_new_handler(nullptr);
  EXPECT_EQ(BlockCache::allocate(~std::size_t(0) / 2), nullptr);
}

} // namespace
