/*
 * Links source-tree nodes into sibling chains and finds the document a node belongs to. Appending
 * checks the node kind, walks to the end of the chain and joins the two ends; the methods that
 * know the parent set it as well. The link setters do the actual writes, switching on the node
 * kind. The head of a chain lives in a slot passed by reference, so that the first child can be
 * stored there.
 */
#include "kestro/dom/KestroSourceTreeHelper.hpp"

#include "kestro/dom/KestroSourceTreeComment.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeElement.hpp"
#include "kestro/dom/KestroSourceTreeProcessingInstruction.hpp"
#include "kestro/dom/KestroSourceTreeText.hpp"

namespace kestro {

// Never allocates, so it may use the manager that refuses to.
const KestroDOMString KestroSourceTreeHelper::s_emptyString(KestroMemMgrs::getDummyMemMgr());

namespace {

[[noreturn]] void throwHierarchyError() {
  throw KestroDOMException(KestroDOMException::HIERARCHY_REQUEST_ERR);
}

} // namespace

// The kind code tells which concrete source-tree class a linkable node is, so the links
// are reached with static casts.
void KestroSourceTreeHelper::setNextSibling(KestroNode *node, KestroNode *next) {
  switch (node->getNodeType()) {
  case KestroNode::ELEMENT_NODE:
    static_cast<KestroSourceTreeElement *>(node)->setNextSibling(next);
    break;
  case KestroNode::TEXT_NODE:
    static_cast<KestroSourceTreeText *>(node)->setNextSibling(next);
    break;
  case KestroNode::COMMENT_NODE:
    static_cast<KestroSourceTreeComment *>(node)->setNextSibling(next);
    break;
  case KestroNode::PROCESSING_INSTRUCTION_NODE:
    static_cast<KestroSourceTreeProcessingInstruction *>(node)->setNextSibling(next);
    break;
  default:
    throwHierarchyError();
  }
}

// Changes one side of a link only; the neighbour's next link has to be set separately, as
// appendSibling does.
void KestroSourceTreeHelper::setPreviousSibling(KestroNode *node, KestroNode *previous) {
  switch (node->getNodeType()) {
  case KestroNode::ELEMENT_NODE:
    static_cast<KestroSourceTreeElement *>(node)->setPreviousSibling(previous);
    break;
  case KestroNode::TEXT_NODE:
    static_cast<KestroSourceTreeText *>(node)->setPreviousSibling(previous);
    break;
  case KestroNode::COMMENT_NODE:
    static_cast<KestroSourceTreeComment *>(node)->setPreviousSibling(previous);
    break;
  case KestroNode::PROCESSING_INSTRUCTION_NODE:
    static_cast<KestroSourceTreeProcessingInstruction *>(node)->setPreviousSibling(previous);
    break;
  default:
    throwHierarchyError();
  }
}

void KestroSourceTreeHelper::setParent(KestroNode *node, KestroNode *parent) {
  switch (node->getNodeType()) {
  case KestroNode::ELEMENT_NODE:
    static_cast<KestroSourceTreeElement *>(node)->setParent(parent);
    break;
  case KestroNode::TEXT_NODE:
    static_cast<KestroSourceTreeText *>(node)->setParent(parent);
    break;
  case KestroNode::COMMENT_NODE:
    static_cast<KestroSourceTreeComment *>(node)->setParent(parent);
    break;
  case KestroNode::PROCESSING_INSTRUCTION_NODE:
    static_cast<KestroSourceTreeProcessingInstruction *>(node)->setParent(parent);
    break;
  default:
    throwHierarchyError();
  }
}

KestroNode *KestroSourceTreeHelper::getLastSibling(KestroNode *node) {
  if (node == nullptr) {
    return nullptr;
  }
  // For a chain A, B, C started at A, node moves to B, then C, and stops there because C has no
  // next. An append walks the whole chain from its head, so it costs more as the chain grows.
  for (KestroNode *next = node->getNextSibling(); next != nullptr; next = next->getNextSibling()) {
    node = next;
  }
  return node;
}

// node must not be null, since its last sibling is written to. The parent of newNode is not set
// here.
void KestroSourceTreeHelper::appendSibling(KestroNode *node, KestroNode *newNode) {
  // Check both kinds before touching a link, so a refused append changes nothing.
  const KestroNode::NodeType kind = newNode->getNodeType();
  if (kind != KestroNode::ELEMENT_NODE && kind != KestroNode::TEXT_NODE &&
      kind != KestroNode::COMMENT_NODE && kind != KestroNode::PROCESSING_INSTRUCTION_NODE) {
    throwHierarchyError();
  }
  KestroNode *const last = getLastSibling(node);
  // If last is not a linkable kind this throws first, before newNode is changed.
  setNextSibling(last, newNode);
  setPreviousSibling(newNode, last);
}

void KestroSourceTreeHelper::appendSibling(KestroSourceTreeDocument *document,
                                           KestroNode *&firstChildSlot, KestroNode *node) {
  const KestroNode::NodeType kind = node->getNodeType();
  // Text can be linked elsewhere but is refused directly under a document.
  if (kind != KestroNode::ELEMENT_NODE && kind != KestroNode::COMMENT_NODE &&
      kind != KestroNode::PROCESSING_INSTRUCTION_NODE) {
    throwHierarchyError();
  }
  // Checked before the slot or a link changes, so a foreign node leaves the document's chain as it
  // was.
  if (!document->isOwnNode(*node)) {
    throw KestroDOMException(KestroDOMException::WRONG_DOCUMENT_ERR);
  }
  if (firstChildSlot == nullptr) {
    firstChildSlot = node;
  } else {
    appendSibling(firstChildSlot, node);
  }
  setParent(node, document);
}

void KestroSourceTreeHelper::appendSiblingToChild(KestroNode *parent, KestroNode *&firstChildSlot,
                                                  KestroNode *child) {
  if (firstChildSlot == nullptr) {
    // Refuse kinds that cannot be linked before anything is recorded.
    setParent(child, parent);
    firstChildSlot = child;
    return;
  }
  // Throws for a child that cannot be linked before its parent is set.
  appendSibling(firstChildSlot, child);
  setParent(child, parent);
}

// Climbs starting with parent itself. A text or comment node is passed over for its parent, an
// element or fragment is asked directly, and a document is its own answer.
KestroDocument *KestroSourceTreeHelper::getOwnerDocument(const KestroNode *parent) {
  for (const KestroNode *node = parent; node != nullptr; node = node->getParentNode()) {
    switch (node->getNodeType()) {
    case KestroNode::DOCUMENT_NODE:
      return static_cast<KestroDocument *>(const_cast<KestroNode *>(node));
    case KestroNode::DOCUMENT_FRAGMENT_NODE:
    // An element mostly knows its document without climbing (see its document slot).
    case KestroNode::ELEMENT_NODE:
      return node->getOwnerDocument();
    default:
      break;
    }
  }
  // Reached for a null parent, or when the chain ends without one of those three kinds.
  return nullptr;
}

} // namespace kestro
