// Prefix bindings taken from the namespace declarations in scope at an element.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/xpath/PrefixResolver.hpp"

namespace kestro {

class DOMSupport;
class KestroElement;
class XPathEnvSupport;

/// Answers prefixes from the declarations in scope at an element (its own and its
/// ancestors'), the way a name in an attribute of that element would be resolved.
/// With a null element only the prefixes every document has (`xml`) are answered by
/// the services, and nothing else. The base URI is the URI under which the
/// environment recorded the element's document, asked once and kept.
class ElementPrefixResolverProxy : public PrefixResolver {
public:
  ElementPrefixResolverProxy(const KestroElement *namespaceContext,
                             const XPathEnvSupport &envSupport, const DOMSupport &domSupport,
                             MemoryManager &manager = KestroMemMgrs::getDefault());
  ElementPrefixResolverProxy(const KestroElement *namespaceContext,
                             const XPathEnvSupport *envSupport = nullptr,
                             MemoryManager &manager = KestroMemMgrs::getDefault());
  ~ElementPrefixResolverProxy() override;

  const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const override;
  const KestroDOMString &getURI() const override;

  const KestroElement *getNamespaceContext() const { return m_namespaceContext; }

private:
  const KestroElement *m_namespaceContext;
  const XPathEnvSupport *m_envSupport;
  const DOMSupport *m_domSupport;
  mutable KestroDOMString m_uri;
  mutable bool m_uriComputed;
};

} // namespace kestro
