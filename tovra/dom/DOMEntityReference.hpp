#pragma once

#include "tovra/dom/DOMNode.hpp"

namespace tovra {

/// A reference to a general entity, kept when the parser is asked to create
/// entity reference nodes; its children are the read-only expansion.
class DOMEntityReference : public DOMNode {
protected:
  explicit DOMEntityReference(DOMDocument *owner) : DOMNode(owner, ENTITY_REFERENCE_NODE) {}
  ~DOMEntityReference() = default;

  const XMLCh *fName = nullptr;
  impl::DOMChildLinks fChildren;

  friend class DOMNode;
  friend class DOMDocument;
};

} // namespace tovra
