/*
 * Implements what the element classes share: a name, links to parent, siblings and first child, an
 * index, and a way back to the owning document. The links are plain pointers set by the
 * constructor or the building operations, and the getters just read them. Finding the document
 * takes one of two routes, depending on whether a document slot has been set.
 */
#include "kestro/dom/KestroSourceTreeElement.hpp"

#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeDocumentTable.hpp"
#include "kestro/dom/KestroSourceTreeHelper.hpp"

namespace kestro {

KestroSourceTreeElement::~KestroSourceTreeElement() = default;

// The element stores only a pointer to the name, so the string passed to the constructor must
// outlive the element.
const KestroDOMString &KestroSourceTreeElement::getNodeName() const { return *m_tagName; }

const KestroDOMString &KestroSourceTreeElement::getNodeValue() const {
  return KestroSourceTreeHelper::s_emptyString;
}

KestroNode::NodeType KestroSourceTreeElement::getNodeType() const { return ELEMENT_NODE; }

KestroNode *KestroSourceTreeElement::getParentNode() const { return m_parent; }

const KestroNodeList *KestroSourceTreeElement::getChildNodes() const {
  throw KestroDOMException(KestroDOMException::NOT_SUPPORTED_ERR);
}

KestroNode *KestroSourceTreeElement::getFirstChild() const { return m_firstChild; }

// Computed from the first child on each call, so avoid calling it repeatedly in a loop over many
// children.
KestroNode *KestroSourceTreeElement::getLastChild() const {
  return KestroSourceTreeHelper::getLastSibling(m_firstChild);
}

KestroNode *KestroSourceTreeElement::getPreviousSibling() const { return m_previousSibling; }

KestroNode *KestroSourceTreeElement::getNextSibling() const { return m_nextSibling; }

KestroDocument *KestroSourceTreeElement::getOwnerDocument() const {
  // Slot 0 means none was set, and the document is then sought through the parent. Otherwise the
  // table splits the number: slot 4097 is entry 1 of chunk 1, as chunks hold 4096 entries.
  if (m_documentSlot != 0) {
    return KestroSourceTreeDocumentTable::get(m_documentSlot);
  }
  return KestroSourceTreeHelper::getOwnerDocument(m_parent);
}

const KestroDOMString &KestroSourceTreeElement::getNamespaceURI() const {
  return KestroSourceTreeHelper::s_emptyString;
}

const KestroDOMString &KestroSourceTreeElement::getPrefix() const {
  return KestroSourceTreeHelper::s_emptyString;
}

// With no separate local part stored, the whole tag name is returned, the same string as
// getNodeName.
const KestroDOMString &KestroSourceTreeElement::getLocalName() const { return *m_tagName; }

bool KestroSourceTreeElement::isIndexed() const { return true; }

KestroNode::IndexType KestroSourceTreeElement::getIndex() const { return m_index; }

const KestroDOMString &KestroSourceTreeElement::getTagName() const { return *m_tagName; }

void KestroSourceTreeElement::appendChildNode(KestroNode *child) {
  KestroSourceTreeHelper::appendSiblingToChild(this, m_firstChild, child);
}

} // namespace kestro
