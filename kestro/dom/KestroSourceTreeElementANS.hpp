// An element with attributes, in a namespace.
#pragma once

#include "kestro/dom/KestroSourceTreeElementA.hpp"

namespace kestro {

/// An element with attributes whose name has namespace parts (all pooled strings).
class KestroSourceTreeElementANS : public KestroSourceTreeElementA {
public:
  KestroSourceTreeElementANS(const KestroDOMString &tagName, const KestroDOMString &localName,
                             const KestroDOMString &namespaceURI, const KestroDOMString &prefix,
                             KestroSourceTreeAttr **attributes,
                             KestroNamedNodeMap::size_type attributeCount, KestroNode *parent,
                             KestroNode *previousSibling, KestroNode *nextSibling, IndexType index);
  ~KestroSourceTreeElementANS() override;

  const KestroDOMString &getNamespaceURI() const override;
  const KestroDOMString &getPrefix() const override;
  const KestroDOMString &getLocalName() const override;

private:
  const KestroDOMString *m_localName;
  const KestroDOMString *m_namespaceURI;
  const KestroDOMString *m_prefix;
};

} // namespace kestro
