// An element without attributes, in a namespace.
#pragma once

#include "kestro/dom/KestroSourceTreeElementNA.hpp"

namespace kestro {

/// An element without attributes whose name has namespace parts (all pooled strings).
class KestroSourceTreeElementNANS : public KestroSourceTreeElementNA {
public:
  KestroSourceTreeElementNANS(const KestroDOMString &tagName, const KestroDOMString &localName,
                              const KestroDOMString &namespaceURI, const KestroDOMString &prefix,
                              KestroNode *parent, KestroNode *previousSibling,
                              KestroNode *nextSibling, IndexType index);
  ~KestroSourceTreeElementNANS() override;

  const KestroDOMString &getNamespaceURI() const override;
  const KestroDOMString &getPrefix() const override;
  const KestroDOMString &getLocalName() const override;

private:
  const KestroDOMString *m_localName;
  const KestroDOMString *m_namespaceURI;
  const KestroDOMString *m_prefix;
};

} // namespace kestro
