// An expanded name over strings that live elsewhere.
#pragma once

#include "kestro/xpath/KestroQName.hpp"

namespace kestro {

/// A name that copies nothing: it points at a namespace string and a local-part
/// string owned by someone else, which must outlive it.
class KestroQNameByReference : public KestroQName {
public:
  KestroQNameByReference() : m_namespace(&s_emptyString), m_localPart(&s_emptyString) {}

  explicit KestroQNameByReference(const KestroDOMString &localPart)
      : m_namespace(&s_emptyString), m_localPart(&localPart) {}

  KestroQNameByReference(const KestroDOMString &theNamespace, const KestroDOMString &localPart)
      : m_namespace(&theNamespace), m_localPart(&localPart) {}

  /// Refers to the strings of `other`.
  explicit KestroQNameByReference(const KestroQName &other)
      : m_namespace(&other.getNamespace()), m_localPart(&other.getLocalPart()) {}

  KestroQNameByReference(const KestroQNameByReference &other) = default;
  KestroQNameByReference &operator=(const KestroQNameByReference &other) = default;

  KestroQNameByReference &operator=(const KestroQName &other) {
    m_namespace = &other.getNamespace();
    m_localPart = &other.getLocalPart();
    return *this;
  }

  ~KestroQNameByReference() override;

  const KestroDOMString &getLocalPart() const override { return *m_localPart; }
  const KestroDOMString &getNamespace() const override { return *m_namespace; }

  void setNamespace(const KestroDOMString &theNamespace) { m_namespace = &theNamespace; }
  void setLocalPart(const KestroDOMString &localPart) { m_localPart = &localPart; }

  /// Points both parts at the shared empty string.
  void clear() {
    m_namespace = &s_emptyString;
    m_localPart = &s_emptyString;
  }

private:
  const KestroDOMString *m_namespace;
  const KestroDOMString *m_localPart;
};

} // namespace kestro
