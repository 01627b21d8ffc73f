// The links of one wrapper node: cached when the whole tree was wrapped, else asked of the DOM.
#pragma once

#include "kestro/dom/KestroNode.hpp"

namespace tovra {
class DOMAttr;
class DOMNode;
} // namespace tovra

namespace kestro {

class KestroElement;
class TovraDocumentWrapper;

/// Where a wrapper sits in its tree. A document wrapped in build mode fills the links and
/// the document-order index while it builds; then navigation is a pointer read. A link
/// left null (mapping mode, or a node that has no such neighbour) is answered by asking the
/// DOM and mapping its answer through the owning document, which in mapping mode makes
/// the wrapper on demand. The owning document is borrowed.
class TovraWrapperNavigator {
public:
  explicit TovraWrapperNavigator(TovraDocumentWrapper *ownerDocument,
                                 KestroNode::IndexType index = 0) noexcept
      : m_ownerDocument(ownerDocument), m_index(index) {}

  TovraDocumentWrapper *getOwnerDocument() const noexcept { return m_ownerDocument; }
  /// The owning document as a node-model document.
  KestroDocument *getOwnerKestroDocument() const noexcept;
  bool isIndexed() const noexcept;
  KestroNode::IndexType getIndex() const noexcept { return m_index; }
  void setIndex(KestroNode::IndexType index) noexcept { m_index = index; }

  KestroNode *getParentNode(const tovra::DOMNode *node) const;
  KestroNode *getPreviousSibling(const tovra::DOMNode *node) const;
  KestroNode *getNextSibling(const tovra::DOMNode *node) const;
  KestroNode *getFirstChild(const tovra::DOMNode *node) const;
  KestroNode *getLastChild(const tovra::DOMNode *node) const;
  /// For an attribute wrapper: its element (kept in the parent link).
  KestroElement *getOwnerElement(const tovra::DOMAttr *attr) const;

  void setParentNode(KestroNode *node) noexcept { m_parentNode = node; }
  void setPreviousSibling(KestroNode *node) noexcept { m_previousSibling = node; }
  void setNextSibling(KestroNode *node) noexcept { m_nextSibling = node; }
  void setFirstChild(KestroNode *node) noexcept { m_firstChild = node; }
  void setLastChild(KestroNode *node) noexcept { m_lastChild = node; }
  KestroNode *getCachedFirstChild() const noexcept { return m_firstChild; }
  KestroNode *getCachedLastChild() const noexcept { return m_lastChild; }

  /// Forgets every cached link and the index.
  void clearLinks() noexcept;

private:
  KestroNode *map(const tovra::DOMNode *node) const;

  TovraDocumentWrapper *m_ownerDocument;
  KestroNode *m_parentNode = nullptr;
  KestroNode *m_previousSibling = nullptr;
  KestroNode *m_nextSibling = nullptr;
  KestroNode *m_firstChild = nullptr;
  KestroNode *m_lastChild = nullptr;
  KestroNode::IndexType m_index;
};

} // namespace kestro
