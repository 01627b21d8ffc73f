// Runs a piece of work on a thread with a stack of a chosen size.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>

namespace kestro::cli {

/// Template recursion runs on the native stack, so the program gives each transform a
/// thread whose stack is large enough for deep stylesheets. The stack is reserved as
/// address space and the system commits pages only as they are touched, so a large
/// reservation costs nothing until it is used.
class TransformThread {
public:
  /// 1 GiB.
  static constexpr std::size_t s_defaultStackSize = std::size_t(1) << 30;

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
    pthread_t thread;
    const bool started = sized && pthread_create(&thread, &attributes, &TransformThread::entry,
                                                 &job) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) {
      return false;
    }
    pthread_join(thread, nullptr);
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
