/*
 * Presents a single node pointer as a node-set through an embedded list, so no list is borrowed
 * from a context. A null pointer makes the set empty.
 */
#include "kestro/xpath/XNodeSetNodeProxy.hpp"

namespace kestro {

XNodeSetNodeProxy::XNodeSetNodeProxy(KestroNode *node, MemoryManager &manager)
    : XNodeSetBase(manager), m_proxy(node) {}

// Rebuilds the list from the node itself; item(0) gives null for an empty source, so the copy is
// empty too.
XNodeSetNodeProxy::XNodeSetNodeProxy(const XNodeSetNodeProxy &source, MemoryManager &manager)
    : XNodeSetBase(source, manager), m_proxy(source.m_proxy.item(0)) {}

XNodeSetNodeProxy::~XNodeSetNodeProxy() = default;

const NodeRefListBase &XNodeSetNodeProxy::nodeset() const { return m_proxy; }

KestroNode *XNodeSetNodeProxy::item(NodeRefListBase::size_type index) const {
  return m_proxy.item(index);
}

NodeRefListBase::size_type XNodeSetNodeProxy::getLength() const { return m_proxy.getLength(); }

XObject::eObjectType XNodeSetNodeProxy::getRealType() const { return eTypeNodeSetNodeProxy; }

XNodeSetNodeProxy::Proxy::~Proxy() = default;

KestroNode *XNodeSetNodeProxy::Proxy::item(size_type index) const {
  return index == 0 ? m_node : nullptr;
}

NodeRefListBase::size_type XNodeSetNodeProxy::Proxy::getLength() const {
  return m_node == nullptr ? 0 : 1;
}

NodeRefListBase::size_type XNodeSetNodeProxy::Proxy::indexOf(const KestroNode *node) const {
  // Null is ruled out first: in an empty set it would equal m_node and wrongly be found at 0.
  return node != nullptr && node == m_node ? 0 : npos;
}

} // namespace kestro
