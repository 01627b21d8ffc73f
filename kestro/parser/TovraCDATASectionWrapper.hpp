// A CDATA section of a parser-library DOM seen through the node model.
#pragma once

#include "kestro/dom/KestroCDATASection.hpp"
#include "kestro/parser/TovraWrapperNodeBase.hpp"

namespace tovra {
class DOMCDATASection;
}

namespace kestro {

/// A CDATA section wrapper. isWhitespace is true when every unit of the data is XML white space
/// (empty data included): the DOM keeps no reliable ignorable-white-space mark for
/// documents a host built. Made and owned by its TovraDocumentWrapper.
class TovraCDATASectionWrapper : public TovraWrapperNodeBase<KestroCDATASection> {
public:
  TovraCDATASectionWrapper(const tovra::DOMCDATASection *node,
                           const TovraWrapperNavigator &navigator,
                           const TovraWrapperStrings &strings) noexcept;
  ~TovraCDATASectionWrapper() override;

  const KestroNodeList *getChildNodes() const override;
  const KestroDOMString &getData() const override { return getNodeValue(); }
  bool isWhitespace() const override { return m_isWhitespace; }

  const tovra::DOMCDATASection *getTovraNode() const noexcept;

private:
  bool m_isWhitespace;
};

} // namespace kestro
