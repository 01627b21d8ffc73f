/*
 * Adds namespace name parts to an element without attributes. The attribute map still comes from
 * the base class, while the parts are read through pointers set once in the constructor.
 */
#include "kestro/dom/KestroSourceTreeElementNANS.hpp"

namespace kestro {

// Takes addresses only: the caller's strings have to live as long as the element.
KestroSourceTreeElementNANS::KestroSourceTreeElementNANS(
    const KestroDOMString &tagName, const KestroDOMString &localName,
    const KestroDOMString &namespaceURI, const KestroDOMString &prefix, KestroNode *parent,
    KestroNode *previousSibling, KestroNode *nextSibling, IndexType index)
    : KestroSourceTreeElementNA(tagName, parent, previousSibling, nextSibling, index),
      m_localName(&localName), m_namespaceURI(&namespaceURI), m_prefix(&prefix) {}

KestroSourceTreeElementNANS::~KestroSourceTreeElementNANS() = default;

const KestroDOMString &KestroSourceTreeElementNANS::getNamespaceURI() const {
  return *m_namespaceURI;
}

const KestroDOMString &KestroSourceTreeElementNANS::getPrefix() const { return *m_prefix; }

const KestroDOMString &KestroSourceTreeElementNANS::getLocalName() const { return *m_localName; }

} // namespace kestro
