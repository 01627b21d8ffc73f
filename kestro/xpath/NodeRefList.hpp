// A node-set held as a plain vector of node pointers.
#pragma once

#include "kestro/foundation/KestroVector.hpp"
#include "kestro/xpath/NodeRefListBase.hpp"

namespace kestro {

/// A node-set stored as a vector of node pointers allocated through the list's
/// memory manager. The list says nothing about order; MutableNodeRefList adds
/// editing and document-order insertion.
class NodeRefList : public NodeRefListBase {
public:
  using NodeListVectorType = KestroVector<KestroNode *>;

  explicit NodeRefList(MemoryManager &manager);
  /// An exact copy (null entries included), on `source`'s memory manager.
  NodeRefList(const NodeRefList &source);
  NodeRefList(const NodeRefList &source, MemoryManager &manager);
  /// Copies the non-null items of `source`.
  NodeRefList(const NodeRefListBase &source, MemoryManager &manager);
  ~NodeRefList() override;

  NodeRefList &operator=(const NodeRefList &other);
  /// Replaces the contents by the non-null items of `other`.
  NodeRefList &operator=(const NodeRefListBase &other);

  // Final and inline: the evaluator reads its own lists in its innermost loops.
  KestroNode *item(size_type index) const final { return m_nodeList[index]; }
  size_type getLength() const final { return static_cast<size_type>(m_nodeList.size()); }
  size_type indexOf(const KestroNode *node) const override;

  bool empty() const noexcept { return m_nodeList.empty(); }
  MemoryManager &getMemoryManager() const noexcept { return m_nodeList.getMemoryManager(); }

  /// Exchanges the contents and the memory managers.
  void swap(NodeRefList &other) noexcept { m_nodeList.swap(other.m_nodeList); }

protected:
  /// Reserves room for at least max(count, 100) nodes, so that lists that grow
  /// node by node do not reallocate for every few nodes.
  void ensureAllocation(NodeListVectorType::size_type count = 0);

  /// Makes room for `extra` more nodes, growing the allocation geometrically.
  void makeRoomFor(NodeListVectorType::size_type extra);
  /// Appends the non-null items of `source`.
  void copyNonNull(const NodeRefListBase &source);

  NodeListVectorType m_nodeList;
};

} // namespace kestro
