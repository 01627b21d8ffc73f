// An expanded name that owns its strings.
#pragma once

#include "kestro/foundation/KestroMessages.hpp"
#include "kestro/xpath/KestroQName.hpp"

namespace kestro {

/// A name that owns its namespace and local-part strings, and that can be made by
/// resolving the text of a QName against a namespaces stack or a PrefixResolver.
/// Resolution failures throw InvalidQNameException; an object whose resolution
/// threw must not be used.
class KestroQNameByValue : public KestroQName {
public:
  explicit KestroQNameByValue(MemoryManager &manager = KestroMemMgrs::getDefault());
  KestroQNameByValue(const KestroQNameByValue &other, MemoryManager &manager);
  KestroQNameByValue(const KestroQNameByValue &other);
  KestroQNameByValue(const KestroQName &other, MemoryManager &manager);
  KestroQNameByValue(const KestroDOMString &theNamespace, const KestroDOMString &localPart,
                     MemoryManager &manager);

  /// Resolves `qname` against `namespaces`; an unprefixed name takes the default
  /// namespace only when `useDefault` is true.
  KestroQNameByValue(const KestroDOMString &qname, const NamespacesStackType &namespaces,
                     MemoryManager &manager, const Locator *locator = nullptr,
                     bool useDefault = false);
  KestroQNameByValue(const KestroDOMChar *qname, const NamespacesStackType &namespaces,
                     MemoryManager &manager, const Locator *locator = nullptr,
                     bool useDefault = false);

  /// Resolves `qname` with `resolver`; an unprefixed name never takes a namespace.
  KestroQNameByValue(const KestroDOMString &qname, MemoryManager &manager,
                     const PrefixResolver *resolver = nullptr, const Locator *locator = nullptr);
  KestroQNameByValue(const KestroDOMChar *qname, MemoryManager &manager,
                     const PrefixResolver *resolver = nullptr, const Locator *locator = nullptr);

  ~KestroQNameByValue() override;

  /// A new name allocated from `manager`; free it with destroy().
  static KestroQNameByValue *create(const KestroDOMString &theNamespace,
                                    const KestroDOMString &localPart, MemoryManager &manager);
  static void destroy(KestroQNameByValue *name);

  KestroQNameByValue &operator=(const KestroQNameByValue &other);
  KestroQNameByValue &operator=(const KestroQName &other);

  MemoryManager &getMemoryManager() const { return m_localPart.getMemoryManager(); }

  const KestroDOMString &getLocalPart() const override { return m_localPart; }
  const KestroDOMString &getNamespace() const override { return m_namespace; }

  void setNamespace(const KestroDOMString &theNamespace) { m_namespace = theNamespace; }
  void setLocalPart(const KestroDOMString &localPart) { m_localPart = localPart; }

  void set(const KestroDOMString &qname, const NamespacesStackType &namespaces,
           const Locator *locator = nullptr, bool useDefault = false);
  void set(const KestroDOMChar *qname, const NamespacesStackType &namespaces,
           const Locator *locator = nullptr, bool useDefault = false);
  void set(const KestroDOMChar *qname, size_type length, const NamespacesStackType &namespaces,
           const Locator *locator = nullptr, bool useDefault = false);

  void set(const KestroDOMString &qname, const PrefixResolver *resolver = nullptr,
           const Locator *locator = nullptr);
  void set(const KestroDOMChar *qname, const PrefixResolver *resolver = nullptr,
           const Locator *locator = nullptr);
  void set(const KestroDOMChar *qname, size_type length, const PrefixResolver *resolver,
           const Locator *locator = nullptr);

  /// Empties both parts.
  void clear() {
    m_namespace.clear();
    m_localPart.clear();
  }

private:
  // Splits `qname` at its first ':' and checks what does not depend on the source of
  // the bindings. Leaves the prefix in m_localPart when there is one and answers the
  // position of the ':' (npos without one).
  size_type splitPrefix(const KestroDOMChar *qname, size_type length, const Locator *locator);
  void finishLocalPart(const KestroDOMChar *qname, size_type length, size_type colon,
                       const Locator *locator);
  [[noreturn]] void throwInvalid(KestroMessages::Codes code, const KestroDOMChar *text,
                                 size_type length, const Locator *locator) const;

  KestroDOMString m_namespace;
  KestroDOMString m_localPart;
};

} // namespace kestro
