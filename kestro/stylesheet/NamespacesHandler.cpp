/*
 * Answers which namespace a prefix is bound to and which namespace URIs are kept out of the
 * result, using scopes linked by parent pointers. The add methods change one scope only, while the
 * lookups start at this scope and follow m_parent until it is null. Parents are held as plain
 * pointers, so an outer scope has to outlive the inner ones.
 */
#include "kestro/stylesheet/NamespacesHandler.hpp"

#include "kestro/xpath/KestroQName.hpp"

#include <algorithm>

namespace kestro {

const KestroDOMString *
NamespacesHandler::Resolver::getNamespaceForPrefix(const KestroDOMString &prefix) const {
  // Tested before the scope, so "xml" resolves even with a null scope and no declaration can
  // rebind it.
  if (prefix == u"xml") {
    return &KestroQName::getXMLNamespaceURI();
  }
  return m_scope == nullptr ? nullptr : m_scope->getNamespace(prefix);
}

void NamespacesHandler::addDeclaration(const KestroDOMString &prefix, const KestroDOMString &uri) {
  for (auto &declaration : m_declarations) {
    if (declaration.first == prefix) {
      // Replacing the URI in place keeps each prefix at most once per scope, so the lookup need
      // not choose between duplicates.
      declaration.second = uri;
      return;
    }
  }
  m_declarations.emplace_back(prefix, uri);
}

void NamespacesHandler::addExcludedURI(const KestroDOMString &uri) {
  if (std::find(m_excludedURIs.begin(), m_excludedURIs.end(), uri) == m_excludedURIs.end()) {
    m_excludedURIs.push_back(uri);
  }
}

void NamespacesHandler::addExtensionURI(const KestroDOMString &uri) {
  if (std::find(m_extensionURIs.begin(), m_extensionURIs.end(), uri) == m_extensionURIs.end()) {
    m_extensionURIs.push_back(uri);
  }
}

const KestroDOMString *NamespacesHandler::getNamespace(const KestroDOMString &prefix) const {
  for (const NamespacesHandler *scope = this; scope != nullptr; scope = scope->m_parent) {
    for (const auto &declaration : scope->m_declarations) {
      if (declaration.first == prefix) {
        // The pointer leads into the scope's own vector; a later addDeclaration on that scope can
        // move the entries and leave it dangling.
        return &declaration.second;
      }
    }
  }
  return nullptr;
}

bool NamespacesHandler::isExcludedURI(const KestroDOMString &uri) const {
  for (const NamespacesHandler *scope = this; scope != nullptr; scope = scope->m_parent) {
    if (std::find(scope->m_excludedURIs.begin(), scope->m_excludedURIs.end(), uri) !=
        scope->m_excludedURIs.end()) {
      return true;
    }
  }
  return false;
}

bool NamespacesHandler::isExtensionURI(const KestroDOMString &uri) const {
  for (const NamespacesHandler *scope = this; scope != nullptr; scope = scope->m_parent) {
    if (std::find(scope->m_extensionURIs.begin(), scope->m_extensionURIs.end(), uri) !=
        scope->m_extensionURIs.end()) {
      return true;
    }
  }
  return false;
}

bool NamespacesHandler::shouldExcludeResultNamespaceNode(const KestroDOMString &xsltURI,
                                                         const KestroDOMString &uri) const {
  return uri == xsltURI || uri == KestroQName::getXMLNamespaceURI() || isExtensionURI(uri) ||
         isExcludedURI(uri);
}

void NamespacesHandler::getInScopeNamespaces(NamespaceVectorType &result) const {
  for (const NamespacesHandler *scope = this; scope != nullptr; scope = scope->m_parent) {
    for (const auto &declaration : scope->m_declarations) {
      // The check covers the whole result, which is not cleared first, so entries the caller left
      // there also hide declarations. With p bound to one URI inside and another outside, the
      // inner pair is added first and the outer one is skipped.
      const bool seen =
          std::any_of(result.begin(), result.end(),
                      [&declaration](const auto &entry) { return entry.first == declaration.first; });
      if (!seen) {
        result.push_back(declaration);
      }
    }
  }
}

} // namespace kestro
