/*
 * Turns a stream of SAX events into a document tree. A build starts with begin, which creates the
 * document; the handlers then hang new nodes under fCurrent, and finish hands the document to the
 * caller. Elements and entity references become fCurrent while they are open, and their end events
 * step back to the parent. Declarations in the DTD go instead to the document type's entity and
 * notation maps and to fSubset, a rewritten text of the internal subset that endDTD stores on the
 * document type.
 */
#include "tovra/dom/impl/DOMTreeBuilder.hpp"

#include "tovra/dom/DOMAttr.hpp"
#include "tovra/dom/DOMCDATASection.hpp"
#include "tovra/dom/DOMComment.hpp"
#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMDocumentType.hpp"
#include "tovra/dom/DOMElement.hpp"
#include "tovra/dom/DOMEntity.hpp"
#include "tovra/dom/DOMEntityReference.hpp"
#include "tovra/dom/DOMImplementation.hpp"
#include "tovra/dom/DOMNamedNodeMap.hpp"
#include "tovra/dom/DOMNotation.hpp"
#include "tovra/dom/DOMProcessingInstruction.hpp"
#include "tovra/dom/DOMText.hpp"
#include "tovra/dom/impl/DOMDocumentStorage.hpp"
#include "tovra/dom/impl/DOMStringUtil.hpp"
#include "tovra/dom/impl/DOMTreeOps.hpp"
#include "tovra/sax/Locator.hpp"
#include "tovra/sax2/Attributes.hpp"

