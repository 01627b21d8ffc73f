/*
 * Builds a stylesheet module and resolves its namespace prefixes.
 */
#include "kestro/stylesheet/Stylesheet.hpp"

#include "kestro/stylesheet/NamespacesHandler.hpp"
#include "kestro/xpath/KestroQName.hpp"

namespace kestro {

Stylesheet::Stylesheet(StylesheetRoot &root, const KestroDOMString &baseIdentifier)
    : m_root(root), m_baseIdentifier(baseIdentifier) {}

Stylesheet::~Stylesheet() = default;

const KestroDOMString *Stylesheet::getNamespaceForPrefix(const KestroDOMString &prefix) const {
  // The namespaces standard binds xml without a declaration, so it resolves even while
  // m_namespaces is null.
  if (prefix == u"xml") {
    return &KestroQName::getXMLNamespaceURI();
  }
  return m_namespaces == nullptr ? nullptr : m_namespaces->getNamespace(prefix);
}

} // namespace kestro
