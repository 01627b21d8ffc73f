/*
 * Presents a parser DOM attribute as a node-model attribute by forwarding to the base wrapper, the
 * navigator and the DOM node itself. The strings were pooled before construction. The owner
 * element is found through the navigator, and the specified flag is read from the DOM on each
 * call.
 */
#include "kestro/parser/TovraAttrWrapper.hpp"

#include "kestro/parser/TovraNodeListWrapper.hpp"
#include "tovra/dom/DOMAttr.hpp"

namespace kestro {

TovraAttrWrapper::TovraAttrWrapper(const tovra::DOMAttr *attr,
                                   const TovraWrapperNavigator &navigator,
                                   const TovraWrapperStrings &strings) noexcept
    : TovraWrapperNodeBase<KestroAttr>(attr, navigator, strings) {}

TovraAttrWrapper::~TovraAttrWrapper() = default;

const tovra::DOMAttr *TovraAttrWrapper::getTovraNode() const noexcept {
  // The downcast holds because the constructor accepts only a DOMAttr to put in m_node.
  return static_cast<const tovra::DOMAttr *>(m_node);
}

const KestroNodeList *TovraAttrWrapper::getChildNodes() const {
  // Attributes present no children, in step with the null first and last child, so they share one
  // empty list.
  return &TovraNodeListWrapper::getEmptyList();
}

KestroElement *TovraAttrWrapper::getOwnerElement() const {
  return m_navigator.getOwnerElement(getTovraNode());
}

bool TovraAttrWrapper::getSpecified() const { return getTovraNode()->getSpecified(); }

} // namespace kestro
