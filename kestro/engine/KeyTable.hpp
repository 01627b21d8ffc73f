// The index that xsl:key declarations build over one tree.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <cstddef>
#include <cstdint>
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

  /// The string value of `node` when the tree holds it as one string already (a text
  /// node, an attribute, an element whose only child is text); null otherwise, when
  /// it has to be gathered.
  static const KestroDOMString *storedStringValue(const KestroNode &node,
                                                  XPathExecutionContext &executionContext);

  /// The nodes whose key `name` has `value`, in document order.
  struct Nodes {
    KestroNode *const *first = nullptr;
    std::size_t count = 0;
  };
  /// Sets `found` to the nodes whose key `name` has `value` (none when no node has
  /// it); false when no declaration has that name.
  bool getNodeSetByKey(const KestroQName &name, const KestroDOMString &value,
                       Nodes &found) const;

private:
  /// The values of one key name and their nodes. Every value's text lies in one
  /// buffer and the table holds indexes, so filing a value builds no string and a
  /// lookup hashes the value where it lies.
  struct Index {
    std::u16string uri;
    std::u16string local;
    struct Value {
      std::size_t hash;
      std::size_t textStart;
      std::size_t textLength;
      /// Where this value's nodes start in `nodes`, and how many there are.
      std::size_t nodeStart = 0;
      std::size_t nodeCount = 0;
      /// The last node filed under the value, to keep a node from being listed twice.
      const KestroNode *last = nullptr;
    };
    std::vector<Value> values;
    /// Open addressing over `values`: each slot holds the high half of a value's hash
    /// above its index plus one (0 for an empty slot), so that a probe passes by the
    /// other values without reading them.
    std::vector<std::uint64_t> slots;
    std::u16string text;
    /// (value, node) pairs as the walk files them, grouped into `nodes` at its end.
    std::vector<std::pair<std::size_t, KestroNode *>> filed;
    std::vector<KestroNode *> nodes;

    void add(const KestroDOMChar *value, std::size_t length, KestroNode &node);
    /// The index into `values` of `value`, or -1 when absent.
    std::ptrdiff_t find(const KestroDOMChar *value, std::size_t length, std::size_t hash) const;
    /// Puts value `index` into the first free slot of its probe sequence.
    void place(std::size_t index);
    void grow();
    /// Groups the filed nodes by value, keeping document order within each value.
    void finish();
  };
  /// One declaration, with the kinds and names of node its pattern can match, so that
  /// the walk over the document tries the pattern only on those.
  struct Declaration {
    const ElemKey *key;
    Index *index;
    bool anyNode = false;
    /// Bit 1 << KestroNode::NodeType for each kind matched whatever its name.
    unsigned int kinds = 0;
    /// Element (false) or attribute (true) local names; views of the pattern's names.
    std::vector<std::pair<bool, std::u16string_view>> names;
    bool mayMatch(const KestroNode &node) const;
  };

  void fileNode(KestroNode &node, const std::vector<Declaration> &declarations,
                XPathExecutionContext &executionContext);

  std::vector<std::unique_ptr<Index>> m_indexes;
  /// The context list of one use expression and the text of one of its values, kept
  /// between the nodes filed.
  MutableNodeRefList m_self;
  KestroDOMString m_text;
};

} // namespace kestro
