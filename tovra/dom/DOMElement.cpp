/*
 * Implements attribute access, ID marking and navigation between elements. Lookups load the map
 * pointer and take null to mean no attributes, so they do not create a map; the setters that may
 * add an attribute get it from attributes(). Setting by name finds or makes the attribute and
 * leaves the value to DOMAttr::setValue. Navigation walks the child or sibling links and skips
 * nodes that are not elements.
 */
#include "tovra/dom/DOMElement.hpp"

#include "tovra/dom/DOMAttr.hpp"
#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMException.hpp"
#include "tovra/dom/DOMNamedNodeMap.hpp"
#include "tovra/dom/DOMNodeList.hpp"
#include "tovra/dom/impl/DOMDocumentStorage.hpp"
#include "tovra/dom/impl/DOMStringUtil.hpp"
#include "tovra/dom/impl/DOMTreeOps.hpp"

namespace tovra {

using impl::DOMStringUtil;
using impl::DOMTreeOps;

namespace {
void checkWritable(const DOMNode *n) {
  if (DOMTreeOps::isReadOnly(n)) {
    throw DOMException(DOMException::NO_MODIFICATION_ALLOWED_ERR);
  }
}
} // namespace

// Makes the map on first use, even from const methods. The acquire load pairs with the release
// store below, so a thread that sees the pointer also sees a fully constructed map.
DOMNamedNodeMap &DOMElement::attributes() const {
  if (DOMNamedNodeMap *map = fAttributes.load(std::memory_order_acquire)) {
    return *map;
  }
  auto guard = fOwner->storage().lockForReaders();
  // Another thread may have made the map while this one waited for the lock. Without this second
  // look a new map would replace it, and attributes already added to the first would be lost.
  if (DOMNamedNodeMap *map = fAttributes.load(std::memory_order_relaxed)) {
    return *map;
  }
  auto *map = new (fOwner->storage().allocate(sizeof(DOMNamedNodeMap)))
      DOMNamedNodeMap(const_cast<DOMElement *>(this), DOMNamedNodeMap::Kind::Attributes);
  fAttributes.store(map, std::memory_order_release);
  return *map;
}

const XMLCh *DOMElement::getAttribute(const XMLCh *name) const {
  const DOMAttr *a = getAttributeNode(name);
  // A missing attribute and one with an empty value can look alike here; hasAttribute tells them
  // apart.
  return a == nullptr ? u"" : a->getValue();
}

DOMAttr *DOMElement::getAttributeNode(const XMLCh *name) const {
  const DOMNamedNodeMap *map = fAttributes.load(std::memory_order_acquire);
  return map == nullptr ? nullptr : static_cast<DOMAttr *>(map->getNamedItem(name));
}

DOMNodeList *DOMElement::getElementsByTagName(const XMLCh *name) const {
  return DOMNodeList::byName(this, nullptr, name, false);
}

void DOMElement::setAttribute(const XMLCh *name, const XMLCh *value) {
  checkWritable(this);
  DOMAttr *a = getAttributeNode(name);
  if (a == nullptr) {
    // Only a name about to be created needs the check; one that was found is already in use.
    DOMTreeOps::checkName(name);
    a = fOwner->makeAttr(name, nullptr, false);
    // makeAttr leaves the parent unset. removeAttributeNode and markId recognise this element's
    // attributes by it, so an attribute without it would be refused there.
    a->fParent = this;
    attributes().add(a);
  }
  a->setValue(value);
}

DOMAttr *DOMElement::setAttributeNode(DOMAttr *newAttr) {
  return static_cast<DOMAttr *>(attributes().setNamedItem(newAttr));
}

DOMAttr *DOMElement::removeAttributeNode(DOMAttr *oldAttr) {
  checkWritable(this);
  DOMNamedNodeMap *map = fAttributes.load(std::memory_order_acquire);
  if (oldAttr == nullptr || oldAttr->fParent != this || map == nullptr) {
    throw DOMException(DOMException::NOT_FOUND_ERR);
  }
  // Compares pointers, not names, so another attribute object of the same name is never removed in
  // its place.
  for (XMLSize_t i = 0; i < map->getLength(); ++i) {
    if (map->item(i) == oldAttr) {
      map->removeAt(i);
      return oldAttr;
    }
  }
  throw DOMException(DOMException::NOT_FOUND_ERR);
}

void DOMElement::removeAttribute(const XMLCh *name) {
  checkWritable(this);
  // A missing attribute is silently ignored, whereas removeAttributeNode throws for one that is
  // not found.
  if (DOMAttr *a = getAttributeNode(name)) {
    removeAttributeNode(a);
  }
}

const XMLCh *DOMElement::getAttributeNS(const XMLCh *namespaceURI, const XMLCh *localName) const {
  const DOMAttr *a = getAttributeNodeNS(namespaceURI, localName);
  return a == nullptr ? u"" : a->getValue();
}

void DOMElement::setAttributeNS(const XMLCh *namespaceURI, const XMLCh *qualifiedName,
                                const XMLCh *value) {
  checkWritable(this);
  namespaceURI = DOMStringUtil::nullIfEmpty(namespaceURI);
  DOMTreeOps::checkQualifiedName(namespaceURI, qualifiedName, true);
  // Points into the caller's string and serves only for the lookup; a stored attribute gets its
  // local name from its pooled name.
  const XMLCh *local = DOMDocument::localPart(qualifiedName);
  DOMAttr *a = getAttributeNodeNS(namespaceURI, local);
  if (a == nullptr) {
    a = fOwner->makeAttr(qualifiedName, namespaceURI, true);
    a->fParent = this;
    attributes().add(a);
  } else if (!DOMStringUtil::equals(a->fName, qualifiedName)) {
    // Same attribute under another prefix: the new qualified name wins.
    a->fName = fOwner->storage().pool(qualifiedName);
    // fLocal still points into the old name and must follow fName. Changing p:id to q:id leaves
    // the local name "id", now inside the new string.
    a->fLocal = DOMDocument::localPart(a->fName);
  }
  a->setValue(value);
}

void DOMElement::removeAttributeNS(const XMLCh *namespaceURI, const XMLCh *localName) {
  checkWritable(this);
  if (DOMAttr *a = getAttributeNodeNS(namespaceURI, localName)) {
    removeAttributeNode(a);
  }
}

DOMAttr *DOMElement::getAttributeNodeNS(const XMLCh *namespaceURI, const XMLCh *localName) const {
  const DOMNamedNodeMap *map = fAttributes.load(std::memory_order_acquire);
  return map == nullptr ? nullptr
                        : static_cast<DOMAttr *>(map->getNamedItemNS(
                              DOMStringUtil::nullIfEmpty(namespaceURI), localName));
}

DOMAttr *DOMElement::setAttributeNodeNS(DOMAttr *newAttr) {
  return static_cast<DOMAttr *>(attributes().setNamedItemNS(newAttr));
}

DOMNodeList *DOMElement::getElementsByTagNameNS(const XMLCh *namespaceURI,
                                                const XMLCh *localName) const {
  return DOMNodeList::byName(this, namespaceURI, localName, true);
}

void DOMElement::markId(DOMAttr *attr, bool isId) {
  // The setters by name pass on a null lookup result, so an unknown name ends here as
  // NOT_FOUND_ERR.
  if (attr == nullptr || attr->fParent != this) {
    throw DOMException(DOMException::NOT_FOUND_ERR);
  }
  checkWritable(this);
  attr->setFlag(kIsId, isId);
  // The flag affects what getElementById finds, so it is reported as a change although no value
  // was altered.
  changed();
}

void DOMElement::setIdAttribute(const XMLCh *name, bool isId) {
  markId(getAttributeNode(name), isId);
}

void DOMElement::setIdAttributeNS(const XMLCh *namespaceURI, const XMLCh *localName, bool isId) {
  markId(getAttributeNodeNS(namespaceURI, localName), isId);
}

void DOMElement::setIdAttributeNode(const DOMAttr *idAttr, bool isId) {
  markId(const_cast<DOMAttr *>(idAttr), isId);
}

DOMElement *DOMElement::getFirstElementChild() const {
  for (DOMNode *c = fChildren.first; c != nullptr; c = c->fNext) {
    if (c->fType == ELEMENT_NODE) {
      return static_cast<DOMElement *>(c);
    }
  }
  return nullptr;
}

DOMElement *DOMElement::getLastElementChild() const {
  // Starts at the last child and goes backwards, so trailing text or comments are passed over
  // first.
  for (DOMNode *c = fChildren.last; c != nullptr; c = c->fPrev) {
    if (c->fType == ELEMENT_NODE) {
      return static_cast<DOMElement *>(c);
    }
  }
  return nullptr;
}

DOMElement *DOMElement::getPreviousElementSibling() const {
  for (DOMNode *c = fPrev; c != nullptr; c = c->fPrev) {
    if (c->fType == ELEMENT_NODE) {
      return static_cast<DOMElement *>(c);
    }
  }
  return nullptr;
}

DOMElement *DOMElement::getNextElementSibling() const {
  for (DOMNode *c = fNext; c != nullptr; c = c->fNext) {
    if (c->fType == ELEMENT_NODE) {
      return static_cast<DOMElement *>(c);
    }
  }
  return nullptr;
}

// Counts afresh on each call, in time proportional to all children; an element, a text and another
// element give 2.
XMLSize_t DOMElement::getChildElementCount() const {
  XMLSize_t n = 0;
  for (DOMNode *c = fChildren.first; c != nullptr; c = c->fNext) {
    if (c->fType == ELEMENT_NODE) {
      ++n;
    }
  }
  return n;
}

} // namespace tovra
