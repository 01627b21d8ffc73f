/*
 * Implements a leaf attribute node that borrows its name and value by pointer and reaches its
 * document through its owner element. Tree navigation yields null, and the namespace accessors
 * yield a shared empty string.
 */
#include "kestro/dom/KestroSourceTreeAttr.hpp"

#include "kestro/dom/KestroSourceTreeElement.hpp"
#include "kestro/dom/KestroSourceTreeHelper.hpp"

namespace kestro {

// Stores the addresses of both strings, so they must outlive the attribute; passing a temporary
// would leave a dangling pointer. The owner may be null here until setOwnerElement() is called.
KestroSourceTreeAttr::KestroSourceTreeAttr(const KestroDOMString &name,
                                           const KestroDOMString &value,
                                           KestroSourceTreeElement *ownerElement, IndexType index)
    : m_name(&name), m_value(&value), m_ownerElement(ownerElement), m_index(index) {}

KestroSourceTreeAttr::~KestroSourceTreeAttr() = default;

const KestroDOMString &KestroSourceTreeAttr::getNodeName() const { return *m_name; }

const KestroDOMString &KestroSourceTreeAttr::getNodeValue() const { return *m_value; }

KestroNode::NodeType KestroSourceTreeAttr::getNodeType() const { return ATTRIBUTE_NODE; }

// The owning element is not a parent in this model; use getOwnerElement() to go up.
KestroNode *KestroSourceTreeAttr::getParentNode() const { return nullptr; }

const KestroNodeList *KestroSourceTreeAttr::getChildNodes() const {
  // Throws even though an attribute has no children; getFirstChild() answers the same question
  // with null.
  throw KestroDOMException(KestroDOMException::NOT_SUPPORTED_ERR);
}

KestroNode *KestroSourceTreeAttr::getFirstChild() const { return nullptr; }

KestroNode *KestroSourceTreeAttr::getLastChild() const { return nullptr; }

KestroNode *KestroSourceTreeAttr::getPreviousSibling() const { return nullptr; }

// Attributes are not chained as siblings; step through the element's attribute map instead.
KestroNode *KestroSourceTreeAttr::getNextSibling() const { return nullptr; }

const KestroNamedNodeMap *KestroSourceTreeAttr::getAttributes() const { return nullptr; }

KestroDocument *KestroSourceTreeAttr::getOwnerDocument() const {
  // Stays null until the owner is set, so callers must not rely on the document during
  // construction of the element.
  return m_ownerElement == nullptr ? nullptr : m_ownerElement->getOwnerDocument();
}

const KestroDOMString &KestroSourceTreeAttr::getNamespaceURI() const {
  return KestroSourceTreeHelper::s_emptyString;
}

const KestroDOMString &KestroSourceTreeAttr::getPrefix() const {
  return KestroSourceTreeHelper::s_emptyString;
}

const KestroDOMString &KestroSourceTreeAttr::getLocalName() const {
  // Empty even though the attribute has a name, so code matching by local name must fall back to
  // getNodeName().
  return KestroSourceTreeHelper::s_emptyString;
}

bool KestroSourceTreeAttr::isIndexed() const { return true; }

KestroNode::IndexType KestroSourceTreeAttr::getIndex() const { return m_index; }

const KestroDOMString &KestroSourceTreeAttr::getName() const { return *m_name; }

const KestroDOMString &KestroSourceTreeAttr::getValue() const { return *m_value; }

KestroElement *KestroSourceTreeAttr::getOwnerElement() const { return m_ownerElement; }

// No record is kept of whether a value was written out or defaulted, so the answer is the same for
// both.
bool KestroSourceTreeAttr::getSpecified() const { return true; }

} // namespace kestro
