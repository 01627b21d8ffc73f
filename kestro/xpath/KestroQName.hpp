// Expanded names: a namespace URI and a local part.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroDeque.hpp"
#include "kestro/foundation/KestroLocator.hpp"
#include "kestro/foundation/KestroVector.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/xpath/NameSpace.hpp"
#include "kestro/xpath/PrefixResolver.hpp"

namespace kestro {

/// An expanded name. Derived classes decide who owns the two strings; every name
/// compares, hashes and formats the same way whatever its class. Also home of the
/// rules that check NCName and QName syntax and that look prefixes up in a stack of
/// namespace declarations.
class KestroQName {
public:
  using size_type = KestroDOMString::size_type;

  /// The declarations of one element scope, in document order.
  using NamespaceVectorType = KestroDeque<NameSpace>;
  /// One scope per open element, innermost last.
  using NamespacesStackType = KestroDeque<NamespaceVectorType>;

  /// A qualified name that cannot be resolved: a zero-length prefix, an undeclared
  /// prefix or a local part that is not an NCName.
  class InvalidQNameException : public KestroXPathException {
  public:
    InvalidQNameException(const KestroDOMString &message, MemoryManager &manager,
                          const Locator *locator);
    InvalidQNameException(const InvalidQNameException &other);
    ~InvalidQNameException() override;

    /// "InvalidQNameException".
    const KestroDOMChar *getType() const override;
  };

  /// Answers prefixes from a namespaces stack, for code that wants a PrefixResolver.
  /// The stack and the URI are borrowed and must outlive the proxy.
  class PrefixResolverProxy : public PrefixResolver {
  public:
    PrefixResolverProxy(const NamespacesStackType &namespaces, const KestroDOMString &uri)
        : m_namespaces(namespaces), m_uri(uri) {}
    ~PrefixResolverProxy() override;

    const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const override;
    const KestroDOMString &getURI() const override;

  private:
    const NamespacesStackType &m_namespaces;
    const KestroDOMString &m_uri;
  };

  virtual ~KestroQName();

  virtual const KestroDOMString &getLocalPart() const = 0;
  virtual const KestroDOMString &getNamespace() const = 0;

  /// The local part is a valid NCName.
  bool isValid() const { return isValidNCName(getLocalPart()); }

  /// Both the namespace and the local part are empty.
  bool isEmpty() const { return getNamespace().empty() && getLocalPart().empty(); }

  /// Same local part and same namespace, unit for unit.
  bool equals(const KestroQName &other) const {
    return getLocalPart() == other.getLocalPart() && getNamespace() == other.getNamespace();
  }

  size_type hash() const;

  /// Appends "{namespace}local" (just "local" without a namespace) to `result`.
  KestroDOMString &format(KestroDOMString &result) const;

  static bool isValidNCName(const KestroDOMString &text) {
    return isValidNCName(text.c_str(), text.length());
  }
  /// `length` npos means the text runs up to its terminator.
  static bool isValidNCName(const KestroDOMChar *text, size_type length = KestroDOMString::npos);

  static bool isValidQName(const KestroDOMString &text) {
    return isValidQName(text.c_str(), text.length());
  }
  static bool isValidQName(const KestroDOMChar *text, size_type length = KestroDOMString::npos);

  /// The URI bound to `prefix` in one scope, searched from the last declaration; the
  /// prefixes "xml" and "xmlns" are always bound. Null when not declared.
  static const KestroDOMString *getNamespaceForPrefix(const NamespaceVectorType &namespaces,
                                                      const KestroDOMString &prefix);
  static const KestroDOMString *getNamespaceForPrefix(const NamespaceVectorType &namespaces,
                                                      const KestroDOMChar *prefix);
  /// The same over every scope, innermost first.
  static const KestroDOMString *getNamespaceForPrefix(const NamespacesStackType &namespaces,
                                                      const KestroDOMString &prefix);
  static const KestroDOMString *getNamespaceForPrefix(const NamespacesStackType &namespaces,
                                                      const KestroDOMChar *prefix);

  /// The prefix of the innermost declaration of `uri`, or null.
  static const KestroDOMString *getPrefixForNamespace(const NamespaceVectorType &namespaces,
                                                      const KestroDOMString &uri);
  static const KestroDOMString *getPrefixForNamespace(const NamespacesStackType &namespaces,
                                                      const KestroDOMString &uri);

  /// The namespace of the prefix "xml" and the namespace of namespace declarations.
  static const KestroDOMString &getXMLNamespaceURI();
  static const KestroDOMString &getXMLNSNamespaceURI();

  /// The shared empty string.
  static const KestroDOMString s_emptyString;

protected:
  KestroQName() = default;
  KestroQName(const KestroQName &) = default;
  KestroQName &operator=(const KestroQName &) = default;
};

inline bool operator==(const KestroQName &lhs, const KestroQName &rhs) { return lhs.equals(rhs); }
inline bool operator!=(const KestroQName &lhs, const KestroQName &rhs) { return !lhs.equals(rhs); }

} // namespace kestro
