#include "kestro/foundation/ArenaMemoryManager.hpp"
#include "kestro/foundation/KestroDOMString.hpp"

#include "tests/support/CountingMemoryManager.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kestro {
namespace {

TEST(ArenaMemoryManager, CarvesOnlyWhileOpenAndFreesBlocksWhenDestroyed) {
  test::CountingMemoryManager parent;
  {
    ArenaMemoryManager arena(parent);
    std::vector<void *> carved;
    {
      const ArenaMemoryManager::Scope open(arena);
      for (int i = 0; i < 1000; ++i) {
        carved.push_back(arena.allocate(static_cast<std::size_t>(i % 40 + 1)));
      }
    }
    // Far fewer parent allocations than carvings (blocks and the list of them): the
    // point of the manager.
    EXPECT_LT(parent.allocations(), 20u);
    const std::size_t live = parent.live();
    const std::size_t freed = parent.deallocations();
    for (void *p : carved) {
      EXPECT_TRUE(arena.isCarved(p));
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
      // Giving carved memory back does nothing until the manager goes.
      arena.deallocate(p);
    }
    EXPECT_EQ(parent.deallocations(), freed);

    // Closed: allocations are the parent's own and go back to it at once.
    void *const plain = arena.allocate(24);
    EXPECT_FALSE(arena.isCarved(plain));
    EXPECT_TRUE(parent.owns(plain));
    arena.deallocate(plain);
    EXPECT_FALSE(parent.owns(plain));
    EXPECT_EQ(parent.live(), live);
  }
  EXPECT_EQ(parent.live(), 0u);
  EXPECT_EQ(parent.foreignFrees(), 0u);
}

TEST(ArenaMemoryManager, CarvingsDoNotOverlapAndKeepTheirAlignment) {
  // The default, a string unit's, and requests that are not a power of two or exceed what
  // the parent guarantees (which fall back to the default).
  const std::size_t strongest = alignof(std::max_align_t);
  const struct {
    std::size_t asked;
    std::size_t kept;
  } alignments[] = {{strongest, strongest}, {2, 2}, {8, 8}, {3, strongest}, {0, strongest},
                    {strongest * 2, strongest}};
  // Sizes across the block boundaries, very large ones among them.
  const std::vector<std::size_t> sizes = {1, 15, 16, 17, 3000, 5000, 70000, 400000, 8, 2, 9};
  for (const auto &alignment : alignments) {
    test::CountingMemoryManager parent;
    ArenaMemoryManager arena(parent, alignment.asked);
    const ArenaMemoryManager::Scope open(arena);
    std::vector<unsigned char *> carved;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      auto *p = static_cast<unsigned char *>(arena.allocate(sizes[i]));
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment.kept, 0u)
          << "asked " << alignment.asked << ", size " << sizes[i];
      std::memset(p, static_cast<int>(i + 1), sizes[i]);
      carved.push_back(p);
    }
    // Each carving still holds its own byte once all are made.
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      EXPECT_TRUE(arena.isCarved(carved[i])) << i;
      EXPECT_TRUE(arena.isCarved(carved[i] + sizes[i] - 1)) << i;
      for (std::size_t j = 0; j < sizes[i]; ++j) {
        ASSERT_EQ(carved[i][j], static_cast<unsigned char>(i + 1))
            << "asked " << alignment.asked << ", carving " << i << " at " << j;
      }
    }
  }
}

