#include "kestro/dom/KestroSourceTreeElementNA.hpp"

#include "kestro/dom/KestroEmptyNamedNodeMap.hpp"

namespace kestro {

const KestroEmptyNamedNodeMap KestroSourceTreeElementNA::s_emptyAttributes;

KestroSourceTreeElementNA::KestroSourceTreeElementNA(const KestroDOMString &tagName,
                                                     KestroNode *parent,
                                                     KestroNode *previousSibling,
                                                     KestroNode *nextSibling, IndexType index)
    : KestroSourceTreeElement(tagName, parent, previousSibling, nextSibling, index) {}

KestroSourceTreeElementNA::~KestroSourceTreeElementNA() = default;

const KestroNamedNodeMap *KestroSourceTreeElementNA::getAttributes() const {
  return &s_emptyAttributes;
}

} // namespace kestro
