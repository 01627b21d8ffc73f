// Constant-time "is this node in that node-set?" for the set functions.
#pragma once

#include "kestro/foundation/KestroMap.hpp"
#include "kestro/xpath/NodeRefListBase.hpp"

namespace kestro {

/// The nodes of one node-set, hashed once, so that testing every node of another
/// set against it costs one lookup per node instead of a search of the list. The
/// list's nodes are borrowed.
class NodeSetMembership {
public:
  NodeSetMembership(const NodeRefListBase &nodes, MemoryManager &manager);

  bool contains(const KestroNode *node) const { return m_nodes.count(node) != 0; }
  std::size_t size() const { return m_nodes.size(); }

private:
  KestroMap<const KestroNode *, bool> m_nodes;
};

} // namespace kestro
