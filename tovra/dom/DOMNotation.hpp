#pragma once

#include "tovra/dom/DOMNode.hpp"

namespace tovra {

/// A notation declared in the DTD (a member of DOMDocumentType::getNotations).
class DOMNotation : public DOMNode {
public:
  const XMLCh *getPublicId() const { return fPublicId; }
  const XMLCh *getSystemId() const { return fSystemId; }

  // Used by the DOM parser while it reads the DTD.
  void setPublicId(const XMLCh *id);
  void setSystemId(const XMLCh *id);

protected:
  explicit DOMNotation(DOMDocument *owner) : DOMNode(owner, NOTATION_NODE) {}
  ~DOMNotation() = default;

  const XMLCh *fName = nullptr;
  const XMLCh *fPublicId = nullptr;
  const XMLCh *fSystemId = nullptr;

  friend class DOMNode;
  friend class DOMDocument;
};

} // namespace tovra
