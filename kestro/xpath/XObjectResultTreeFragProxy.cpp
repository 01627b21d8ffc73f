/*
 * Gives the fragment exactly one child, its embedded text node, whatever index the base class asks
 * for.
 */
#include "kestro/xpath/XObjectResultTreeFragProxy.hpp"

namespace kestro {

XObjectResultTreeFragProxy::~XObjectResultTreeFragProxy() = default;

XObjectResultTreeFragProxy::size_type XObjectResultTreeFragProxy::getChildCount() const {
  return 1;
}

KestroNode *XObjectResultTreeFragProxy::getChild(size_type) const {
  return const_cast<XObjectResultTreeFragProxyText *>(&m_text);
}

} // namespace kestro
