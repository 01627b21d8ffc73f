#pragma once

#include "tovra/dom/DOMNode.hpp"

namespace tovra {

/// A general entity declared in the DTD (a member of DOMDocumentType::getEntities).
/// The notation name is set for unparsed entities only.
class DOMEntity : public DOMNode {
public:
  const XMLCh *getPublicId() const { return fPublicId; }
  const XMLCh *getSystemId() const { return fSystemId; }
  const XMLCh *getNotationName() const { return fNotationName; }
  const XMLCh *getInputEncoding() const { return nullptr; }
  const XMLCh *getXmlEncoding() const { return nullptr; }
  const XMLCh *getXmlVersion() const { return nullptr; }

  // Used by the DOM parser while it reads the DTD.
  void setPublicId(const XMLCh *id);
  void setSystemId(const XMLCh *id);
  void setNotationName(const XMLCh *name);

protected:
  explicit DOMEntity(DOMDocument *owner) : DOMNode(owner, ENTITY_NODE) {}
  ~DOMEntity() = default;

  const XMLCh *fName = nullptr;
  const XMLCh *fPublicId = nullptr;
  const XMLCh *fSystemId = nullptr;
  const XMLCh *fNotationName = nullptr;

  friend class DOMNode;
  friend class DOMDocument;
};

} // namespace tovra
