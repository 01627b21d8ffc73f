/*
 * Walks a document once and files its namespace declaration attributes by prefix, then answers
 * lookups from that map alone. The constructor runs collect, and getNamespaceForPrefix reads the
 * lists it left, turning to duplicateBinding only for a list of two or more. The map holds
 * pointers to the document's attributes, so the document must outlive the resolver.
 */
#include "kestro/xpath/KestroDocumentPrefixResolver.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"

#include <type_traits>

namespace kestro {

namespace {

constexpr KestroDOMChar s_xmlns[] = u"xmlns";
constexpr KestroDOMString::size_type s_xmlnsLength = 5;

// The name must end after "xmlns" or go on with a colon: "xmlns" and "xmlns:a" pass, "xmlnsa" does
// not.
bool isDeclarationName(const KestroDOMString &name) {
  if (name.length() < s_xmlnsLength ||
      !KestroDOMString::equals(name.c_str(), s_xmlnsLength, s_xmlns, s_xmlnsLength)) {
    return false;
  }
  return name.length() == s_xmlnsLength || name[s_xmlnsLength] == u':';
}

} // namespace

KestroDocumentPrefixResolver::KestroDocumentPrefixResolver(const KestroDocument *document,
                                                           const KestroDOMString &uri,
                                                           MemoryManager &manager)
    : m_namespaces(manager), m_uri(uri, manager) {
  // A null document leaves the map empty, and lookups then answer null.
  if (document != nullptr) {
    collect(*document);
  }
}

KestroDocumentPrefixResolver::~KestroDocumentPrefixResolver() = default;

void KestroDocumentPrefixResolver::collect(const KestroNode &root) {
  MemoryManager &manager = m_namespaces.getMemoryManager();
  KestroDOMString key(manager);
  // An explicit walk in document order: documents can be deeper than the stack allows.
  const KestroNode *node = &root;
  for (;;) {
    const KestroNamedNodeMap *const attributes =
        node->getNodeType() == KestroNode::ELEMENT_NODE ? node->getAttributes() : nullptr;
    const auto count = attributes != nullptr ? attributes->getLength() : 0;
    for (std::remove_const_t<decltype(count)> i = 0; i < count; ++i) {
      const KestroNode *const attribute = attributes->item(i);
      const KestroDOMString &name = attribute->getNodeName();
      if (!isDeclarationName(name)) {
        continue;
      }
      // "xmlns" itself for the default namespace, the part after "xmlns:" otherwise.
      if (name.length() == s_xmlnsLength) {
        key.assign(name);
      } else {
        // "xmlns:ab" has 8 characters: the key starts at 6 and takes 8 - 5 - 1 = 2, "ab".
        key.assign(name.c_str() + s_xmlnsLength + 1, name.length() - s_xmlnsLength - 1);
      }
      auto entry = m_namespaces.find(key);
      if (entry == m_namespaces.end()) {
        entry = m_namespaces.insert(key, AttributeVectorType(manager)).first;
      }
      // Appending in walk order is what lets the default duplicateBinding take the front as the
      // first declaration.
      entry->second.push_back(static_cast<const KestroAttr *>(attribute));
    }
    if (const KestroNode *child = node->getFirstChild()) {
      node = child;
      continue;
    }
    // Climbs from a finished subtree to the nearest ancestor with a next sibling. Stopping at the
    // root keeps the walk inside the tree it was given; a root without children ends here at once.
    while (node != &root && node->getNextSibling() == nullptr) {
      node = node->getParentNode();
    }
    if (node == &root) {
      break;
    }
    node = node->getNextSibling();
  }
}

const KestroDOMString *
KestroDocumentPrefixResolver::getNamespaceForPrefix(const KestroDOMString &prefix) const {
  const auto entry = m_namespaces.find(prefix);
  if (entry == m_namespaces.end() || entry->second.empty()) {
    return nullptr;
  }
  if (entry->second.size() == 1) {
    return &entry->second.front()->getValue();
  }
  return duplicateBinding(entry->second);
}

const KestroDOMString *
KestroDocumentPrefixResolver::duplicateBinding(const AttributeVectorType &declarations) const {
  return &declarations.front()->getValue();
}

} // namespace kestro
