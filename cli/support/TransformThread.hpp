// Runs a piece of work on a thread with a stack of a chosen size.
#pragma once

#include <pthread.h>
#include <sched.h>

#include <cstddef>
#include <ctime>
#include <exception>
#include <functional>

namespace kestro::cli {

/// Template recursion runs on the native stack, so the program gives each transform a
/// thread whose stack is large enough for deep stylesheets. The stack is reserved as
/// address space and the system commits pages only as they are touched, so a large
/// reservation costs nothing until it is used.
///
/// The thread starts on the processor of the caller, which waits for it and so leaves
/// that processor free. Left to itself the scheduler places a new thread on the
/// processor that looks least busy, and on a loaded machine the thread then often waits
/// milliseconds for its first turn, longer than a whole small transform runs. A transform
/// still running after `s_placedStart` may move to any processor again.
class TransformThread {
public:
  /// 1 GiB.
  static constexpr std::size_t s_defaultStackSize = std::size_t(1) << 30;
  /// How long a transform stays on the processor it started on, in nanoseconds (5 ms).
  static constexpr long s_placedStart = 5000000;

  /// Runs `work` on a new thread with `stackSize` bytes of stack and waits for it. An
  /// exception thrown by `work` is rethrown here. False when the thread could not be
  /// started (for example a stack larger than the system allows).
  static bool run(std::size_t stackSize, const std::function<void()> &work) {
    Job job{work, nullptr};
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
      return false;
    }
    const bool sized = pthread_attr_setstacksize(&attributes, stackSize) == 0;
    cpu_set_t allowed;
    const bool placed = sized && startHere(attributes, allowed);
    pthread_t thread;
    bool started = sized && pthread_create(&thread, &attributes, &TransformThread::entry,
                                           &job) == 0;
    pthread_attr_destroy(&attributes);
    if (!started && placed) {
      // Placement is only an optimisation; start the thread anywhere instead.
      pthread_attr_t plain;
      started = pthread_attr_init(&plain) == 0 &&
                pthread_attr_setstacksize(&plain, stackSize) == 0 &&
                pthread_create(&thread, &plain, &TransformThread::entry, &job) == 0;
      pthread_attr_destroy(&plain);
    }
    if (!started) {
      return false;
    }
    if (!placed || !joinWithin(thread, s_placedStart)) {
      if (placed) {
        pthread_setaffinity_np(thread, sizeof allowed, &allowed);
      }
      pthread_join(thread, nullptr);
    }
    if (job.failure) {
      std::rethrow_exception(job.failure);
    }
    return true;
  }

private:
  struct Job {
    const std::function<void()> &work;
    std::exception_ptr failure;
  };

  // Restricts the thread `attributes` start to the current processor; `allowed` gets the
  // caller's own set to give back later. False when the processor is not known.
  static bool startHere(pthread_attr_t &attributes, cpu_set_t &allowed) {
    const int here = sched_getcpu();
    if (here < 0 || here >= CPU_SETSIZE ||
        pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed) != 0 ||
        !CPU_ISSET(here, &allowed) || CPU_COUNT(&allowed) < 2) {
      return false;
    }
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(here, &only);
    return pthread_attr_setaffinity_np(&attributes, sizeof only, &only) == 0;
  }

  // Waits up to `nanoseconds` for the thread to end; true when it was joined.
  static bool joinWithin(pthread_t thread, long nanoseconds) {
    timespec deadline;
    if (clock_gettime(CLOCK_REALTIME, &deadline) != 0) {
      return false;
    }
    deadline.tv_nsec += nanoseconds;
    deadline.tv_sec += deadline.tv_nsec / 1000000000L;
    deadline.tv_nsec %= 1000000000L;
    return pthread_timedjoin_np(thread, nullptr, &deadline) == 0;
  }

  static void *entry(void *raw) {
    Job &job = *static_cast<Job *>(raw);
    try {
      job.work();
    } catch (...) {
      job.failure = std::current_exception();
    }
    return nullptr;
  }
};

} // namespace kestro::cli
