/*
 * Uses a list's node pointers as map keys, skipping null items, so membership means node identity,
 * not equal text.
 */
#include "kestro/extensions/NodeSetMembership.hpp"

namespace kestro {

NodeSetMembership::NodeSetMembership(const NodeRefListBase &nodes, MemoryManager &manager)
    : m_nodes(manager) {
  for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i) {
    if (const KestroNode *node = nodes.item(i)) {
      m_nodes.insert(node, true);
    }
  }
}

} // namespace kestro
