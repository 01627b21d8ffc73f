#include "tovra/util/XMLMutex.hpp"

namespace tovra {

// The manager is accepted so that the mutex is made like every other parser
// object; std::mutex itself needs no storage of its own.
XMLMutex::XMLMutex(MemoryManager *) {}

void XMLMutex::lock() { m_mutex.lock(); }

void XMLMutex::unlock() { m_mutex.unlock(); }

XMLMutexLock::XMLMutexLock(XMLMutex *toLock) : m_toLock(toLock) {
  if (m_toLock != nullptr) {
    m_toLock->lock();
  }
}

XMLMutexLock::~XMLMutexLock() {
  if (m_toLock != nullptr) {
    m_toLock->unlock();
  }
}

} // namespace tovra
