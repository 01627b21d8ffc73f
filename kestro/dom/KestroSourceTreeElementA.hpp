// An element with attributes, in no namespace.
#pragma once

#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/dom/KestroSourceTreeElement.hpp"

namespace kestro {

class KestroSourceTreeAttr;

/// An element with attributes. The element is its own attribute map; the attribute array
/// belongs to the document's attribute-array allocator and is filled once while the
/// element is created.
class KestroSourceTreeElementA : public KestroSourceTreeElement, public KestroNamedNodeMap {
public:
  KestroSourceTreeElementA(const KestroDOMString &tagName, KestroSourceTreeAttr **attributes,
                           KestroNamedNodeMap::size_type attributeCount, KestroNode *parent,
                           KestroNode *previousSibling, KestroNode *nextSibling, IndexType index);
  ~KestroSourceTreeElementA() override;

  const KestroNamedNodeMap *getAttributes() const override;

  // KestroNamedNodeMap
  KestroNode *item(KestroNamedNodeMap::size_type index) const override;
  KestroNode *getNamedItem(const KestroDOMString &name) const override;
  KestroNamedNodeMap::size_type getLength() const override;
  KestroNode *getNamedItemNS(const KestroDOMString &namespaceURI,
                             const KestroDOMString &localName) const override;

  KestroSourceTreeAttr *getAttributeByIndex(KestroNamedNodeMap::size_type index) const {
    return m_attributes[index];
  }

private:
  KestroSourceTreeAttr **const m_attributes;
  const KestroNamedNodeMap::size_type m_attributeCount;
};

} // namespace kestro
