/*
 * Stores counts under the addresses of an element and a node, so both must stay alive and in place
 * while their entries are used.
 */
#include "kestro/engine/CountersTable.hpp"

#include <functional>

namespace kestro {

std::size_t CountersTable::KeyHash::operator()(const Key &key) const noexcept {
  const std::size_t first = std::hash<const void *>()(key.first);
  const std::size_t second = std::hash<const void *>()(key.second);
  // The shifts make the order of the pair matter; a plain XOR would give 0 whenever both hashes
  // were equal.
  return first ^ (second + static_cast<std::size_t>(0x9e3779b97f4a7c15ULL) + (first << 6) +
                  (first >> 2));
}

std::uint64_t CountersTable::find(const ElemNumber &element, const KestroNode &node) const {
  const auto found = m_counts.find(Key(&element, &node));
  return found == m_counts.end() ? 0 : found->second;
}

void CountersTable::remember(const ElemNumber &element, const KestroNode &node,
                             std::uint64_t count) {
  // Overwrites any earlier count for the same pair.
  m_counts[Key(&element, &node)] = count;
}

} // namespace kestro
