/*
 * Keeps the addresses of the local name, prefix and namespace URI it is given and returns those
 * same strings by reference, leaving the rest to the base attribute. No string is copied, so the
 * three must outlive the attribute.
 */
#include "kestro/dom/KestroSourceTreeAttrNS.hpp"

namespace kestro {

KestroSourceTreeAttrNS::KestroSourceTreeAttrNS(
    const KestroDOMString &name, const KestroDOMString &localName,
    const KestroDOMString &namespaceURI, const KestroDOMString &prefix,
    const KestroDOMString &value, KestroSourceTreeElement *ownerElement, IndexType index)
    : KestroSourceTreeAttr(name, value, ownerElement, index), m_localName(&localName),
      m_prefix(&prefix), m_namespaceURI(&namespaceURI) {}

KestroSourceTreeAttrNS::~KestroSourceTreeAttrNS() = default;

const KestroDOMString &KestroSourceTreeAttrNS::getNamespaceURI() const { return *m_namespaceURI; }

const KestroDOMString &KestroSourceTreeAttrNS::getPrefix() const { return *m_prefix; }

const KestroDOMString &KestroSourceTreeAttrNS::getLocalName() const { return *m_localName; }

} // namespace kestro
