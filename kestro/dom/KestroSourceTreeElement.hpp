// Common base of the four element classes of the source tree.
#pragma once

#include <cstdint>

#include "kestro/dom/KestroElement.hpp"

namespace kestro {

class KestroSourceTreeDocument;

/// An element of the source tree. The node is deliberately small: the tag name is a
/// pointer into the document's names pool, and the owner document is found through the
/// parent chain instead of being stored in every element. The parent is the element,
/// document fragment or document that holds the element.
class KestroSourceTreeElement : public KestroElement {
public:
  ~KestroSourceTreeElement() override;

  const KestroDOMString &getNodeName() const override;
  const KestroDOMString &getNodeValue() const override;
  NodeType getNodeType() const override;
  KestroNode *getParentNode() const override;
  const KestroNodeList *getChildNodes() const override;
  KestroNode *getFirstChild() const override;
  KestroNode *getLastChild() const override;
  KestroNode *getPreviousSibling() const override;
  KestroNode *getNextSibling() const override;
  KestroDocument *getOwnerDocument() const override;
  const KestroDOMString &getNamespaceURI() const override;
  const KestroDOMString &getPrefix() const override;
  const KestroDOMString &getLocalName() const override;
  bool isIndexed() const override;
  IndexType getIndex() const override;
  const KestroDOMString &getTagName() const override;

  // Building operations, used only while the document is being built.
  void setParent(KestroNode *parent) { m_parent = parent; }
  /// Set once by the document that makes the node.
  void setDocumentSlot(std::uint32_t slot) { m_documentSlot = slot; }
  void setPreviousSibling(KestroNode *previous) { m_previousSibling = previous; }
  void setNextSibling(KestroNode *next) { m_nextSibling = next; }
  /// Appends child (text, comment, processing instruction or element) at the end of the
  /// children and makes this element its parent. It walks to the last child first; builders
  /// that append many children keep the last one and link with
  /// KestroSourceTreeHelper::appendSibling instead.
  void appendChildNode(KestroNode *child);
  /// For builders that created child with this element as parent and no previous sibling.
  void setFirstChild(KestroNode *child) { m_firstChild = child; }

protected:
  // Inline, as for text: one per element of every document.
  KestroSourceTreeElement(const KestroDOMString &tagName, KestroNode *parent,
                          KestroNode *previousSibling, KestroNode *nextSibling, IndexType index)
      : m_tagName(&tagName), m_parent(parent), m_previousSibling(previousSibling),
        m_nextSibling(nextSibling), m_index(index) {}
  KestroSourceTreeElement(const KestroSourceTreeElement &) = delete;
  KestroSourceTreeElement &operator=(const KestroSourceTreeElement &) = delete;

private:
  const KestroDOMString *m_tagName;
  KestroNode *m_parent;
  KestroNode *m_previousSibling;
  KestroNode *m_nextSibling;
  KestroNode *m_firstChild = nullptr;
  const IndexType m_index;
  // The document's slot in KestroSourceTreeDocumentTable: it sits in the room the index
  // leaves before the next eight-byte boundary, so the node grows by nothing.
  std::uint32_t m_documentSlot = 0;
};

} // namespace kestro
