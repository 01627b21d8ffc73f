/*
 * Adds attributes to the element by making one object serve as both the element and its attribute
 * map. getAttributes hands out the object itself, and the lookups then scan a pointer array whose
 * address and length are fixed at construction.
 */
#include "kestro/dom/KestroSourceTreeElementA.hpp"

#include "kestro/dom/KestroSourceTreeAttr.hpp"

namespace kestro {

// The array is not copied: it must hold attributeCount usable pointers for as long as lookups are
// made.
KestroSourceTreeElementA::KestroSourceTreeElementA(const KestroDOMString &tagName,
                                                   KestroSourceTreeAttr **attributes,
                                                   KestroNamedNodeMap::size_type attributeCount,
                                                   KestroNode *parent, KestroNode *previousSibling,
                                                   KestroNode *nextSibling, IndexType index)
    : KestroSourceTreeElement(tagName, parent, previousSibling, nextSibling, index),
      m_attributes(attributes), m_attributeCount(attributeCount) {}

KestroSourceTreeElementA::~KestroSourceTreeElementA() = default;

// The map is a base of this object, so the result is valid only as long as the element and is
// non-null even with no attributes.
const KestroNamedNodeMap *KestroSourceTreeElementA::getAttributes() const { return this; }

KestroNode *KestroSourceTreeElementA::item(KestroNamedNodeMap::size_type index) const {
  // With two attributes, indexes 0 and 1 give a node and 2 gives null; getAttributeByIndex makes
  // no such check.
  return index < m_attributeCount ? m_attributes[index] : nullptr;
}

// Compares the full node name in array order; the first match wins, and null means none matched.
KestroNode *KestroSourceTreeElementA::getNamedItem(const KestroDOMString &name) const {
  for (KestroNamedNodeMap::size_type i = 0; i < m_attributeCount; ++i) {
    if (m_attributes[i]->getNodeName() == name) {
      return m_attributes[i];
    }
  }
  return nullptr;
}

KestroNamedNodeMap::size_type KestroSourceTreeElementA::getLength() const {
  return m_attributeCount;
}

KestroNode *KestroSourceTreeElementA::getNamedItemNS(const KestroDOMString &namespaceURI,
                                                     const KestroDOMString &localName) const {
  for (KestroNamedNodeMap::size_type i = 0; i < m_attributeCount; ++i) {
    const KestroSourceTreeAttr *const attr = m_attributes[i];
    if (attr->getNamespaceURI() != namespaceURI) {
      continue;
    }
    // A no-namespace attribute has no local name of its own; its name is the local name
    // a namespace-aware caller asks for.
    const KestroDOMString &candidate =
        attr->getLocalName().empty() ? attr->getNodeName() : attr->getLocalName();
    // An attribute with an empty local name and the node name id is therefore found by localName
    // id, once the namespaces have compared equal.
    if (candidate == localName) {
      return m_attributes[i];
    }
  }
  return nullptr;
}

} // namespace kestro
