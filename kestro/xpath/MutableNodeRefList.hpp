// A node-set that can be edited and built in document order.
#pragma once

#include "kestro/xpath/NodeRefList.hpp"

namespace kestro {

class KestroNodeList;
class XPathExecutionContext;

/// A node list that can be edited, with a flag telling what order its nodes are
/// known to be in. The evaluator, the key tables and the functions that return
/// node-sets build their results here.
///
/// The document-order operations keep the list sorted and free of duplicates:
/// nodes are grouped by document (a document or fragment node counts as its own
/// document, every other node belongs to its owner document), the groups stay in
/// the order in which their documents first entered the list, and each group is
/// in document order. They assume the list already is in that shape and neither
/// check nor change the order flag. Lists never own their nodes.
class MutableNodeRefList : public NodeRefList {
public:
  enum eOrder { eUnknownOrder = 0, eDocumentOrder = 1, eReverseDocumentOrder = 2 };

  /// A new list built in storage from `manager`; destroy it with destroy().
  static MutableNodeRefList *create(MemoryManager &manager);
  /// Destroys a list made by create() and gives its storage back to the manager
  /// create() was given. Null is ignored.
  static void destroy(MutableNodeRefList *list) noexcept;
  /// For owning lists made by create() in a std::unique_ptr.
  struct Deleter {
    void operator()(MutableNodeRefList *list) const noexcept { destroy(list); }
  };

  explicit MutableNodeRefList(MemoryManager &manager);
  /// Copies the nodes and the order flag.
  MutableNodeRefList(const MutableNodeRefList &source);
  MutableNodeRefList(const MutableNodeRefList &source, MemoryManager &manager);
  /// Copies the non-null nodes; the order is unknown.
  MutableNodeRefList(const NodeRefListBase &source, MemoryManager &manager);
  ~MutableNodeRefList() override;

  /// Copies the nodes and the order flag.
  MutableNodeRefList &operator=(const MutableNodeRefList &other);
  /// Copies the non-null nodes; the order becomes unknown.
  MutableNodeRefList &operator=(const NodeRefList &other);
  MutableNodeRefList &operator=(const NodeRefListBase &other);
  /// Clears the list and appends the non-null nodes of `nodeList` (when not null);
  /// the order becomes unknown.
  MutableNodeRefList &operator=(const KestroNodeList *nodeList);

  /// Appends `node`; null is ignored and the order flag is left alone.
  void addNode(KestroNode *node) {
    if (node != nullptr) {
      m_nodeList.emplace_back(node);
    }
  }
  /// Inserts `node` before position `index`; null is ignored.
  void insertNode(KestroNode *node, size_type index);
  /// Removes the first occurrence of `node`, if any.
  void removeNode(const KestroNode *node);
  /// Removes the entry at `index`; the caller keeps index < getLength().
  void removeNode(size_type index);
  /// Empties the list; the order becomes unknown.
  void clear();
  /// Overwrites an entry; null is allowed (see clearNulls).
  void setNode(size_type index, KestroNode *node = nullptr);
  void reserve(size_type count);

  /// Append every non-null node, with no regard to order.
  void addNodes(const KestroNodeList &nodes);
  void addNodes(const NodeRefListBase &nodes);

  /// Puts `node` in its document-order place unless it is already in the list.
  /// Null entries left by setNode are dropped first.
  void addNodeInDocOrder(KestroNode *node, XPathExecutionContext &executionContext);
  /// Adds the non-null nodes of a list in no particular order: the union of the
  /// two node-sets, kept in document order.
  void addNodesInDocOrder(const KestroNodeList &nodes, XPathExecutionContext &executionContext);
  void addNodesInDocOrder(const NodeRefListBase &nodes, XPathExecutionContext &executionContext);
  /// The union with `other`, whose order flag is trusted: lists in (reverse)
  /// document order are merged in one linear pass per document; lists of unknown
  /// order are sorted once first.
  void addNodesInDocOrder(const MutableNodeRefList &other, XPathExecutionContext &executionContext);

  /// Sorts the list into document order, grouped by document in the order the
  /// documents first occur, drops nulls and duplicates, and flags the list as
  /// being in document order. For lists built with addNode in any order.
  void sortInDocOrder(XPathExecutionContext &executionContext);

  /// Removes null entries, keeping the order of the others; an emptied list gets
  /// unknown order.
  void clearNulls();
  /// Reverses the entries and flips (reverse) document order.
  void reverse();

  /// Exchanges contents, memory managers and order flags.
  void swap(MutableNodeRefList &other) noexcept;

  bool getUnknownOrder() const noexcept { return m_order == eUnknownOrder; }
  void setUnknownOrder() noexcept { m_order = eUnknownOrder; }
  bool getDocumentOrder() const noexcept { return m_order == eDocumentOrder; }
  void setDocumentOrder() noexcept { m_order = eDocumentOrder; }
  bool getReverseDocumentOrder() const noexcept { return m_order == eReverseDocumentOrder; }
  void setReverseDocumentOrder() noexcept { m_order = eReverseDocumentOrder; }
  eOrder getOrder() const noexcept { return m_order; }

private:
  using iterator = NodeListVectorType::iterator;

  /// Merges `count` nodes of one document, sorted in document order, into the
  /// list's group for that document (a new group at the end if there is none).
  void mergeRun(KestroNode *const *run, std::size_t count, XPathExecutionContext &executionContext);
  /// Merges nodes of any documents and any order: sorted once, then merged.
  void mergeUnordered(NodeListVectorType &nodes, XPathExecutionContext &executionContext);
  /// Merges nodes known to be in document order, one run per document.
  void mergeOrdered(KestroNode *const *nodes, std::size_t count,
                    XPathExecutionContext &executionContext);

  /// Removes the nulls setNode may have left, which the document-order
  /// operations could not place.
  void dropNulls();

  eOrder m_order = eUnknownOrder;
  // Set when setNode may have left a null entry: the document-order operations
  // drop such entries before they search the list.
  bool m_mayHoldNulls = false;
  // The manager whose storage create() built this list in; it stays with the
  // object when swap() exchanges the managers of the contents.
  MemoryManager *m_storageManager = nullptr;
};

} // namespace kestro
