// The fragment through which a node-set value presents itself as a tree.
#pragma once

#include "kestro/xpath/XObjectResultTreeFragProxyBase.hpp"

namespace kestro {

class XObject;

/// A fragment whose children are the nodes of a node-set, in the set's order. The
/// nodes keep their own parents and siblings: walk the fragment's children through
/// getChildNodes(), not through the nodes' sibling links. Embedded in node-set values.
class XNodeSetResultTreeFragProxy : public XObjectResultTreeFragProxyBase {
public:
  explicit XNodeSetResultTreeFragProxy(const XObject &value) : m_value(value) {}
  ~XNodeSetResultTreeFragProxy() override;

protected:
  size_type getChildCount() const override;
  KestroNode *getChild(size_type index) const override;

private:
  const XObject &m_value;
};

} // namespace kestro