namespace tovra::impl {

namespace {
// SAX2 reports parameter entities with a leading % and the external subset as [dtd]; neither can
// clash with a general entity, as XML names admit no such characters.
bool isParameterEntity(const XMLCh *name) { return name != nullptr && name[0] == u'%'; }
bool isExternalSubset(const XMLCh *name) { return DOMStringUtil::view(name) == u"[dtd]"; }
} // namespace

DOMTreeBuilder::DOMTreeBuilder(MemoryManager *manager)
    : fManager(manager), fSubset(DOMManagerAllocator<XMLCh>(manager)),
      fLastExternal(DOMManagerAllocator<XMLCh>(manager)) {}

DOMTreeBuilder::~DOMTreeBuilder() { abandon(); }

void DOMTreeBuilder::begin(const Options &options, const XMLCh *documentURI) {
  // Releases a document left over from an unfinished build. It also clears fLocator, so a locator
  // must be set after begin if startDocument is to see it.
  abandon();
  fOptions = options;
  fDocument = DOMImplementation::getImplementation()->createDocument(fManager);
  if (documentURI != nullptr) {
    fDocument->setDocumentURI(documentURI);
  }
  fCurrent = fDocument;
}

DOMDocument *DOMTreeBuilder::finish() {
  DOMDocument *done = fDocument;
  // Cleared before abandon runs, which would otherwise release the document that now belongs to
  // the caller.
  fDocument = nullptr;
  abandon();
  return done;
}

void DOMTreeBuilder::abandon() {
  if (fDocument != nullptr) {
    fDocument->release();
  }
  fDocument = nullptr;
  fCurrent = nullptr;
  fDoctype = nullptr;
  fCData = nullptr;
  fLocator = nullptr;
  fInCDATA = false;
  fInDTD = false;
  fInExternalSubset = false;
  fSubset.clear();
  fLastExternal.clear();
  fLastExternalAt = 0;
}

void DOMTreeBuilder::startDocument() {
  // A system id from the locator replaces the URI given to begin; without one the earlier URI
  // stands.
  if (fLocator != nullptr && !DOMStringUtil::isEmpty(fLocator->getSystemId())) {
    fDocument->setDocumentURI(fLocator->getSystemId());
  }
}

void DOMTreeBuilder::startElement(const XMLCh *const uri, const XMLCh *const,
                                  const XMLCh *const qname, const Attributes &attrs) {
  const bool ns = fOptions.namespaces;
  // With namespaces off, the URI is passed as null even if the parser supplies one, and the flag
  // tells the factory which kind of node to make.
  DOMElement *e = fDocument->makeElement(qname, ns ? uri : nullptr, ns);
  const XMLSize_t count = attrs.getLength();
  for (XMLSize_t i = 0; i < count; ++i) {
    DOMAttr *a = fDocument->makeAttr(attrs.getQName(i), ns ? attrs.getURI(i) : nullptr, ns);
    const XMLCh *value = attrs.getValue(i);
    // Fills the value buffer directly; a null value has length 0 and becomes empty text.
    a->fValue.assign(fDocument->storage(), value, DOMStringUtil::length(value));
    if (DOMStringUtil::view(attrs.getType(i)) == u"ID") {
      a->setFlag(DOMNode::kIsId, true);
    }
    a->fParent = e;
    e->attributes().add(a);
  }
  DOMTreeOps::link(fCurrent, e, nullptr);
  fCurrent = e;
}

void DOMTreeBuilder::endElement(const XMLCh *const, const XMLCh *const, const XMLCh *const) {
  // The guard keeps fCurrent at the document when no element is open.
  if (fCurrent != nullptr && fCurrent != fDocument) {
    fCurrent = fCurrent->fParent;
  }
}

void DOMTreeBuilder::addText(const XMLCh *chars, XMLSize_t length, bool ignorable) {
  // XML allows only markup around the document element: text there (white
  // space by well-formedness) is not part of the document's content.
  if (fInDTD || fCurrent == fDocument) {
    return;
  }
  if (fInCDATA) {
    // A parser may deliver one section in several calls, so the first call makes the node and
    // later ones append to it.
    if (fCData == nullptr) {
      fCData = fDocument->createCDATASection(nullptr);
      DOMTreeOps::link(fCurrent, fCData, nullptr);
    }
    fCData->fData.append(fDocument->storage(), chars, length);
    return;
  }
  // Adjacent chunks join into one text node as long as their ignorable flags match; ignorable
  // white space followed by ordinary text gives two nodes.
  DOMNode *last = fCurrent->getLastChild();
  if (last != nullptr && last->fType == DOMNode::TEXT_NODE &&
      last->hasFlag(DOMNode::kIgnorable) == ignorable) {
    static_cast<DOMText *>(last)->fData.append(fDocument->storage(), chars, length);
    return;
  }
  DOMText *t = fDocument->createTextNode(nullptr);
  t->fData.assign(fDocument->storage(), chars, length);
  t->setFlag(DOMNode::kIgnorable, ignorable);
  DOMTreeOps::link(fCurrent, t, nullptr);
}

void DOMTreeBuilder::characters(const XMLCh *const chars, const XMLSize_t length) {
  addText(chars, length, false);
}

void DOMTreeBuilder::ignorableWhitespace(const XMLCh *const chars, const XMLSize_t length) {
  if (fOptions.includeIgnorableWhitespace) {
    addText(chars, length, true);
  }
}

void DOMTreeBuilder::processingInstruction(const XMLCh *const target, const XMLCh *const data) {
  if (fInDTD) {
    return;
  }
  DOMTreeOps::link(fCurrent, fDocument->createProcessingInstruction(target, data), nullptr);
}

void DOMTreeBuilder::comment(const XMLCh *const chars, const XMLSize_t length) {
  if (fInDTD) {
    // Comments of the internal subset are kept whatever createCommentNodes says, since that option
    // is tested only for comments outside the DTD.
    if (inInternalSubset()) {
      fSubset.append(u"<!--").append(chars, length).append(u"-->\n");
    }
    return;
  }
  if (!fOptions.createCommentNodes) {
    return;
  }
  DOMComment *c = fDocument->createComment(nullptr);
  c->fData.assign(fDocument->storage(), chars, length);
  DOMTreeOps::link(fCurrent, c, nullptr);
}

void DOMTreeBuilder::startCDATA() {
  fInCDATA = true;
  // Null means that this section has no node yet, which is how endCDATA recognises an empty one.
  fCData = nullptr;
}

void DOMTreeBuilder::endCDATA() {
  // An empty section is still a node of the document.
  if (fCData == nullptr && !fInDTD && fCurrent != fDocument) {
    DOMTreeOps::link(fCurrent, fDocument->createCDATASection(nullptr), nullptr);
  }
  fInCDATA = false;
  fCData = nullptr;
}

void DOMTreeBuilder::startDTD(const XMLCh *const name, const XMLCh *const publicId,
                              const XMLCh *const systemId) {
  fDoctype = fDocument->createDocumentType(name, publicId, systemId);
  DOMTreeOps::link(fDocument, fDoctype, nullptr);
  fInDTD = true;
  fInExternalSubset = false;
  fSubset.clear();
}

void DOMTreeBuilder::endDTD() {
  // With nothing recorded, the document type's subset is left unset. The final line break only
  // separates declarations, so it is dropped.
  if (fDoctype != nullptr && !fSubset.empty()) {
    if (fSubset.back() == u'\n') {
      fSubset.pop_back();
    }
    fDoctype->setInternalSubset(fSubset.c_str());
  }
  fInDTD = false;
  fInExternalSubset = false;
}

void DOMTreeBuilder::startEntity(const XMLCh *const name) {
  if (isExternalSubset(name)) {
    // The matching endEntity leaves this set; endDTD clears it.
    fInExternalSubset = true;
    return;
  }
  // Reference nodes are made only for general entities below the document level. In the other
  // cases fCurrent stays put, so any content is added where it already points.
  if (fInDTD || isParameterEntity(name) || !fOptions.createEntityReferenceNodes ||
      fCurrent == fDocument) {
    return;
  }
  DOMEntityReference *ref = fDocument->createEntityReference(name);
  DOMTreeOps::link(fCurrent, ref, nullptr);
  fCurrent = ref;
}

void DOMTreeBuilder::endEntity(const XMLCh *const name) {
  if (isExternalSubset(name) || fInDTD || isParameterEntity(name) ||
      !fOptions.createEntityReferenceNodes) {
    return;
  }
  // The name test pairs this event with its start: if startEntity made no node for it, fCurrent is
  // something else and must not move.
  if (fCurrent != nullptr && fCurrent->fType == DOMNode::ENTITY_REFERENCE_NODE &&
      DOMStringUtil::equals(fCurrent->getNodeName(), name)) {
    // Locked only now, because the entity's content had to be linked beneath the node first.
    DOMTreeOps::setReadOnly(fCurrent);
    fCurrent = fCurrent->fParent;
  }
}

// Appends value in double quotes, with inner quotes escaped. In an entity value a % would begin a
// parameter entity reference, so it becomes &#37;, while & and < stay as they are: 5% "x" is
// written as "5&#37; &#34;x&#34;". Otherwise & and < are escaped and % stays. A null value gives
// an empty pair of quotes.
void DOMTreeBuilder::writeQuoted(const XMLCh *value, bool entityValue) {
  fSubset += u'"';
  for (const XMLCh *p = value; p != nullptr && *p != 0; ++p) {
    switch (*p) {
    case u'"':
      fSubset.append(u"&#34;");
      break;
    case u'%':
      fSubset.append(entityValue ? u"&#37;" : u"%");
      break;
    case u'&':
      fSubset.append(entityValue ? u"&" : u"&amp;");
      break;
    case u'<':
      fSubset.append(entityValue ? u"<" : u"&lt;");
      break;
    default:
      fSubset += *p;
    }
  }
  fSubset += u'"';
}

void DOMTreeBuilder::writeExternalId(const XMLCh *publicId, const XMLCh *systemId) {
  // A public id may stand alone, as XML allows for notations; with neither id nothing is written.
  if (publicId != nullptr) {
    fSubset.append(u" PUBLIC ");
    writeQuoted(publicId, false);
    if (systemId != nullptr) {
      fSubset += u' ';
      writeQuoted(systemId, false);
    }
  } else if (systemId != nullptr) {
    fSubset.append(u" SYSTEM ");
    writeQuoted(systemId, false);
  }
}

void DOMTreeBuilder::declareEntity(const XMLCh *name, const XMLCh *publicId, const XMLCh *systemId,
                                   const XMLCh *notationName) {
  if (fDoctype == nullptr) {
    return;
  }
  DOMEntity *e = fDocument->createEntity(name);
  e->setPublicId(publicId);
  e->setSystemId(systemId);
  e->setNotationName(notationName);
  fDoctype->addEntity(e); // a later declaration of the same name is not binding
}

void DOMTreeBuilder::notationDecl(const XMLCh *const name, const XMLCh *const publicId,
                                  const XMLCh *const systemId) {
  // The text is written only when inInternalSubset holds, while the map below is filled whenever
  // there is a document type.
  if (inInternalSubset()) {
    fSubset.append(u"<!NOTATION ").append(name);
    writeExternalId(publicId, systemId);
    fSubset.append(u">\n");
  }
  if (fDoctype == nullptr) {
    return;
  }
  DOMNotation *n = fDocument->createNotation(name);
  n->setPublicId(publicId);
  n->setSystemId(systemId);
  fDoctype->addNotation(n);
}

void DOMTreeBuilder::unparsedEntityDecl(const XMLCh *const name, const XMLCh *const publicId,
                                        const XMLCh *const systemId,
                                        const XMLCh *const notationName) {
  // An unparsed entity may already have come in through externalEntityDecl, without its notation.
  // fLastExternal still holds that name if no other entity declaration came between, and it is
  // cleared here so that it matches at most once.
  const bool sameDeclaration = !fLastExternal.empty() && fLastExternal == name;
  fLastExternal.clear();
  if (inInternalSubset()) {
    if (sameDeclaration) {
      // Cuts off the text that externalEntityDecl wrote, so the entity is declared once: the line
      // for pic without NDATA goes, and the one written below takes its place.
      fSubset.resize(fLastExternalAt);
    }
    fSubset.append(u"<!ENTITY ").append(name);
    writeExternalId(publicId, systemId);
    fSubset.append(u" NDATA ").append(notationName).append(u">\n");
  }
  if (fDoctype == nullptr) {
    return;
  }
  // The lookup comes before declareEntity because an entry already in the map must be completed or
  // left alone, not added again.
  auto *known = static_cast<DOMEntity *>(fDoctype->getEntities()->getNamedItem(name));
  if (known != nullptr) {
    // Already declared: only the same declaration, seen first as an external
    // entity, may gain its notation here.
    if (sameDeclaration && known->getNotationName() == nullptr) {
      known->setNotationName(notationName);
      known->setSystemId(systemId);
    }
    return;
  }
  declareEntity(name, publicId, systemId, notationName);
}

void DOMTreeBuilder::elementDecl(const XMLCh *const name, const XMLCh *const model) {
  if (!inInternalSubset()) {
    return;
  }
  fSubset.append(u"<!ELEMENT ").append(name).append(u" ").append(model == nullptr ? u"ANY" : model);
  fSubset.append(u">\n");
}

void DOMTreeBuilder::attributeDecl(const XMLCh *const eName, const XMLCh *const aName,
                                   const XMLCh *const type, const XMLCh *const mode,
                                   const XMLCh *const value) {
  if (!inInternalSubset()) {
    return;
  }
  fSubset.append(u"<!ATTLIST ").append(eName).append(u" ").append(aName);
  // An unreported type is written as CDATA, the plain string type.
  fSubset.append(u" ").append(type == nullptr ? u"CDATA" : type);
  // Mode and value are written independently: #REQUIRED comes alone, while #FIXED is followed by
  // its quoted value.
  if (mode != nullptr) {
    fSubset.append(u" ").append(mode);
  }
  if (value != nullptr) {
    fSubset += u' ';
    writeQuoted(value, false);
  }
  fSubset.append(u">\n");
}

void DOMTreeBuilder::internalEntityDecl(const XMLCh *const name, const XMLCh *const value) {
  // Forgets the last external declaration, so that a later unparsedEntityDecl is not taken for its
  // continuation.
  fLastExternal.clear();
  if (inInternalSubset()) {
    fSubset.append(u"<!ENTITY ");
    if (isParameterEntity(name)) {
      // Puts the reported name into declaration form: %x is written as a percent sign, a space and
      // x.
      fSubset.append(u"% ").append(name + 1);
    } else {
      fSubset.append(name);
    }
    fSubset += u' ';
    writeQuoted(value, true);
    fSubset.append(u">\n");
  }
  // The document type's map lists general entities only; a parameter entity leaves its trace in
  // the subset text alone.
  if (!isParameterEntity(name)) {
    declareEntity(name, nullptr, nullptr, nullptr);
  }
}

void DOMTreeBuilder::externalEntityDecl(const XMLCh *const name, const XMLCh *const publicId,
                                        const XMLCh *const systemId) {
  fLastExternal.clear();
  if (inInternalSubset()) {
    // Recorded before anything is appended, so that unparsedEntityDecl can cut back to exactly
    // this point.
    fLastExternalAt = fSubset.size();
    fSubset.append(u"<!ENTITY ");
    if (isParameterEntity(name)) {
      fSubset.append(u"% ").append(name + 1);
    } else {
      fSubset.append(name);
    }
    writeExternalId(publicId, systemId);
    fSubset.append(u">\n");
  }
  if (isParameterEntity(name)) {
    return;
  }
  // Set only after parameter entities have returned, because only a general entity can turn out to
  // be unparsed.
  fLastExternal = name;
  declareEntity(name, publicId, systemId, nullptr);
}

} // namespace tovra::impl
