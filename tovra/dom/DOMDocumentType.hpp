#pragma once

#include "tovra/dom/DOMNamedNodeMap.hpp"
#include "tovra/dom/DOMNode.hpp"

namespace tovra {

class DOMEntity;
class DOMNotation;

/// The document type declaration: its name, external identifiers, the text
/// of the internal subset, and the general entities and notations the DTD
/// declared (first declaration wins, as in XML).
class DOMDocumentType : public DOMNode {
public:
  const XMLCh *getName() const { return fName; }
  DOMNamedNodeMap *getEntities() const { return const_cast<DOMNamedNodeMap *>(&fEntities); }
  DOMNamedNodeMap *getNotations() const { return const_cast<DOMNamedNodeMap *>(&fNotations); }
  const XMLCh *getPublicId() const { return fPublicId; }
  const XMLCh *getSystemId() const { return fSystemId; }
  /// The internal subset as declaration text, or null when there is none.
  const XMLCh *getInternalSubset() const { return fInternalSubset; }

  // Used by the DOM parser while it reads the DTD. Adding a name already
  // present keeps the first and returns false. A document type that has no
  // document yet takes none of these (INVALID_STATE_ERR, WRONG_DOCUMENT_ERR).
  void setInternalSubset(const XMLCh *text);
  bool addEntity(DOMEntity *entity);
  bool addNotation(DOMNotation *notation);

protected:
  explicit DOMDocumentType(DOMDocument *owner)
      : DOMNode(owner, DOCUMENT_TYPE_NODE), fEntities(this, DOMNamedNodeMap::Kind::Entities),
        fNotations(this, DOMNamedNodeMap::Kind::Notations) {}
  ~DOMDocumentType() = default;

  const XMLCh *fName = nullptr;
  const XMLCh *fPublicId = nullptr;
  const XMLCh *fSystemId = nullptr;
  const XMLCh *fInternalSubset = nullptr;
  DOMNamedNodeMap fEntities;
  DOMNamedNodeMap fNotations;

  friend class DOMNode;
  friend class DOMDocument;
  friend class DOMImplementation;
  friend class impl::DOMNodeCopier;
  friend class impl::DOMTreeOps;
};

} // namespace tovra
