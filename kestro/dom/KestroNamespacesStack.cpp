/*
 * Tracks prefix bindings for nested contexts. Each context has a flag in m_newContext that stays
 * true until its first declaration, and only then does it take an entry in m_entries. Lookups walk
 * the entries from m_position down to 1, so inner bindings win. Popping empties an entry but keeps
 * its storage for the next context that declares something.
 */
#include "kestro/dom/KestroNamespacesStack.hpp"

#include "kestro/dom/DOMServices.hpp"

namespace kestro {

void KestroNamespacesStackEntry::addDeclaration(const KestroDOMString &prefix,
                                                const KestroDOMChar *uri, size_type length) {
  // Slots past m_used are left over from before a clear() and are overwritten first; the deque
  // grows only when none remain.
  if (m_used == m_namespaces.size())
    m_namespaces.emplace_back(m_namespaces.get_allocator().getMemoryManager());
  m_namespaces[m_used].set(prefix, uri, length);
  ++m_used;
}

const KestroDOMString *
KestroNamespacesStackEntry::getNamespaceForPrefix(const KestroDOMString &prefix) const {
  // Walks backwards so that a repeated prefix yields its latest URI. Counting from m_used down to
  // 1 keeps the unsigned index from wrapping when the entry is empty.
  for (size_type i = m_used; i > 0; --i) {
    const KestroNamespace &ns = m_namespaces[i - 1];
    if (KestroDOMString::equals(ns.getPrefix(), prefix))
      return &ns.getURI();
  }
  return nullptr;
}

const KestroDOMString *
KestroNamespacesStackEntry::getPrefixForNamespace(const KestroDOMString &uri) const {
  for (size_type i = m_used; i > 0; --i) {
    const KestroNamespace &ns = m_namespaces[i - 1];
    if (KestroDOMString::equals(ns.getURI(), uri))
      return &ns.getPrefix();
  }
  return nullptr;
}

// Keeps a reference to the stack, which must outlive the proxy; lookups therefore follow later
// pushes and pops.
KestroNamespacesStack::PrefixResolverProxy::PrefixResolverProxy(const KestroNamespacesStack &stack,
                                                                const KestroDOMString &uri,
                                                                MemoryManager &manager)
    : m_stack(stack), m_uri(uri, manager) {}

const KestroDOMString *KestroNamespacesStack::PrefixResolverProxy::getNamespaceForPrefix(
    const KestroDOMString &prefix) const {
  return m_stack.getNamespaceForPrefix(prefix);
}

KestroNamespacesStack::KestroNamespacesStack(MemoryManager &manager)
    : m_manager(manager), m_newContext(KestroAllocator<bool>(manager)) {}

void KestroNamespacesStack::pushContext() {
  if (m_newContext.capacity() == 0)
    m_newContext.reserve(25);
  m_newContext.push_back(true);
}

void KestroNamespacesStack::popContext() {
  if (m_newContext.empty())
    return;
  // A false flag means this context owns the top entry. A context that declared nothing must leave
  // m_position alone, or it would discard an outer context's bindings.
  if (!m_newContext.back()) {
    (*m_entries)[m_position - 1].clear();
    --m_position;
  }
  m_newContext.pop_back();
}

void KestroNamespacesStack::addDeclaration(const KestroDOMString &prefix, const KestroDOMChar *uri,
                                           size_type length) {
  if (m_newContext.empty())
    pushContext(); // declarations always belong to some context
  // After two pushes the flags are true, true. The first declaration moves m_position from 0 to 1
  // and clears the inner flag; a second one reuses entry 1. The first pop then empties that entry,
  // and the next drops only a flag.
  if (m_newContext.back()) {
    ++m_position;
    if (!m_entries)
      m_entries.emplace(KestroAllocator<KestroNamespacesStackEntry>(m_manager));
    if (m_position > m_entries->size())
      m_entries->emplace_back(m_manager);
    m_newContext.back() = false;
  }
  (*m_entries)[m_position - 1].addDeclaration(prefix, uri, length);
}

const KestroDOMString *
KestroNamespacesStack::getNamespaceForPrefix(const KestroDOMString &prefix) const {
  // The built-in prefixes are tested first, so no declaration can rebind them.
  if (KestroDOMString::equals(prefix, DOMServices::s_XMLString))
    return &DOMServices::s_XMLNamespaceURI;
  if (KestroDOMString::equals(prefix, DOMServices::s_XMLNamespace))
    return &DOMServices::s_XMLNamespacePrefixURI;
  for (size_type i = m_position; i > 0; --i) {
    if (const KestroDOMString *uri = (*m_entries)[i - 1].getNamespaceForPrefix(prefix))
      return uri;
  }
  return nullptr;
}

const KestroDOMString *
KestroNamespacesStack::getPrefixForNamespace(const KestroDOMString &uri) const {
  for (size_type i = m_position; i > 0; --i) {
    if (const KestroDOMString *prefix = (*m_entries)[i - 1].getPrefixForNamespace(uri))
      return prefix;
  }
  return nullptr;
}

bool KestroNamespacesStack::prefixIsPresentLocal(const KestroDOMString &prefix) const {
  // With the flag still true, the top entry, if there is one, belongs to an outer context and must
  // not count as local.
  if (m_newContext.empty() || m_newContext.back())
    return false;
  return (*m_entries)[m_position - 1].isPrefixPresent(prefix);
}

void KestroNamespacesStack::clear() {
  if (m_entries)
    m_entries->clear();
  m_position = 0;
  m_newContext.clear();
}

} // namespace kestro
