/*
 * Implements the operations shared by all node types by switching on fType and casting to the
 * concrete class. Tree edits go through DOMTreeOps, whose next() also drives the subtree walks in
 * document order. changed() advances a stamp in the owner document, and getTextContent uses that
 * stamp to tell whether joined text it kept is still current. Const methods that take memory or
 * pooled strings from the document's storage hold lockForReaders while they do so; the modifying
 * methods here take no lock.
 */
#include "tovra/dom/DOMNode.hpp"

#include "tovra/dom/DOMAttr.hpp"
#include "tovra/dom/DOMCharacterData.hpp"
#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMDocumentFragment.hpp"
#include "tovra/dom/DOMDocumentType.hpp"
#include "tovra/dom/DOMElement.hpp"
#include "tovra/dom/DOMEntity.hpp"
#include "tovra/dom/DOMEntityReference.hpp"
#include "tovra/dom/DOMException.hpp"
#include "tovra/dom/DOMImplementation.hpp"
#include "tovra/dom/DOMNamedNodeMap.hpp"
#include "tovra/dom/DOMNodeList.hpp"
#include "tovra/dom/DOMNotation.hpp"
#include "tovra/dom/DOMProcessingInstruction.hpp"
#include "tovra/dom/DOMText.hpp"
#include "tovra/dom/impl/DOMDocumentStorage.hpp"
#include "tovra/dom/impl/DOMNameCheck.hpp"
#include "tovra/dom/impl/DOMNodeCopier.hpp"
#include "tovra/dom/impl/DOMStringUtil.hpp"
#include "tovra/dom/impl/DOMTreeOps.hpp"
#include "tovra/util/PlatformUtils.hpp"

#include "tovra/dom/impl/DOMManagerAllocator.hpp"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace tovra {

using impl::DOMStringUtil;
using impl::DOMTreeOps;

namespace {
// Text nodes and CDATA sections contribute to text content; comments and
// processing instructions do not.
bool isTextual(const DOMNode *n) {
  return n->getNodeType() == DOMNode::TEXT_NODE || n->getNodeType() == DOMNode::CDATA_SECTION_NODE;
}

// Starts at the parent, so the node itself is never the answer. An attribute gets null, since its
// getParentNode() is null.
const DOMElement *ancestorElement(const DOMNode *node) {
  for (const DOMNode *p = node->getParentNode(); p != nullptr; p = p->getParentNode()) {
    if (p->getNodeType() == DOMNode::ELEMENT_NODE) {
      return static_cast<const DOMElement *>(p);
    }
  }
  return nullptr;
}

// The W3C "parent" for document order: attributes hang off their element.
const DOMNode *orderParent(const DOMNode *n) {
  // getParentNode() hides the owner element of an attribute, so it has to be asked for separately.
  if (n->getNodeType() == DOMNode::ATTRIBUTE_NODE) {
    return static_cast<const DOMAttr *>(n)->getOwnerElement();
  }
  return n->getParentNode();
}

DOMNodeList *emptyList();
} // namespace

// Null marks a leaf, which callers must test for. Attributes are leaves here: their value is not
// exposed as text children. The const_cast lets const readers share this method, and they must not
// relink children through the result.
impl::DOMChildLinks *DOMNode::childLinks() const {
  auto *self = const_cast<DOMNode *>(this);
  switch (fType) {
  case ELEMENT_NODE:
    return &static_cast<DOMElement *>(self)->fChildren;
  case DOCUMENT_NODE:
    return &static_cast<DOMDocument *>(self)->fChildren;
  case DOCUMENT_FRAGMENT_NODE:
    return &static_cast<DOMDocumentFragment *>(self)->fChildren;
  case ENTITY_REFERENCE_NODE:
    return &static_cast<DOMEntityReference *>(self)->fChildren;
  default:
    return nullptr;
  }
}

// A document advances its own stamp, any other node that of its owner. A document type not yet in
// a document has no owner, so there is nothing to advance.
void DOMNode::changed() const {
  DOMDocument *doc = fType == DOCUMENT_NODE
                         ? const_cast<DOMDocument *>(static_cast<const DOMDocument *>(this))
                         : fOwner;
  if (doc != nullptr) {
    ++doc->fStamp;
  }
}

