/*
 * Answers the node queries of a leaf from pointers set at construction or by the inline setters.
 * The text is referenced, not copied, so it must outlive the node. Sibling and parent links are
 * plain pointers that the builder fills in, and the owner document is looked up from a slot or,
 * failing that, through the parent.
 */
#include "kestro/dom/KestroSourceTreeComment.hpp"

#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeDocumentTable.hpp"
#include "kestro/dom/KestroSourceTreeHelper.hpp"

namespace kestro {

// Null until it is set from outside. getNodeName dereferences it without a test, so it must be set
// before that call.
const KestroDOMString *KestroSourceTreeComment::s_nameString = nullptr;

KestroSourceTreeComment::KestroSourceTreeComment(const KestroDOMString &data, KestroNode *parent,
                                                 KestroNode *previousSibling,
                                                 KestroNode *nextSibling, IndexType index)
    : m_data(&data), m_parent(parent), m_previousSibling(previousSibling),
      m_nextSibling(nextSibling), m_index(index) {}

KestroSourceTreeComment::~KestroSourceTreeComment() = default;

const KestroDOMString &KestroSourceTreeComment::getNodeName() const { return *s_nameString; }

const KestroDOMString &KestroSourceTreeComment::getNodeValue() const { return *m_data; }

KestroNode::NodeType KestroSourceTreeComment::getNodeType() const { return COMMENT_NODE; }

KestroNode *KestroSourceTreeComment::getParentNode() const { return m_parent; }

const KestroNodeList *KestroSourceTreeComment::getChildNodes() const {
  // A caller that walks children by getFirstChild gets null and stops; asking for a list object
  // throws instead.
  throw KestroDOMException(KestroDOMException::NOT_SUPPORTED_ERR);
}

KestroNode *KestroSourceTreeComment::getFirstChild() const { return nullptr; }

KestroNode *KestroSourceTreeComment::getLastChild() const { return nullptr; }

KestroNode *KestroSourceTreeComment::getPreviousSibling() const { return m_previousSibling; }

KestroNode *KestroSourceTreeComment::getNextSibling() const { return m_nextSibling; }

const KestroNamedNodeMap *KestroSourceTreeComment::getAttributes() const { return nullptr; }

KestroDocument *KestroSourceTreeComment::getOwnerDocument() const {
  // Slot 0 means that no slot was set. The owner is then found through m_parent, so the answer
  // depends on the parent link in that case.
  if (m_documentSlot != 0) {
    return KestroSourceTreeDocumentTable::get(m_documentSlot);
  }
  return KestroSourceTreeHelper::getOwnerDocument(m_parent);
}

const KestroDOMString &KestroSourceTreeComment::getNamespaceURI() const {
  return KestroSourceTreeHelper::s_emptyString;
}

const KestroDOMString &KestroSourceTreeComment::getPrefix() const {
  return KestroSourceTreeHelper::s_emptyString;
}

const KestroDOMString &KestroSourceTreeComment::getLocalName() const {
  return KestroSourceTreeHelper::s_emptyString;
}

bool KestroSourceTreeComment::isIndexed() const { return true; }

KestroNode::IndexType KestroSourceTreeComment::getIndex() const { return m_index; }

const KestroDOMString &KestroSourceTreeComment::getData() const { return *m_data; }

} // namespace kestro
