// A node-set value of at most one node, without a list.
#pragma once

#include "kestro/xpath/XNodeSetBase.hpp"

namespace kestro {

/// A node-set of one node (or none, for a null node), presented through a
/// one-element list instead of a borrowed one. The node is borrowed.
class XNodeSetNodeProxy : public XNodeSetBase {
public:
  XNodeSetNodeProxy(KestroNode *node, MemoryManager &manager);
  XNodeSetNodeProxy(const XNodeSetNodeProxy &source, MemoryManager &manager);
  ~XNodeSetNodeProxy() override;

  const NodeRefListBase &nodeset() const override;
  KestroNode *item(NodeRefListBase::size_type index) const override;
  NodeRefListBase::size_type getLength() const override;

protected:
  eObjectType getRealType() const override;

private:
  class Proxy : public NodeRefListBase {
  public:
    explicit Proxy(KestroNode *node) : m_node(node) {}
    ~Proxy() override;
    KestroNode *item(size_type index) const override;
    size_type getLength() const override;
    size_type indexOf(const KestroNode *node) const override;

  private:
    KestroNode *const m_node;
  };

  Proxy m_proxy;
};

} // namespace kestro
