// XMLMutex and the scoped XMLMutexLock.
#include "tests/support/CountingMemoryManager.hpp"
#include "tovra/util/XMLMutex.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using tovra::XMLMutex;
using tovra::XMLMutexLock;

namespace {

TEST(Mutex, ScopedLocksSerialiseUpdates) {
  XMLMutex mutex;
  // A plain read-modify-write with a yield in the middle loses updates
  // quickly when nothing serialises it.
  long counter = 0;
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        XMLMutexLock lock(&mutex);
        long seen = counter;
        std::this_thread::yield();
        counter = seen + 1;
      }
    });
  }
  for (auto &th : threads) {
    th.join();
  }
  EXPECT_EQ(counter, long(kThreads) * kRounds);
}

TEST(Mutex, LockIsHeldUntilScopeEnds) {
  XMLMutex mutex;
  std::atomic<bool> acquired{false};
  std::thread other;
  {
    XMLMutexLock lock(&mutex);
    other = std::thread([&] {
      XMLMutexLock inner(&mutex);
      acquired = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(acquired.load());
  }
  other.join();
  EXPECT_TRUE(acquired.load());
  // Released by the scope: it can be taken again at once.
  mutex.lock();
  mutex.unlock();
}

using CountingManager = kestro::test::CountingMemoryManager;

TEST(Mutex, PlacedThroughAManager) {
  CountingManager manager;
  XMLMutex *mutex = new (&manager) XMLMutex(&manager);
  EXPECT_EQ(manager.live(), 1);
  {
    XMLMutexLock lock(mutex);
    XMLMutexLock optional(nullptr); // a null mutex is no lock at all
  }
  mutex->lock();
  mutex->unlock();
  delete mutex;
  EXPECT_EQ(manager.live(), 0);
}

} // namespace
