/*
 * Keeps nodes in an array in insertion order and searches it linearly, by node name or by
 * namespace and local name. Setters validate with checkArgument, look up an index and let setAt
 * append or replace; removers look up an index and call removeAt. An attribute's fParent holds the
 * element whose map it is in, so it is set on entry and cleared on leaving. The array comes from
 * the owner document's storage.
 */
#include "tovra/dom/DOMNamedNodeMap.hpp"

#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMException.hpp"
#include "tovra/dom/impl/DOMDocumentStorage.hpp"
#include "tovra/dom/impl/DOMStringUtil.hpp"
#include "tovra/dom/impl/DOMTreeOps.hpp"

#include <cstdint>
#include <cstring>

namespace tovra {

using impl::DOMStringUtil;

namespace {
// Cannot collide with a real index, because add() stops growing at a capacity of 2^31.
constexpr XMLSize_t kNotFound = ~XMLSize_t(0);
// The arrays hold node pointers, which have the size of any object pointer.
constexpr std::size_t kNodePointerSize = sizeof(void *);
} // namespace

XMLSize_t DOMNamedNodeMap::indexOf(const XMLCh *name) const {
  for (XMLSize_t i = 0; i < fCount; ++i) {
    if (DOMStringUtil::equals(fItems[i]->getNodeName(), name)) {
      return i;
    }
  }
  return kNotFound;
}

XMLSize_t DOMNamedNodeMap::indexOfNS(const XMLCh *namespaceURI, const XMLCh *localName) const {
  for (XMLSize_t i = 0; i < fCount; ++i) {
    const DOMNode *n = fItems[i];
    if (!DOMStringUtil::equals(n->getNamespaceURI(), namespaceURI)) {
      continue;
    }
    // Nodes made without namespaces are found by their whole name.
    const XMLCh *local = n->getLocalName() != nullptr ? n->getLocalName() : n->getNodeName();
    if (DOMStringUtil::equals(local, localName)) {
      return i;
    }
  }
  return kNotFound;
}

DOMNode *DOMNamedNodeMap::getNamedItem(const XMLCh *name) const {
  const XMLSize_t i = indexOf(name);
  return i == kNotFound ? nullptr : fItems[i];
}

DOMNode *DOMNamedNodeMap::getNamedItemNS(const XMLCh *namespaceURI, const XMLCh *localName) const {
  const XMLSize_t i = indexOfNS(namespaceURI, localName);
  return i == kNotFound ? nullptr : fItems[i];
}

void DOMNamedNodeMap::checkArgument(const DOMNode *arg) const {
  // Tested before the argument is looked at, so even a null argument to an entity map reports
  // NO_MODIFICATION_ALLOWED_ERR.
  if (fKind != Kind::Attributes || impl::DOMTreeOps::isReadOnly(fOwner)) {
    throw DOMException(DOMException::NO_MODIFICATION_ALLOWED_ERR);
  }
  if (arg == nullptr) {
    throw DOMException(DOMException::NOT_FOUND_ERR);
  }
  if (arg->fOwner != fOwner->fOwner) {
    throw DOMException(DOMException::WRONG_DOCUMENT_ERR);
  }
  if (arg->getNodeType() != DOMNode::ATTRIBUTE_NODE) {
    throw DOMException(DOMException::HIERARCHY_REQUEST_ERR);
  }
  // An attribute already on this element is allowed through; setAt then finds it in place or moves
  // on by name.
  if (arg->fParent != nullptr && arg->fParent != fOwner) {
    throw DOMException(DOMException::INUSE_ATTRIBUTE_ERR);
  }
}

// Returns null after an append, the displaced node after a replacement, and arg itself when it
// already sits at that index, in which case nothing changes and the stamp stays as it is.
DOMNode *DOMNamedNodeMap::setAt(XMLSize_t index, DOMNode *arg) {
  if (index == kNotFound) {
    arg->fParent = fOwner;
    add(arg);
    fOwner->changed();
    return nullptr;
  }
  DOMNode *old = fItems[index];
  if (old == arg) {
    return arg;
  }
  old->fParent = nullptr;
  fItems[index] = arg;
  arg->fParent = fOwner;
  fOwner->changed();
  return old;
}

DOMNode *DOMNamedNodeMap::setNamedItem(DOMNode *arg) {
  checkArgument(arg);
  return setAt(indexOf(arg->getNodeName()), arg);
}

DOMNode *DOMNamedNodeMap::setNamedItemNS(DOMNode *arg) {
  checkArgument(arg);
  // Uses the same fallback as indexOfNS, so an attribute made without namespaces replaces one with
  // the same whole name.
  const XMLCh *local = arg->getLocalName() != nullptr ? arg->getLocalName() : arg->getNodeName();
  return setAt(indexOfNS(arg->getNamespaceURI(), local), arg);
}

DOMNode *DOMNamedNodeMap::removeNamedItem(const XMLCh *name) {
  if (fKind != Kind::Attributes || impl::DOMTreeOps::isReadOnly(fOwner)) {
    throw DOMException(DOMException::NO_MODIFICATION_ALLOWED_ERR);
  }
  const XMLSize_t i = indexOf(name);
  if (i == kNotFound) {
    throw DOMException(DOMException::NOT_FOUND_ERR);
  }
  DOMNode *n = fItems[i];
  removeAt(i);
  return n;
}

DOMNode *DOMNamedNodeMap::removeNamedItemNS(const XMLCh *namespaceURI, const XMLCh *localName) {
  if (fKind != Kind::Attributes || impl::DOMTreeOps::isReadOnly(fOwner)) {
    throw DOMException(DOMException::NO_MODIFICATION_ALLOWED_ERR);
  }
  const XMLSize_t i = indexOfNS(DOMStringUtil::nullIfEmpty(namespaceURI), localName);
  if (i == kNotFound) {
    throw DOMException(DOMException::NOT_FOUND_ERR);
  }
  DOMNode *n = fItems[i];
  removeAt(i);
  return n;
}

void DOMNamedNodeMap::add(DOMNode *node) {
  if (fCount == fCapacity) {
    // Capacity runs 4, 8, 16 and so on; the last doubling is from 2^30 to 2^31, as one more would
    // overflow 32 bits.
    if (fCapacity >= UINT32_MAX / 2) {
      throw DOMException(DOMException::INDEX_SIZE_ERR);
    }
    const std::uint32_t capacity = fCapacity == 0 ? 4 : fCapacity * 2;
    auto *items =
        static_cast<DOMNode **>(fOwner->fOwner->storage().allocate(capacity * kNodePointerSize));
    // The first growth has no old array to copy from.
    if (fCount != 0) {
      std::memcpy(items, fItems, fCount * kNodePointerSize);
    }
    fItems = items;
    fCapacity = capacity;
  }
  fItems[fCount++] = node;
}

void DOMNamedNodeMap::removeAt(XMLSize_t index) {
  DOMNode *n = fItems[index];
  // Closes the gap and keeps the order: removing index 1 of 4 moves 4 - 1 - 1 = 2 pointers. The
  // index must be below fCount, or the unsigned count wraps.
  std::memmove(fItems + index, fItems + index + 1, (fCount - index - 1) * kNodePointerSize);
  --fCount;
  // Entity and notation maps leave the node's parent and the document's stamp alone.
  if (fKind == Kind::Attributes) {
    n->fParent = nullptr;
    fOwner->changed();
  }
}

} // namespace tovra
