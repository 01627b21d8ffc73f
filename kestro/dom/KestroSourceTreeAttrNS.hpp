// An attribute of the source tree, in a namespace.
#pragma once

#include "kestro/dom/KestroSourceTreeAttr.hpp"

namespace kestro {

/// An attribute whose name has namespace parts (all pooled strings). Namespace
/// declarations are attributes of this kind, in the XMLNS namespace.
class KestroSourceTreeAttrNS : public KestroSourceTreeAttr {
public:
  KestroSourceTreeAttrNS(const KestroDOMString &name, const KestroDOMString &localName,
                         const KestroDOMString &namespaceURI, const KestroDOMString &prefix,
                         const KestroDOMString &value, KestroSourceTreeElement *ownerElement,
                         IndexType index);
  ~KestroSourceTreeAttrNS() override;

  const KestroDOMString &getNamespaceURI() const override;
  const KestroDOMString &getPrefix() const override;
  const KestroDOMString &getLocalName() const override;

private:
  const KestroDOMString *m_localName;
  const KestroDOMString *m_prefix;
  const KestroDOMString *m_namespaceURI;
};

} // namespace kestro