// Elements and attributes return the stored name pointer itself, not a copy; getPrefix depends on
// that for its pointer arithmetic.
const XMLCh *DOMNode::getNodeName() const {
  switch (fType) {
  case ELEMENT_NODE:
    return static_cast<const DOMElement *>(this)->fName;
  case ATTRIBUTE_NODE:
    return static_cast<const DOMAttr *>(this)->fName;
  case TEXT_NODE:
    return u"#text";
  case CDATA_SECTION_NODE:
    return u"#cdata-section";
  case ENTITY_REFERENCE_NODE:
    return static_cast<const DOMEntityReference *>(this)->fName;
  case ENTITY_NODE:
    return static_cast<const DOMEntity *>(this)->fName;
  case PROCESSING_INSTRUCTION_NODE:
    return static_cast<const DOMProcessingInstruction *>(this)->fTarget;
  case COMMENT_NODE:
    return u"#comment";
  case DOCUMENT_NODE:
    return u"#document";
  case DOCUMENT_TYPE_NODE:
    return static_cast<const DOMDocumentType *>(this)->fName;
  case DOCUMENT_FRAGMENT_NODE:
    return u"#document-fragment";
  case NOTATION_NODE:
    return static_cast<const DOMNotation *>(this)->fName;
  default:
    return nullptr;
  }
}

const XMLCh *DOMNode::getNodeValue() const {
  switch (fType) {
  case ATTRIBUTE_NODE:
    return static_cast<const DOMAttr *>(this)->getValue();
  case TEXT_NODE:
  case CDATA_SECTION_NODE:
  case COMMENT_NODE:
    return static_cast<const DOMCharacterData *>(this)->getData();
  case PROCESSING_INSTRUCTION_NODE:
    return static_cast<const DOMProcessingInstruction *>(this)->getData();
  default:
    return nullptr;
  }
}

void DOMNode::setNodeValue(const XMLCh *value) {
  switch (fType) {
  case ATTRIBUTE_NODE:
    static_cast<DOMAttr *>(this)->setValue(value);
    return;
  case TEXT_NODE:
  case CDATA_SECTION_NODE:
  case COMMENT_NODE:
    static_cast<DOMCharacterData *>(this)->setData(value);
    return;
  case PROCESSING_INSTRUCTION_NODE:
    static_cast<DOMProcessingInstruction *>(this)->setData(value);
    return;
  default:
    return; // W3C: no effect where the value is defined as null
  }
}

// An attribute keeps its owner element in fParent, but in the W3C model an attribute has no
// parent, so the link is hidden here.
DOMNode *DOMNode::getParentNode() const { return fType == ATTRIBUTE_NODE ? nullptr : fParent; }

DOMNodeList *DOMNode::getChildNodes() const {
  impl::DOMChildLinks *links = childLinks();
  if (links == nullptr) {
    return emptyList();
  }
  // The acquire load pairs with the release store below: a thread that sees the pointer also sees
  // a fully built list, and the usual call takes no lock.
  if (DOMNodeList *list = links->list.load(std::memory_order_acquire)) {
    return list;
  }
  auto guard = fOwner->storage().lockForReaders();
  // Another thread may have made the list while this one waited for the lock. Without the second
  // look a node could end up with two lists.
  if (DOMNodeList *list = links->list.load(std::memory_order_relaxed)) {
    return list;
  }
  auto *list = new (fOwner->storage().allocate(sizeof(DOMNodeList)))
      DOMNodeList(this, DOMNodeList::Kind::Children);
  links->list.store(list, std::memory_order_release);
  return list;
}

DOMNode *DOMNode::getFirstChild() const {
  impl::DOMChildLinks *links = childLinks();
  return links == nullptr ? nullptr : links->first;
}

DOMNode *DOMNode::getLastChild() const {
  impl::DOMChildLinks *links = childLinks();
  return links == nullptr ? nullptr : links->last;
}

DOMNode *DOMNode::getPreviousSibling() const { return fType == ATTRIBUTE_NODE ? nullptr : fPrev; }

DOMNode *DOMNode::getNextSibling() const { return fType == ATTRIBUTE_NODE ? nullptr : fNext; }

DOMNamedNodeMap *DOMNode::getAttributes() const {
  if (fType != ELEMENT_NODE) {
    return nullptr;
  }
  return &static_cast<const DOMElement *>(this)->attributes();
}

bool DOMNode::hasAttributes() const {
  if (fType != ELEMENT_NODE) {
    return false;
  }
  const auto *e = static_cast<const DOMElement *>(this);
  // Reads the pointer directly instead of calling attributes(); null simply means that the element
  // has no map yet.
  const DOMNamedNodeMap *map = e->fAttributes.load(std::memory_order_acquire);
  return map != nullptr && map->getLength() != 0;
}

// Other methods here use fOwner on document nodes too, so the field alone cannot give the null
// that the W3C asks for on a document.
DOMDocument *DOMNode::getOwnerDocument() const { return fType == DOCUMENT_NODE ? nullptr : fOwner; }

