/*
 * Implements a chained hash set in two arrays: one holds the entries in insertion order, the other
 * the index of the newest entry in each bucket, and each entry links to the next older one in its
 * bucket. An entry also keeps its hash, so growing the table never reads the strings again. The
 * strings are not copied, and their text must not change while they are in the table.
 */
#include "kestro/foundation/KestroDOMStringHashTable.hpp"

#include <algorithm>
#include <stdexcept>

namespace kestro {

KestroDOMStringHashTable::KestroDOMStringHashTable(MemoryManager &manager, size_type bucketCount,
                                                   size_type bucketSize)
    : m_entries(manager), m_heads(manager),
      m_firstBucketCount(std::max<size_type>(bucketCount, 1)) {
  // Buckets grow with the table, so chains never reach the expected bucket
  // size; it plays no further part.
  (void)bucketSize;
}

const KestroDOMString *KestroDOMStringHashTable::find(const KestroDOMString &key,
                                                      size_type *bucketIndex) const {
  return find(key.c_str(), key.length(), bucketIndex);
}

const KestroDOMString *KestroDOMStringHashTable::find(const KestroDOMChar *units,
                                                      KestroDOMString::size_type length,
                                                      size_type *bucketIndex) const {
  if (length == KestroDOMString::npos) {
    length = KestroDOMString::length(units);
  }
  const KestroDOMString::size_type hash = KestroDOMString::hash(units, length);
  // The bucket is reported on a miss too, and even before the buckets exist, because bucketFor()
  // then divides by the first bucket count.
  if (bucketIndex != nullptr) {
    *bucketIndex = bucketFor(hash);
  }
  return findHashed(units, length, hash);
}

const KestroDOMString *KestroDOMStringHashTable::findHashed(const KestroDOMChar *units,
                                                            KestroDOMString::size_type length,
                                                            KestroDOMString::size_type hash) const {
  if (m_heads.empty()) {
    return nullptr;
  }
  for (Index i = m_heads[bucketFor(hash)]; i != s_none; i = m_entries[i].next) {
    const Entry &entry = m_entries[i];
    // Comparing the stored hash first means text is compared only when the full hash matches, not
    // for each string sharing the bucket.
    if (entry.hash == hash &&
        KestroDOMString::equals(entry.string->c_str(), entry.string->length(), units, length)) {
      return entry.string;
    }
  }
  return nullptr;
}

void KestroDOMStringHashTable::insert(const KestroDOMString &string) {
  insertHashed(string, string.hash());
}

void KestroDOMStringHashTable::insertHashed(const KestroDOMString &string,
                                            KestroDOMString::size_type hash) {
  // The value s_none marks the end of a chain, so no entry may get it as its index.
  if (m_entries.size() >= s_none - 1) {
    throw std::length_error("KestroDOMStringHashTable: too many strings");
  }
  if (m_heads.empty()) {
    m_heads.resize(m_firstBucketCount, s_none);
    m_entries.reserve(m_firstBucketCount);
  }
  // Keep no more strings than buckets: chains stay about one entry long.
  if (m_entries.size() >= m_heads.size()) {
    // Growing must come before bucketFor(), since the bucket depends on the count. With 101
    // buckets, the 102nd string grows the table to 203.
    rehash(m_heads.size() * 2 + 1);
  }
  const size_type bucket = bucketFor(hash);
  m_entries.push_back(Entry{&string, hash, m_heads[bucket]});
  m_heads[bucket] = static_cast<Index>(m_entries.size() - 1);
}

void KestroDOMStringHashTable::insert(const KestroDOMString &string, size_type) { insert(string); }

void KestroDOMStringHashTable::clear() noexcept {
  m_entries.clear();
  // The heads must be reset along with the entries, or a later lookup would follow an index past
  // the end of the emptied array.
  std::fill(m_heads.begin(), m_heads.end(), s_none);
}

void KestroDOMStringHashTable::getBucketCounts(BucketCountsType &counts) const {
  if (m_heads.empty()) {
    counts.insert(counts.end(), m_firstBucketCount, 0);
    return;
  }
  for (const Index head : m_heads) {
    size_type count = 0;
    for (Index i = head; i != s_none; i = m_entries[i].next) {
      ++count;
    }
    counts.push_back(count);
  }
}

void KestroDOMStringHashTable::rehash(size_type bucketCount) {
  // The new array is filled before the swap, so a failed allocation leaves the old buckets in use.
  KestroVector<Index> heads(getMemoryManager());
  heads.resize(bucketCount, s_none);
  m_heads.swap(heads);
  // Relinking in insertion order keeps the newest string first in each chain.
  for (Index i = 0; i < m_entries.size(); ++i) {
    Entry &entry = m_entries[i];
    const size_type bucket = bucketFor(entry.hash);
    entry.next = m_heads[bucket];
    m_heads[bucket] = i;
  }
}

} // namespace kestro
