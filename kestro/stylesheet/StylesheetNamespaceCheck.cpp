/*
 * Keeps a stack of prefix bindings across nested tags and throws at the first breach of the
 * namespace rules. A start tag marks the stack's height, pushes its declarations, then checks the
 * element name and last the prefixed attributes, because a declaration may stand after the
 * attribute that uses it. The end tag cuts the stack back to the mark, so start and end calls must
 * pair up. The scratch lists hold views of the caller's attribute names and are cleared before
 * each use.
 */
#include "kestro/stylesheet/StylesheetNamespaceCheck.hpp"

#include "tovra/sax/SAXParseException.hpp"

namespace kestro {

namespace {

using View = std::u16string_view;

const std::u16string s_xmlNamespace = u"http://www.w3.org/XML/1998/namespace";
const std::u16string s_xmlnsNamespace = u"http://www.w3.org/2000/xmlns/";
constexpr View s_xmlnsColon = u"xmlns:";

// How much of `name` (an XML name) a start tag is refused for when it is no QName,
// as the parser words it: up to the colon where reading it as a QName failed. Zero
// when the name is a QName.
std::size_t failedQName(View name) {
  const std::size_t colon = name.find(u':');
  if (colon == View::npos) {
    return 0;
  }
  // A leading colon fails the whole name: `:a` gives 2.
  if (colon == 0) {
    return name.size();
  }
  // An empty local part or a doubled colon fails just after the first colon: `a:` and `a::b` both
  // give 2.
  if (colon + 1 == name.size() || name[colon + 1] == u':') {
    return colon + 1;
  }
  // A second colon further on is included in the failed part: `a:b:c` gives 4, so the message
  // quotes `a:b:`.
  const std::size_t second = name.find(u':', colon + 1);
  return second == View::npos ? 0 : second + 1;
}

View prefixOf(View name) {
  const std::size_t colon = name.find(u':');
  return colon == View::npos ? View() : name.substr(0, colon);
}

View localOf(View name) {
  const std::size_t colon = name.find(u':');
  return colon == View::npos ? name : name.substr(colon + 1);
}

// The length test comes before `name[5]` is read, and `xmlnsfoo` counts as an ordinary attribute.
bool isDeclaration(View name) {
  return name.compare(0, 5, u"xmlns") == 0 && (name.size() == 5 || name[5] == u':');
}

std::u16string text(View view) { return std::u16string(view); }

// The parser's words for a name that is no QName.
std::u16string notAQName(View name, std::size_t failed) {
  return u"Failed to parse QName '" + text(name.substr(0, failed)) + u"'";
}

} // namespace

void StylesheetNamespaceCheck::startElement(const char16_t *rawName,
                                            const tovra::AttributeList &attributes,
                                            const tovra::Locator *locator) {
  // Pushed even when the tag declares nothing, since endElement() pops one mark per element.
  m_marks.push_back(m_bindings.size());
  const View elementName(rawName);
  const tovra::XMLSize_t count = attributes.getLength();
  // Declarations first: they hold for the element's own name and attributes.
  m_prefixed.clear();
  for (tovra::XMLSize_t i = 0; i < count; ++i) {
    const View name(attributes.getName(i));
    const std::size_t colon = name.find(u':');
    if (!isDeclaration(name)) {
      // Checked once every declaration of the tag is known.
      if (colon != View::npos) {
        m_prefixed.push_back(name);
      }
      continue;
    }
    if (const std::size_t failed = failedQName(name)) {
      refuse(notAQName(name, failed), locator);
    }
    const View uri(attributes.getValue(i));
    // The default namespace is checked but not stored, because only prefixes are looked up. An
    // empty value passes here, unlike for a prefix.
    if (name.size() == 5) {
      if (uri == s_xmlNamespace) {
        refuse(u"xml namespace URI cannot be the default namespace", locator);
      }
      if (uri == s_xmlnsNamespace) {
        refuse(u"reuse of the xmlns namespace name is forbidden", locator);
      }
      continue;
    }
    // `xmlns:` and `xmlns:a:b` were refused above, so the prefix is neither empty nor holds a
    // colon.
    const View prefix = name.substr(s_xmlnsColon.size());
    if (prefix == u"xml") {
      if (uri != s_xmlNamespace) {
        refuse(u"xml namespace prefix mapped to wrong URI", locator);
      }
      // Not stored either: the lookups below treat `xml` as bound without a declaration.
      continue;
    }
    if (uri == s_xmlNamespace) {
      refuse(u"xml namespace URI mapped to wrong prefix", locator);
    }
    if (prefix == u"xmlns") {
      refuse(u"redefinition of the xmlns prefix is forbidden", locator);
    }
    if (uri == s_xmlnsNamespace) {
      refuse(u"reuse of the xmlns namespace name is forbidden", locator);
    }
    if (uri.empty()) {
      refuse(text(name) + u": Empty XML namespace is not allowed", locator);
    }
    m_bindings.emplace_back(prefix, uri);
  }

  if (const std::size_t failed = failedQName(elementName)) {
    refuse(notAQName(elementName, failed), locator);
  }
  const View elementPrefix = prefixOf(elementName);
  const View elementLocal = localOf(elementName);
  if (!elementPrefix.empty() && elementPrefix != u"xml" && find(elementPrefix) == nullptr) {
    refuse(u"Namespace prefix " + text(elementPrefix) + u" on " + text(elementLocal) +
               u" is not defined",
           locator);
  }

  // The pointers kept in `m_seen` lead into `m_bindings`, so nothing may be added to that vector
  // during this loop.
  m_seen.clear();
  for (const View name : m_prefixed) {
    const std::size_t colon = name.find(u':');
    if (const std::size_t failed = failedQName(name)) {
      refuse(notAQName(name, failed), locator);
    }
    const View prefix = name.substr(0, colon);
    const View local = name.substr(colon + 1);
    const std::u16string *uri = prefix == u"xml" ? &s_xmlNamespace : find(prefix);
    if (uri == nullptr) {
      refuse(u"Namespace prefix " + text(prefix) + u" for " + text(local) + u" on " +
                 text(elementLocal) + u" is not defined",
             locator);
    }
    // Two prefixes bound to one namespace make two names one.
    for (const auto &seen : m_seen) {
      // With `xmlns:a` and `xmlns:b` both bound to `u`, `a:x` and `b:x` clash. The URIs are
      // compared by text, as each binding has its own string.
      if (seen.second == local && *seen.first == *uri) {
        refuse(u"Namespaced Attribute " + text(local) + u" in '" + *uri + u"' redefined",
               locator);
      }
    }
    m_seen.emplace_back(uri, local);
  }
}

void StylesheetNamespaceCheck::endElement() {
  if (m_marks.empty()) {
    return;
  }
  // With a mark of 2 and five bindings, the last three go and the outer declarations show again.
  m_bindings.resize(m_marks.back());
  m_marks.pop_back();
}

const std::u16string *StylesheetNamespaceCheck::find(View prefix) const {
  // Searched from the innermost end, so a redeclared prefix hides the outer one. The result is
  // valid only until the bindings change.
  for (auto binding = m_bindings.rbegin(); binding != m_bindings.rend(); ++binding) {
    if (binding->first == prefix) {
      return &binding->second;
    }
  }
  return nullptr;
}

void StylesheetNamespaceCheck::refuse(const std::u16string &message,
                                      const tovra::Locator *locator) {
  if (locator != nullptr) {
    throw tovra::SAXParseException(message.c_str(), *locator);
  }
  // Without a locator the exception carries null IDs and zero for line and column.
  throw tovra::SAXParseException(message.c_str(), nullptr, nullptr, 0, 0);
}

} // namespace kestro