// Both checks run before the tree is touched, so a refused insertion leaves it as it was. The null
// third argument says that no child is being replaced.
DOMNode *DOMNode::insertBefore(DOMNode *newChild, DOMNode *refChild) {
  DOMTreeOps::checkInsert(this, newChild, nullptr);
  // The type test is needed because an attribute of this element also has fParent == this, yet is
  // not in the child list.
  if (refChild != nullptr && (refChild->fType == ATTRIBUTE_NODE || refChild->fParent != this)) {
    throw DOMException(DOMException::NOT_FOUND_ERR);
  }
  DOMTreeOps::insert(this, newChild, refChild);
  return newChild;
}

DOMNode *DOMNode::replaceChild(DOMNode *newChild, DOMNode *oldChild) {
  if (oldChild == nullptr || oldChild->fType == ATTRIBUTE_NODE || oldChild->fParent != this) {
    throw DOMException(DOMException::NOT_FOUND_ERR);
  }
  // Passing oldChild lets the check take into account that this child is about to go.
  DOMTreeOps::checkInsert(this, newChild, oldChild);
  // Replacing a node with itself must stop here, before it is unlinked.
  if (newChild == oldChild) {
    return oldChild;
  }
  // The following sibling marks the place for the new child, so it is read while oldChild is still
  // linked; null means oldChild was last.
  DOMNode *ref = oldChild->fNext;
  DOMTreeOps::unlink(oldChild);
  DOMTreeOps::insert(this, newChild, ref);
  return oldChild;
}

DOMNode *DOMNode::removeChild(DOMNode *oldChild) {
  if (oldChild == nullptr || oldChild->fType == ATTRIBUTE_NODE || oldChild->fParent != this) {
    throw DOMException(DOMException::NOT_FOUND_ERR);
  }
  if (DOMTreeOps::isReadOnly(this)) {
    throw DOMException(DOMException::NO_MODIFICATION_ALLOWED_ERR);
  }
  DOMTreeOps::unlink(oldChild);
  return oldChild;
}

DOMNode *DOMNode::cloneNode(bool deep) const {
  if (fType == DOCUMENT_NODE) {
    const auto *self = static_cast<const DOMDocument *>(this);
    // The copy uses the same memory manager as the original. If copying fails halfway, the partial
    // document is released before the exception goes on.
    DOMDocument *copy = DOMImplementation::getImplementation()->createDocument(self->fManager);
    try {
      impl::DOMNodeCopier::copyDocument(*self, *copy, deep);
    } catch (...) {
      copy->release();
      throw;
    }
    return copy;
  }
  DOMDocument *doc = fOwner;
  if (doc == nullptr) { // a document type not yet in a document has nowhere to put a copy
    throw DOMException(DOMException::NOT_SUPPORTED_ERR);
  }
  return impl::DOMNodeCopier::copy(*this, *doc, deep, true);
}

// Walks the subtree in document order, merges each run of adjacent text nodes into its first node
// and drops text nodes that are empty. For example "ab", "" and "c" become a single "abc". The
// type test is exact, so a CDATA section ends a run and is never merged.
void DOMNode::normalize() {
  DOMNode *node = this;
  while (node != nullptr) {
    if (node->fType == TEXT_NODE) {
      auto *text = static_cast<DOMText *>(node);
      // Gather the run of adjacent text nodes and merge it into the first,
      // sizing the result once.
      XMLSize_t total = text->fData.length;
      // Ends up at the first sibling that is not a text node, or null; the run is everything from
      // text up to but not including it.
      DOMNode *end = text->fNext;
      while (end != nullptr && end->fType == TEXT_NODE) {
        total += static_cast<DOMText *>(end)->fData.length;
        end = end->fNext;
      }
      // A run of one node keeps its present buffer and costs no allocation.
      if (end != text->fNext) {
        impl::DOMTextBuffer merged;
        impl::DOMDocumentStorage &storage = text->fOwner->storage();
        // One unit more than the text for the terminator, which capacity does not count: for "abc"
        // the block holds 4 units and capacity is 3.
        merged.data = static_cast<XMLCh *>(storage.allocate((total + 1) * sizeof(XMLCh)));
        merged.capacity = total;
        for (DOMNode *n = text; n != end; n = n->fNext) {
          const auto &d = static_cast<DOMText *>(n)->fData;
          // Keeps memcpy away from a null data pointer, which is undefined behaviour even for zero
          // bytes.
          if (d.length != 0) {
            std::memcpy(merged.data + merged.length, d.data, d.length * sizeof(XMLCh));
          }
          merged.length += d.length;
        }
        merged.data[total] = 0;
        // Only now can the other nodes go, because the copy loop above still needed their data and
        // their fNext links.
        while (text->fNext != end) {
          DOMTreeOps::unlink(text->fNext);
        }
        text->fData = merged;
        // The buffer was swapped directly rather than through setData, so the stamp must be
        // advanced here or kept joined text would pass as current.
        text->changed();
      }
      // The successor is fetched first, since an unlinked node no longer leads on to the rest of
      // the tree.
      DOMNode *after = DOMTreeOps::next(text, this);
      // The node that normalize() was called on stays, even when it is empty.
      if (total == 0 && text != this && text->fParent != nullptr) {
        DOMTreeOps::unlink(text);
      }
      node = after;
      continue;
    }
    node = DOMTreeOps::next(node, this);
  }
}

