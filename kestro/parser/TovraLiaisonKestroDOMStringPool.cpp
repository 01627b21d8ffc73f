/*
 * Puts each operation of the base string pool under one mutex, so that several threads can intern
 * strings at once. The lock covers only the call itself: a returned reference is used after it is
 * released, so clear() must not run while another thread still uses a pooled string.
 */
#include "kestro/parser/TovraLiaisonKestroDOMStringPool.hpp"

namespace kestro {

TovraLiaisonKestroDOMStringPool::TovraLiaisonKestroDOMStringPool(MemoryManager &manager,
                                                                 std::size_t blockSize,
                                                                 std::size_t bucketCount,
                                                                 std::size_t bucketSize)
    : KestroDOMStringPool(manager, blockSize, bucketCount, bucketSize), m_mutex(&manager) {}

TovraLiaisonKestroDOMStringPool::~TovraLiaisonKestroDOMStringPool() = default;

void TovraLiaisonKestroDOMStringPool::clear() {
  const tovra::XMLMutexLock lock(&m_mutex);
  KestroDOMStringPool::clear();
}

// The mutex is mutable so that this const query can lock it and not read the count while get() is
// adding a string.
KestroDOMStringPool::size_type TovraLiaisonKestroDOMStringPool::size() const {
  const tovra::XMLMutexLock lock(&m_mutex);
  return KestroDOMStringPool::size();
}

const KestroDOMString &TovraLiaisonKestroDOMStringPool::get(const KestroDOMChar *units,
                                                            KestroDOMString::size_type length) {
  const tovra::XMLMutexLock lock(&m_mutex);
  // The qualified name bypasses virtual dispatch; an unqualified call would re-enter this override
  // and block on the lock already held.
  return KestroDOMStringPool::get(units, length);
}

const KestroDOMString &TovraLiaisonKestroDOMStringPool::get(const KestroDOMString &string) {
  const tovra::XMLMutexLock lock(&m_mutex);
  // Straight to the base's unit form: the base's string form calls the virtual unit form,
  // which would take this non-recursive lock a second time.
  return KestroDOMStringPool::get(string.c_str(), string.length());
}

} // namespace kestro
