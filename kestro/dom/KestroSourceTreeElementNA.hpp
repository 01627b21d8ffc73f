// An element without attributes, in no namespace.
#pragma once

#include "kestro/dom/KestroSourceTreeElement.hpp"

namespace kestro {

class KestroEmptyNamedNodeMap;

/// The most common element: no attributes, no namespace. Its attribute map is one shared
/// empty map.
class KestroSourceTreeElementNA : public KestroSourceTreeElement {
public:
  KestroSourceTreeElementNA(const KestroDOMString &tagName, KestroNode *parent,
                            KestroNode *previousSibling, KestroNode *nextSibling, IndexType index)
      : KestroSourceTreeElement(tagName, parent, previousSibling, nextSibling, index) {}
  ~KestroSourceTreeElementNA() override;

  const KestroNamedNodeMap *getAttributes() const override;

protected:
  static const KestroEmptyNamedNodeMap s_emptyAttributes;
};

} // namespace kestro