TEST(ArenaMemoryManager, StringsMadeOpenSurviveCopiesMadeThroughTheirManager) {
  test::CountingMemoryManager parent;
  ArenaMemoryManager arena(parent);
  alignas(KestroDOMString) unsigned char storage[sizeof(KestroDOMString)];
  KestroDOMString *kept = nullptr;
  {
    const ArenaMemoryManager::Scope open(arena);
    kept = new (storage) KestroDOMString(u"kept text", arena);
  }
  EXPECT_TRUE(arena.isCarved(kept->c_str()));
  {
    // A copy bound to the string's manager, grown and dropped after the scope closed.
    KestroDOMString copy(*kept, kept->getMemoryManager());
    copy.append(u" and a tail long enough to need a larger buffer");
    EXPECT_FALSE(arena.isCarved(copy.c_str()));
    EXPECT_EQ(KestroDOMString(u"kept text", parent), *kept);
  }
  EXPECT_EQ(KestroDOMString(u"kept text", parent), *kept);
  // The kept string is dropped without its destructor, as its owner does.
  EXPECT_EQ(parent.foreignFrees(), 0u);
}

TEST(ArenaMemoryManager, ObjectsAreCarvedOpenOrClosedBesideStrings) {
  // Objects of several alignments, between string units carved open: each keeps its
  // alignment and its bytes, and none of it is the parent's to free.
  const struct {
    std::size_t size;
    std::size_t alignment;
    std::size_t kept;
  } objects[] = {{48, 8, 8},  {56, 8, 8},   {3, 1, 1},     {40, 4, 4},       {24, 16, 16},
                 {8, 0, alignof(std::max_align_t)},    {8, 3, alignof(std::max_align_t)},
                 {8, 1024, alignof(std::max_align_t)}, {300000, 8, 8}, {5000, 8, 8}};
  test::CountingMemoryManager parent;
  std::size_t live = 0;
  {
    ArenaMemoryManager arena(parent, alignof(KestroDOMChar));
    std::vector<std::pair<unsigned char *, std::size_t>> carved;
    for (int round = 0; round < 300; ++round) {
      for (const auto &object : objects) {
        if (object.size > 1000 && round % 100 != 0) {
          continue;
        }
        auto *const p = static_cast<unsigned char *>(arena.carveObject(object.size, object.alignment));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % object.kept, 0u)
            << "size " << object.size << ", alignment " << object.alignment;
        std::memset(p, static_cast<int>(carved.size() % 251), object.size);
        carved.emplace_back(p, object.size);
        // An odd number of string units between objects, so that the next object needs
        // padding.
        const ArenaMemoryManager::Scope open(arena);
        auto *const units = static_cast<unsigned char *>(arena.allocate(3 * sizeof(KestroDOMChar)));
        std::memset(units, static_cast<int>(carved.size() % 251), 3 * sizeof(KestroDOMChar));
        carved.emplace_back(units, 3 * sizeof(KestroDOMChar));
      }
    }
    for (std::size_t i = 0; i < carved.size(); ++i) {
      const auto &[p, size] = carved[i];
      ASSERT_TRUE(arena.isCarved(p)) << i;
      ASSERT_TRUE(arena.isCarved(p + size - 1)) << i;
      for (std::size_t j = 0; j < size; ++j) {
        ASSERT_EQ(p[j], static_cast<unsigned char>(i % 251)) << "carving " << i << " at " << j;
      }
    }
    // Closed, ordinary allocations are still the parent's.
    void *const plain = arena.allocate(24);
    EXPECT_FALSE(arena.isCarved(plain));
    arena.deallocate(plain);
    EXPECT_LT(parent.allocations(), 200u);
    live = parent.live();
  }
  EXPECT_GT(live, 0u);
  EXPECT_EQ(parent.live(), 0u);
  EXPECT_EQ(parent.foreignFrees(), 0u);
}

TEST(ArenaMemoryManager, ParentFailureLeavesTheManagerUsable) {
  test::CountingMemoryManager parent;
  ArenaMemoryManager arena(parent);
  const ArenaMemoryManager::Scope open(arena);
  parent.failAfter(0);
  EXPECT_THROW(arena.allocate(10), tovra::OutOfMemoryException);
  parent.failAfter(-1);
  void *const p = arena.allocate(10);
  EXPECT_TRUE(arena.isCarved(p));
}

} // namespace
} // namespace kestro
