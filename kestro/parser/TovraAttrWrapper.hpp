// An attribute of a parser-library DOM seen through the node model.
#pragma once

#include "kestro/dom/KestroAttr.hpp"
#include "kestro/parser/TovraWrapperNodeBase.hpp"

namespace tovra {
class DOMAttr;
}

namespace kestro {

/// An attribute wrapper. As in the W3C DOM, an attribute has no parent and no siblings;
/// its element is reached with getOwnerElement. Made and owned by its TovraDocumentWrapper.
class TovraAttrWrapper : public TovraWrapperNodeBase<KestroAttr> {
public:
  TovraAttrWrapper(const tovra::DOMAttr *attr, const TovraWrapperNavigator &navigator,
                   const TovraWrapperStrings &strings) noexcept;
  ~TovraAttrWrapper() override;

  // KestroNode
  KestroNode *getParentNode() const override { return nullptr; }
  const KestroNodeList *getChildNodes() const override;
  KestroNode *getFirstChild() const override { return nullptr; }
  KestroNode *getLastChild() const override { return nullptr; }
  KestroNode *getPreviousSibling() const override { return nullptr; }
  KestroNode *getNextSibling() const override { return nullptr; }

  // KestroAttr
  const KestroDOMString &getName() const override { return getNodeName(); }
  const KestroDOMString &getValue() const override { return getNodeValue(); }
  KestroElement *getOwnerElement() const override;
  bool getSpecified() const override;

  const tovra::DOMAttr *getTovraNode() const noexcept;
};

} // namespace kestro
