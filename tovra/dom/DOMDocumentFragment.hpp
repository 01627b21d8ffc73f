#pragma once

#include "tovra/dom/DOMNode.hpp"

namespace tovra {

/// A light container of nodes; inserting it inserts its children instead.
class DOMDocumentFragment : public DOMNode {
protected:
  explicit DOMDocumentFragment(DOMDocument *owner) : DOMNode(owner, DOCUMENT_FRAGMENT_NODE) {}
  ~DOMDocumentFragment() = default;

  impl::DOMChildLinks fChildren;

  friend class DOMNode;
  friend class DOMDocument;
};

} // namespace tovra
