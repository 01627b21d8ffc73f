/*
 * Checks and carries out changes to the child lists of a DOM tree, and holds the rules for
 * qualified names. checkInsert only tests and throws, so a refused insertion leaves the tree as it
 * was; insert, link and unlink repeat none of its tests and expect it to have run first. insert
 * works through unlink and link, which call changed() on the parent once the sibling pointers
 * agree again.
 */
#include "tovra/dom/impl/DOMTreeOps.hpp"

#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMDocumentType.hpp"
#include "tovra/dom/DOMException.hpp"
#include "tovra/dom/DOMNode.hpp"
#include "tovra/dom/impl/DOMDocumentStorage.hpp"
#include "tovra/dom/impl/DOMNameCheck.hpp"
#include "tovra/dom/impl/DOMStringUtil.hpp"

namespace tovra::impl {

const XMLCh DOMTreeOps::kXMLNamespace[] = u"http://www.w3.org/XML/1998/namespace";
const XMLCh DOMTreeOps::kXMLNSNamespace[] = u"http://www.w3.org/2000/xmlns/";

namespace {
// A document takes no text, CDATA section or entity reference, and a document type fits only under
// a document. A fragment is refused as a child, so checkInsert tests its children instead.
bool allowedChild(DOMNode::NodeType parent, DOMNode::NodeType child) {
  switch (parent) {
  case DOMNode::DOCUMENT_NODE:
    return child == DOMNode::ELEMENT_NODE || child == DOMNode::PROCESSING_INSTRUCTION_NODE ||
           child == DOMNode::COMMENT_NODE || child == DOMNode::DOCUMENT_TYPE_NODE;
  case DOMNode::ELEMENT_NODE:
  case DOMNode::DOCUMENT_FRAGMENT_NODE:
  case DOMNode::ENTITY_REFERENCE_NODE:
    return child == DOMNode::ELEMENT_NODE || child == DOMNode::TEXT_NODE ||
           child == DOMNode::CDATA_SECTION_NODE || child == DOMNode::COMMENT_NODE ||
           child == DOMNode::PROCESSING_INSTRUCTION_NODE || child == DOMNode::ENTITY_REFERENCE_NODE;
  default:
    return false;
  }
}

DOMDocument *documentOf(const DOMNode *node) {
  if (node->getNodeType() == DOMNode::DOCUMENT_NODE) {
    return const_cast<DOMDocument *>(static_cast<const DOMDocument *>(node));
  }
  return node->getOwnerDocument();
}

// A document holds at most one element and one document type.
void checkDocumentSlot(const DOMNode *document, DOMNode::NodeType type, const DOMNode *incoming,
                       const DOMNode *replaced, XMLSize_t incomingCount) {
  if (type != DOMNode::ELEMENT_NODE && type != DOMNode::DOCUMENT_TYPE_NODE) {
    return;
  }
  // Starts from what comes in and adds what stays. Skipping the incoming node makes moving the
  // root element within its document count 1, not 2; the replaced node gives up its slot.
  // Appending a second element gives 1 + 1 = 2 and throws.
  XMLSize_t count = incomingCount;
  for (const DOMNode *c = document->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
    if (c->getNodeType() == type && c != replaced && c != incoming) {
      ++count;
    }
  }
  if (count > 1) {
    throw DOMException(DOMException::HIERARCHY_REQUEST_ERR);
  }
}
} // namespace

bool DOMTreeOps::isReadOnly(const DOMNode *node) {
  return (node->fFlags & DOMNode::kReadOnly) != 0;
}

void DOMTreeOps::setReadOnly(DOMNode *root) {
  for (DOMNode *n = root; n != nullptr; n = next(n, root)) {
    n->setFlag(DOMNode::kReadOnly, true);
    if (n->getNodeType() == DOMNode::ELEMENT_NODE) {
      DOMNamedNodeMap *attrs = n->getAttributes();
      for (XMLSize_t i = 0; i < attrs->getLength(); ++i) {
        attrs->item(i)->setFlag(DOMNode::kReadOnly, true);
      }
    }
  }
}

void DOMTreeOps::checkInsert(const DOMNode *parent, const DOMNode *child, const DOMNode *replaced) {
  if (child == nullptr) {
    throw DOMException(DOMException::NOT_FOUND_ERR);
  }
  // link and unlink use childLinks() without a null test, so a parent without a child list has to
  // be stopped here.
  if (parent->childLinks() == nullptr) {
    throw DOMException(DOMException::HIERARCHY_REQUEST_ERR);
  }
  if (isReadOnly(parent)) {
    throw DOMException(DOMException::NO_MODIFICATION_ALLOWED_ERR);
  }

  const auto parentType = parent->getNodeType();
  // Kinds that can never be children are refused before anything else.
  if (child->getNodeType() != DOMNode::DOCUMENT_FRAGMENT_NODE &&
      !allowedChild(parentType, child->getNodeType())) {
    throw DOMException(DOMException::HIERARCHY_REQUEST_ERR);
  }

  const DOMDocument *doc = documentOf(parent);
  // A document type with no owner is let past the document comparison; insert gives it the
  // parent's document.
  const bool orphanDoctype =
      child->getNodeType() == DOMNode::DOCUMENT_TYPE_NODE && child->fOwner == nullptr;
  if (!orphanDoctype && documentOf(child) != doc) {
    throw DOMException(DOMException::WRONG_DOCUMENT_ERR);
  }

  // The new child must not be the parent or one of its ancestors. A node
  // without children is nobody's ancestor, which spares the walk up in the
  // usual case of building a tree from new nodes.
  const bool mayBeAncestor = child == parent || child->getFirstChild() != nullptr;
  for (const DOMNode *a = parent; mayBeAncestor && a != nullptr; a = a->getParentNode()) {
    if (a == child) {
      throw DOMException(DOMException::HIERARCHY_REQUEST_ERR);
    }
  }

  // A fragment is judged by its children, since they are what insert moves. Two elements bound for
  // an empty document give a count of 2 and are refused.
  if (child->getNodeType() == DOMNode::DOCUMENT_FRAGMENT_NODE) {
    XMLSize_t elements = 0;
    for (const DOMNode *c = child->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
      if (!allowedChild(parentType, c->getNodeType())) {
        throw DOMException(DOMException::HIERARCHY_REQUEST_ERR);
      }
      if (c->getNodeType() == DOMNode::ELEMENT_NODE) {
        ++elements;
      }
    }
    if (parentType == DOMNode::DOCUMENT_NODE && elements != 0) {
      checkDocumentSlot(parent, DOMNode::ELEMENT_NODE, nullptr, replaced, elements);
    }
    return;
  }
  if (parentType == DOMNode::DOCUMENT_NODE) {
    checkDocumentSlot(parent, child->getNodeType(), child, replaced, 1);
  }
  // Moving a child also changes the parent it leaves, so that parent must be writable too.
  if (child->getParentNode() != nullptr && isReadOnly(child->getParentNode())) {
    throw DOMException(DOMException::NO_MODIFICATION_ALLOWED_ERR);
  }
}

void DOMTreeOps::unlink(DOMNode *child) {
  DOMNode *parent = child->fParent;
  if (parent == nullptr || child->getNodeType() == DOMNode::ATTRIBUTE_NODE) {
    return;
  }
  DOMChildLinks *links = parent->childLinks();
  if (child->fPrev != nullptr) {
    child->fPrev->fNext = child->fNext;
  } else {
    links->first = child->fNext;
  }
  if (child->fNext != nullptr) {
    child->fNext->fPrev = child->fPrev;
  } else {
    links->last = child->fPrev;
  }
  child->fParent = nullptr;
  child->fPrev = nullptr;
  child->fNext = nullptr;
  parent->changed();
}

// Overwrites the child's links without looking at them: a child still in another list would leave
// its old neighbours pointing at it. `ref` must be null or a child of `parent`. In an empty list
// the child becomes both first and last.
void DOMTreeOps::link(DOMNode *parent, DOMNode *child, DOMNode *ref) {
  DOMChildLinks *links = parent->childLinks();
  child->fParent = parent;
  child->fNext = ref;
  if (ref == nullptr) {
    child->fPrev = links->last;
    if (links->last != nullptr) {
      links->last->fNext = child;
    } else {
      links->first = child;
    }
    links->last = child;
  } else {
    child->fPrev = ref->fPrev;
    if (ref->fPrev != nullptr) {
      ref->fPrev->fNext = child;
    } else {
      links->first = child;
    }
    ref->fPrev = child;
  }
  parent->changed();
}

void DOMTreeOps::insert(DOMNode *parent, DOMNode *child, DOMNode *ref) {
  // Linking a node before itself would set its fNext to itself, and sibling walks would not end.
  if (child == ref) {
    return;
  }
  if (child->getNodeType() == DOMNode::DOCUMENT_FRAGMENT_NODE) {
    // unlink shortens the fragment's list on each pass, which ends the loop. `ref` stays fixed, so
    // a and b put before r end up as a, b, r.
    while (DOMNode *c = child->getFirstChild()) {
      unlink(c);
      link(parent, c, ref);
    }
    return;
  }
  if (child->getNodeType() == DOMNode::DOCUMENT_TYPE_NODE && child->fOwner == nullptr &&
      child->hasFlag(DOMNode::kStandalone)) {
    // A document type made by the implementation joins this document: its
    // storage block is freed with the document from now on.
    DOMDocument *doc = documentOf(parent);
    // The block starts kStandaloneHeader bytes before the node, so that address is handed over,
    // not the node's own. Setting the owner and clearing the flag keeps a later move from adopting
    // the block twice.
    doc->storage().adoptBlock(reinterpret_cast<char *>(child) - kStandaloneHeader);
    child->fOwner = doc;
    child->setFlag(DOMNode::kStandalone, false);
  }
  unlink(child);
  link(parent, child, ref);
}

// Goes down first, then sideways, then up until an ancestor has a next sibling. If root holds a
// and c, and a holds b, the order is root, a, b, c; from c the climb stops at root, so root's own
// siblings are not visited.
const DOMNode *DOMTreeOps::next(const DOMNode *node, const DOMNode *root) {
  if (const DOMNode *first = node->getFirstChild()) {
    return first;
  }
  while (node != nullptr && node != root) {
    if (const DOMNode *sibling = node->getNextSibling()) {
      return sibling;
    }
    node = node->getParentNode();
  }
  return nullptr;
}

void DOMTreeOps::checkName(const XMLCh *name) {
  if (!DOMNameCheck::isName(name)) {
    throw DOMException(DOMException::INVALID_CHARACTER_ERR);
  }
}

void DOMTreeOps::checkQualifiedName(const XMLCh *namespaceURI, const XMLCh *qualifiedName,
                                    bool attribute) {
  // The order decides the error: a bad character gives INVALID_CHARACTER_ERR, while a:b:c, a legal
  // XML name but no qualified name, gives NAMESPACE_ERR.
  checkName(qualifiedName);
  if (!DOMNameCheck::isQName(qualifiedName)) {
    throw DOMException(DOMException::NAMESPACE_ERR);
  }
  const XMLCh *colon = DOMStringUtil::indexOf(qualifiedName, u':');
  const std::u16string_view prefix =
      colon == nullptr ? std::u16string_view()
                       : std::u16string_view(qualifiedName, colon - qualifiedName);
  const std::u16string_view name = DOMStringUtil::view(qualifiedName);
  const bool hasPrefix = colon != nullptr;
  if (hasPrefix && namespaceURI == nullptr) {
    throw DOMException(DOMException::NAMESPACE_ERR);
  }
  if (prefix == u"xml" && !DOMStringUtil::equals(namespaceURI, kXMLNamespace)) {
    throw DOMException(DOMException::NAMESPACE_ERR);
  }
  const bool isXmlns = prefix == u"xmlns" || (!hasPrefix && name == u"xmlns");
  // The xmlns names and the xmlns namespace go together both ways: xmlns:a on an element or with
  // another URI fails here, and a:b with the xmlns URI fails in the next test.
  if (isXmlns && (!attribute || !DOMStringUtil::equals(namespaceURI, kXMLNSNamespace))) {
    throw DOMException(DOMException::NAMESPACE_ERR);
  }
  if (!isXmlns && DOMStringUtil::equals(namespaceURI, kXMLNSNamespace)) {
    throw DOMException(DOMException::NAMESPACE_ERR);
  }
}

} // namespace tovra::impl
