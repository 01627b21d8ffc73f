#include "kestro/xpath/KestroDocumentFragmentNodeRefListBaseProxy.hpp"

#include "kestro/dom/KestroDocumentFragment.hpp"

namespace kestro {

KestroDocumentFragmentNodeRefListBaseProxy::~KestroDocumentFragmentNodeRefListBaseProxy() = default;

KestroNode *KestroDocumentFragmentNodeRefListBaseProxy::item(size_type) const {
  // Node lists hand out mutable pointers; the fragment itself is never changed through them.
  return const_cast<KestroDocumentFragment *>(&m_fragment);
}

NodeRefListBase::size_type KestroDocumentFragmentNodeRefListBaseProxy::getLength() const {
  return 1;
}

NodeRefListBase::size_type
KestroDocumentFragmentNodeRefListBaseProxy::indexOf(const KestroNode *node) const {
  return node == &m_fragment ? 0 : npos;
}

} // namespace kestro
