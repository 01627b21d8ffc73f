/*
 * Builds copies of nodes through the target document's factory methods, so that a copy belongs to
 * the target whatever document its source came from. One routine copies a single node with its
 * attributes, and an iterative walk calls it for each descendant and links the results in source
 * order. Document types have a routine of their own that also copies their entities and notations.
 * A whole document is copied property by property, then child by child, into a target the caller
 * has made.
 */
#include "tovra/dom/impl/DOMNodeCopier.hpp"

#include "tovra/dom/DOMAttr.hpp"
#include "tovra/dom/DOMCDATASection.hpp"
#include "tovra/dom/DOMComment.hpp"
#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMDocumentFragment.hpp"
#include "tovra/dom/DOMDocumentType.hpp"
#include "tovra/dom/DOMElement.hpp"
#include "tovra/dom/DOMEntity.hpp"
#include "tovra/dom/DOMEntityReference.hpp"
#include "tovra/dom/DOMException.hpp"
#include "tovra/dom/DOMNamedNodeMap.hpp"
#include "tovra/dom/DOMNotation.hpp"
#include "tovra/dom/DOMProcessingInstruction.hpp"
#include "tovra/dom/DOMText.hpp"
#include "tovra/dom/impl/DOMTreeOps.hpp"

namespace tovra::impl {

DOMAttr *DOMNodeCopier::copyAttr(const DOMAttr &a, DOMDocument &target, bool keepMarks) {
  // The last argument tells whether the source has a local name, so that the copy is made in the
  // same namespace mode; startElement in the tree builder passes its namespaces option in this
  // place.
  DOMAttr *copy =
      target.makeAttr(a.getNodeName(), a.getNamespaceURI(), a.getLocalName() != nullptr);
  copy->setValue(a.getValue());
  // Applied after setValue so that the source's marks have the last word. An attribute copied by
  // itself, not along with its element, skips this and keeps what makeAttr and setValue gave it.
  if (keepMarks) {
    copy->setSpecified(a.getSpecified());
    copy->setFlag(DOMNode::kIsId, a.isId());
  }
  return copy;
}

DOMDocumentType *DOMNodeCopier::copyDoctype(const DOMDocumentType &d, DOMDocument &target) {
  DOMDocumentType *copy = target.createDocumentType(d.getName(), d.getPublicId(), d.getSystemId());
  copy->setInternalSubset(d.getInternalSubset());
  // The walk in copy follows child links only, so the entries of this map and of the notations map
  // have to be recreated here.
  const DOMNamedNodeMap *entities = d.getEntities();
  for (XMLSize_t i = 0; i < entities->getLength(); ++i) {
    const auto *e = static_cast<const DOMEntity *>(entities->item(i));
    DOMEntity *ec = target.createEntity(e->getNodeName());
    ec->setPublicId(e->getPublicId());
    ec->setSystemId(e->getSystemId());
    ec->setNotationName(e->getNotationName());
    copy->addEntity(ec);
  }
  const DOMNamedNodeMap *notations = d.getNotations();
  for (XMLSize_t i = 0; i < notations->getLength(); ++i) {
    const auto *n = static_cast<const DOMNotation *>(notations->item(i));
    DOMNotation *nc = target.createNotation(n->getNodeName());
    nc->setPublicId(n->getPublicId());
    nc->setSystemId(n->getSystemId());
    copy->addNotation(nc);
  }
  return copy;
}

DOMNode *DOMNodeCopier::copyOne(const DOMNode &source, DOMDocument &target, bool clone) {
  switch (source.getNodeType()) {
  case DOMNode::ELEMENT_NODE: {
    DOMElement *e = target.makeElement(source.getNodeName(), source.getNamespaceURI(),
                                       source.getLocalName() != nullptr);
    const DOMNamedNodeMap *attrs = source.getAttributes();
    for (XMLSize_t i = 0; i < attrs->getLength(); ++i) {
      DOMAttr *a = copyAttr(*static_cast<const DOMAttr *>(attrs->item(i)), target, true);
      // The parent is set by hand because attributes are held in the element's map and are not
      // linked as children.
      a->fParent = e;
      e->attributes().add(a);
    }
    return e;
  }
  case DOMNode::ATTRIBUTE_NODE:
    return copyAttr(static_cast<const DOMAttr &>(source), target, false);
  case DOMNode::TEXT_NODE: {
    DOMText *t = target.createTextNode(source.getNodeValue());
    t->setIgnorableWhitespace(static_cast<const DOMText &>(source).isIgnorableWhitespace());
    return t;
  }
  case DOMNode::CDATA_SECTION_NODE:
    return target.createCDATASection(source.getNodeValue());
  case DOMNode::COMMENT_NODE:
    return target.createComment(source.getNodeValue());
  case DOMNode::PROCESSING_INSTRUCTION_NODE:
    return target.createProcessingInstruction(source.getNodeName(), source.getNodeValue());
  case DOMNode::ENTITY_REFERENCE_NODE:
    return target.createEntityReference(source.getNodeName());
  case DOMNode::DOCUMENT_FRAGMENT_NODE:
    return target.createDocumentFragment();
  case DOMNode::ENTITY_NODE: {
    const auto &e = static_cast<const DOMEntity &>(source);
    DOMEntity *copy = target.createEntity(e.getNodeName());
    copy->setPublicId(e.getPublicId());
    copy->setSystemId(e.getSystemId());
    copy->setNotationName(e.getNotationName());
    return copy;
  }
  case DOMNode::NOTATION_NODE: {
    const auto &n = static_cast<const DOMNotation &>(source);
    DOMNotation *copy = target.createNotation(n.getNodeName());
    copy->setPublicId(n.getPublicId());
    copy->setSystemId(n.getSystemId());
    return copy;
  }
  case DOMNode::DOCUMENT_TYPE_NODE:
    // Only a clone may copy a document type; an import falls through to the same exception that a
    // document node gets.
    if (clone) {
      return copyDoctype(static_cast<const DOMDocumentType &>(source), target);
    }
    [[fallthrough]];
  default:
    throw DOMException(DOMException::NOT_SUPPORTED_ERR);
  }
}

// Walks the source in pre-order, with s in the source and d as its copy, and moves both in step so
// that parent pointers do the work of a stack. If source has children b and c, b is copied under
// rootCopy, c is then linked to d->fParent, which is rootCopy again, and the climb from c reaches
// source and ends.
DOMNode *DOMNodeCopier::copy(const DOMNode &source, DOMDocument &target, bool deep, bool clone) {
  DOMNode *rootCopy = copyOne(source, target, clone);
  // A copy without child links cannot take children, so the walk is skipped for it.
  if (!deep || rootCopy->childLinks() == nullptr) {
    return rootCopy;
  }
  const DOMNode *s = &source;
  DOMNode *d = rootCopy;
  for (;;) {
    if (s->getFirstChild() != nullptr) {
      s = s->getFirstChild();
      DOMNode *c = copyOne(*s, target, clone);
      DOMTreeOps::link(d, c, nullptr);
      d = c;
      continue;
    }
    // Stopping at source keeps the walk from running on into the source's own siblings.
    while (s != &source && s->getNextSibling() == nullptr) {
      s = s->getParentNode();
      d = d->fParent;
    }
    if (s == &source) {
      return rootCopy;
    }
    s = s->getNextSibling();
    DOMNode *c = copyOne(*s, target, clone);
    // Here d is still the copy of the previous sibling, so its parent is where c belongs.
    DOMTreeOps::link(d->fParent, c, nullptr);
    d = c;
  }
}

void DOMNodeCopier::copyDocument(const DOMDocument &source, DOMDocument &target, bool deep) {
  target.setXmlVersion(source.getXmlVersion());
  target.setXmlEncoding(source.getXmlEncoding());
  target.setInputEncoding(source.getInputEncoding());
  target.setDocumentURI(source.getDocumentURI());
  target.setXmlStandalone(source.getXmlStandalone());
  if (!deep) {
    return;
  }
  for (const DOMNode *c = source.getFirstChild(); c != nullptr; c = c->getNextSibling()) {
    // A document type is complete once copyDoctype returns, so it does not go through the child
    // walk.
    DOMNode *copy = c->getNodeType() == DOMNode::DOCUMENT_TYPE_NODE
                        ? copyDoctype(static_cast<const DOMDocumentType &>(*c), target)
                        : DOMNodeCopier::copy(*c, target, true, true);
    DOMTreeOps::link(&target, copy, nullptr);
  }
}

} // namespace tovra::impl
