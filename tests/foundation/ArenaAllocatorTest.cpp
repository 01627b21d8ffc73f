#include "kestro/foundation/ArenaAllocator.hpp"
#include "kestro/foundation/KestroArrayAllocator.hpp"
#include "kestro/foundation/ReusableArenaAllocator.hpp"

#include "tests/support/CountingMemoryManager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <vector>

namespace kestro {
namespace {

// Records construction and destruction order.
struct Tracked {
  explicit Tracked(int v, std::vector<int> *log) : value(v), destroyed(log) {}
  ~Tracked() { destroyed->push_back(value); }
  int value;
  std::vector<int> *destroyed;
};

template <class Allocator> Tracked *make(Allocator &allocator, int value, std::vector<int> &log) {
  Tracked *place = allocator.allocateBlock();
  Tracked *object = ::new (place) Tracked(value, &log);
  allocator.commitAllocation(object);
  return object;
}

TEST(ArenaAllocator, FillsBlocksInOrderAndOwnsOnlyCommittedObjects) {
  test::CountingMemoryManager manager;
  std::vector<int> log;
  {
    ArenaAllocator<Tracked> arena(manager, 3);
    std::vector<Tracked *> objects;
    for (int i = 0; i < 7; ++i) {
      objects.push_back(make(arena, i, log));
    }
    EXPECT_EQ(arena.getBlockCount(), 3u);
    EXPECT_EQ(objects[1], objects[0] + 1); // consecutive slots in a block
    for (Tracked *object : objects) {
      EXPECT_TRUE(arena.ownsObject(object));
    }
    Tracked *pending = arena.allocateBlock(); // handed out but not committed
    EXPECT_EQ(pending, objects[6] + 1);
    EXPECT_FALSE(arena.ownsObject(pending));
    Tracked outsider(99, &log);
    EXPECT_FALSE(arena.ownsObject(&outsider));
    outsider.destroyed = &log;
  }
  // The outsider goes first (stack), then the arena's objects in block order.
  EXPECT_EQ(log, (std::vector<int>{99, 0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(manager.live(), 0u);
}

TEST(ArenaAllocator, ResetDestroysEverything) {
  test::CountingMemoryManager manager;
  std::vector<int> log;
  ArenaAllocator<Tracked> arena(manager, 2);
  make(arena, 1, log);
  make(arena, 2, log);
  make(arena, 3, log);
  arena.reset();
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(arena.getBlockCount(), 0u);
  EXPECT_EQ(manager.live(), 0u);
  make(arena, 4, log); // usable again
  EXPECT_EQ(arena.getBlockCount(), 1u);
}

TEST(ReusableArenaBlock, FreeSlotsCarryTheStampAndChain) {
  test::CountingMemoryManager manager;
  std::vector<int> log;
  ReusableArenaBlock<Tracked> block(manager, 3);
  Tracked *a = block.allocateBlock();
  EXPECT_EQ(block.allocateBlock(), a); // not committed: the same slot again
  ::new (a) Tracked(1, &log);
  block.commitAllocation(a);
  Tracked *b = block.allocateBlock();
  EXPECT_NE(b, a);
  ::new (b) Tracked(2, &log);
  block.commitAllocation(b);
  EXPECT_EQ(block.getCountAllocated(), 2u);
  EXPECT_TRUE(block.ownsObject(a));
  EXPECT_TRUE(block.destroyObject(a));
  EXPECT_EQ(log, (std::vector<int>{1}));
  EXPECT_FALSE(block.ownsObject(a)); // its slot now holds a free link
  EXPECT_FALSE(block.destroyObject(a));
  EXPECT_EQ(block.getCountAllocated(), 1u);
  EXPECT_EQ(block.allocateBlock(), a); // the freed slot comes back first
}

TEST(ReusableArenaAllocator, BlockOfTwoReusesTheFreedSlot) {
  test::CountingMemoryManager manager;
  std::vector<int> log;
  ReusableArenaAllocator<Tracked> arena(manager, 2);
  Tracked *first = make(arena, 1, log);
  Tracked *second = make(arena, 2, log);
  EXPECT_EQ(arena.getBlockCount(), 1u);
  // The full block went behind; the next allocation starts a new block in front.
  Tracked *third = make(arena, 3, log);
  EXPECT_EQ(arena.getBlockCount(), 2u);
  EXPECT_TRUE(arena.destroyObject(first));
  EXPECT_EQ(log, (std::vector<int>{1}));
  // The first block moved to the front with one free slot, which is reused.
  Tracked *again = make(arena, 4, log);
  EXPECT_EQ(again, first);
  EXPECT_EQ(arena.getBlockCount(), 2u);
  EXPECT_TRUE(arena.ownsObject(second));
  EXPECT_TRUE(arena.ownsObject(third));
  EXPECT_TRUE(arena.ownsObject(again));
}

TEST(ReusableArenaAllocator, AllocatingTwiceWithoutCommitHandsOutTheSameSlot) {
  test::CountingMemoryManager manager;
  ReusableArenaAllocator<Tracked> arena(manager, 4);
  Tracked *a = arena.allocateBlock();
  EXPECT_EQ(arena.allocateBlock(), a);
  EXPECT_EQ(arena.getBlockCount(), 1u);
}

TEST(ReusableArenaAllocator, ForeignObjectsAreRefused) {
  test::CountingMemoryManager manager;
  std::vector<int> log;
  ReusableArenaAllocator<Tracked> arena(manager, 4);
  ReusableArenaAllocator<Tracked> other(manager, 4);
  Tracked *mine = make(arena, 1, log);
  Tracked *theirs = make(other, 2, log);
  EXPECT_FALSE(arena.destroyObject(theirs));
  EXPECT_FALSE(arena.ownsObject(theirs));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(arena.ownsObject(mine));
  EXPECT_TRUE(other.destroyObject(theirs));
  EXPECT_EQ(log, (std::vector<int>{2}));
}

TEST(ReusableArenaAllocator, DestroyingEmptyBlocksWhenAsked) {
  test::CountingMemoryManager manager;
  std::vector<int> log;
  ReusableArenaAllocator<Tracked> keep(manager, 2, false);
  ReusableArenaAllocator<Tracked> drop(manager, 2, true);
  Tracked *k = make(keep, 1, log);
  Tracked *d = make(drop, 2, log);
  EXPECT_TRUE(keep.destroyObject(k));
  EXPECT_TRUE(drop.destroyObject(d));
  EXPECT_EQ(keep.getBlockCount(), 1u);
  EXPECT_EQ(drop.getBlockCount(), 0u);
}

TEST(ReusableArenaAllocator, DestructionDestroysOnlyLiveObjects) {
  test::CountingMemoryManager manager;
  std::vector<int> log;
  {
    ReusableArenaAllocator<Tracked> arena(manager, 3);
    std::vector<Tracked *> objects;
    for (int i = 0; i < 7; ++i) {
      objects.push_back(make(arena, i, log));
    }
    EXPECT_TRUE(arena.destroyObject(objects[1]));
    EXPECT_TRUE(arena.destroyObject(objects[5]));
    EXPECT_TRUE(arena.destroyObject(objects[6]));
    log.clear();
  }
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<int>{0, 2, 3, 4}));
  EXPECT_EQ(manager.live(), 0u);
}

TEST(ReusableArenaAllocator, ManyObjectsComeAndGo) {
  test::CountingMemoryManager manager;
  std::vector<int> log;
  ReusableArenaAllocator<Tracked> arena(manager, 8);
  std::vector<Tracked *> live;
  for (int round = 0; round < 50; ++round) {
    for (int i = 0; i < 20; ++i) {
      live.push_back(make(arena, round * 100 + i, log));
    }
    for (std::size_t i = 0; i < live.size(); i += 2) {
      ASSERT_TRUE(arena.destroyObject(live[i]));
      live[i] = nullptr;
    }
    live.erase(std::remove(live.begin(), live.end(), nullptr), live.end());
  }
  for (Tracked *object : live) {
    ASSERT_TRUE(arena.ownsObject(object));
  }
  // Slots are recycled: the blocks hold little more than the live objects.
  EXPECT_LE(arena.getBlockCount(), live.size() / 8 + 3);
}

TEST(KestroArrayAllocator, BlocksServeRequests) {
  test::CountingMemoryManager manager;
  KestroArrayAllocator<int> allocator(manager, 500);
  int *big = allocator.allocate(600);
  EXPECT_EQ(allocator.getBlockCount(), 1u); // its own block
  int *a = allocator.allocate(300);
  int *b = allocator.allocate(300);
  EXPECT_EQ(allocator.getBlockCount(), 3u); // two 300s do not share a 500 block
  int *c = allocator.allocate(200);
  EXPECT_EQ(allocator.getBlockCount(), 3u); // fits the first block's remainder
  EXPECT_EQ(c, a + 300);
  for (int i = 0; i < 600; ++i) {
    big[i] = i;
  }
  b[299] = 7;
  EXPECT_EQ(big[599], 599);
  EXPECT_EQ(allocator.allocate(0), nullptr);
  allocator.reset();
  EXPECT_EQ(allocator.getBlockCount(), 0u);
  EXPECT_EQ(manager.live(), 0u);
}

// Which block serves a request must not depend on how the first fit is found: a plain scan
// over the blocks' free counts is the reference, over thousands of blocks with a few entries
// left in each, as a large document's attribute arrays leave them.
TEST(KestroArrayAllocator, ServesTheFirstBlockWithRoomAmongThousands) {
  test::CountingMemoryManager manager;
  constexpr std::size_t blockSize = 50;
  KestroArrayAllocator<int> allocator(manager, blockSize);
  struct ModelBlock {
    int *entries;
    std::size_t size;
    std::size_t free;
  };
  std::vector<ModelBlock> model;
  struct Served {
    int *entries;
    std::size_t count;
    int request;
  };
  std::vector<Served> served;
  unsigned seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  for (int i = 0; i < 20000; ++i) {
    // Mostly 8 entries (blocks keep 2 free), now and then a small or an oversized request.
    const unsigned pick = next() % 100;
    const std::size_t count = pick < 85 ? 8 : pick < 98 ? 1 + next() % 3 : blockSize + next() % 7;
    int *got = allocator.allocate(count);
    ASSERT_NE(got, nullptr);
    int *expected = nullptr;
    if (count >= blockSize) {
      model.push_back({got, count, 0});
      expected = got;
    } else {
      for (ModelBlock &block : model) {
        if (block.free >= count) {
          expected = block.entries + (block.size - block.free);
          block.free -= count;
          break;
        }
      }
      if (expected == nullptr) {
        model.push_back({got, blockSize, blockSize - count});
        expected = got;
      }
    }
    ASSERT_EQ(got, expected) << "request " << i << " of " << count;
    ASSERT_EQ(allocator.getBlockCount(), model.size()) << "request " << i;
    for (std::size_t k = 0; k < count; ++k) {
      got[k] = i;
    }
    served.push_back({got, count, i});
  }
  EXPECT_GT(model.size(), 1000u);
  // Entries handed out never overlap: each still holds the number of its request.
  for (const Served &s : served) {
    for (std::size_t k = 0; k < s.count; ++k) {
      ASSERT_EQ(s.entries[k], s.request);
    }
  }
  allocator.reset();
  EXPECT_EQ(allocator.getBlockCount(), 0u);
  EXPECT_NE(allocator.allocate(3), nullptr);
  EXPECT_EQ(allocator.getBlockCount(), 1u);
  allocator.reset();
  EXPECT_EQ(manager.live(), 0u);
}

} // namespace
} // namespace kestro
