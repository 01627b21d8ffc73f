// A hash set of strings stored by address.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroVector.hpp"

#include <cstddef>
#include <cstdint>

namespace kestro {

/// Finds strings by their text. The table stores pointers: a string put in
/// must outlive the table (or the next clear()). The bucket for a key is its
/// KestroDOMString::hash modulo the bucket count; the table doubles its
/// buckets as it fills, so lookups stay constant time however many strings it
/// holds, and a bucket index answered by find() is valid until the next insert.
class KestroDOMStringHashTable {
public:
  using size_type = std::size_t;
  using BucketCountsType = KestroVector<size_type>;

  /// `bucketCount` buckets to start with. `bucketSize`, the number of strings
  /// a caller expects per bucket, needs no room of its own: the buckets grow.
  explicit KestroDOMStringHashTable(MemoryManager &manager = KestroMemMgrs::getDefault(),
                                    size_type bucketCount = 101, size_type bucketSize = 15);

  KestroDOMStringHashTable(const KestroDOMStringHashTable &) = delete;
  KestroDOMStringHashTable &operator=(const KestroDOMStringHashTable &) = delete;

  /// The stored string equal to the key, or null; the key's bucket in
  /// `*bucketIndex` when it is given.
  const KestroDOMString *find(const KestroDOMString &key, size_type *bucketIndex = nullptr) const;
  const KestroDOMString *find(const KestroDOMChar *units,
                              KestroDOMString::size_type length = KestroDOMString::npos,
                              size_type *bucketIndex = nullptr) const;

  /// Stores `string`, which must not be in the table yet.
  void insert(const KestroDOMString &string);
  /// The same; the bucket index from find() is accepted for the call pattern
  /// of find-then-insert, and the string's own hash decides its bucket.
  void insert(const KestroDOMString &string, size_type bucketIndex);

  /// Removes every string; the table keeps its allocations.
  void clear() noexcept;

  /// Appends the number of strings in each bucket, in bucket order.
  void getBucketCounts(BucketCountsType &counts) const;

  size_type size() const noexcept { return m_entries.size(); }
  size_type getBucketCount() const noexcept { return bucketCount(); }
  MemoryManager &getMemoryManager() const noexcept { return m_entries.getMemoryManager(); }

private:
  using Index = std::uint32_t;
  static constexpr Index s_none = 0xFFFFFFFFu;

  struct Entry {
    const KestroDOMString *string;
    KestroDOMString::size_type hash;
    Index next;
  };

  friend class KestroDOMStringPool;

  size_type bucketFor(KestroDOMString::size_type hash) const noexcept {
    // Hashes and bucket counts both fit in 32 bits, and a 32-bit division costs a good
    // deal less than a 64-bit one on every lookup.
    return static_cast<std::uint32_t>(hash) % static_cast<std::uint32_t>(bucketCount());
  }
  size_type bucketCount() const noexcept {
    return m_heads.empty() ? m_firstBucketCount : m_heads.size();
  }
  /// The lookup of find() with the hash already computed.
  const KestroDOMString *findHashed(const KestroDOMChar *units, KestroDOMString::size_type length,
                                    KestroDOMString::size_type hash) const;
  /// insert() for a string whose hash the caller has just computed.
  void insertHashed(const KestroDOMString &string, KestroDOMString::size_type hash);
  void rehash(size_type bucketCount);

  KestroVector<Entry> m_entries;
  // The buckets are made with the first string: many tables (those of small result tree
  // fragments) are made and destroyed without ever holding one.
  KestroVector<Index> m_heads;
  size_type m_firstBucketCount;
};

} // namespace kestro
