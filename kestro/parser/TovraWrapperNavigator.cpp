#include "kestro/parser/TovraWrapperNavigator.hpp"

#include "kestro/dom/KestroElement.hpp"
#include "kestro/parser/TovraDocumentWrapper.hpp"
#include "tovra/dom/DOMAttr.hpp"
#include "tovra/dom/DOMElement.hpp"

namespace kestro {

KestroDocument *TovraWrapperNavigator::getOwnerKestroDocument() const noexcept {
  return m_ownerDocument;
}

bool TovraWrapperNavigator::isIndexed() const noexcept { return m_ownerDocument->isIndexed(); }

KestroNode *TovraWrapperNavigator::map(const tovra::DOMNode *node) const {
  return m_ownerDocument->mapNode(node);
}

KestroNode *TovraWrapperNavigator::getParentNode(const tovra::DOMNode *node) const {
  return m_parentNode != nullptr ? m_parentNode : map(node->getParentNode());
}

KestroNode *TovraWrapperNavigator::getPreviousSibling(const tovra::DOMNode *node) const {
  return m_previousSibling != nullptr ? m_previousSibling : map(node->getPreviousSibling());
}

KestroNode *TovraWrapperNavigator::getNextSibling(const tovra::DOMNode *node) const {
  return m_nextSibling != nullptr ? m_nextSibling : map(node->getNextSibling());
}

KestroNode *TovraWrapperNavigator::getFirstChild(const tovra::DOMNode *node) const {
  return m_firstChild != nullptr ? m_firstChild : map(node->getFirstChild());
}

KestroNode *TovraWrapperNavigator::getLastChild(const tovra::DOMNode *node) const {
  return m_lastChild != nullptr ? m_lastChild : map(node->getLastChild());
}

KestroElement *TovraWrapperNavigator::getOwnerElement(const tovra::DOMAttr *attr) const {
  KestroNode *const owner = m_parentNode != nullptr ? m_parentNode : map(attr->getOwnerElement());
  return owner != nullptr && owner->getNodeType() == KestroNode::ELEMENT_NODE
             ? static_cast<KestroElement *>(owner)
             : nullptr;
}

void TovraWrapperNavigator::clearLinks() noexcept {
  m_parentNode = nullptr;
  m_previousSibling = nullptr;
  m_nextSibling = nullptr;
  m_firstChild = nullptr;
  m_lastChild = nullptr;
  m_index = 0;
}

} // namespace kestro