bool DOMNode::isSupported(const XMLCh *feature, const XMLCh *version) const {
  return DOMImplementation::getImplementation()->hasFeature(feature, version);
}

const XMLCh *DOMNode::getNamespaceURI() const {
  if (fType == ELEMENT_NODE) {
    return static_cast<const DOMElement *>(this)->fNamespace;
  }
  if (fType == ATTRIBUTE_NODE) {
    return static_cast<const DOMAttr *>(this)->fNamespace;
  }
  return nullptr;
}

const XMLCh *DOMNode::getLocalName() const {
  if (fType == ELEMENT_NODE) {
    return static_cast<const DOMElement *>(this)->fLocal;
  }
  if (fType == ATTRIBUTE_NODE) {
    return static_cast<const DOMAttr *>(this)->fLocal;
  }
  return nullptr;
}

const XMLCh *DOMNode::getPrefix() const {
  // The local name points into the tail of the qualified name. For "svg:rect" local - name is 4,
  // and taking off the colon leaves the 3 characters of "svg". Equal pointers mean no colon, and a
  // null local name means the node was made without namespaces.
  const XMLCh *local = getLocalName();
  const XMLCh *name = getNodeName();
  if (local == nullptr || local == name) {
    return nullptr;
  }
  // pool() may add a string to storage shared with other readers, so even this const method takes
  // the lock.
  auto guard = fOwner->storage().lockForReaders();
  return fOwner->storage().pool(std::u16string_view(name, local - name - 1));
}

// Builds a new qualified name from the prefix and the present local name, then repoints both
// fields into it. A null or empty prefix removes the present one. All checks come before the first
// write, so a rejected prefix leaves the node unchanged.
void DOMNode::setPrefix(const XMLCh *prefix) {
  if (fType != ELEMENT_NODE && fType != ATTRIBUTE_NODE) {
    return;
  }
  // Addresses of the fields, so that elements and attributes share the code below.
  const XMLCh **name;
  const XMLCh **local;
  const XMLCh *ns;
  if (fType == ELEMENT_NODE) {
    auto *e = static_cast<DOMElement *>(this);
    name = &e->fName;
    local = &e->fLocal;
    ns = e->fNamespace;
  } else {
    auto *a = static_cast<DOMAttr *>(this);
    name = &a->fName;
    local = &a->fLocal;
    ns = a->fNamespace;
  }
  if (*local == nullptr) {
    return; // made without namespaces: the prefix stays null
  }
  if (DOMTreeOps::isReadOnly(this)) {
    throw DOMException(DOMException::NO_MODIFICATION_ALLOWED_ERR);
  }
  // Scratch text through the document's manager, like everything else it allocates.
  std::basic_string<XMLCh, std::char_traits<XMLCh>, impl::DOMManagerAllocator<XMLCh>> qname(
      impl::DOMManagerAllocator<XMLCh>(fOwner->getMemoryManager()));
  if (!DOMStringUtil::isEmpty(prefix)) {
    qname.assign(prefix);
    qname += u':';
  } else if (fType == ATTRIBUTE_NODE && DOMStringUtil::view(*local) == u"xmlns" &&
             DOMStringUtil::equals(ns, DOMTreeOps::kXMLNSNamespace)) {
    return; // "xmlns" has no prefix to remove
  }
  qname += DOMStringUtil::view(*local);
  if (!DOMStringUtil::isEmpty(prefix) && !impl::DOMNameCheck::isName(prefix)) {
    throw DOMException(DOMException::INVALID_CHARACTER_ERR);
  }
  // Equal pointers mean the attribute is a plain "xmlns", the default namespace declaration, which
  // may not be given a prefix.
  if (fType == ATTRIBUTE_NODE && *local == *name && DOMStringUtil::view(*name) == u"xmlns") {
    throw DOMException(DOMException::NAMESPACE_ERR);
  }
  DOMTreeOps::checkQualifiedName(ns, qname.c_str(), fType == ATTRIBUTE_NODE);
  // The local name must again be a tail of the stored name, as getPrefix requires. With prefix "a"
  // and local name "item", "a:item" has 6 characters, so the local name starts at 6 - 4 = 2.
  const XMLCh *pooled = fOwner->storage().pool(std::u16string_view(qname));
  *name = pooled;
  *local = pooled + (qname.size() - DOMStringUtil::length(*local));
  changed();
}

