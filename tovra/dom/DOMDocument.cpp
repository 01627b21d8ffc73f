/*
 * Creates nodes inside the document's storage, fills in their names and text, and answers lookups
 * over the tree. The factory methods that take a name check it first and then allocate through
 * place; elements and attributes go through makeElement or makeAttr, which skip the check. Names
 * are pooled in the storage, while text goes into the node's own buffer. A node returned by a
 * factory method is not yet linked into the tree.
 */
#include "tovra/dom/DOMDocument.hpp"

#include "tovra/dom/DOMAttr.hpp"
#include "tovra/dom/DOMCDATASection.hpp"
#include "tovra/dom/DOMComment.hpp"
#include "tovra/dom/DOMDocumentFragment.hpp"
#include "tovra/dom/DOMDocumentType.hpp"
#include "tovra/dom/DOMElement.hpp"
#include "tovra/dom/DOMEntity.hpp"
#include "tovra/dom/DOMEntityReference.hpp"
#include "tovra/dom/DOMException.hpp"
#include "tovra/dom/DOMImplementation.hpp"
#include "tovra/dom/DOMNodeList.hpp"
#include "tovra/dom/DOMNotation.hpp"
#include "tovra/dom/DOMProcessingInstruction.hpp"
#include "tovra/dom/DOMText.hpp"
#include "tovra/dom/impl/DOMDocumentStorage.hpp"
#include "tovra/dom/impl/DOMNodeCopier.hpp"
#include "tovra/dom/impl/DOMStringUtil.hpp"
#include "tovra/dom/impl/DOMTreeOps.hpp"

#include <new>

