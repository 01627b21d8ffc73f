/*
 * Implements a leaf node that stores addresses rather than copies: target and data refer to
 * strings held elsewhere, and the parent and sibling links refer to other nodes. The node name and
 * the target are the same string, as are the node value and the data. Navigation reads the stored
 * links, which the setters can change while the tree is built, whereas the index stays as
 * constructed. Finding the owner document takes one of two routes, depending on whether a document
 * slot was set.
 */
#include "kestro/dom/KestroSourceTreeProcessingInstruction.hpp"

#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeDocumentTable.hpp"
#include "kestro/dom/KestroSourceTreeHelper.hpp"

namespace kestro {

// Only the addresses of target and data are kept, so both strings must outlive the node; a
// temporary passed here would leave a dangling pointer.
KestroSourceTreeProcessingInstruction::KestroSourceTreeProcessingInstruction(
    const KestroDOMString &target, const KestroDOMString &data, KestroNode *parent,
    KestroNode *previousSibling, KestroNode *nextSibling, IndexType index)
    : m_target(&target), m_data(&data), m_parent(parent), m_previousSibling(previousSibling),
      m_nextSibling(nextSibling), m_index(index) {}

KestroSourceTreeProcessingInstruction::~KestroSourceTreeProcessingInstruction() = default;

const KestroDOMString &KestroSourceTreeProcessingInstruction::getNodeName() const {
  return *m_target;
}

const KestroDOMString &KestroSourceTreeProcessingInstruction::getNodeValue() const {
  return *m_data;
}

KestroNode::NodeType KestroSourceTreeProcessingInstruction::getNodeType() const {
  return PROCESSING_INSTRUCTION_NODE;
}

KestroNode *KestroSourceTreeProcessingInstruction::getParentNode() const { return m_parent; }

// Throws instead of returning an empty list, so code that walks children must use getFirstChild,
// which gives null here.
const KestroNodeList *KestroSourceTreeProcessingInstruction::getChildNodes() const {
  throw KestroDOMException(KestroDOMException::NOT_SUPPORTED_ERR);
}

KestroNode *KestroSourceTreeProcessingInstruction::getFirstChild() const { return nullptr; }

KestroNode *KestroSourceTreeProcessingInstruction::getLastChild() const { return nullptr; }

KestroNode *KestroSourceTreeProcessingInstruction::getPreviousSibling() const {
  return m_previousSibling;
}

KestroNode *KestroSourceTreeProcessingInstruction::getNextSibling() const { return m_nextSibling; }

const KestroNamedNodeMap *KestroSourceTreeProcessingInstruction::getAttributes() const {
  return nullptr;
}

KestroDocument *KestroSourceTreeProcessingInstruction::getOwnerDocument() const {
  // Slot 0 means no slot was set. Any other value is looked up in the table, without touching the
  // parent.
  if (m_documentSlot != 0) {
    return KestroSourceTreeDocumentTable::get(m_documentSlot);
  }
  return KestroSourceTreeHelper::getOwnerDocument(m_parent);
}

const KestroDOMString &KestroSourceTreeProcessingInstruction::getNamespaceURI() const {
  return KestroSourceTreeHelper::s_emptyString;
}

const KestroDOMString &KestroSourceTreeProcessingInstruction::getPrefix() const {
  return KestroSourceTreeHelper::s_emptyString;
}

const KestroDOMString &KestroSourceTreeProcessingInstruction::getLocalName() const {
  return KestroSourceTreeHelper::s_emptyString;
}

bool KestroSourceTreeProcessingInstruction::isIndexed() const { return true; }

KestroNode::IndexType KestroSourceTreeProcessingInstruction::getIndex() const { return m_index; }

const KestroDOMString &KestroSourceTreeProcessingInstruction::getTarget() const {
  return *m_target;
}

const KestroDOMString &KestroSourceTreeProcessingInstruction::getData() const { return *m_data; }

} // namespace kestro
