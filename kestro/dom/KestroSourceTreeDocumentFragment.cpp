/*
 * Implements a parentless node that holds a chain of sibling nodes through one pointer to the
 * first of them. Children enter through appendChildNode, which checks that they belong to the
 * owner document before linking them, and are read back by starting at getFirstChild and following
 * each node's next sibling. The queries that have no meaning for such a root answer with an empty
 * string, null or 0.
 */
#include "kestro/dom/KestroSourceTreeDocumentFragment.hpp"

#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeHelper.hpp"

namespace kestro {

KestroSourceTreeDocumentFragment::KestroSourceTreeDocumentFragment(MemoryManager &manager,
                                                                   KestroSourceTreeDocument &owner)
    : m_manager(manager), m_ownerDocument(owner) {}

KestroSourceTreeDocumentFragment::~KestroSourceTreeDocumentFragment() = default;

const KestroDOMString &KestroSourceTreeDocumentFragment::getNodeName() const {
  return KestroSourceTreeHelper::s_emptyString;
}

const KestroDOMString &KestroSourceTreeDocumentFragment::getNodeValue() const {
  return KestroSourceTreeHelper::s_emptyString;
}

KestroNode::NodeType KestroSourceTreeDocumentFragment::getNodeType() const {
  return DOCUMENT_FRAGMENT_NODE;
}

KestroNode *KestroSourceTreeDocumentFragment::getParentNode() const { return nullptr; }

// Throws instead of returning null, so generic tree code must walk getFirstChild and
// getNextSibling here.
const KestroNodeList *KestroSourceTreeDocumentFragment::getChildNodes() const {
  throw KestroDOMException(KestroDOMException::NOT_SUPPORTED_ERR);
}

KestroNode *KestroSourceTreeDocumentFragment::getFirstChild() const { return m_firstChild; }

// No tail pointer is kept: the last child is found from the first on each call, which is why
// clearChildren has only one field to reset.
KestroNode *KestroSourceTreeDocumentFragment::getLastChild() const {
  return KestroSourceTreeHelper::getLastSibling(m_firstChild);
}

KestroNode *KestroSourceTreeDocumentFragment::getPreviousSibling() const { return nullptr; }

KestroNode *KestroSourceTreeDocumentFragment::getNextSibling() const { return nullptr; }

const KestroNamedNodeMap *KestroSourceTreeDocumentFragment::getAttributes() const {
  return nullptr;
}

KestroDocument *KestroSourceTreeDocumentFragment::getOwnerDocument() const {
  return &m_ownerDocument;
}

const KestroDOMString &KestroSourceTreeDocumentFragment::getNamespaceURI() const {
  return KestroSourceTreeHelper::s_emptyString;
}

const KestroDOMString &KestroSourceTreeDocumentFragment::getPrefix() const {
  return KestroSourceTreeHelper::s_emptyString;
}

const KestroDOMString &KestroSourceTreeDocumentFragment::getLocalName() const {
  return KestroSourceTreeHelper::s_emptyString;
}

bool KestroSourceTreeDocumentFragment::isIndexed() const { return false; }

// The 0 is a filler, not a position; isIndexed returns false, so it must not be used to order
// nodes.
KestroNode::IndexType KestroSourceTreeDocumentFragment::getIndex() const { return 0; }

void KestroSourceTreeDocumentFragment::appendChildNode(KestroNode *child) {
  // A null child is ignored without an error; the test has to come first because the ownership
  // check dereferences the pointer.
  if (child == nullptr) {
    return;
  }
  // Checked before any linking, so a node of another document is refused with the chain unchanged.
  if (!m_ownerDocument.isOwnNode(*child)) {
    throw KestroDOMException(KestroDOMException::WRONG_DOCUMENT_ERR);
  }
  KestroSourceTreeHelper::appendSiblingToChild(this, m_firstChild, child);
}

} // namespace kestro
