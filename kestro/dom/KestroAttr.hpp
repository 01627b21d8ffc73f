// An attribute node.
#pragma once

#include "kestro/dom/KestroNode.hpp"

namespace kestro {

class KestroElement;

/// An attribute node. Its element is reached through getOwnerElement(); getParentNode() is null.
class KestroAttr : public KestroNode {
public:
  ~KestroAttr() override;

  virtual const KestroDOMString &getName() const = 0;
  virtual const KestroDOMString &getValue() const = 0;
  virtual KestroElement *getOwnerElement() const = 0;
  virtual bool getSpecified() const = 0;
  /// True for an XPath namespace node that presents itself as its declaration (see
  /// KestroSourceTreeNamespace); false for every real attribute.
  virtual bool isNamespaceNode() const;

protected:
  KestroAttr() = default;
  KestroAttr(const KestroAttr &) = default;
  KestroAttr &operator=(const KestroAttr &) = default;
};

} // namespace kestro
