// One namespace declaration: a prefix and the URI it is bound to.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

namespace kestro {

/// A prefix and its namespace URI, as declared on an element. The empty prefix
/// stands for the default namespace. Both strings live in the given manager.
class NameSpace {
public:
  using size_type = KestroDOMString::size_type;

  explicit NameSpace(MemoryManager &manager = KestroMemMgrs::getDefault())
      : m_prefix(manager), m_uri(manager) {}

  NameSpace(const KestroDOMString &prefix, const KestroDOMString &uri,
            MemoryManager &manager = KestroMemMgrs::getDefault())
      : m_prefix(prefix, manager), m_uri(uri, manager) {}

  NameSpace(const NameSpace &other, MemoryManager &manager)
      : m_prefix(other.m_prefix, manager), m_uri(other.m_uri, manager) {}

  NameSpace(const NameSpace &other) : NameSpace(other, other.getMemoryManager()) {}

  NameSpace &operator=(const NameSpace &other) {
    if (this != &other) {
      m_prefix = other.m_prefix;
      m_uri = other.m_uri;
    }
    return *this;
  }

  /// A new declaration allocated from `manager`; free it with destroy().
  static NameSpace *create(const KestroDOMString &prefix, const KestroDOMString &uri,
                           MemoryManager &manager);
  static void destroy(NameSpace *nameSpace);

  MemoryManager &getMemoryManager() const { return m_prefix.getMemoryManager(); }

  const KestroDOMString &getPrefix() const { return m_prefix; }
  const KestroDOMString &getURI() const { return m_uri; }

  void setPrefix(const KestroDOMString &prefix) { m_prefix = prefix; }
  void setPrefix(const KestroDOMChar *prefix) { m_prefix = prefix; }
  void setPrefix(const KestroDOMChar *prefix, size_type length) { m_prefix.assign(prefix, length); }

  void setURI(const KestroDOMString &uri) { m_uri = uri; }
  void setURI(const KestroDOMChar *uri) { m_uri = uri; }
  void setURI(const KestroDOMChar *uri, size_type length) { m_uri.assign(uri, length); }

  /// True when both the prefix and the URI are empty.
  bool empty() const { return m_prefix.empty() && m_uri.empty(); }

  void clear() {
    m_prefix.clear();
    m_uri.clear();
  }

  bool operator==(const NameSpace &other) const {
    return m_prefix == other.m_prefix && m_uri == other.m_uri;
  }
  bool operator!=(const NameSpace &other) const { return !(*this == other); }

private:
  KestroDOMString m_prefix;
  KestroDOMString m_uri;
};

} // namespace kestro