namespace tovra {

using impl::DOMStringUtil;
using impl::DOMTreeOps;

// Constructs the node in storage memory with this document as its owner. Such a node must not be
// passed to delete, since its memory is part of the storage.
template <class T> T *DOMDocument::place() { return new (fStorage->allocate(sizeof(T))) T(this); }

// The document passes itself as its own owner. fStorage stays null until the storage object has
// been constructed in the body.
DOMDocument::DOMDocument(MemoryManager *manager)
    : DOMNode(this, DOCUMENT_NODE), fManager(manager), fStorage(nullptr), fXmlVersion(u"1.0") {
  void *p = manager->allocate(sizeof(impl::DOMDocumentStorage));
  try {
    fStorage = new (p) impl::DOMDocumentStorage(manager);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the raw block has to be given back
    // here.
    manager->deallocate(p);
    throw;
  }
}

DOMDocument::~DOMDocument() {
  // The storage was built by placement new, so it is destroyed by hand before its block goes back
  // to the manager.
  fStorage->~DOMDocumentStorage();
  fManager->deallocate(fStorage);
}

void DOMDocument::destroy() {
  // The manager is copied to a local because fManager must not be read once the destructor has
  // run. This works only for a document whose own memory came from that same manager.
  MemoryManager *manager = fManager;
  this->~DOMDocument();
  manager->deallocate(this);
}

// Returns a pointer into the argument, not a copy: "p:item" gives "item", and "item" gives itself.
// The result is valid only as long as the argument is.
const XMLCh *DOMDocument::localPart(const XMLCh *qualifiedName) {
  const XMLCh *colon = DOMStringUtil::indexOf(qualifiedName, u':');
  return colon == nullptr ? qualifiedName : colon + 1;
}

DOMElement *DOMDocument::makeElement(const XMLCh *qualifiedName, const XMLCh *namespaceURI,
                                     bool namespaced) {
  auto *e = place<DOMElement>();
  e->fName = fStorage->pool(qualifiedName);
  // The flag, not the URI, decides whether fLocal is set, so an element made by createElementNS
  // without a namespace still has a local name.
  if (namespaced) {
    e->fNamespace = fStorage->pool(DOMStringUtil::nullIfEmpty(namespaceURI));
    // Taken from the pooled name, not from the argument, so that fLocal does not depend on the
    // caller's string.
    e->fLocal = localPart(e->fName);
  }
  return e;
}

DOMAttr *DOMDocument::makeAttr(const XMLCh *qualifiedName, const XMLCh *namespaceURI,
                               bool namespaced) {
  auto *a = place<DOMAttr>();
  a->fName = fStorage->pool(qualifiedName);
  if (namespaced) {
    a->fNamespace = fStorage->pool(DOMStringUtil::nullIfEmpty(namespaceURI));
    // As for elements, fLocal must point into the attribute's own fName; code that replaces fName
    // has to set it again.
    a->fLocal = localPart(a->fName);
  }
  return a;
}

DOMElement *DOMDocument::createElement(const XMLCh *tagName) {
  DOMTreeOps::checkName(tagName);
  return makeElement(tagName, nullptr, false);
}

DOMElement *DOMDocument::createElementNS(const XMLCh *namespaceURI, const XMLCh *qualifiedName) {
  // Empty and null both mean no namespace; folding them before the check gives both the same
  // outcome.
  namespaceURI = DOMStringUtil::nullIfEmpty(namespaceURI);
  DOMTreeOps::checkQualifiedName(namespaceURI, qualifiedName, false);
  return makeElement(qualifiedName, namespaceURI, true);
}

DOMAttr *DOMDocument::createAttribute(const XMLCh *name) {
  DOMTreeOps::checkName(name);
  return makeAttr(name, nullptr, false);
}

DOMAttr *DOMDocument::createAttributeNS(const XMLCh *namespaceURI, const XMLCh *qualifiedName) {
  namespaceURI = DOMStringUtil::nullIfEmpty(namespaceURI);
  DOMTreeOps::checkQualifiedName(namespaceURI, qualifiedName, true);
  return makeAttr(qualifiedName, namespaceURI, true);
}

DOMText *DOMDocument::createTextNode(const XMLCh *data) {
  auto *t = place<DOMText>();
  t->fData.assign(*fStorage, data, DOMStringUtil::length(data));
  return t;
}

DOMCDATASection *DOMDocument::createCDATASection(const XMLCh *data) {
  auto *t = place<DOMCDATASection>();
  t->fData.assign(*fStorage, data, DOMStringUtil::length(data));
  return t;
}

DOMComment *DOMDocument::createComment(const XMLCh *data) {
  auto *c = place<DOMComment>();
  c->fData.assign(*fStorage, data, DOMStringUtil::length(data));
  return c;
}

DOMProcessingInstruction *DOMDocument::createProcessingInstruction(const XMLCh *target,
                                                                   const XMLCh *data) {
  // Checking before place means that a rejected target uses up no storage.
  DOMTreeOps::checkName(target);
  auto *pi = place<DOMProcessingInstruction>();
  pi->fTarget = fStorage->pool(target);
  pi->fData.assign(*fStorage, data, DOMStringUtil::length(data));
  return pi;
}

DOMDocumentFragment *DOMDocument::createDocumentFragment() { return place<DOMDocumentFragment>(); }

DOMEntityReference *DOMDocument::createEntityReference(const XMLCh *name) {
  DOMTreeOps::checkName(name);
  auto *r = place<DOMEntityReference>();
  r->fName = fStorage->pool(name);
  return r;
}

DOMDocumentType *DOMDocument::createDocumentType(const XMLCh *qualifiedName, const XMLCh *publicId,
                                                 const XMLCh *systemId) {
  DOMTreeOps::checkName(qualifiedName);
  auto *d = place<DOMDocumentType>();
  d->fName = fStorage->pool(qualifiedName);
  // Either identifier may be null, which is the default, and is handed to the pool as it is.
  d->fPublicId = fStorage->pool(publicId);
  d->fSystemId = fStorage->pool(systemId);
  return d;
}

DOMEntity *DOMDocument::createEntity(const XMLCh *name) {
  DOMTreeOps::checkName(name);
  auto *e = place<DOMEntity>();
  e->fName = fStorage->pool(name);
  return e;
}

DOMNotation *DOMDocument::createNotation(const XMLCh *name) {
  DOMTreeOps::checkName(name);
  auto *n = place<DOMNotation>();
  n->fName = fStorage->pool(name);
  return n;
}

// Scans the direct children on each call, so the result follows insertions and removals without
// any cached pointer.
DOMDocumentType *DOMDocument::getDoctype() const {
  for (DOMNode *c = fChildren.first; c != nullptr; c = c->fNext) {
    if (c->fType == DOCUMENT_TYPE_NODE) {
      return static_cast<DOMDocumentType *>(c);
    }
  }
  return nullptr;
}

DOMImplementation *DOMDocument::getImplementation() const {
  return DOMImplementation::getImplementation();
}

// Comments, processing instructions and the document type may stand before the element, so the
// scan goes on until the type matches.
DOMElement *DOMDocument::getDocumentElement() const {
  for (DOMNode *c = fChildren.first; c != nullptr; c = c->fNext) {
    if (c->fType == ELEMENT_NODE) {
      return static_cast<DOMElement *>(c);
    }
  }
  return nullptr;
}

DOMNodeList *DOMDocument::getElementsByTagName(const XMLCh *tagName) const {
  // The final false selects matching by tag name, and the null namespace is just a filler for that
  // mode.
  return DOMNodeList::byName(this, nullptr, tagName, false);
}

DOMNodeList *DOMDocument::getElementsByTagNameNS(const XMLCh *namespaceURI,
                                                 const XMLCh *localName) const {
  return DOMNodeList::byName(this, namespaceURI, localName, true);
}

DOMElement *DOMDocument::getElementById(const XMLCh *elementId) const {
  if (DOMStringUtil::isEmpty(elementId)) {
    return nullptr;
  }
  // The current stamp goes along so that the ID index can be checked against later changes to the
  // document.
  return fStorage->findById(*this, DOMStringUtil::view(elementId), fStamp);
}

DOMNode *DOMDocument::importNode(const DOMNode *importedNode, bool deep) {
  if (importedNode == nullptr) {
    throw DOMException(DOMException::NOT_SUPPORTED_ERR);
  }
  return impl::DOMNodeCopier::copy(*importedNode, *this, deep, false);
}

void DOMDocument::setXmlVersion(const XMLCh *version) {
  // Null is tested first. The comparison is exact, so "1.2" throws and leaves the current version
  // in place.
  if (version == nullptr ||
      (DOMStringUtil::view(version) != u"1.0" && DOMStringUtil::view(version) != u"1.1")) {
    throw DOMException(DOMException::NOT_SUPPORTED_ERR);
  }
  fXmlVersion = fStorage->pool(version);
}

void DOMDocument::setDocumentURI(const XMLCh *uri) { fDocumentURI = fStorage->pool(uri); }
void DOMDocument::setInputEncoding(const XMLCh *encoding) {
  fInputEncoding = fStorage->pool(encoding);
}
void DOMDocument::setXmlEncoding(const XMLCh *encoding) { fXmlEncoding = fStorage->pool(encoding); }

} // namespace tovra
