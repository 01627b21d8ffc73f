/*
 * Answers child queries by asking the value for its node list each time, so the children follow
 * the set when its nodes change.
 */
#include "kestro/xpath/XNodeSetResultTreeFragProxy.hpp"

#include "kestro/xpath/NodeRefListBase.hpp"
#include "kestro/xpath/XObject.hpp"

namespace kestro {

XNodeSetResultTreeFragProxy::~XNodeSetResultTreeFragProxy() = default;

XNodeSetResultTreeFragProxy::size_type XNodeSetResultTreeFragProxy::getChildCount() const {
  return m_value.nodeset().getLength();
}

KestroNode *XNodeSetResultTreeFragProxy::getChild(size_type index) const {
  return m_value.nodeset().item(index);
}

} // namespace kestro
