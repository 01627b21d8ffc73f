// Recycles scratch strings.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroDOMStringReusableAllocator.hpp"
#include "kestro/foundation/KestroVector.hpp"

#include <cstddef>

namespace kestro {

/// Lends empty strings and takes them back, so that code needing a scratch
/// string per call does not allocate one each time. At most `maximumSize`
/// idle strings are kept (a few more at most); the rest are destroyed on release.
class KestroDOMStringCache {
public:
  using size_type = std::size_t;
  using StringListType = KestroVector<KestroDOMString *>;

  static constexpr size_type s_defaultMaximumSize = 100;
  static constexpr std::uint16_t s_blockSize = 32;

  explicit KestroDOMStringCache(MemoryManager &manager = KestroMemMgrs::getDefault(),
                                size_type maximumSize = s_defaultMaximumSize);
  ~KestroDOMStringCache();

  KestroDOMStringCache(const KestroDOMStringCache &) = delete;
  KestroDOMStringCache &operator=(const KestroDOMStringCache &) = delete;

  /// An empty string, bound to the cache's manager, to be given back with release().
  KestroDOMString &get();
  /// Takes back a string this cache lent; false (nothing changes) otherwise.
  bool release(KestroDOMString &string) noexcept;
  /// Destroys every string, lent or idle. References lent before are invalid.
  void clear();
  /// Takes back every lent string.
  void reset() noexcept;

  size_type getMaximumSize() const noexcept { return m_maximumSize; }
  void setMaximumSize(size_type maximumSize) noexcept { m_maximumSize = maximumSize; }
  size_type getAvailableCount() const noexcept { return m_availableList.size(); }
  size_type getBusyCount() const noexcept { return m_busyList.size(); }
  MemoryManager &getMemoryManager() const noexcept { return m_allocator.getMemoryManager(); }

  /// Borrows a string for the guard's lifetime.
  class GetAndRelease {
  public:
    explicit GetAndRelease(KestroDOMStringCache &cache) : m_cache(cache), m_string(cache.get()) {}
    ~GetAndRelease() { m_cache.release(m_string); }
    GetAndRelease(const GetAndRelease &) = delete;
    GetAndRelease &operator=(const GetAndRelease &) = delete;

    KestroDOMString &get() const noexcept { return m_string; }

  private:
    KestroDOMStringCache &m_cache;
    KestroDOMString &m_string;
  };

private:
  StringListType m_availableList;
  StringListType m_busyList;
  size_type m_maximumSize;
  KestroDOMStringReusableAllocator m_allocator;
};

} // namespace kestro
