// A memory manager for tests: counts what goes through it and can be told to fail.
#pragma once

#include "tovra/util/MemoryManager.hpp"
#include "tovra/util/OutOfMemoryException.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <set>

namespace kestro::test {

class CountingMemoryManager : public tovra::MemoryManager {
public:
  ~CountingMemoryManager() override = default;

  tovra::MemoryManager *getExceptionMemoryManager() override { return this; }

  void *allocate(tovra::XMLSize_t size) override {
    if (m_failAfter == 0) {
      throw tovra::OutOfMemoryException();
    }
    if (m_failAfter > 0) {
      --m_failAfter;
    }
    void *p = ::operator new(size);
    ++m_allocations;
    m_live.insert(p);
    return p;
  }

  void deallocate(void *p) override {
    if (p == nullptr) {
      return;
    }
    ++m_deallocations;
    // A free of memory this manager did not hand out is a binding fault.
    if (m_live.erase(p) == 0) {
      ++m_foreignFrees;
      ADD_FAILURE() << "freed a block this manager did not hand out";
      return;
    }
    ::operator delete(p);
  }

  /// Allocations that succeed before the next one throws; -1 never fails.
  void failAfter(long count) { m_failAfter = count; }

  std::size_t allocations() const { return m_allocations; }
  std::size_t deallocations() const { return m_deallocations; }
  std::size_t live() const { return m_live.size(); }
  std::size_t foreignFrees() const { return m_foreignFrees; }
  bool owns(const void *p) const { return m_live.count(const_cast<void *>(p)) != 0; }

private:
  long m_failAfter = -1;
  std::size_t m_allocations = 0;
  std::size_t m_deallocations = 0;
  std::size_t m_foreignFrees = 0;
  std::set<void *> m_live;
};

} // namespace kestro::test
