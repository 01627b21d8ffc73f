/*
 * Checks name syntax, formats and hashes names, and translates between prefixes and namespace URIs
 * over lists of declarations. A lookup in a single scope searches its declarations backwards, and
 * a lookup in a stack calls it scope by scope from the innermost, so the latest declaration wins.
 * Both return pointers into the declarations or to the built-in strings, so a result found in a
 * scope lasts only as long as that scope stays unchanged.
 */
#include "kestro/xpath/KestroQName.hpp"

#include "kestro/foundation/KestroMemoryManagerDefault.hpp"
#include "kestro/foundation/KestroUnicode.hpp"
#include "kestro/foundation/KestroXMLChar.hpp"

namespace kestro {

namespace {

// The shared empty string and the built-in namespace strings live for the whole
// process; they get a manager of their own because the parser layer's default manager
// may not exist yet (or any more) when they are made and destroyed.
MemoryManager &builtinStringManager() {
  // Finished before the first string that uses it, so it is destroyed after those strings, which
  // may need it to the end.
  static KestroMemoryManagerDefault theManager;
  return theManager;
}

bool isNameStart(KestroDOMChar c) {
  return KestroXMLChar::isLetter(c) || c == KestroUnicode::charLowLine;
}

bool isNameChar(KestroDOMChar c) {
  return KestroXMLChar::isLetter(c) || KestroXMLChar::isDigit(c) || KestroXMLChar::isExtender(c) ||
         KestroXMLChar::isCombiningChar(c) || c == KestroUnicode::charHyphenMinus ||
         c == KestroUnicode::charFullStop || c == KestroUnicode::charLowLine;
}

bool isPrefix(const KestroDOMString &prefix, const KestroDOMChar *name) { return prefix == name; }

} // namespace

const KestroDOMString KestroQName::s_emptyString(builtinStringManager());

const KestroDOMString &KestroQName::getXMLNamespaceURI() {
  // A function-local static is made at the first call, so code that runs during start-up in
  // another source file can use it too.
  static const KestroDOMString theURI(u"http://www.w3.org/XML/1998/namespace",
                                      builtinStringManager());
  return theURI;
}

const KestroDOMString &KestroQName::getXMLNSNamespaceURI() {
  static const KestroDOMString theURI(u"http://www.w3.org/2000/xmlns/", builtinStringManager());
  return theURI;
}

// --- exceptions and the resolver proxy -------------------------------------------------

KestroQName::InvalidQNameException::InvalidQNameException(const KestroDOMString &message,
                                                          MemoryManager &manager,
                                                          const Locator *locator)
    : KestroXPathException(message, manager, locator) {}

KestroQName::InvalidQNameException::InvalidQNameException(const InvalidQNameException &other) =
    default;

KestroQName::InvalidQNameException::~InvalidQNameException() = default;

const KestroDOMChar *KestroQName::InvalidQNameException::getType() const {
  return u"InvalidQNameException";
}

KestroQName::PrefixResolverProxy::~PrefixResolverProxy() = default;

const KestroDOMString *
KestroQName::PrefixResolverProxy::getNamespaceForPrefix(const KestroDOMString &prefix) const {
  // The stack is read afresh on each call, so scopes pushed or popped after the proxy was made
  // count.
  return KestroQName::getNamespaceForPrefix(m_namespaces, prefix);
}

const KestroDOMString &KestroQName::PrefixResolverProxy::getURI() const { return m_uri; }

// --- names ------------------------------------------------------------------------------

KestroQName::~KestroQName() = default;

KestroQName::size_type KestroQName::hash() const {
  // A plain combination of the two string hashes; equal names hash equally.
  const size_type local = getLocalPart().hash();
  const size_type space = getNamespace().hash();
  // The factor keeps the two parts from being interchangeable: hashes of 2 for the local part and
  // 3 for the namespace give 65, the other way round 95. Only what equals compares may go in here.
  return local * 31u + space;
}

// Text already in the result stays in front: "x" becomes "x{urn:a}b".
KestroDOMString &KestroQName::format(KestroDOMString &result) const {
  const KestroDOMString &space = getNamespace();
  if (!space.empty()) {
    result.push_back(KestroUnicode::charLeftCurlyBracket);
    result.append(space);
    result.push_back(KestroUnicode::charRightCurlyBracket);
  }
  result.append(getLocalPart());
  return result;
}

bool KestroQName::isValidNCName(const KestroDOMChar *text, size_type length) {
  if (text == nullptr) {
    return false;
  }
  if (length == KestroDOMString::npos) {
    length = KestroDOMString::length(text);
  }
  // The zero test must come before text[0] is read. It also rejects the empty parts that
  // isValidQName may pass in.
  if (length == 0 || !isNameStart(text[0])) {
    return false;
  }
  for (size_type i = 1; i < length; ++i) {
    if (!isNameChar(text[i])) {
      return false;
    }
  }
  return true;
}

bool KestroQName::isValidQName(const KestroDOMChar *text, size_type length) {
  if (text == nullptr) {
    return false;
  }
  if (length == KestroDOMString::npos) {
    length = KestroDOMString::length(text);
  }
  size_type colon = 0;
  while (colon < length && text[colon] != KestroUnicode::charColon) {
    ++colon;
  }
  if (colon == length) {
    return isValidNCName(text, length);
  }
  // "a:b" is checked as "a" and "b". Both ":b" and "a:" fail on a part of length 0, and a second
  // colon stays in the local part, where isNameChar lists none.
  return isValidNCName(text, colon) && isValidNCName(text + colon + 1, length - colon - 1);
}

const KestroDOMString *KestroQName::getNamespaceForPrefix(const NamespaceVectorType &namespaces,
                                                          const KestroDOMString &prefix) {
  // Answered before the declarations are searched, so no declaration can rebind these two
  // prefixes.
  if (isPrefix(prefix, u"xml")) {
    return &getXMLNamespaceURI();
  }
  if (isPrefix(prefix, u"xmlns")) {
    return &getXMLNSNamespaceURI();
  }
  for (auto it = namespaces.rbegin(); it != namespaces.rend(); ++it) {
    if (it->getPrefix() == prefix) {
      return &it->getURI();
    }
  }
  return nullptr;
}

const KestroDOMString *KestroQName::getNamespaceForPrefix(const NamespaceVectorType &namespaces,
                                                          const KestroDOMChar *prefix) {
  // The temporary string serves only the comparison; the result never points into it.
  const KestroDOMString text(prefix, namespaces.getMemoryManager());
  return getNamespaceForPrefix(namespaces, text);
}

const KestroDOMString *KestroQName::getNamespaceForPrefix(const NamespacesStackType &namespaces,
                                                          const KestroDOMString &prefix) {
  // Tested here although the lookup per scope does it too, because with an empty stack the loop
  // below never gets there.
  if (isPrefix(prefix, u"xml")) {
    return &getXMLNamespaceURI();
  }
  if (isPrefix(prefix, u"xmlns")) {
    return &getXMLNSNamespaceURI();
  }
  for (auto scope = namespaces.rbegin(); scope != namespaces.rend(); ++scope) {
    const KestroDOMString *uri = getNamespaceForPrefix(*scope, prefix);
    // Only null moves the search outwards. An inner declaration with an empty URI is a hit and
    // hides an outer one for the same prefix.
    if (uri != nullptr) {
      return uri;
    }
  }
  return nullptr;
}

const KestroDOMString *KestroQName::getNamespaceForPrefix(const NamespacesStackType &namespaces,
                                                          const KestroDOMChar *prefix) {
  const KestroDOMString text(prefix, namespaces.getMemoryManager());
  return getNamespaceForPrefix(namespaces, text);
}

// Unlike the lookup by prefix, this one knows no built-in names: the URI of "xml" is found only
// where it is declared.
const KestroDOMString *KestroQName::getPrefixForNamespace(const NamespaceVectorType &namespaces,
                                                          const KestroDOMString &uri) {
  for (auto it = namespaces.rbegin(); it != namespaces.rend(); ++it) {
    if (it->getURI() == uri) {
      return &it->getPrefix();
    }
  }
  return nullptr;
}

const KestroDOMString *KestroQName::getPrefixForNamespace(const NamespacesStackType &namespaces,
                                                          const KestroDOMString &uri) {
  for (auto scope = namespaces.rbegin(); scope != namespaces.rend(); ++scope) {
    const KestroDOMString *prefix = getPrefixForNamespace(*scope, uri);
    if (prefix != nullptr) {
      return prefix;
    }
  }
  return nullptr;
}

} // namespace kestro
