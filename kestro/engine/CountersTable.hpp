// The positions xsl:number has already counted in one transform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace kestro {

class ElemNumber;
class KestroNode;

/// Remembers, per xsl:number element, the number it found for each node it counted,
/// so that the next count can stop at the nearest node already counted instead of
/// walking back to the start: numbering the items of a long list in document order
/// costs one step per item. A count depends only on the element (its level, count
/// and from patterns) and the node, so remembered values stay right for the whole
/// transform; the table belongs to the execution context and is emptied when it is
/// reset.
class CountersTable {
public:
  CountersTable() = default;
  CountersTable(const CountersTable &) = delete;
  CountersTable &operator=(const CountersTable &) = delete;

  /// The count remembered for `node` by `element`, or 0 when none is.
  std::uint64_t find(const ElemNumber &element, const KestroNode &node) const;
  void remember(const ElemNumber &element, const KestroNode &node, std::uint64_t count);
  void clear() { m_counts.clear(); }
  bool empty() const { return m_counts.empty(); }

private:
  using Key = std::pair<const ElemNumber *, const KestroNode *>;
  struct KeyHash {
    std::size_t operator()(const Key &key) const noexcept;
  };

  std::unordered_map<Key, std::uint64_t, KeyHash> m_counts;
};

} // namespace kestro
