/*
 * Resolves namespace prefixes as seen from one element and reports the URI of that element's
 * document. Prefix lookups go to DOMServices each time, while the URI is asked of the environment
 * at the first getURI call and then kept. The element and the support objects are held by plain
 * pointer, so they must outlive the proxy.
 */
#include "kestro/xpath/ElementPrefixResolverProxy.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/xpath/XPathEnvSupport.hpp"

namespace kestro {

ElementPrefixResolverProxy::ElementPrefixResolverProxy(const KestroElement *namespaceContext,
                                                       const XPathEnvSupport &envSupport,
                                                       const DOMSupport &domSupport,
                                                       MemoryManager &manager)
    : m_namespaceContext(namespaceContext), m_envSupport(&envSupport), m_domSupport(&domSupport),
      m_uri(manager), m_uriComputed(false) {}

// A null envSupport is accepted here; getURI then returns the empty string that m_uri starts with.
ElementPrefixResolverProxy::ElementPrefixResolverProxy(const KestroElement *namespaceContext,
                                                       const XPathEnvSupport *envSupport,
                                                       MemoryManager &manager)
    : m_namespaceContext(namespaceContext), m_envSupport(envSupport), m_domSupport(nullptr),
      m_uri(manager), m_uriComputed(false) {}

ElementPrefixResolverProxy::~ElementPrefixResolverProxy() = default;

const KestroDOMString *
ElementPrefixResolverProxy::getNamespaceForPrefix(const KestroDOMString &prefix) const {
  if (m_namespaceContext == nullptr) {
    // Every document has the xml prefix, even with no element to look at.
    return KestroDOMString::equals(prefix, DOMServices::s_XMLString)
               ? &DOMServices::s_XMLNamespaceURI
               : nullptr;
  }
  return DOMServices::getNamespaceForPrefix(prefix, *m_namespaceContext);
}

const KestroDOMString &ElementPrefixResolverProxy::getURI() const {
  if (!m_uriComputed) {
    if (m_namespaceContext != nullptr && m_envSupport != nullptr) {
      m_uri = m_envSupport->findURIFromDoc(m_namespaceContext->getOwnerDocument());
    }
    // Set even when there was nothing to ask, so an empty URI counts as an answer and is not
    // looked up again.
    m_uriComputed = true;
  }
  return m_uri;
}

} // namespace kestro
