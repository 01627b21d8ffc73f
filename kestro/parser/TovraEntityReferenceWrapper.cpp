/*
 * Wraps an entity reference and gives it a child list, bound at construction to the DOM's own node
 * list and to the owner document.
 */
#include "kestro/parser/TovraEntityReferenceWrapper.hpp"

#include "tovra/dom/DOMEntityReference.hpp"

namespace kestro {

// node is dereferenced here to fetch its child list, so it must not be null.
TovraEntityReferenceWrapper::TovraEntityReferenceWrapper(const tovra::DOMEntityReference *node,
                                                         const TovraWrapperNavigator &navigator,
                                                         const TovraWrapperStrings &strings)
    : TovraWrapperNodeBase<KestroEntityReference>(node, navigator, strings),
      m_children(node->getChildNodes(), navigator.getOwnerDocument()) {}

TovraEntityReferenceWrapper::~TovraEntityReferenceWrapper() = default;

const tovra::DOMEntityReference *TovraEntityReferenceWrapper::getTovraNode() const noexcept {
  return static_cast<const tovra::DOMEntityReference *>(m_node);
}

} // namespace kestro
