// The index that xsl:key declarations build over one tree.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"

#include <memory>
#include <string>
#include <string_view>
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
  /// One declaration, with the kinds and names of node its pattern can match, so that
  /// the walk over the document tries the pattern only on those.
  struct Declaration {
    const ElemKey *key;
    ValueMap *values;
    bool anyNode = false;
    /// Bit 1 << KestroNode::NodeType for each kind matched whatever its name.
    unsigned int kinds = 0;
    /// Element (false) or attribute (true) local names; views of the pattern's names.
    std::vector<std::pair<bool, std::u16string_view>> names;
    bool mayMatch(const KestroNode &node) const;
  };

  void fileNode(KestroNode &node, const std::vector<Declaration> &declarations,
                XPathExecutionContext &executionContext);
  void addValue(ValueMap &values, const KestroDOMChar *value, KestroDOMString::size_type length,
                KestroNode &node);

  std::unordered_map<std::u16string, ValueMap> m_keys;
  std::unordered_set<std::u16string> m_declaredNames;
  MemoryManager &m_memoryManager;
  MutableNodeRefList m_empty;
  /// The context list of one use expression and the text of one of its values, kept
  /// between the nodes filed.
  MutableNodeRefList m_self;
  KestroDOMString m_text;
};

} // namespace kestro