namespace {
XMLSize_t childCount(const DOMNode *n) {
  XMLSize_t count = 0;
  for (const DOMNode *c = n->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
    ++count;
  }
  return count;
}
} // namespace

// Compares two nodes without comparing their children, only the number of them; isEqualNode relies
// on that number to match tree shapes. The other node must not be null.
bool DOMNode::isEqualShallow(const DOMNode *other) const {
  if (fType != other->fType || !DOMStringUtil::equals(getNodeName(), other->getNodeName()) ||
      !DOMStringUtil::equals(getLocalName(), other->getLocalName()) ||
      !DOMStringUtil::equals(getNamespaceURI(), other->getNamespaceURI()) ||
      !DOMStringUtil::equals(getNodeValue(), other->getNodeValue()) ||
      childCount(this) != childCount(other)) {
    return false;
  }
  if (fType == ELEMENT_NODE) {
    const DOMNamedNodeMap *a = getAttributes();
    const DOMNamedNodeMap *b = other->getAttributes();
    if (a->getLength() != b->getLength()) {
      return false;
    }
    // Attribute order does not matter, because each one is looked up in the other map. The lengths
    // are already equal, so one direction is enough.
    for (XMLSize_t i = 0; i < a->getLength(); ++i) {
      const DOMNode *x = a->item(i);
      const DOMNode *y = x->getLocalName() != nullptr
                             ? b->getNamedItemNS(x->getNamespaceURI(), x->getLocalName())
                             : b->getNamedItem(x->getNodeName());
      // This recursion ends after one level, since attributes have neither children nor attributes
      // of their own.
      if (y == nullptr || !x->isEqualShallow(y)) {
        return false;
      }
    }
  }
  if (fType == DOCUMENT_TYPE_NODE) {
    const auto *a = static_cast<const DOMDocumentType *>(this);
    const auto *b = static_cast<const DOMDocumentType *>(other);
    if (!DOMStringUtil::equals(a->fPublicId, b->fPublicId) ||
        !DOMStringUtil::equals(a->fSystemId, b->fSystemId) ||
        !DOMStringUtil::equals(a->fInternalSubset, b->fInternalSubset) ||
        a->fEntities.getLength() != b->fEntities.getLength() ||
        a->fNotations.getLength() != b->fNotations.getLength()) {
      return false;
    }
  }
  return true;
}

bool DOMNode::isEqualNode(const DOMNode *other) const {
  if (other == nullptr) {
    return false;
  }
  // Both subtrees in document order, node against node: with equal child
  // counts at every step, equal sequences mean equal trees. No recursion, so
  // depth does not matter.
  const DOMNode *x = this;
  const DOMNode *y = other;
  while (x != nullptr && y != nullptr) {
    // A node is equal to itself, so comparing a tree with itself skips the detailed tests.
    if (x != y && !x->isEqualShallow(y)) {
      return false;
    }
    // Each walk is bounded by its own root, so siblings after the compared subtrees are not
    // visited.
    x = DOMTreeOps::next(x, this);
    y = DOMTreeOps::next(y, other);
  }
  return x == nullptr && y == nullptr;
}

