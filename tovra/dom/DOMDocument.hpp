#pragma once

#include "tovra/dom/DOMNode.hpp"
#include "tovra/util/MemoryManager.hpp"

namespace tovra {

class DOMAttr;
class DOMCDATASection;
class DOMComment;
class DOMDocumentFragment;
class DOMDocumentType;
class DOMElement;
class DOMEntity;
class DOMEntityReference;
class DOMImplementation;
class DOMNotation;
class DOMProcessingInstruction;
class DOMText;

namespace impl {
class DOMDocumentStorage;
class DOMTreeBuilder;
} // namespace impl

/// A document and the factory of its nodes. Made by TovraDOMParser or by
/// DOMImplementation::createDocument; whoever owns it frees it, and every node
/// made in it, with release(). All storage comes from the document's
/// MemoryManager in large blocks. Names are checked against XML 1.0 and the
/// namespace rules; violations throw DOMException (INVALID_CHARACTER_ERR,
/// NAMESPACE_ERR). Null data arguments are taken as empty text.
class DOMDocument : public DOMNode {
public:
  DOMElement *createElement(const XMLCh *tagName);
  DOMElement *createElementNS(const XMLCh *namespaceURI, const XMLCh *qualifiedName);
  DOMAttr *createAttribute(const XMLCh *name);
  DOMAttr *createAttributeNS(const XMLCh *namespaceURI, const XMLCh *qualifiedName);
  DOMText *createTextNode(const XMLCh *data);
  DOMCDATASection *createCDATASection(const XMLCh *data);
  DOMComment *createComment(const XMLCh *data);
  DOMProcessingInstruction *createProcessingInstruction(const XMLCh *target, const XMLCh *data);
  DOMDocumentFragment *createDocumentFragment();
  DOMEntityReference *createEntityReference(const XMLCh *name);
  /// A document type owned by this document, to be appended before the
  /// document element.
  DOMDocumentType *createDocumentType(const XMLCh *qualifiedName, const XMLCh *publicId = nullptr,
                                      const XMLCh *systemId = nullptr);
  /// Members of a document type's maps (DOMDocumentType::addEntity/addNotation).
  DOMEntity *createEntity(const XMLCh *name);
  DOMNotation *createNotation(const XMLCh *name);

  DOMDocumentType *getDoctype() const;
  DOMImplementation *getImplementation() const;
  DOMElement *getDocumentElement() const;
  DOMNodeList *getElementsByTagName(const XMLCh *tagName) const;
  DOMNodeList *getElementsByTagNameNS(const XMLCh *namespaceURI, const XMLCh *localName) const;
  /// The element that has an ID attribute (DOMAttr::isId) with this value,
  /// the first in document order when several have; null when none has.
  DOMElement *getElementById(const XMLCh *elementId) const;

  /// A copy of a node of any document, owned by this one and unattached.
  /// Documents and document types cannot be imported (NOT_SUPPORTED_ERR).
  DOMNode *importNode(const DOMNode *importedNode, bool deep);

  const XMLCh *getInputEncoding() const { return fInputEncoding; }
  const XMLCh *getXmlEncoding() const { return fXmlEncoding; }
  bool getXmlStandalone() const { return fStandalone; }
  void setXmlStandalone(bool standalone) { fStandalone = standalone; }
  const XMLCh *getXmlVersion() const { return fXmlVersion; }
  void setXmlVersion(const XMLCh *version);
  const XMLCh *getDocumentURI() const { return fDocumentURI; }
  void setDocumentURI(const XMLCh *uri);
  // Set by the DOM parser from the input.
  void setInputEncoding(const XMLCh *encoding);
  void setXmlEncoding(const XMLCh *encoding);

  MemoryManager *getMemoryManager() const { return fManager; }

protected:
  explicit DOMDocument(MemoryManager *manager);
  ~DOMDocument();

  impl::DOMDocumentStorage &storage() const { return *fStorage; }
  void destroy();
  // Node makers without the name checks, for names already known to be good.
  DOMElement *makeElement(const XMLCh *qualifiedName, const XMLCh *namespaceURI, bool namespaced);
  DOMAttr *makeAttr(const XMLCh *qualifiedName, const XMLCh *namespaceURI, bool namespaced);
  static const XMLCh *localPart(const XMLCh *qualifiedName);
  template <class T> T *place();

  MemoryManager *fManager;
  impl::DOMDocumentStorage *fStorage;
  impl::DOMChildLinks fChildren;
  /// Bumped on every change that live lists and the ID index must see.
  std::uint64_t fStamp = 0;
  const XMLCh *fInputEncoding = nullptr;
  const XMLCh *fXmlEncoding = nullptr;
  const XMLCh *fXmlVersion = nullptr;
  const XMLCh *fDocumentURI = nullptr;
  bool fStandalone = false;

  friend class DOMNode;
  friend class DOMCharacterData;
  friend class DOMText;
  friend class DOMProcessingInstruction;
  friend class DOMAttr;
  friend class DOMElement;
  friend class DOMEntity;
  friend class DOMNotation;
  friend class DOMDocumentType;
  friend class DOMNamedNodeMap;
  friend class DOMNodeList;
  friend class DOMImplementation;
  friend class impl::DOMNodeCopier;
  friend class impl::DOMTreeOps;
  friend class impl::DOMTreeBuilder;
};

} // namespace tovra
