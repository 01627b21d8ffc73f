#include "kestro/foundation/KestroDOMStringCache.hpp"

namespace kestro {

KestroDOMStringCache::KestroDOMStringCache(MemoryManager &manager, size_type maximumSize)
    : m_availableList(manager), m_busyList(manager), m_maximumSize(maximumSize),
      m_allocator(manager, s_blockSize) {}

KestroDOMStringCache::~KestroDOMStringCache() = default;

KestroDOMString &KestroDOMStringCache::get() {
  if (!m_availableList.empty()) {
    KestroDOMString *string = m_availableList.back();
    m_busyList.push_back(string);
    m_availableList.pop_back();
    return *string;
  }
  // Room for every string in the idle list too, so that release never
  // allocates and can run from a guard's destructor.
  m_busyList.reserve(m_busyList.size() + 1);
  m_availableList.reserve(m_busyList.size() + 1);
  KestroDOMString &string = m_allocator.create();
  m_busyList.push_back(&string);
  return string;
}

bool KestroDOMStringCache::release(KestroDOMString &string) noexcept {
  // Strings come back in roughly the order they were lent, last first, so
  // the search starts at the newest loan.
  for (size_type i = m_busyList.size(); i > 0; --i) {
    if (m_busyList[i - 1] != &string) {
      continue;
    }
    if (m_availableList.size() > m_maximumSize) {
      m_allocator.destroy(string);
    } else {
      string.clear();
      m_availableList.push_back(&string);
    }
    m_busyList.erase(m_busyList.begin() + (i - 1));
    return true;
  }
  return false;
}

void KestroDOMStringCache::clear() {
  m_busyList.clear();
  m_availableList.clear();
  m_allocator.reset();
}

void KestroDOMStringCache::reset() noexcept {
  while (!m_busyList.empty()) {
    release(*m_busyList.back());
  }
}

} // namespace kestro