// Leaf types answer with their node value, while documents, document types and notations give
// null. For the container types a first pass measures the text and a second joins it, and that
// second pass runs only when there are at least two pieces.
const XMLCh *DOMNode::getTextContent() const {
  switch (fType) {
  case ATTRIBUTE_NODE:
  case TEXT_NODE:
  case CDATA_SECTION_NODE:
  case COMMENT_NODE:
  case PROCESSING_INSTRUCTION_NODE:
    return getNodeValue();
  case ELEMENT_NODE:
  case DOCUMENT_FRAGMENT_NODE:
  case ENTITY_REFERENCE_NODE:
    break;
  case ENTITY_NODE:
    return u"";
  default:
    return nullptr;
  }
  // The common case of one text child needs no copy.
  XMLSize_t total = 0;
  XMLSize_t pieces = 0;
  const DOMCharacterData *only = nullptr;
  for (const DOMNode *n = DOMTreeOps::next(this, this); n != nullptr;
       n = DOMTreeOps::next(n, this)) {
    if (isTextual(n)) {
      only = static_cast<const DOMCharacterData *>(n);
      total += only->fData.length;
      ++pieces;
    }
  }
  if (pieces == 0) {
    return u"";
  }
  if (pieces == 1) {
    return only->getData();
  }
  // Joined text is kept per node until the document changes, so asking again
  // does not grow the document.
  impl::DOMDocumentStorage &storage = fOwner->storage();
  // Held across lookup, build and store, so that two readers asking at once do not both build the
  // text.
  auto guard = storage.lockForReaders();
  // Found only under the current stamp, so a change() to the document since then forces a rebuild.
  if (const XMLCh *known = storage.findText(this, fOwner->fStamp)) {
    return known;
  }
  // For the pieces "ab" and "cd" total is 4 and 5 units are allocated, the last for the
  // terminator. The second walk must visit the same nodes as the first, or the copy would not fit.
  auto *out = static_cast<XMLCh *>(storage.allocate((total + 1) * sizeof(XMLCh)));
  XMLCh *p = out;
  for (const DOMNode *n = DOMTreeOps::next(this, this); n != nullptr;
       n = DOMTreeOps::next(n, this)) {
    if (isTextual(n)) {
      const auto &d = static_cast<const DOMCharacterData *>(n)->fData;
      if (d.length != 0) {
        std::memcpy(p, d.data, d.length * sizeof(XMLCh));
      }
      p += d.length;
    }
  }
  *p = 0;
  storage.rememberText(this, fOwner->fStamp, out);
  return out;
}

void DOMNode::setTextContent(const XMLCh *text) {
  switch (fType) {
  case ELEMENT_NODE:
  case DOCUMENT_FRAGMENT_NODE:
  case ENTITY_REFERENCE_NODE: {
    if (DOMTreeOps::isReadOnly(this)) {
      throw DOMException(DOMException::NO_MODIFICATION_ALLOWED_ERR);
    }
    // The old children are detached, not released, so pointers to them held by the caller stay
    // usable.
    while (DOMNode *c = getFirstChild()) {
      DOMTreeOps::unlink(c);
    }
    // Null or empty text leaves the node without children rather than with an empty text node.
    if (!DOMStringUtil::isEmpty(text)) {
      // Linked without the checks insertBefore makes: read-only was tested above, and the new text
      // node comes from the same document.
      DOMTreeOps::link(this, fOwner->createTextNode(text), nullptr);
    }
    return;
  }
  default:
    setNodeValue(text);
  }
}

// Searches outward from the nearest element, so the innermost declaration wins. At each element
// its own prefix and namespace are tried before its xmlns attributes. A null or empty prefix asks
// for the default namespace.
const XMLCh *DOMNode::lookupNamespaceURI(const XMLCh *prefix) const {
  prefix = DOMStringUtil::nullIfEmpty(prefix);
  const DOMElement *start = nullptr;
  switch (fType) {
  case ELEMENT_NODE:
    start = static_cast<const DOMElement *>(this);
    break;
  case DOCUMENT_NODE:
    start = static_cast<const DOMDocument *>(this)->getDocumentElement();
    break;
  case ATTRIBUTE_NODE:
    start = static_cast<const DOMAttr *>(this)->getOwnerElement();
    break;
  case DOCUMENT_TYPE_NODE:
  case DOCUMENT_FRAGMENT_NODE:
  case ENTITY_NODE:
  case NOTATION_NODE:
    return nullptr;
  // Text, comments, processing instructions and entity references begin at their nearest enclosing
  // element.
  default:
    start = ancestorElement(this);
  }
  for (const DOMElement *e = start; e != nullptr; e = ancestorElement(e)) {
    // The element's own name counts as a declaration, so svg:rect answers for "svg" even if the
    // tree was built without an xmlns:svg attribute.
    if (e->fNamespace != nullptr && DOMStringUtil::equals(e->getPrefix(), prefix) &&
        (prefix != nullptr || e->getPrefix() == nullptr)) {
      return e->fNamespace;
    }
    const DOMNamedNodeMap *map = e->fAttributes.load(std::memory_order_acquire);
    if (map == nullptr) {
      continue;
    }
    for (XMLSize_t i = 0; i < map->getLength(); ++i) {
      const auto *a = static_cast<const DOMAttr *>(map->item(i));
      const std::u16string_view name = DOMStringUtil::view(a->fName);
      // Matches the name as written, so declarations made without namespaces count too.
      // "xmlns:svg" has 9 characters, and those from index 6 on are "svg"; the size test rules out
      // a bare "xmlns:".
      const bool match = prefix == nullptr ? name == u"xmlns"
                                           : name.size() > 6 && name.substr(0, 6) == u"xmlns:" &&
                                                 name.substr(6) == DOMStringUtil::view(prefix);
      if (match) {
        // An empty value, as in xmlns="", undeclares the namespace: the search ends with null
        // instead of going on to outer elements.
        return DOMStringUtil::nullIfEmpty(a->getValue());
      }
    }
  }
  return nullptr;
}

