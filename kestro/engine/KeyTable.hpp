// The index that xsl:key declarations build over one tree.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kestro {

class ElemKey;
class KestroNode;
class KestroQName;
class XPathExecutionContext;

/// Every key of the stylesheet over one tree (a document, or a result tree fragment),
/// built in one walk the first time a key is asked of a node of that tree. Each list
/// is filled in document order and holds a node once, however many of its use values
/// are equal, so a lookup needs no sorting.
class KeyTable {
public:
  /// Walks the subtree of `startNode` (attributes included) and files every node that
  /// a declaration's pattern matches under each of its use values. An error raised by
  /// a pattern or a use expression passes on; nothing half built is kept.
  /// Each declaration's pattern and expression resolve prefixes at their xsl:key.
  KeyTable(KestroNode &startNode, const std::vector<const ElemKey *> &keys,
           XPathExecutionContext &executionContext);
  ~KeyTable();

  KeyTable(const KeyTable &) = delete;
  KeyTable &operator=(const KeyTable &) = delete;

  /// The nodes whose key `name` has `value`: an empty list when none has, null when no
  /// declaration has that name.
  const MutableNodeRefList *getNodeSetByKey(const KestroQName &name,
                                            const KestroDOMString &value) const;

private:
  using ValueMap = std::unordered_map<std::u16string, std::unique_ptr<MutableNodeRefList>>;

  void fileNode(KestroNode &node, const std::vector<const ElemKey *> &keys,
                XPathExecutionContext &executionContext);
  void addValue(ValueMap &values, const KestroDOMChar *value, KestroDOMString::size_type length,
                KestroNode &node);

  std::unordered_map<std::u16string, ValueMap> m_keys;
  std::unordered_set<std::u16string> m_declaredNames;
  MemoryManager &m_memoryManager;
  MutableNodeRefList m_empty;
};

} // namespace kestro
