// An entity reference of a parser-library DOM seen through the node model.
#pragma once

#include "kestro/dom/KestroEntityReference.hpp"
#include "kestro/parser/TovraNodeListWrapper.hpp"
#include "kestro/parser/TovraWrapperNodeBase.hpp"

namespace tovra {
class DOMEntityReference;
}

namespace kestro {

/// An entity-reference wrapper; its children are the wrapped expansion. Made and owned by
/// its TovraDocumentWrapper.
class TovraEntityReferenceWrapper : public TovraWrapperNodeBase<KestroEntityReference> {
public:
  TovraEntityReferenceWrapper(const tovra::DOMEntityReference *node,
                              const TovraWrapperNavigator &navigator,
                              const TovraWrapperStrings &strings);
  ~TovraEntityReferenceWrapper() override;

  const KestroNodeList *getChildNodes() const override { return &m_children; }

  const tovra::DOMEntityReference *getTovraNode() const noexcept;

private:
  TovraNodeListWrapper m_children;
};

} // namespace kestro