const XMLCh *DOMNode::lookupPrefix(const XMLCh *namespaceURI) const {
  // No prefix can stand for the absence of a namespace.
  if (DOMStringUtil::isEmpty(namespaceURI)) {
    return nullptr;
  }
  const DOMElement *start = nullptr;
  if (fType == ELEMENT_NODE) {
    start = static_cast<const DOMElement *>(this);
  } else if (fType == DOCUMENT_NODE) {
    start = static_cast<const DOMDocument *>(this)->getDocumentElement();
  } else if (fType == ATTRIBUTE_NODE) {
    start = static_cast<const DOMAttr *>(this)->getOwnerElement();
  } else if (fType != DOCUMENT_TYPE_NODE && fType != DOCUMENT_FRAGMENT_NODE &&
             fType != ENTITY_NODE && fType != NOTATION_NODE) {
    start = ancestorElement(this);
  }
  if (start == nullptr) {
    return nullptr;
  }
  // A prefix counts only while it is not redeclared closer to the start.
  for (const DOMElement *e = start; e != nullptr; e = ancestorElement(e)) {
    const XMLCh *p = e->getPrefix();
    // Suppose an outer element binds p to A and the start rebinds p to B. A search for A finds p
    // on the outer element, but looking p up from the start gives B, so p is passed over.
    if (p != nullptr && DOMStringUtil::equals(e->fNamespace, namespaceURI) &&
        DOMStringUtil::equals(start->lookupNamespaceURI(p), namespaceURI)) {
      return p;
    }
    const DOMNamedNodeMap *map = e->fAttributes.load(std::memory_order_acquire);
    if (map == nullptr) {
      continue;
    }
    for (XMLSize_t i = 0; i < map->getLength(); ++i) {
      const auto *a = static_cast<const DOMAttr *>(map->item(i));
      const std::u16string_view name = DOMStringUtil::view(a->fName);
      if (name.size() > 6 && name.substr(0, 6) == u"xmlns:" &&
          DOMStringUtil::equals(a->getValue(), namespaceURI)) {
        // Points just past "xmlns:" inside the attribute's stored name, so no new string is made.
        const XMLCh *candidate = a->fName + 6;
        if (DOMStringUtil::equals(start->lookupNamespaceURI(candidate), namespaceURI)) {
          return candidate;
        }
      }
    }
  }
  return nullptr;
}

bool DOMNode::isDefaultNamespace(const XMLCh *namespaceURI) const {
  // Null and empty compare as equal, so either one asks whether no default namespace is in force.
  return DOMStringUtil::equals(lookupNamespaceURI(nullptr), namespaceURI);
}

