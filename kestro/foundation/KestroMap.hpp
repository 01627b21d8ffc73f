// The library's hash map.
#pragma once

#include "kestro/foundation/KestroAllocator.hpp"
#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroList.hpp"

#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace kestro {

/// How a KestroMap hashes and compares its keys: std::hash and == unless
/// specialised. String keys hash with KestroDOMString::hash.
template <class Key> struct KestroMapKeyTraits {
  using Hasher = std::hash<Key>;
  using Comparator = std::equal_to<Key>;
};

template <> struct KestroMapKeyTraits<KestroDOMString> {
  using Hasher = KestroDOMStringHashFunction;
  using Comparator = KestroDOMStringEqualsFunction;
};

/// For maps keyed by string pointers whose keys are to match by text rather
/// than by address (pass it as the third template argument).
struct KestroDOMStringPointerKeyTraits {
  struct Hasher {
    std::size_t operator()(const KestroDOMString *key) const noexcept { return key->hash(); }
  };
  struct Comparator {
    bool operator()(const KestroDOMString *lhs, const KestroDOMString *rhs) const noexcept {
      return KestroDOMString::equals(*lhs, *rhs);
    }
  };
};

/// A hash map bound to the MemoryManager given at construction. Entries live
/// in a list, so iteration follows insertion order and iterators and
/// references stay valid until their entry is erased; an index over the list
/// finds keys in constant expected time. Keys and values that take a manager
/// (strings, containers) are built with the map's manager.
template <class Key, class Value, class KeyTraits = KestroMapKeyTraits<Key>> class KestroMap {
public:
  using key_type = Key;
  using mapped_type = Value;
  using value_type = std::pair<const Key, Value>;
  using size_type = std::size_t;
  using EntryListType = KestroList<value_type>;
  using iterator = typename EntryListType::iterator;
  using const_iterator = typename EntryListType::const_iterator;

  explicit KestroMap(MemoryManager &manager = KestroMemMgrs::getDefault(),
                     double maxLoadFactor = 0.75, size_type minBuckets = 29,
                     size_type eraseThreshold = 50)
      : m_entries(manager), m_index(minBuckets, KeyHasher(), KeyEquals(), IndexAllocator(manager)) {
    (void)eraseThreshold; // erasure frees entries at once; nothing waits for a threshold
    m_index.max_load_factor(static_cast<float>(maxLoadFactor));
  }

  KestroMap(const KestroMap &other, MemoryManager &manager = KestroMemMgrs::getDefault())
      : KestroMap(manager, other.m_index.max_load_factor(), other.m_index.bucket_count()) {
    for (const value_type &entry : other) {
      insert(entry);
    }
  }

  KestroMap &operator=(const KestroMap &other) {
    if (this != &other) {
      clear();
      for (const value_type &entry : other) {
        insert(entry);
      }
    }
    return *this;
  }

  // Moving keeps the index valid: list nodes do not move, so their keys keep
  // their addresses.
  KestroMap(KestroMap &&other) = default;
  KestroMap &operator=(KestroMap &&other) = default;

  MemoryManager &getMemoryManager() const noexcept { return m_entries.getMemoryManager(); }

  iterator begin() noexcept { return m_entries.begin(); }
  const_iterator begin() const noexcept { return m_entries.begin(); }
  iterator end() noexcept { return m_entries.end(); }
  const_iterator end() const noexcept { return m_entries.end(); }
  size_type size() const noexcept { return m_entries.size(); }
  bool empty() const noexcept { return m_entries.empty(); }

  iterator find(const Key &key) {
    const auto found = m_index.find(&key);
    return found == m_index.end() ? end() : found->second;
  }
  const_iterator find(const Key &key) const {
    const auto found = m_index.find(&key);
    return found == m_index.end() ? end() : const_iterator(found->second);
  }
  size_type count(const Key &key) const { return m_index.count(&key); }

  /// Inserts when the key is absent; answers the entry and whether it is new.
  std::pair<iterator, bool> insert(const value_type &entry) {
    return insert(entry.first, entry.second);
  }

  std::pair<iterator, bool> insert(const Key &key, const Value &value) {
    const iterator found = find(key);
    if (found != end()) {
      return {found, false};
    }
    MemoryManager &manager = getMemoryManager();
    m_entries.emplace_back(std::piecewise_construct, argumentsFor<Key>(key, manager),
                           argumentsFor<Value>(value, manager));
    return {link(), true};
  }

  /// The value for `key`, inserting a default one (built with the map's
  /// manager when it takes one) when the key is absent.
  Value &operator[](const Key &key) {
    const iterator found = find(key);
    if (found != end()) {
      return found->second;
    }
    MemoryManager &manager = getMemoryManager();
    m_entries.emplace_back(std::piecewise_construct, argumentsFor<Key>(key, manager),
                           defaultArgumentsFor<Value>(manager));
    return link()->second;
  }

  iterator erase(const_iterator position) {
    m_index.erase(&position->first);
    return m_entries.erase(position);
  }

  size_type erase(const Key &key) {
    const auto found = m_index.find(&key);
    if (found == m_index.end()) {
      return 0;
    }
    const iterator entry = found->second;
    m_index.erase(found);
    m_entries.erase(entry);
    return 1;
  }

  void clear() noexcept {
    m_index.clear();
    m_entries.clear();
  }

  void swap(KestroMap &other) noexcept {
    m_entries.swap(other.m_entries);
    m_index.swap(other.m_index);
  }

private:
  struct KeyHasher {
    std::size_t operator()(const Key *key) const { return typename KeyTraits::Hasher()(*key); }
  };
  struct KeyEquals {
    bool operator()(const Key *lhs, const Key *rhs) const {
      return typename KeyTraits::Comparator()(*lhs, *rhs);
    }
  };
  using IndexValue = std::pair<const Key *const, iterator>;
  using IndexAllocator = KestroAllocator<IndexValue>;
  using IndexType = std::unordered_map<const Key *, iterator, KeyHasher, KeyEquals, IndexAllocator>;

  template <class T>
  static constexpr bool takesManager = std::is_constructible<T, const T &, MemoryManager &>::value;

  template <class T> static auto argumentsFor(const T &value, MemoryManager &manager) {
    if constexpr (takesManager<T>) {
      return std::forward_as_tuple(value, manager);
    } else {
      (void)manager;
      return std::forward_as_tuple(value);
    }
  }

  template <class T> static auto defaultArgumentsFor(MemoryManager &manager) {
    if constexpr (std::is_constructible<T, MemoryManager &>::value) {
      return std::forward_as_tuple(manager);
    } else {
      (void)manager;
      return std::tuple<>();
    }
  }

  // Indexes the entry just added at the back; a failure to index removes it,
  // so the list and the index never disagree.
  iterator link() {
    iterator entry = std::prev(m_entries.end());
    try {
      m_index.emplace(&entry->first, entry);
    } catch (...) {
      m_entries.erase(entry);
      throw;
    }
    return entry;
  }

  EntryListType m_entries;
  IndexType m_index;
};

} // namespace kestro
