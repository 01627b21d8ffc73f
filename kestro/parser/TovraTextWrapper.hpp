// A text node of a parser-library DOM seen through the node model.
#pragma once

#include "kestro/dom/KestroText.hpp"
#include "kestro/parser/TovraWrapperNodeBase.hpp"

namespace tovra {
class DOMText;
}

namespace kestro {

/// A text node wrapper. isWhitespace is true when every unit of the data is XML white space
/// (empty data included): the DOM keeps no reliable ignorable-white-space mark for
/// documents a host built. Made and owned by its TovraDocumentWrapper.
class TovraTextWrapper : public TovraWrapperNodeBase<KestroText> {
public:
  TovraTextWrapper(const tovra::DOMText *node, const TovraWrapperNavigator &navigator,
                   const TovraWrapperStrings &strings) noexcept;
  ~TovraTextWrapper() override;

  const KestroNodeList *getChildNodes() const override;
  const KestroDOMString &getData() const override { return getNodeValue(); }
  bool isWhitespace() const override { return m_isWhitespace; }

  const tovra::DOMText *getTovraNode() const noexcept;

private:
  bool m_isWhitespace;
};

} // namespace kestro