// Tells where other stands relative to this node, so FOLLOWING means that other comes later. It
// lists the ancestors of both nodes, finds the deepest one they share and compares the two
// branches below it.
short DOMNode::compareDocumentPosition(const DOMNode *other) const {
  if (other == this) {
    return 0;
  }
  if (other == nullptr) {
    return DOCUMENT_POSITION_DISCONNECTED;
  }
  using Chain = std::vector<const DOMNode *, impl::DOMManagerAllocator<const DOMNode *>>;
  // Two document types that are not yet in a document have no owner to supply a manager, hence the
  // process-wide one as the last resort.
  MemoryManager *manager = (fOwner != nullptr ? fOwner : other->fOwner) != nullptr
                               ? (fOwner != nullptr ? fOwner : other->fOwner)->getMemoryManager()
                               : XMLPlatformUtils::fgMemoryManager;
  Chain mine{impl::DOMManagerAllocator<const DOMNode *>(manager)};
  Chain theirs{impl::DOMManagerAllocator<const DOMNode *>(manager)};
  // Each chain runs from the node up to its root, so back() is the root and reverse iterators go
  // downwards.
  for (const DOMNode *n = this; n != nullptr; n = orderParent(n)) {
    mine.push_back(n);
  }
  for (const DOMNode *n = other; n != nullptr; n = orderParent(n)) {
    theirs.push_back(n);
  }
  // Different roots mean no common ancestor. std::less is used because the built-in < gives no
  // dependable order for unrelated pointers.
  if (mine.back() != theirs.back()) {
    // Different trees: an arbitrary but consistent order.
    const int order = std::less<const DOMNode *>()(mine.back(), theirs.back())
                          ? DOCUMENT_POSITION_FOLLOWING
                          : DOCUMENT_POSITION_PRECEDING;
    return static_cast<short>(DOCUMENT_POSITION_DISCONNECTED |
                              DOCUMENT_POSITION_IMPLEMENTATION_SPECIFIC | order);
  }
  auto a = mine.rbegin();
  auto b = theirs.rbegin();
  // Stops at the deepest shared node. For chains root, A, B and root, A, C both iterators rest on
  // A, and the next entries are B and C.
  while (a + 1 != mine.rend() && b + 1 != theirs.rend() && *(a + 1) == *(b + 1)) {
    ++a;
    ++b;
  }
  if (a + 1 == mine.rend()) { // this node is an ancestor of the other
    return DOCUMENT_POSITION_CONTAINED_BY | DOCUMENT_POSITION_FOLLOWING;
  }
  // The other chain ran out first, so other is an ancestor of this node.
  if (b + 1 == theirs.rend()) {
    return DOCUMENT_POSITION_CONTAINS | DOCUMENT_POSITION_PRECEDING;
  }
  // The first nodes where the branches part. Both exist, because the two ancestor cases have
  // returned, and both are children or attributes of the shared node.
  const DOMNode *x = *(a + 1);
  const DOMNode *y = *(b + 1);
  // Attributes of an element come before its children, in map order.
  const bool xAttr = x->fType == ATTRIBUTE_NODE;
  const bool yAttr = y->fType == ATTRIBUTE_NODE;
  if (xAttr != yAttr) {
    return xAttr ? DOCUMENT_POSITION_FOLLOWING : DOCUMENT_POSITION_PRECEDING;
  }
  // Here both are attributes of the element at *a; whichever the map lists first comes first.
  if (xAttr) {
    const DOMNamedNodeMap *attrs = (*a)->getAttributes();
    for (XMLSize_t i = 0; i < attrs->getLength(); ++i) {
      if (attrs->item(i) == x) {
        return DOCUMENT_POSITION_IMPLEMENTATION_SPECIFIC | DOCUMENT_POSITION_FOLLOWING;
      }
      if (attrs->item(i) == y) {
        return DOCUMENT_POSITION_IMPLEMENTATION_SPECIFIC | DOCUMENT_POSITION_PRECEDING;
      }
    }
  }
  // Both are children of one parent, so if y is not found after x it must come before it.
  for (const DOMNode *s = x->fNext; s != nullptr; s = s->fNext) {
    if (s == y) {
      return DOCUMENT_POSITION_FOLLOWING;
    }
  }
  return DOCUMENT_POSITION_PRECEDING;
}

const XMLCh *DOMNode::getBaseURI() const {
  // Only the document's own URI is used; xml:base attributes are not consulted.
  if (fType == DOCUMENT_NODE) {
    return static_cast<const DOMDocument *>(this)->fDocumentURI;
  }
  return fOwner == nullptr ? nullptr : fOwner->fDocumentURI;
}

// Frees memory for documents and standalone document types only. For other nodes it merely
// verifies that they are detached and throws INVALID_ACCESS_ERR if they still have a parent, which
// for an attribute is its owner element.
void DOMNode::release() {
  if (fType == DOCUMENT_NODE) {
    static_cast<DOMDocument *>(this)->destroy();
    return;
  }
  if (fType == DOCUMENT_TYPE_NODE && hasFlag(kStandalone)) {
    // Undoes the layout made by createDocumentType: the block starts kStandaloneHeader bytes
    // before the node and begins with the manager's address. The strings lie in the same block, so
    // pointers to them end with it.
    char *block = reinterpret_cast<char *>(this) - DOMTreeOps::kStandaloneHeader;
    MemoryManager *manager = *reinterpret_cast<MemoryManager **>(block);
    manager->deallocate(block);
    return;
  }
  if (fParent != nullptr) {
    throw DOMException(DOMException::INVALID_ACCESS_ERR);
  }
}

namespace {
// Leaf nodes answer getChildNodes with one shared, always empty list.
class EmptyNodeList : public DOMNodeList {
public:
  EmptyNodeList() : DOMNodeList(nullptr, Kind::Children) {}
};

DOMNodeList *emptyList() {
  // Built on the first call; the language guarantees that this happens once even if several
  // threads arrive together.
  static EmptyNodeList empty;
  return &empty;
}
} // namespace

} // namespace tovra
