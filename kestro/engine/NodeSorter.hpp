// Ordering a node list by xsl:sort keys.
#pragma once

#include "kestro/engine/NodeSortKey.hpp"
#include "kestro/foundation/KestroDOMString.hpp"

#include <vector>

namespace kestro {

class KestroNode;
class MutableNodeRefList;
class StylesheetExecutionContext;

/// Sorts a node list by several keys in turn, each as text (collated) or as number,
/// ascending or descending. The sort is stable: nodes whose keys are all equal keep
/// their order in the input. Every key value is computed once per node before any
/// comparison, with the node as current node and the whole unsorted list as the
/// context node list.
///
/// A sorter is made for one sort and holds that sort's values only, so a key whose
/// evaluation runs another sort (a global variable computed on first use, say) works
/// on a sorter of its own and leaves this one alone.
class NodeSorter {
public:
  explicit NodeSorter(MemoryManager &manager) : m_memoryManager(manager) {}

  NodeSorter(const NodeSorter &) = delete;
  NodeSorter &operator=(const NodeSorter &) = delete;

  std::vector<NodeSortKey> &getSortKeys() { return m_keys; }

  /// Reorders `list` in place by the keys; with no keys the list is left alone.
  void sort(StylesheetExecutionContext &executionContext, MutableNodeRefList &list);

  /// The order of two numbers: NaN before every number, equal NaNs tie.
  static int compareNumbers(double x, double y);

private:
  // One node's value of one key.
  struct Value {
    double number = 0;
    KestroDOMString text;
    // The text's collation key when the collation locale could be made: keys compare
    // with wcscmp in the order the locale collates the texts, so the conversion and
    // the collation run once per node rather than once per comparison.
    std::vector<wchar_t> collationKey;
  };
  // Fills value.collationKey from value.text, with `wide` as scratch; false when there
  // is no locale to do it.
  static bool makeCollationKey(Value &value, std::vector<wchar_t> &wide);

  int compare(StylesheetExecutionContext &executionContext, std::size_t a, std::size_t b) const;

  MemoryManager &m_memoryManager;
  std::vector<NodeSortKey> m_keys;
  // m_values[key * nodeCount + position]
  std::vector<Value> m_values;
  std::size_t m_nodeCount = 0;
};

} // namespace kestro
