#include "kestro/stylesheet/StylesheetNamespaceCheck.hpp"

#include "tovra/sax/SAXParseException.hpp"

#include <algorithm>

namespace kestro {

namespace {

const std::u16string s_xmlNamespace = u"http://www.w3.org/XML/1998/namespace";
const std::u16string s_xmlnsNamespace = u"http://www.w3.org/2000/xmlns/";

// The name a start tag is refused for when `name` (an XML name) is no QName, worded
// as the parser words it: up to the colon where reading it as a QName failed.
// Empty when the name is a QName.
std::u16string failedQName(const std::u16string &name) {
  const std::size_t colon = name.find(u':');
  if (colon == std::u16string::npos) {
    return {};
  }
  if (colon == 0) {
    return name;
  }
  if (colon + 1 == name.size() || name[colon + 1] == u':') {
    return name.substr(0, colon + 1);
  }
  const std::size_t second = name.find(u':', colon + 1);
  if (second == std::u16string::npos) {
    return {};
  }
  return name.substr(0, second + 1);
}

std::u16string prefixOf(const std::u16string &name) {
  const std::size_t colon = name.find(u':');
  return colon == std::u16string::npos ? std::u16string() : name.substr(0, colon);
}

std::u16string localOf(const std::u16string &name) {
  const std::size_t colon = name.find(u':');
  return colon == std::u16string::npos ? name : name.substr(colon + 1);
}

} // namespace

void StylesheetNamespaceCheck::startElement(const char16_t *rawName,
                                            const tovra::AttributeList &attributes,
                                            const tovra::Locator *locator) {
  m_marks.push_back(m_bindings.size());
  const std::u16string elementName(rawName);
  const tovra::XMLSize_t count = attributes.getLength();
  // Declarations first: they hold for the element's own name and attributes.
  for (tovra::XMLSize_t i = 0; i < count; ++i) {
    const std::u16string name(attributes.getName(i));
    const bool isDefault = name == u"xmlns";
    if (!isDefault && name.compare(0, 6, u"xmlns:") != 0) {
      continue;
    }
    const std::u16string failed = failedQName(name);
    if (!failed.empty()) {
      refuse(u"Failed to parse QName '" + failed + u"'", locator);
    }
    const std::u16string uri(attributes.getValue(i));
    if (isDefault) {
      if (uri == s_xmlNamespace) {
        refuse(u"xml namespace URI cannot be the default namespace", locator);
      }
      if (uri == s_xmlnsNamespace) {
        refuse(u"reuse of the xmlns namespace name is forbidden", locator);
      }
      m_bindings.emplace_back(std::u16string(), uri);
      continue;
    }
    const std::u16string prefix = name.substr(6);
    if (prefix == u"xml") {
      if (uri != s_xmlNamespace) {
        refuse(u"xml namespace prefix mapped to wrong URI", locator);
      }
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
      refuse(name + u": Empty XML namespace is not allowed", locator);
    }
    m_bindings.emplace_back(prefix, uri);
  }

  std::u16string failed = failedQName(elementName);
  if (!failed.empty()) {
    refuse(u"Failed to parse QName '" + failed + u"'", locator);
  }
  const std::u16string elementPrefix = prefixOf(elementName);
  const std::u16string elementLocal = localOf(elementName);
  if (!elementPrefix.empty() && elementPrefix != u"xml" && find(elementPrefix) == nullptr) {
    refuse(u"Namespace prefix " + elementPrefix + u" on " + elementLocal + u" is not defined",
           locator);
  }

  m_seen.clear();
  for (tovra::XMLSize_t i = 0; i < count; ++i) {
    const std::u16string name(attributes.getName(i));
    if (name == u"xmlns" || name.compare(0, 6, u"xmlns:") == 0) {
      continue;
    }
    failed = failedQName(name);
    if (!failed.empty()) {
      refuse(u"Failed to parse QName '" + failed + u"'", locator);
    }
    const std::u16string prefix = prefixOf(name);
    if (prefix.empty()) {
      continue;
    }
    const std::u16string local = localOf(name);
    const std::u16string *uri = prefix == u"xml" ? &s_xmlNamespace : find(prefix);
    if (uri == nullptr) {
      refuse(u"Namespace prefix " + prefix + u" for " + local + u" on " + elementLocal +
                 u" is not defined",
             locator);
    }
    // Two prefixes bound to one namespace make two names one.
    const Binding expanded(*uri, local);
    if (std::find(m_seen.begin(), m_seen.end(), expanded) != m_seen.end()) {
      refuse(u"Namespaced Attribute " + local + u" in '" + *uri + u"' redefined", locator);
    }
    m_seen.push_back(expanded);
  }
}

void StylesheetNamespaceCheck::endElement() {
  if (m_marks.empty()) {
    return;
  }
  m_bindings.resize(m_marks.back());
  m_marks.pop_back();
}

const std::u16string *StylesheetNamespaceCheck::find(const std::u16string &prefix) const {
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
  throw tovra::SAXParseException(message.c_str(), nullptr, nullptr, 0, 0);
}

} // namespace kestro
