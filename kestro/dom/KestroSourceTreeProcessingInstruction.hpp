// A processing instruction of the source tree.
#pragma once

#include <cstdint>

#include "kestro/dom/KestroProcessingInstruction.hpp"

namespace kestro {

/// A processing instruction whose target and data are pooled strings of its document. The
/// parent is an element, a document fragment or the document.
class KestroSourceTreeProcessingInstruction : public KestroProcessingInstruction {
public:
  KestroSourceTreeProcessingInstruction(const KestroDOMString &target, const KestroDOMString &data,
                                        KestroNode *parent, KestroNode *previousSibling,
                                        KestroNode *nextSibling, IndexType index);
  ~KestroSourceTreeProcessingInstruction() override;

  KestroSourceTreeProcessingInstruction(const KestroSourceTreeProcessingInstruction &) = delete;
  KestroSourceTreeProcessingInstruction &
  operator=(const KestroSourceTreeProcessingInstruction &) = delete;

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
  const KestroDOMString &getTarget() const override;
  const KestroDOMString &getData() const override;

  // Building operations, used only while the document is being built.
  void setParent(KestroNode *parent) { m_parent = parent; }
  /// Set once by the document that makes the node.
  void setDocumentSlot(std::uint32_t slot) { m_documentSlot = slot; }
  void setPreviousSibling(KestroNode *previous) { m_previousSibling = previous; }
  void setNextSibling(KestroNode *next) { m_nextSibling = next; }

private:
  const KestroDOMString *m_target;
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
