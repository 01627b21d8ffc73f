// The namespace declarations in scope in the result tree.
#pragma once

#include "kestro/foundation/KestroAllocator.hpp"
#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/xpath/PrefixResolver.hpp"

#include <deque>
#include <optional>
#include <vector>

namespace kestro {

/// A prefix and the URI it is bound to.
class KestroNamespace {
public:
  explicit KestroNamespace(MemoryManager &manager) : m_prefix(manager), m_uri(manager) {}

  const KestroDOMString &getPrefix() const { return m_prefix; }
  const KestroDOMString &getURI() const { return m_uri; }
  void set(const KestroDOMString &prefix, const KestroDOMChar *uri,
           KestroDOMString::size_type length) {
    m_prefix = prefix;
    m_uri.assign(uri, length);
  }

private:
  KestroDOMString m_prefix;
  KestroDOMString m_uri;
};

/// The declarations one context made. Slots are kept when the entry is emptied, so a
/// steady state of pushes and pops allocates nothing.
class KestroNamespacesStackEntry {
public:
  using size_type = KestroDOMString::size_type;

  explicit KestroNamespacesStackEntry(MemoryManager &manager)
      : m_namespaces(KestroAllocator<KestroNamespace>(manager)) {}

  void addDeclaration(const KestroDOMString &prefix, const KestroDOMChar *uri, size_type length);
  /// The URI of the latest declaration of prefix in this entry, or null.
  const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const;
  /// The prefix of the latest declaration of uri in this entry, or null.
  const KestroDOMString *getPrefixForNamespace(const KestroDOMString &uri) const;
  bool isPrefixPresent(const KestroDOMString &prefix) const {
    return getNamespaceForPrefix(prefix) != nullptr;
  }
  void clear() { m_used = 0; }
  size_type size() const { return m_used; }

private:
  std::deque<KestroNamespace, KestroAllocator<KestroNamespace>> m_namespaces;
  size_type m_used = 0;
};

/// A stack of namespace scopes, one per open element of the result tree. The base entry
/// is always present and empty; contexts that declare nothing make no entry at all.
class KestroNamespacesStack {
public:
  using size_type = KestroDOMString::size_type;

  /// A PrefixResolver over a stack, for XPath evaluation in the result's scope.
  class PrefixResolverProxy : public PrefixResolver {
  public:
    PrefixResolverProxy(const KestroNamespacesStack &stack, const KestroDOMString &uri,
                        MemoryManager &manager);
    const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const override;
    const KestroDOMString &getURI() const override { return m_uri; }

  private:
    const KestroNamespacesStack &m_stack;
    KestroDOMString m_uri;
  };

  explicit KestroNamespacesStack(MemoryManager &manager = KestroMemMgrs::getDefault());

  KestroNamespacesStack(const KestroNamespacesStack &) = delete;
  KestroNamespacesStack &operator=(const KestroNamespacesStack &) = delete;

  void pushContext();
  void popContext();

  /// Needs an open context.
  void addDeclaration(const KestroDOMString &prefix, const KestroDOMString &uri) {
    addDeclaration(prefix, uri.c_str(), uri.length());
  }
  void addDeclaration(const KestroDOMString &prefix, const KestroDOMChar *uri) {
    addDeclaration(prefix, uri, KestroDOMString::length(uri));
  }
  void addDeclaration(const KestroDOMString &prefix, const KestroDOMChar *uri, size_type length);

  /// "xml" and "xmlns" are built in; otherwise the innermost declaration, or null.
  const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const;
  /// The innermost declaration of uri, or null.
  const KestroDOMString *getPrefixForNamespace(const KestroDOMString &uri) const;
  /// Whether the current context itself declares prefix.
  bool prefixIsPresentLocal(const KestroDOMString &prefix) const;

  void clear();
  /// Entries beyond the base entry.
  size_type size() const { return m_entries ? static_cast<size_type>(m_entries->size()) : 0; }
  bool empty() const { return m_position == 0; }

  MemoryManager &getMemoryManager() const { return m_manager; }

private:
  using Entries =
      std::deque<KestroNamespacesStackEntry, KestroAllocator<KestroNamespacesStackEntry>>;

  MemoryManager &m_manager;
  // The entries of positions 1 and up (position 0 is the base, which declares nothing),
  // made with the first declaration: a deque allocates when constructed, and most stacks
  // (one per result tree fragment and output context) never see a declaration.
  std::optional<Entries> m_entries;
  size_type m_position = 0;
  std::vector<bool, KestroAllocator<bool>> m_newContext;
};

} // namespace kestro
