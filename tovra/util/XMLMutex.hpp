// A plain mutual-exclusion lock and its scoped holder.
#pragma once

#include "tovra/util/XMemory.hpp"

#include <mutex>

namespace tovra {

/// A non-recursive lock. Locking it twice from one thread deadlocks; unlocking
/// it from a thread that does not hold it is undefined, as for std::mutex.
class XMLMutex : public XMemory {
public:
  explicit XMLMutex(MemoryManager *manager = nullptr);
  XMLMutex(const XMLMutex &) = delete;
  XMLMutex &operator=(const XMLMutex &) = delete;
  ~XMLMutex() = default;

  void lock();
  void unlock();

private:
  std::mutex m_mutex;
};

/// Holds an XMLMutex for its own lifetime. A null mutex is allowed and makes
/// the lock do nothing, so that optional locking reads the same as locking.
class XMLMutexLock : public XMemory {
public:
  explicit XMLMutexLock(XMLMutex *toLock);
  XMLMutexLock(const XMLMutexLock &) = delete;
  XMLMutexLock &operator=(const XMLMutexLock &) = delete;
  ~XMLMutexLock();

private:
  XMLMutex *m_toLock;
};

} // namespace tovra
