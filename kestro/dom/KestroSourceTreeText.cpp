/*
 * Implements a text leaf whose name is one string shared by all text nodes and whose value is a
 * string it refers to but does not own. Parent and sibling links are returned as stored, and the
 * owner document is found through the parent. Child and attribute queries give null, except for
 * getChildNodes, which throws.
 */
#include "kestro/dom/KestroSourceTreeText.hpp"

#include "kestro/dom/KestroSourceTreeHelper.hpp"

namespace kestro {

// Null until document initialisation sets it; getNodeName dereferences it unchecked, so
// initialisation must come first.
const KestroDOMString *KestroSourceTreeText::s_nameString = nullptr;

KestroSourceTreeText::~KestroSourceTreeText() = default;

const KestroDOMString &KestroSourceTreeText::getNodeName() const { return *s_nameString; }

const KestroDOMString &KestroSourceTreeText::getNodeValue() const { return *m_data; }

KestroNode::NodeType KestroSourceTreeText::getNodeType() const { return TEXT_NODE; }

KestroNode *KestroSourceTreeText::getParentNode() const { return m_parent; }

const KestroNodeList *KestroSourceTreeText::getChildNodes() const {
  throw KestroDOMException(KestroDOMException::NOT_SUPPORTED_ERR);
}

KestroNode *KestroSourceTreeText::getFirstChild() const { return nullptr; }

KestroNode *KestroSourceTreeText::getLastChild() const { return nullptr; }

KestroNode *KestroSourceTreeText::getPreviousSibling() const { return m_previousSibling; }

KestroNode *KestroSourceTreeText::getNextSibling() const { return m_nextSibling; }

const KestroNamedNodeMap *KestroSourceTreeText::getAttributes() const { return nullptr; }

// Text nodes keep no document slot, so the answer depends on the current parent link.
KestroDocument *KestroSourceTreeText::getOwnerDocument() const {
  return KestroSourceTreeHelper::getOwnerDocument(m_parent);
}

const KestroDOMString &KestroSourceTreeText::getNamespaceURI() const {
  return KestroSourceTreeHelper::s_emptyString;
}

const KestroDOMString &KestroSourceTreeText::getPrefix() const {
  return KestroSourceTreeHelper::s_emptyString;
}

const KestroDOMString &KestroSourceTreeText::getLocalName() const {
  return KestroSourceTreeHelper::s_emptyString;
}

bool KestroSourceTreeText::isIndexed() const { return true; }

KestroNode::IndexType KestroSourceTreeText::getIndex() const { return m_index; }

const KestroDOMString &KestroSourceTreeText::getData() const { return *m_data; }

// Plain text answers false without scanning its characters; the subclass KestroSourceTreeTextIWS
// overrides this.
bool KestroSourceTreeText::isWhitespace() const { return false; }

} // namespace kestro
