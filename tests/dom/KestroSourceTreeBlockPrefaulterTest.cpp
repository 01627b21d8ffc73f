// Blocks made ready ahead on a thread of their own: handed over whole and writable, each
// once, of the one size asked for, and every block nobody took freed when it stops.
#include "kestro/dom/KestroSourceTreeBlockPrefaulter.hpp"
#include "kestro/foundation/ArenaMemoryManager.hpp"
#include "tovra/util/OutOfMemoryException.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace kestro {
namespace {

/// Counts what it hands out and takes back, from any thread.
class LockedCountingManager : public tovra::MemoryManager {
public:
  MemoryManager *getExceptionMemoryManager() override { return this; }
  void *allocate(tovra::XMLSize_t size) override {
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_failAfter == 0) {
      throw tovra::OutOfMemoryException();
    }
    if (m_failAfter > 0) {
      --m_failAfter;
    }
    void *const p = ::operator new(size);
    m_live.insert(p);
    ++m_allocations;
    return p;
  }
  void deallocate(void *p) override {
    const std::lock_guard<std::mutex> guard(m_lock);
    if (p != nullptr && m_live.erase(p) == 0) {
      ++m_foreignFrees;
    }
    ::operator delete(p);
  }
  void failAfter(long count) {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_failAfter = count;
  }
  std::size_t live() {
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_live.size();
  }
  std::size_t allocations() {
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_allocations;
  }
  std::size_t foreignFrees() {
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_foreignFrees;
  }

private:
  std::mutex m_lock;
  std::set<void *> m_live;
  std::size_t m_allocations = 0;
  std::size_t m_foreignFrees = 0;
  long m_failAfter = -1;
};

constexpr std::size_t s_block = 64 * 1024;

/// A block from the prefaulter, waiting (in the test only) until one is ready.
char *readyBlock(KestroSourceTreeBlockPrefaulter &prefaulter) {
  for (int i = 0; i < 10000; ++i) {
    if (char *const block = prefaulter.takeBlock(s_block)) {
      return block;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return nullptr;
}

TEST(KestroSourceTreeBlockPrefaulter, HandsOverDistinctWritableBlocksAndFreesTheRest) {
  LockedCountingManager manager;
  std::vector<char *> taken;
  {
    KestroSourceTreeBlockPrefaulter prefaulter(manager, s_block, 3);
    prefaulter.start();
    EXPECT_EQ(prefaulter.takeBlock(s_block - 1), nullptr);
    EXPECT_EQ(prefaulter.takeBlock(s_block * 2), nullptr);
    // More blocks than are kept ahead: the thread makes more as they are taken.
    for (int i = 0; i < 10; ++i) {
      char *const block = readyBlock(prefaulter);
      ASSERT_NE(block, nullptr) << i;
      std::memset(block, i, s_block);
      taken.push_back(block);
    }
    for (std::size_t i = 0; i < taken.size(); ++i) {
      EXPECT_EQ(taken[i][0], static_cast<char>(i));
      EXPECT_EQ(taken[i][s_block - 1], static_cast<char>(i));
    }
    EXPECT_EQ(std::set<char *>(taken.begin(), taken.end()).size(), taken.size());
    prefaulter.stop();
    // Stopped: nothing more, and only the blocks taken are still out.
    EXPECT_EQ(prefaulter.takeBlock(s_block), nullptr);
    EXPECT_EQ(manager.live(), taken.size());
    prefaulter.stop();
  }
  EXPECT_EQ(manager.live(), taken.size());
  for (char *block : taken) {
    manager.deallocate(block);
  }
  EXPECT_EQ(manager.live(), 0u);
  EXPECT_EQ(manager.foreignFrees(), 0u);
}

TEST(KestroSourceTreeBlockPrefaulter, NeverStartedOrOutOfMemoryGivesNothing) {
  LockedCountingManager manager;
  {
    KestroSourceTreeBlockPrefaulter idle(manager, s_block, 2);
    EXPECT_EQ(idle.takeBlock(s_block), nullptr);
  }
  EXPECT_EQ(manager.allocations(), 0u);

  // Two blocks can be had, then none: the thread ends quietly and the two are freed.
  manager.failAfter(2);
  {
    KestroSourceTreeBlockPrefaulter prefaulter(manager, s_block, 4);
    prefaulter.start();
    for (int i = 0; i < 1000 && manager.allocations() < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  EXPECT_EQ(manager.allocations(), 2u);
  EXPECT_EQ(manager.live(), 0u);
  EXPECT_EQ(manager.foreignFrees(), 0u);
}

TEST(KestroSourceTreeBlockPrefaulter, ArenaMemoryTakesItsLargestBlocksFromTheSource) {
  LockedCountingManager manager;
  const std::size_t largest = ArenaMemoryManager::s_largestBlockSize;
  {
    ArenaMemoryManager arena(manager);
    KestroSourceTreeBlockPrefaulter prefaulter(manager, largest, 2);
    prefaulter.start();
    // Wait until a block is ready, so that the arena's first largest block is one.
    for (int i = 0; i < 10000 && manager.allocations() == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Counts the blocks the prefaulter gave the arena.
    struct CountingSource : ArenaMemoryManager::BlockSource {
      KestroSourceTreeBlockPrefaulter &prefaulter;
      std::size_t given = 0;
      explicit CountingSource(KestroSourceTreeBlockPrefaulter &p) : prefaulter(p) {}
      char *takeBlock(std::size_t size) noexcept override {
        char *const block = prefaulter.takeBlock(size);
        given += block != nullptr ? 1 : 0;
        return block;
      }
    } source(prefaulter);
    arena.setBlockSource(&source);
    std::vector<std::pair<unsigned char *, unsigned char>> carved;
    // Enough carvings to pass through the small blocks to several of the largest.
    for (std::size_t i = 0; i < 60000; ++i) {
      auto *const p = static_cast<unsigned char *>(arena.carveObject(100, 8));
      std::memset(p, static_cast<int>(i & 0xFF), 100);
      carved.emplace_back(p, static_cast<unsigned char>(i & 0xFF));
    }
    arena.setBlockSource(nullptr);
    prefaulter.stop();
    for (const auto &[p, byte] : carved) {
      ASSERT_TRUE(arena.isCarved(p));
      ASSERT_EQ(p[0], byte);
      ASSERT_EQ(p[99], byte);
    }
    EXPECT_GE(arena.getBlockBytes(), 60000u * 100u);
    EXPECT_GE(source.given, 1u);
  }
  // The arena freed the blocks it took from the source with its own.
  EXPECT_EQ(manager.live(), 0u);
  EXPECT_EQ(manager.foreignFrees(), 0u);
}

} // namespace
} // namespace kestro
