/*
 * Gives an element with attributes its namespace name parts. Tree links, attributes and index go
 * straight to the base class; this class keeps just the addresses of three strings, which the
 * getters dereference.
 */
#include "kestro/dom/KestroSourceTreeElementANS.hpp"

namespace kestro {

// The strings are not copied, so each must outlive the element; a temporary bound here would leave
// a dangling pointer.
KestroSourceTreeElementANS::KestroSourceTreeElementANS(
    const KestroDOMString &tagName, const KestroDOMString &localName,
    const KestroDOMString &namespaceURI, const KestroDOMString &prefix,
    KestroSourceTreeAttr **attributes, KestroNamedNodeMap::size_type attributeCount,
    KestroNode *parent, KestroNode *previousSibling, KestroNode *nextSibling, IndexType index)
    : KestroSourceTreeElementA(tagName, attributes, attributeCount, parent, previousSibling,
                               nextSibling, index),
      m_localName(&localName), m_namespaceURI(&namespaceURI), m_prefix(&prefix) {}

KestroSourceTreeElementANS::~KestroSourceTreeElementANS() = default;

const KestroDOMString &KestroSourceTreeElementANS::getNamespaceURI() const {
  return *m_namespaceURI;
}

const KestroDOMString &KestroSourceTreeElementANS::getPrefix() const { return *m_prefix; }

const KestroDOMString &KestroSourceTreeElementANS::getLocalName() const { return *m_localName; }

} // namespace kestro
