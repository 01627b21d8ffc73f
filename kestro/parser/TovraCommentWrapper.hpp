// A comment of a parser-library DOM seen through the node model.
#pragma once

#include "kestro/dom/KestroComment.hpp"
#include "kestro/parser/TovraWrapperNodeBase.hpp"

namespace tovra {
class DOMComment;
}

namespace kestro {

/// A comment wrapper. Made and owned by its TovraDocumentWrapper.
class TovraCommentWrapper : public TovraWrapperNodeBase<KestroComment> {
public:
  TovraCommentWrapper(const tovra::DOMComment *node, const TovraWrapperNavigator &navigator,
                      const TovraWrapperStrings &strings) noexcept;
  ~TovraCommentWrapper() override;

  const KestroNodeList *getChildNodes() const override;
  const KestroDOMString &getData() const override { return getNodeValue(); }

  const tovra::DOMComment *getTovraNode() const noexcept;
};

} // namespace kestro
