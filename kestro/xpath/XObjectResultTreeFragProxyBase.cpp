/*
 * Answers the node interface for a fragment that is only a view of a value. Child questions,
 * whether asked directly or through the embedded child list, end in the derived class's
 * getChildCount() and getChild(); the other answers are fixed. The node name is shared by all
 * fragments and is set only between initialize() and terminate().
 */
#include "kestro/xpath/XObjectResultTreeFragProxyBase.hpp"

namespace kestro {

namespace {
KestroDOMString s_fragmentName;
const KestroDOMString s_empty;
} // namespace

void XObjectResultTreeFragProxyBase::initialize(MemoryManager &manager) {
  s_fragmentName.reset(manager, u"#document-fragment");
}

// Swapping with a temporary releases the name's storage at once instead of at static destruction.
void XObjectResultTreeFragProxyBase::terminate() { KestroDOMString().swap(s_fragmentName); }

XObjectResultTreeFragProxyBase::~XObjectResultTreeFragProxyBase() = default;

const KestroDOMString &XObjectResultTreeFragProxyBase::getNodeName() const {
  return s_fragmentName;
}

const KestroDOMString &XObjectResultTreeFragProxyBase::getNodeValue() const { return s_empty; }

KestroNode::NodeType XObjectResultTreeFragProxyBase::getNodeType() const {
  return DOCUMENT_FRAGMENT_NODE;
}

KestroNode *XObjectResultTreeFragProxyBase::getParentNode() const { return nullptr; }

const KestroNodeList *XObjectResultTreeFragProxyBase::getChildNodes() const { return &m_children; }

KestroNode *XObjectResultTreeFragProxyBase::getFirstChild() const {
  return getChildCount() == 0 ? nullptr : getChild(0);
}

KestroNode *XObjectResultTreeFragProxyBase::getLastChild() const {
  // The count is read once and zero is handled first, since there is no index before 0; with one
  // child, the last is getChild(0).
  const size_type count = getChildCount();
  return count == 0 ? nullptr : getChild(count - 1);
}

KestroNode *XObjectResultTreeFragProxyBase::getPreviousSibling() const { return nullptr; }

KestroNode *XObjectResultTreeFragProxyBase::getNextSibling() const { return nullptr; }

const KestroNamedNodeMap *XObjectResultTreeFragProxyBase::getAttributes() const { return nullptr; }

KestroDocument *XObjectResultTreeFragProxyBase::getOwnerDocument() const { return nullptr; }

const KestroDOMString &XObjectResultTreeFragProxyBase::getNamespaceURI() const { return s_empty; }

const KestroDOMString &XObjectResultTreeFragProxyBase::getPrefix() const { return s_empty; }

const KestroDOMString &XObjectResultTreeFragProxyBase::getLocalName() const { return s_empty; }

bool XObjectResultTreeFragProxyBase::isIndexed() const { return false; }

KestroNode::IndexType XObjectResultTreeFragProxyBase::getIndex() const { return 0; }

XObjectResultTreeFragProxyBase::ChildList::~ChildList() = default;

KestroNode *XObjectResultTreeFragProxyBase::ChildList::item(size_type index) const {
  // getChild() requires a valid index, so the bound is checked here: with one child, item(0) gives
  // it and item(1) gives null.
  return index < m_owner.getChildCount() ? m_owner.getChild(index) : nullptr;
}

XObjectResultTreeFragProxyBase::size_type
XObjectResultTreeFragProxyBase::ChildList::getLength() const {
  return m_owner.getChildCount();
}

} // namespace kestro
