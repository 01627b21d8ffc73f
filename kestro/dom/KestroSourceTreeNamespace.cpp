/*
 * Presents a namespace in scope on an element as an attribute-like node. When there is a
 * declaration, name, value and namespace parts are read from it on each call; when it is null,
 * fixed DOMServices strings for the xml namespace stand in. The owner element and document come
 * from the element given at construction, which may differ from the one carrying the declaration.
 */
#include "kestro/dom/KestroSourceTreeNamespace.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/foundation/KestroDOMException.hpp"

namespace kestro {

// Keeps the addresses of element and declaration without owning them, so both must outlive this
// node; declaration may be null.
KestroSourceTreeNamespace::KestroSourceTreeNamespace(KestroElement &element,
                                                     const KestroAttr *declaration,
                                                     std::uint32_t rank, IndexType identity)
    : m_element(&element), m_declaration(declaration), m_rank(rank), m_identity(identity) {}

KestroSourceTreeNamespace::~KestroSourceTreeNamespace() = default;

const KestroDOMString &KestroSourceTreeNamespace::getNodeName() const {
  return m_declaration != nullptr ? m_declaration->getNodeName()
                                  : DOMServices::s_XMLNamespacePrefix;
}

const KestroDOMString &KestroSourceTreeNamespace::getNodeValue() const {
  return m_declaration != nullptr ? m_declaration->getNodeValue() : DOMServices::s_XMLNamespaceURI;
}

KestroNode::NodeType KestroSourceTreeNamespace::getNodeType() const { return ATTRIBUTE_NODE; }

// No parent is reported even though the node belongs to an element; that element is reached
// through getOwnerElement().
KestroNode *KestroSourceTreeNamespace::getParentNode() const { return nullptr; }

// Throws where the other child accessors return null, so callers must not ask for a child list.
const KestroNodeList *KestroSourceTreeNamespace::getChildNodes() const {
  throw KestroDOMException(KestroDOMException::NOT_SUPPORTED_ERR);
}

KestroNode *KestroSourceTreeNamespace::getFirstChild() const { return nullptr; }

KestroNode *KestroSourceTreeNamespace::getLastChild() const { return nullptr; }

KestroNode *KestroSourceTreeNamespace::getPreviousSibling() const { return nullptr; }

KestroNode *KestroSourceTreeNamespace::getNextSibling() const { return nullptr; }

const KestroNamedNodeMap *KestroSourceTreeNamespace::getAttributes() const { return nullptr; }

KestroDocument *KestroSourceTreeNamespace::getOwnerDocument() const {
  return m_element->getOwnerDocument();
}

const KestroDOMString &KestroSourceTreeNamespace::getNamespaceURI() const {
  return m_declaration != nullptr ? m_declaration->getNamespaceURI()
                                  : DOMServices::s_XMLNamespacePrefixURI;
}

const KestroDOMString &KestroSourceTreeNamespace::getPrefix() const {
  return m_declaration != nullptr ? m_declaration->getPrefix() : DOMServices::s_XMLNamespace;
}

const KestroDOMString &KestroSourceTreeNamespace::getLocalName() const {
  return m_declaration != nullptr ? m_declaration->getLocalName() : DOMServices::s_XMLString;
}

// Tells callers not to take getIndex() as a document position.
bool KestroSourceTreeNamespace::isIndexed() const { return false; }

KestroNode::IndexType KestroSourceTreeNamespace::getIndex() const { return m_identity; }

const KestroDOMString &KestroSourceTreeNamespace::getName() const { return getNodeName(); }

const KestroDOMString &KestroSourceTreeNamespace::getValue() const { return getNodeValue(); }

// Not the declaration's own owner, which can be an ancestor that declared the namespace.
KestroElement *KestroSourceTreeNamespace::getOwnerElement() const { return m_element; }

bool KestroSourceTreeNamespace::getSpecified() const { return true; }

bool KestroSourceTreeNamespace::isNamespaceNode() const { return true; }

} // namespace kestro
