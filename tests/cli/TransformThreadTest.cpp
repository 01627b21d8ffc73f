// The transform thread: its stack, failures carried back, and where it runs.
#include "cli/support/TransformThread.hpp"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>

using kestro::cli::TransformThread;

namespace {

// Reads the set of whichever thread calls it, so the same helper serves the test thread and the
// work. The set is cleared first, so a failed query leaves it empty.
cpu_set_t callerProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  pthread_getaffinity_np(pthread_self(), sizeof set, &set);
  return set;
}

// Returns 0 when the attributes cannot be read, which makes the size comparison fail instead of
// passing by accident.
std::size_t stackOfThisThread() {
  pthread_attr_t attributes;
  std::size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
  }
  return size;
}

TEST(TransformThread, RunsTheWorkWithTheStackAskedFor) {
  const std::size_t asked = std::size_t(256) << 20;
  std::size_t seen = 0;
  ASSERT_TRUE(TransformThread::run(asked, [&] { seen = stackOfThisThread(); }));
  EXPECT_GE(seen, asked);
}

TEST(TransformThread, CarriesAFailureBackToTheCaller) {
  try {
    // An exception that escaped the new thread's own function would end the process, so run has to
    // catch it there and throw it again on the calling thread with its type intact.
    TransformThread::run(TransformThread::s_defaultStackSize,
                         [] { throw std::runtime_error("from the transform"); });
    FAIL() << "the failure was lost";
  } catch (const std::runtime_error &e) {
    EXPECT_EQ(std::string(e.what()), "from the transform");
  }
}

TEST(TransformThread, AStackTheSystemCannotGiveIsReported) {
  bool ran = false;
  // Asks for half the address range. The flag shows that the work is not quietly run some other
  // way when the thread cannot be made.
  EXPECT_FALSE(TransformThread::run(~std::size_t(0) / 2, [&] { ran = true; }));
  EXPECT_FALSE(ran);
}

TEST(TransformThread, StartsOnTheCallersProcessorAndMayLeaveItLater) {
  const cpu_set_t allowed = callerProcessors();
  if (CPU_COUNT(&allowed) < 2) {
    GTEST_SKIP() << "one processor: nothing to place";
  }
  int atStart = 0;
  bool released = false;
  ASSERT_TRUE(TransformThread::run(TransformThread::s_defaultStackSize, [&] {
    const cpu_set_t first = callerProcessors();
    // Taken first thing in the work, before the wait below, so that it sees the placed start:
    // exactly one processor.
    atStart = CPU_COUNT(&first);
    // A transform running past the placed start gets the caller's whole set back; the
    // caller's wake-up may be late on a loaded machine, hence the long limit.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit) {
      cpu_set_t now = callerProcessors();
      if (CPU_EQUAL(&now, &allowed)) {
        released = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }));
  EXPECT_EQ(atStart, 1);
  EXPECT_TRUE(released);
  const cpu_set_t after = callerProcessors();
  EXPECT_TRUE(CPU_EQUAL(&after, &allowed)) << "the caller's own set changed";
}

} // namespace
