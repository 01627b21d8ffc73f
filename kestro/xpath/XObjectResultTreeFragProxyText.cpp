/*
 * Answers the node interface for a text node that stores no text of its own. Its value and data
 * are both read from the XObject it refers to, and its parent is the fragment given at
 * construction, so both must outlive it. The remaining answers are fixed, and the node name is
 * shared by all such nodes.
 */
#include "kestro/xpath/XObjectResultTreeFragProxyText.hpp"

#include "kestro/dom/KestroDocumentFragment.hpp"
#include "kestro/dom/KestroNodeListDummy.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XObjectResultTreeFragProxyBase.hpp"

namespace kestro {

namespace {
KestroDOMString s_textName;
const KestroDOMString s_empty;
// One empty list serves every text node, as none has children.
const KestroNodeListDummy s_noChildren;
} // namespace

void XObjectResultTreeFragProxyText::initialize(MemoryManager &manager) {
  s_textName.reset(manager, u"#text");
  // Also starts the fragment class, so one call prepares both names; terminate() undoes the two in
  // reverse order.
  XObjectResultTreeFragProxyBase::initialize(manager);
}

void XObjectResultTreeFragProxyText::terminate() {
  XObjectResultTreeFragProxyBase::terminate();
  KestroDOMString().swap(s_textName);
}

XObjectResultTreeFragProxyText::~XObjectResultTreeFragProxyText() = default;

const KestroDOMString &XObjectResultTreeFragProxyText::getNodeName() const { return s_textName; }

const KestroDOMString &XObjectResultTreeFragProxyText::getNodeValue() const {
  // Hands on the reference that the value's str() returns, the same text getData() gives.
  return m_value.str();
}

KestroNode::NodeType XObjectResultTreeFragProxyText::getNodeType() const { return TEXT_NODE; }

KestroNode *XObjectResultTreeFragProxyText::getParentNode() const {
  // Nodes hand out mutable pointers; the proxy fragment has nothing to change.
  return const_cast<KestroDocumentFragment *>(&m_parent);
}

const KestroNodeList *XObjectResultTreeFragProxyText::getChildNodes() const {
  return &s_noChildren;
}

KestroNode *XObjectResultTreeFragProxyText::getFirstChild() const { return nullptr; }

KestroNode *XObjectResultTreeFragProxyText::getLastChild() const { return nullptr; }

// The node is its fragment's only child, so there is no sibling on either side.
KestroNode *XObjectResultTreeFragProxyText::getPreviousSibling() const { return nullptr; }

KestroNode *XObjectResultTreeFragProxyText::getNextSibling() const { return nullptr; }

const KestroNamedNodeMap *XObjectResultTreeFragProxyText::getAttributes() const { return nullptr; }

KestroDocument *XObjectResultTreeFragProxyText::getOwnerDocument() const { return nullptr; }

const KestroDOMString &XObjectResultTreeFragProxyText::getNamespaceURI() const { return s_empty; }

const KestroDOMString &XObjectResultTreeFragProxyText::getPrefix() const { return s_empty; }

const KestroDOMString &XObjectResultTreeFragProxyText::getLocalName() const { return s_empty; }

bool XObjectResultTreeFragProxyText::isIndexed() const { return false; }

KestroNode::IndexType XObjectResultTreeFragProxyText::getIndex() const { return 0; }

const KestroDOMString &XObjectResultTreeFragProxyText::getData() const { return m_value.str(); }

// A fixed answer that does not look at the text.
bool XObjectResultTreeFragProxyText::isWhitespace() const { return false; }

} // namespace kestro
