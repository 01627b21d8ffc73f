// The queue of event blocks between the parsing thread and the builder: every block in
// order, whichever side is faster and however many blocks may be in flight, and a clean
// stop on failure or cancellation.
#include "kestro/dom/KestroSourceTreeEventQueue.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kestro {
namespace {

constexpr std::size_t s_blockSize = 256;

// One speed setting for the two threads. A pause value of 0 means that side never sleeps; n means
// it sleeps at each nth block, counted from block 0.
struct Pace {
  const char *what;
  std::size_t inFlight;
  int producerPause;
  int consumerPause;
};

void pause(int every, std::size_t i) {
  // The test against 0 must come first, since a remainder by 0 is undefined. With every = 3 the
  // thread sleeps at i = 0, 3, 6 and so on.
  if (every != 0 && i % static_cast<std::size_t>(every) == 0) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

TEST(KestroSourceTreeEventQueue, EveryBlockArrivesInOrderAtAnyPace) {
  const Pace paces[] = {
      {"one block in flight", 1, 0, 0},   {"two in flight", 2, 3, 0},
      {"fast consumer", 16, 1, 0},         {"slow consumer", 16, 0, 1},
      {"consumer slower now and then", 8, 5, 7}, {"odd limit", 5, 2, 3},
  };
  constexpr std::size_t s_blocks = 300;
  for (const Pace &pace : paces) {
    KestroSourceTreeEventQueue queue(s_blockSize, pace.inFlight);
    std::vector<std::size_t> seen;
    std::thread consumer([&] {
      for (std::size_t i = 0;; ++i) {
        KestroSourceTreeEventQueue::Block *const block = queue.next();
        if (block == nullptr) {
          return;
        }
        std::size_t number = 0;
        std::memcpy(&number, block->data, sizeof number);
        seen.push_back(number);
        // The flag is copied before the release, because a released block may be refilled by the
        // producer at once.
        const bool last = block->last;
        queue.release(block);
        pause(pace.consumerPause, i);
        if (last) {
          return;
        }
      }
    });
    for (std::size_t i = 0; i < s_blocks; ++i) {
      KestroSourceTreeEventQueue::Block *const block = queue.take(sizeof i);
      std::memcpy(block->data, &i, sizeof i);
      block->used = sizeof i;
      block->last = i + 1 == s_blocks;
      queue.submit(block);
      pause(pace.producerPause, i);
    }
    // After the join the consumer no longer writes to seen, so this thread can read it without a
    // lock.
    consumer.join();
    ASSERT_EQ(seen.size(), s_blocks) << pace.what;
    for (std::size_t i = 0; i < s_blocks; ++i) {
      ASSERT_EQ(seen[i], i) << pace.what;
    }
  }
}

TEST(KestroSourceTreeEventQueue, ConsumerFailureReachesTheProducer) {
  KestroSourceTreeEventQueue queue(s_blockSize, 16);
  std::thread consumer([&] {
    KestroSourceTreeEventQueue::Block *const block = queue.next();
    ASSERT_NE(block, nullptr);
    queue.release(block);
    queue.fail(std::make_exception_ptr(std::runtime_error("builder failed")));
  });
  // The producer goes on until the failure stops it at a later take.
  bool thrown = false;
  // The bound ends the loop if the failure never comes through. Sixteen blocks may be in flight
  // and the consumer releases just one, so the producer soon depends on the failure to get out of
  // a wait.
  for (int i = 0; i < 100000 && !thrown; ++i) {
    try {
      KestroSourceTreeEventQueue::Block *const block = queue.take(8);
      block->used = 8;
      queue.submit(block);
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "builder failed");
      thrown = true;
    }
  }
  consumer.join();
  EXPECT_TRUE(thrown);
}

TEST(KestroSourceTreeEventQueue, CancelWakesBothSides) {
  KestroSourceTreeEventQueue queue(s_blockSize, 2);
  std::thread consumer([&] { EXPECT_EQ(queue.next(), nullptr); });
  // The sleep gives the consumer time to block in next(), so that cancel has a waiting thread to
  // wake. The expected null is the same if cancel happens first.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  queue.cancel();
  consumer.join();
  EXPECT_TRUE(queue.cancelled());

  // A producer waiting for a block that no consumer will release.
  KestroSourceTreeEventQueue full(s_blockSize, 1);
  KestroSourceTreeEventQueue::Block *const only = full.take(8);
  full.submit(only);
  // The single block is submitted and never released, so this take has to wait until cancel. It
  // must then return normally: an exception leaving a thread function ends the process.
  std::thread producer([&] { full.take(8); });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  full.cancel();
  producer.join();
  EXPECT_TRUE(full.cancelled());
}

} // namespace
} // namespace kestro
