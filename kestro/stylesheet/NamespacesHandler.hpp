// The namespace scope of a stylesheet element.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/xpath/PrefixResolver.hpp"

#include <utility>
#include <vector>

namespace kestro {

/// The namespaces in scope at a stylesheet element, as a chain of scopes: each
/// element that declares namespaces or names excluded or extension prefixes opens a
/// scope whose parent is the scope it stands in; other elements share their parent's.
/// Lookups walk the chain inward-out, so inner declarations shadow outer ones.
///
/// Exclusion (exclude-result-prefixes, and the namespaces of extension elements) is
/// by namespace URI and holds for the whole subtree of the element that names it,
/// whatever scope the declaration itself came from. Namespace aliases are not kept
/// here: they are stylesheet-wide and live in the stylesheet root.
class NamespacesHandler {
public:
  using NamespaceVectorType = std::vector<std::pair<KestroDOMString, KestroDOMString>>;

  /// A prefix resolver over a scope (null: nothing is bound but "xml").
  class Resolver : public PrefixResolver {
  public:
    Resolver(const NamespacesHandler *scope, const KestroDOMString &uri)
        : m_scope(scope), m_uri(uri) {}
    const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const override;
    const KestroDOMString &getURI() const override { return m_uri; }

  private:
    const NamespacesHandler *m_scope;
    const KestroDOMString &m_uri;
  };

  explicit NamespacesHandler(const NamespacesHandler *parent = nullptr) : m_parent(parent) {}

  const NamespacesHandler *getParent() const { return m_parent; }

  void addDeclaration(const KestroDOMString &prefix, const KestroDOMString &uri);
  void addExcludedURI(const KestroDOMString &uri);
  void addExtensionURI(const KestroDOMString &uri);

  /// The URI bound to `prefix` here or further out; null when unbound.
  const KestroDOMString *getNamespace(const KestroDOMString &prefix) const;
  bool isExcludedURI(const KestroDOMString &uri) const;
  bool isExtensionURI(const KestroDOMString &uri) const;
  /// True when a literal result element must not copy a namespace node with `uri`.
  bool shouldExcludeResultNamespaceNode(const KestroDOMString &xsltURI,
                                        const KestroDOMString &uri) const;

  /// Every namespace in scope (prefix, URI), innermost first and each prefix once.
  void getInScopeNamespaces(NamespaceVectorType &result) const;

  const NamespaceVectorType &getDeclarations() const { return m_declarations; }

private:
  const NamespacesHandler *m_parent;
  NamespaceVectorType m_declarations;
  std::vector<KestroDOMString> m_excludedURIs;
  std::vector<KestroDOMString> m_extensionURIs;
};

} // namespace kestro
