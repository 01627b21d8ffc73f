// A comment node of the source tree.
#pragma once

#include <cstdint>

#include "kestro/dom/KestroComment.hpp"

namespace kestro {

/// A comment whose data is a pooled string of its document. The parent is an element, a
/// document fragment or the document.
class KestroSourceTreeComment : public KestroComment {
public:
  KestroSourceTreeComment(const KestroDOMString &data, KestroNode *parent,
                          KestroNode *previousSibling, KestroNode *nextSibling, IndexType index);
  ~KestroSourceTreeComment() override;

  KestroSourceTreeComment(const KestroSourceTreeComment &) = delete;
  KestroSourceTreeComment &operator=(const KestroSourceTreeComment &) = delete;

  const KestroDOMString &getNodeName() const override;
  const KestroDOMString &getNodeValue() const override;
  NodeType getNodeType() const override;
  KestroNode *getParentNode() const override;
  const KestroNodeList *getChildNodes() const override;
  KestroNode *getFirstChild() const override;
  KestroNode *getLastChild() const override;
  KestroNode *getPreviousSibling() const override;
  KestroNode *getNextSibling() const override;
  const KestroNamedNodeMap *getAttributes() const override;
  KestroDocument *getOwnerDocument() const override;
  const KestroDOMString &getNamespaceURI() const override;
  const KestroDOMString &getPrefix() const override;
  const KestroDOMString &getLocalName() const override;
  bool isIndexed() const override;
  IndexType getIndex() const override;
  const KestroDOMString &getData() const override;

  // Building operations, used only while the document is being built.
  void setParent(KestroNode *parent) { m_parent = parent; }
  /// Set once by the document that makes the node.
  void setDocumentSlot(std::uint32_t slot) { m_documentSlot = slot; }
  void setPreviousSibling(KestroNode *previous) { m_previousSibling = previous; }
  void setNextSibling(KestroNode *next) { m_nextSibling = next; }

  /// "#comment"; set by KestroSourceTreeDocument::initialize.
  static const KestroDOMString *s_nameString;

private:
  const KestroDOMString *m_data;
  KestroNode *m_parent;
  KestroNode *m_previousSibling;
  KestroNode *m_nextSibling;
  const IndexType m_index;
  // The document's slot in KestroSourceTreeDocumentTable: it sits in the room the index
  // leaves before the next eight-byte boundary, so the node grows by nothing.
  std::uint32_t m_documentSlot = 0;
};

} // namespace kestro
