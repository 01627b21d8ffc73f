/*
 * Builds names that hold their own two strings and resolves qualified names into them. The
 * constructors that take a qualified name run a set overload, and these end in one of two: one
 * looks prefixes up in a namespaces stack, the other asks a PrefixResolver. Both take the same
 * steps in a fixed order, because prefix and local part share one buffer: splitPrefix stores the
 * prefix, the lookup uses it, and finishLocalPart overwrites it. Rejected names leave through
 * throwInvalid as an InvalidQNameException.
 */
#include "kestro/xpath/KestroQNameByValue.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroUnicode.hpp"

#include <new>

namespace kestro {

KestroQNameByValue::KestroQNameByValue(MemoryManager &manager)
    : m_namespace(manager), m_localPart(manager) {}

KestroQNameByValue::KestroQNameByValue(const KestroQNameByValue &other, MemoryManager &manager)
    : m_namespace(other.m_namespace, manager), m_localPart(other.m_localPart, manager) {}

// The copy uses the manager of its source; the overload above puts it under another one.
KestroQNameByValue::KestroQNameByValue(const KestroQNameByValue &other)
    : KestroQNameByValue(other, other.getMemoryManager()) {}

KestroQNameByValue::KestroQNameByValue(const KestroQName &other, MemoryManager &manager)
    : m_namespace(other.getNamespace(), manager), m_localPart(other.getLocalPart(), manager) {}

KestroQNameByValue::KestroQNameByValue(const KestroDOMString &theNamespace,
                                       const KestroDOMString &localPart, MemoryManager &manager)
    : m_namespace(theNamespace, manager), m_localPart(localPart, manager) {}

// Both strings get their manager before set runs, because set fills them and throwInvalid asks
// this object for the manager. If set throws, no object comes into being.
KestroQNameByValue::KestroQNameByValue(const KestroDOMString &qname,
                                       const NamespacesStackType &namespaces,
                                       MemoryManager &manager, const Locator *locator,
                                       bool useDefault)
    : m_namespace(manager), m_localPart(manager) {
  set(qname.c_str(), qname.length(), namespaces, locator, useDefault);
}

KestroQNameByValue::KestroQNameByValue(const KestroDOMChar *qname,
                                       const NamespacesStackType &namespaces,
                                       MemoryManager &manager, const Locator *locator,
                                       bool useDefault)
    : m_namespace(manager), m_localPart(manager) {
  set(qname, namespaces, locator, useDefault);
}

KestroQNameByValue::KestroQNameByValue(const KestroDOMString &qname, MemoryManager &manager,
                                       const PrefixResolver *resolver, const Locator *locator)
    : m_namespace(manager), m_localPart(manager) {
  set(qname.c_str(), qname.length(), resolver, locator);
}

KestroQNameByValue::KestroQNameByValue(const KestroDOMChar *qname, MemoryManager &manager,
                                       const PrefixResolver *resolver, const Locator *locator)
    : m_namespace(manager), m_localPart(manager) {
  set(qname, resolver, locator);
}

KestroQNameByValue::~KestroQNameByValue() = default;

KestroQNameByValue *KestroQNameByValue::create(const KestroDOMString &theNamespace,
                                               const KestroDOMString &localPart,
                                               MemoryManager &manager) {
  void *storage = manager.allocate(sizeof(KestroQNameByValue));
  // A failing constructor would leave the raw storage without an owner, so it is returned before
  // the exception goes on.
  try {
    return new (storage) KestroQNameByValue(theNamespace, localPart, manager);
  } catch (...) {
    manager.deallocate(storage);
    throw;
  }
}

// The counterpart of create: the storage came from the manager, so delete must not be used on it.
// Null is accepted.
void KestroQNameByValue::destroy(KestroQNameByValue *name) {
  if (name == nullptr) {
    return;
  }
  // Fetched before the destructor runs, since the name cannot be asked for it afterwards.
  MemoryManager &manager = name->getMemoryManager();
  name->~KestroQNameByValue();
  manager.deallocate(name);
}

KestroQNameByValue &KestroQNameByValue::operator=(const KestroQNameByValue &other) {
  if (this != &other) {
    m_namespace = other.m_namespace;
    m_localPart = other.m_localPart;
  }
  return *this;
}

KestroQNameByValue &KestroQNameByValue::operator=(const KestroQName &other) {
  if (this != &other) {
    m_namespace = other.getNamespace();
    m_localPart = other.getLocalPart();
  }
  return *this;
}

// --- resolution --------------------------------------------------------------------------

void KestroQNameByValue::throwInvalid(KestroMessages::Codes code, const KestroDOMChar *text,
                                      size_type length, const Locator *locator) const {
  // Always ends in a throw, and the callers count on that: they have no return after the call. A
  // null text picks the message without an argument. Otherwise length limits what is quoted: for
  // an undeclared "p" in "p:a" the caller passes the whole name with length 1.
  MemoryManager &manager = getMemoryManager();
  KestroDOMString message(manager);
  if (text == nullptr) {
    KestroMessageLoader::getMessage(message, code);
  } else {
    const KestroDOMString argument(text, manager, length);
    KestroMessageLoader::getMessage(message, code, argument);
  }
  throw InvalidQNameException(message, manager, locator);
}

// Returns the index of the first colon, with the prefix left in m_localPart, or npos for a name
// without a colon, in which case m_localPart is not touched.
KestroQNameByValue::size_type KestroQNameByValue::splitPrefix(const KestroDOMChar *qname,
                                                              size_type length,
                                                              const Locator *locator) {
  // Null, empty and ":a" all get the same message. The first two tests must precede the read of
  // qname[0].
  if (qname == nullptr || length == 0 || qname[0] == KestroUnicode::charColon) {
    throwInvalid(KestroMessages::ZeroLengthPrefix, nullptr, 0, locator);
  }
  size_type colon = 0;
  while (colon < length && qname[colon] != KestroUnicode::charColon) {
    ++colon;
  }
  if (colon == length) {
    return KestroDOMString::npos;
  }
  // The prefix goes into the local-part buffer, which later takes the local part:
  // a resolved name costs no more than its two strings.
  m_localPart.clear();
  // The whole length covers both uses of the buffer: "ab:cdef" reserves 7, for a prefix of 2 and
  // then a local part of 4.
  m_localPart.reserve(length);
  m_localPart.assign(qname, colon);
  return colon;
}

// Must run after the namespace lookup, as it writes over the prefix. For "ab:cdef" with the colon
// at 2 it takes 7 - 2 - 1 = 4 units from index 3.
void KestroQNameByValue::finishLocalPart(const KestroDOMChar *qname, size_type length,
                                         size_type colon, const Locator *locator) {
  if (colon == KestroDOMString::npos) {
    m_localPart.assign(qname, length);
  } else {
    m_localPart.assign(qname + colon + 1, length - colon - 1);
  }
  // Catches the empty local part of "a:" and the second colon of "a:b:c"; the message quotes the
  // whole name. Both strings have been replaced by now, so after the throw the earlier value is
  // gone.
  if (!isValidNCName(m_localPart)) {
    throwInvalid(KestroMessages::NameNotValidQName_1Param, qname, length, locator);
  }
}

void KestroQNameByValue::set(const KestroDOMString &qname, const NamespacesStackType &namespaces,
                             const Locator *locator, bool useDefault) {
  set(qname.c_str(), qname.length(), namespaces, locator, useDefault);
}

void KestroQNameByValue::set(const KestroDOMChar *qname, const NamespacesStackType &namespaces,
                             const Locator *locator, bool useDefault) {
  set(qname, qname == nullptr ? 0 : KestroDOMString::length(qname), namespaces, locator,
      useDefault);
}

void KestroQNameByValue::set(const KestroDOMChar *qname, size_type length,
                             const NamespacesStackType &namespaces, const Locator *locator,
                             bool useDefault) {
  // A null qname keeps its length as given; splitPrefix rejects it.
  if (length == KestroDOMString::npos && qname != nullptr) {
    length = KestroDOMString::length(qname);
  }
  const size_type colon = splitPrefix(qname, length, locator);
  if (colon != KestroDOMString::npos) {
    // getNamespaceForPrefix answers "xml" and "xmlns" itself.
    const KestroDOMString *uri = getNamespaceForPrefix(namespaces, m_localPart);
    // A prefix bound to an empty URI counts as undeclared. For a name without a prefix, below, an
    // empty URI is accepted and means no namespace.
    if (uri == nullptr || uri->empty()) {
      throwInvalid(KestroMessages::PrefixNotDeclared_1Param, qname, colon, locator);
    }
    m_namespace = *uri;
  } else if (useDefault) {
    // The empty prefix asks for the default declaration: with one for "urn:x", "a" becomes
    // {urn:x}a. With useDefault false, "a" has no namespace even then.
    const KestroDOMString *uri = getNamespaceForPrefix(namespaces, s_emptyString);
    if (uri == nullptr) {
      m_namespace.clear();
    } else {
      m_namespace = *uri;
    }
  } else {
    m_namespace.clear();
  }
  finishLocalPart(qname, length, colon, locator);
}

void KestroQNameByValue::set(const KestroDOMString &qname, const PrefixResolver *resolver,
                             const Locator *locator) {
  set(qname.c_str(), qname.length(), resolver, locator);
}

void KestroQNameByValue::set(const KestroDOMChar *qname, const PrefixResolver *resolver,
                             const Locator *locator) {
  set(qname, qname == nullptr ? 0 : KestroDOMString::length(qname), resolver, locator);
}

void KestroQNameByValue::set(const KestroDOMChar *qname, size_type length,
                             const PrefixResolver *resolver, const Locator *locator) {
  if (length == KestroDOMString::npos && qname != nullptr) {
    length = KestroDOMString::length(qname);
  }
  const size_type colon = splitPrefix(qname, length, locator);
  if (colon != KestroDOMString::npos) {
    const KestroDOMString *uri = nullptr;
    // Settled before the resolver is asked, so it cannot rebind these two prefixes, and "xml:lang"
    // resolves even with a null resolver.
    if (m_localPart == u"xml") {
      uri = &getXMLNamespaceURI();
    } else if (m_localPart == u"xmlns") {
      uri = &getXMLNSNamespaceURI();
    } else if (resolver != nullptr) {
      uri = resolver->getNamespaceForPrefix(m_localPart);
    }
    if (uri == nullptr || uri->empty()) {
      throwInvalid(KestroMessages::PrefixNotDeclared_1Param, qname, colon, locator);
    }
    m_namespace = *uri;
  } else {
    // A name without a prefix never reaches the resolver; only the stack overload can apply a
    // default namespace.
    m_namespace.clear();
  }
  finishLocalPart(qname, length, colon, locator);
}

} // namespace kestro
