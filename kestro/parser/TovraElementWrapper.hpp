// An element of a parser-library DOM seen through the node model.
#pragma once

#include "kestro/dom/KestroElement.hpp"
#include "kestro/dom/KestroNodeList.hpp"
#include "kestro/parser/TovraNamedNodeMapWrapper.hpp"
#include "kestro/parser/TovraWrapperNodeBase.hpp"

namespace tovra {
class DOMElement;
}

namespace kestro {

/// An element wrapper; it is also the list of its own children. Made and owned by its
/// TovraDocumentWrapper.
class TovraElementWrapper : public TovraWrapperNodeBase<KestroElement>, public KestroNodeList {
public:
  using size_type = KestroNodeList::size_type;

  TovraElementWrapper(const tovra::DOMElement *element, const TovraWrapperNavigator &navigator,
                      const TovraWrapperStrings &strings) noexcept;
  ~TovraElementWrapper() override;

  // KestroNode
  const KestroNodeList *getChildNodes() const override { return this; }
  const KestroNamedNodeMap *getAttributes() const override { return &m_attributes; }

  // KestroElement
  const KestroDOMString &getTagName() const override { return getNodeName(); }

  // KestroNodeList: in build mode by walking the cached links, else through the DOM.
  KestroNode *item(size_type index) const override;
  size_type getLength() const override;

  const tovra::DOMElement *getTovraNode() const noexcept;

private:
  TovraNamedNodeMapWrapper m_attributes;
};

} // namespace kestro
